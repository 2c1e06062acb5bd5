#include "tests/signer/fake_control.h"

#include <sstream>
#include <stdexcept>

#include "platform/loader/loader.h"
#include "signing/identities.h"
#include "tests/support/com_registration.h"

FakeControl::FakeControl() {
    HMODULE module = LoadLibraryA(Path().c_str());
    if (module == nullptr) throw std::runtime_error(loader::LastError());
    auto need = [&](const char* name) {
        FARPROC f = GetProcAddress(module, name);
        if (f == nullptr) throw std::runtime_error(std::string("the double lacks ") + name);
        return f;
    };
    reset = reinterpret_cast<fake_signing_reset_fn>(need("fake_signing_reset"));
    answer = reinterpret_cast<fake_signing_answer_fn>(need("fake_signing_answer"));
    fail = reinterpret_cast<fake_signing_fail_fn>(need("fake_signing_fail"));
    live = reinterpret_cast<fake_signing_count_fn>(need("fake_signing_live"));
    created = reinterpret_cast<fake_signing_count_fn>(need("fake_signing_created"));
    log_ = reinterpret_cast<fake_signing_log_fn>(need("fake_signing_log"));
    reset();
}

void FakeControl::Register() {
    testing_support::RegisterClassEntries(signing_ids::kControlProgId, GuidToString(signing_ids::kControlClsid),
                                          Path());
}

std::vector<std::string> FakeControl::Log() const {
    std::vector<std::string> lines;
    std::istringstream in(log_());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
