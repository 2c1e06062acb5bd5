/*
 * Keeps a per-thread copy of the last error, captured on request and read back later.
 */
#include "platform/runtime/dll_error.h"
#include "platform/com/last_error.h"

namespace runtime {

namespace {
thread_local DWORD t_lastDllError = 0;
}

// Returns base with sub's parts appended, giving the path a new handle stores from its view's
// root; e.g. base {"Software"} and sub {"A","B"} give {"Software","A","B"}.
DWORD LastDllError() { return t_lastDllError; }

void RecordLastDllError() { t_lastDllError = GetLastError(); }

}  // namespace runtime
