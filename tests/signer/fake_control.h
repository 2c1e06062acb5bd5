// The test double of the Signing control, loaded as class creation loads it and scripted through
// its exports; Register puts it under the control's class identifier in the test's registry.
#pragma once

#include <string>
#include <vector>

#include "tests/fakes/fake_signing_api.h"
#include "tests/support/test_module.h"

class FakeControl {
public:
    FakeControl();
    ~FakeControl() { reset(); }
    static std::string Path() { return std::string(CS_BUILD_DIR) + "/tests/fakes/fake_signing.so"; }
    void Register();
    // The double's log, one event a line.
    std::vector<std::string> Log() const;

    fake_signing_reset_fn reset;
    fake_signing_answer_fn answer;
    fake_signing_fail_fn fail;
    fake_signing_count_fn live;
    fake_signing_count_fn created;

private:
    testing_support::TestModule module_;
    fake_signing_log_fn log_;
};
