/*
 * Defines the per-thread component state and a testing reset that zeroes it, closes the trace log
 * and unloads the dialog.
 */
#include "signer/globals.h"

#include "signer/dlgUnlocking.h"

namespace signer {

thread_local LONG glngErrorNumber = 0;
thread_local bool gblnTrace = false;
thread_local runtime::AppendFile gintTraceFile;

void ResetComponentStateForTesting() {
    glngErrorNumber = 0;
    gblnTrace = false;
    gintTraceFile = runtime::AppendFile();
    UnloadUnlockingDialog();
}

}  // namespace signer
