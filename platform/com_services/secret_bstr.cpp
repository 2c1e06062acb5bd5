/*
 * Wipes all SysStringByteLen bytes of the held BSTR before freeing it, then holds the new one.
 */
#include "platform/com_services/secret_bstr.h"

#include "platform/secret/wipe.h"

namespace com {

void SecretBStr::Reset(BSTR s) noexcept {
    if (s_ != nullptr) {
        secret::Wipe(s_, SysStringByteLen(s_));
        SysFreeString(s_);
    }
    s_ = s;
}

}  // namespace com
