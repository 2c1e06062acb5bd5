// The thread's last system error code: platform calls that document it set it on failure, and
// callers read it right after, as on the host platform.
#pragma once

#include "platform/com/types.h"

DWORD GetLastError();
void SetLastError(DWORD code);
