/*
 * Loads the fake signing module and binds its exported functions, so tests can reset it, script
 * answers and failures, count live and created objects, and read its log. Register records the
 * module as the control's class.
 */
#include "tests/signer/fake_control.h"

#include "signing/identities.h"
#include "tests/support/com_registration.h"
#include "tests/support/lines.h"

FakeControl::FakeControl() : module_(Path()) {
    reset = module_.Function<fake_signing_reset_fn>("fake_signing_reset");
    answer = module_.Function<fake_signing_answer_fn>("fake_signing_answer");
    fail = module_.Function<fake_signing_fail_fn>("fake_signing_fail");
    live = module_.Function<fake_signing_count_fn>("fake_signing_live");
    created = module_.Function<fake_signing_count_fn>("fake_signing_created");
    log_ = module_.Function<fake_signing_log_fn>("fake_signing_log");
    // Called once every function is bound, so each instance starts from a clean module state.
    reset();
}

void FakeControl::Register() {
    testing_support::RegisterClassEntries(signing_ids::kControlProgId, GuidToString(signing_ids::kControlClsid),
                                          Path());
}

std::vector<std::string> FakeControl::Log() const { return testing_support::SplitLines(log_()); }
