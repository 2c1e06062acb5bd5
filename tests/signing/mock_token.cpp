/*
 * Binds a test to the scriptable Cryptoki test module: MockToken loads the built module variant
 * into the test process, looks up its mock_p11_* entry points and resets it. It then names the
 * same file in the registry as the signing component, so the control loads that file and the test
 * can script it and read its call log. The destructor resets the module again. Calls and Names
 * read the module's log text and split it per call.
 */
#include "tests/signing/mock_token.h"

#include <stdexcept>

#include "platform/registry/registry.h"
#include "tests/support/lines.h"

namespace testing_support {

// For example, "mock_cryptoki" maps to CS_BUILD_DIR + "/tests/fakes/mock_cryptoki.so".
std::string MockModulePath(const char* variant) {
    return std::string(CS_BUILD_DIR) + "/tests/fakes/" + variant + ".so";
}

void SetSigningComponent(const std::string& moduleName) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\OVREL\\SIGN", 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create the registry key");
    // The size counts the terminating NUL, as REG_SZ data needs.
    LONG rc = RegSetValueExA(key, "SigningComponent", 0, REG_SZ, reinterpret_cast<const BYTE*>(moduleName.c_str()),
                             static_cast<DWORD>(moduleName.size() + 1));
    // The key is closed before rc is checked, so a failed write does not leave it open.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) throw std::runtime_error("cannot set the registry value");
}

// Every entry point is looked up before reset() is called, and the registry value is written last,
// once the module has been loaded and reset.
MockToken::MockToken(const char* variant) : module_(MockModulePath(variant)) {
    reset = module_.Function<mock_p11_reset_fn>("mock_p11_reset");
    setRv = module_.Function<mock_p11_set_rv_fn>("mock_p11_set_rv");
    pushRv = module_.Function<mock_p11_push_rv_fn>("mock_p11_push_rv");
    setSlots = module_.Function<mock_p11_set_slots_fn>("mock_p11_set_slots");
    pushSlotCount = module_.Function<mock_p11_push_slot_count_fn>("mock_p11_push_slot_count");
    setPin = module_.Function<mock_p11_set_pin_fn>("mock_p11_set_pin");
    setObjects = module_.Function<mock_p11_set_objects_fn>("mock_p11_set_objects");
    setCertificate = module_.Function<mock_p11_set_certificate_fn>("mock_p11_set_certificate");
    setReportedCertLength =
        module_.Function<mock_p11_set_reported_cert_length_fn>("mock_p11_set_reported_cert_length");
    setSignatureLength = module_.Function<mock_p11_set_signature_length_fn>("mock_p11_set_signature_length");
    functionListRequests =
        module_.Function<mock_p11_function_list_requests_fn>("mock_p11_function_list_requests");
    log_ = module_.Function<mock_p11_log_fn>("mock_p11_log");
    clearLog_ = module_.Function<mock_p11_clear_log_fn>("mock_p11_clear_log");
    reset();
    SetSigningComponent(MockModulePath(variant));
}

MockToken::~MockToken() { reset(); }

std::vector<std::string> MockToken::Calls() const { return testing_support::SplitLines(log_()); }

std::vector<std::string> MockToken::Names() const {
    std::vector<std::string> names;
    // The name is the text before the first '('; for example, "C_Login(session=85,…)" gives
    // "C_Login". An entry without '(' is kept whole, because find returns npos and substr then
    // takes everything.
    for (const std::string& call : Calls()) names.push_back(call.substr(0, call.find('(')));
    return names;
}

void MockToken::ClearLog() { clearLog_(); }

}  // namespace testing_support
