// A Cryptoki module as xmlsign doctor reads it: loaded by the name the control uses (and never
// unloaded, like the control's), each function found by its exported name or, for a module that
// exports only C_GetFunctionList (p11-kit's proxy), in the function list the module hands out.
#pragma once

#include <string>

#include "platform/loader/loader.h"
#include "common/cryptoki.h"

namespace xmlsign {

class CryptokiModule {
public:
    // Loads the module; false with the loader's reason in *error.
    bool Load(const std::string& name, std::string* error);

    // The function as type Fn, by name first, then from the function list; null when the module
    // offers it neither way.
    template <class Fn>
    Fn Get(const char* name) const {
        return reinterpret_cast<Fn>(Find(name));
    }
    // Whether some function was found only in the function list.
    bool UsesFunctionList() const { return usedList_; }

private:
    FARPROC Find(const char* name) const;

    HMODULE handle_ = nullptr;
    const CK_FUNCTION_LIST* list_ = nullptr;
    mutable bool usedList_ = false;
};

}  // namespace xmlsign
