/*
 * Loads a module through the platform loader. A failed load throws the loader's reason, and a
 * failed lookup throws the path and the missing export.
 */
#include "tests/support/test_module.h"

#include <stdexcept>

namespace testing_support {

TestModule::TestModule(const std::string& path) : path_(path), module_(LoadLibraryA(path.c_str())) {
    if (!module_) throw std::runtime_error(loader::LastError());
}

FARPROC TestModule::Address(const char* name) const {
    FARPROC f = GetProcAddress(module_.get(), name);
    if (f == nullptr) throw std::runtime_error(path_ + " lacks " + name);
    return f;
}

}  // namespace testing_support
