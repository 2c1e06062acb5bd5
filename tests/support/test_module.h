// A test module (a scriptable double) loaded as the code under test loads it, with a reference of
// its own for as long as the test holds it, and its exported functions looked up by name.
#pragma once

#include <string>

#include "platform/loader/loader.h"

namespace testing_support {

class TestModule {
public:
    // Throws with the loader's reason when the module cannot be loaded.
    explicit TestModule(const std::string& path);
    // The export as a function of type F; throws when the module lacks it.
    template <class F>
    F Function(const char* name) const {
        return reinterpret_cast<F>(Address(name));
    }

private:
    FARPROC Address(const char* name) const;

    std::string path_;
    loader::UniqueModule module_;
};

}  // namespace testing_support
