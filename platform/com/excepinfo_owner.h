// One owner for the EXCEPINFO of a call: its texts are freed when the owner goes, on every path.
#pragma once

#include "platform/com/interfaces.h"
#include "platform/com/types.h"

namespace com {

struct ExcepInfo {
    EXCEPINFO info{};

    ExcepInfo() = default;
    ~ExcepInfo() {
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
    ExcepInfo(const ExcepInfo&) = delete;
    ExcepInfo& operator=(const ExcepInfo&) = delete;
};

}  // namespace com
