// A test double of the Signing control, registered under the control's class identifier, for the
// failures the real control does not produce: automation errors in any member, status texts that
// are not numbers. It counts its live instances and logs every call it receives.
#include <map>
#include <optional>
#include <string>

#include "platform/com/object.h"
#include "platform/com_services/dispatch_object.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "signing/identities.h"
#include "tests/fakes/fake_signing_api.h"

// Gives the script functions and DllGetClassObject C linkage and default visibility, so a test or
// host can look them up by their plain names in the loaded module.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Copied into the caller's EXCEPINFO each time a member set to fail is invoked; the description
// becomes a newly allocated BSTR on every such call.
struct Failure {
    HRESULT scode;
    std::string description;
};

// failures take precedence over answers for the same DISPID. An empty optional in answers makes a
// text member return a null BSTR. live rises in the constructor and falls in the destructor, while
// created only rises, so it also numbers the instances.
struct State {
    std::map<DISPID, std::optional<std::string>> answers;
    std::map<DISPID, Failure> failures;
    std::string log;
    long live = 0;
    long created = 0;
};

State g_state;

// Assigning a fresh State first clears the log, both counters and every failure; only then are the
// five default answers put back.
void Reset() {
    g_state = State();
    g_state.answers = {{signing_ids::dispidOpenSession, "True"},
                       {signing_ids::dispidCloseSession, "True"},
                       {signing_ids::dispidSigning, "U0lH"},
                       {signing_ids::dispidGetCertificate, "Q0VSVA=="},
                       {signing_ids::dispidGetErrorCode, "0"}};
}

// Runs Reset during static initialisation, so the default answers are in place before any test
// calls fake_signing_reset; the bool exists only to carry that call.
[[maybe_unused]] const bool g_started = (Reset(), true);

// The names are the ones the log shows; any other id yields nullptr, which Invoke turns into
// DISP_E_MEMBERNOTFOUND before logging anything.
const char* MemberName(DISPID id) {
    switch (id) {
        case signing_ids::dispidSigning: return "signing";
        case signing_ids::dispidGetCertificate: return "getCertificate";
        case signing_ids::dispidOpenSession: return "openSession";
        case signing_ids::dispidCloseSession: return "closeSession";
        case signing_ids::dispidGetErrorCode: return "getErrorCode";
        default: return nullptr;
    }
}

// A text argument as the log shows it: "&" when it came by reference, then the text in quotes.
std::string ArgText(const VARIANT& arg) {
    if (arg.vt == (VT_BYREF | VT_BSTR)) return "&\"" + text::ToUtf8(text::View(*arg.pbstrVal)) + "\"";
    if (arg.vt == VT_BSTR) return "\"" + text::ToUtf8(text::View(arg.bstrVal)) + "\"";
    // Any other argument type is logged by its number, e.g. a VT_I4 argument (3) gives "vt3".
    return "vt" + std::to_string(arg.vt);
}

class FakeSigning : public com::DispatchObject<IDispatch> {
public:
    // The pre-incremented count numbers the first instance after a reset 1, so its log lines begin
    // "1:".
    FakeSigning() : number_(++g_state.created) {
        ++g_state.live;
        Log("created");
    }
    ~FakeSigning() override {
        Log("released");
        --g_state.live;
    }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        // Hands out the same pointer for the control's own dispatch interface and for plain
        // IDispatch.
        return com::QueryFrom(iid, object, {{signing_ids::kDispatchIid, this}, {IID_IDispatch, this}});
    }
    // Names are never resolved, so callers must invoke by the dispatch ids from signing_ids.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                   UINT*) override {
        const char* name = MemberName(id);
        if (name == nullptr) return DISP_E_MEMBERNOTFOUND;
        // Only signing takes arguments, exactly two; a wrong count or missing DISPPARAMS is
        // refused before the call is logged.
        const UINT expected = id == signing_ids::dispidSigning ? 2 : 0;
        if (params == nullptr || params->cArgs != expected) return DISP_E_BADPARAMCOUNT;
        std::string call = name;
        if (expected != 0)  // arguments arrive last first
            call += "(" + ArgText(params->rgvarg[1]) + "," + ArgText(params->rgvarg[0]) + ")";
        Log(call);

        // The call was already logged above, so the log also shows calls that are made to fail.
        auto failure = g_state.failures.find(id);
        if (failure != g_state.failures.end()) {
            // Without an EXCEPINFO the caller still gets DISP_E_EXCEPTION, but neither the scode
            // nor the description.
            if (info != nullptr) {
                *info = EXCEPINFO{};
                info->scode = failure->second.scode;
                info->bstrDescription = SysAllocString(text::FromUtf8(failure->second.description).c_str());
            }
            return DISP_E_EXCEPTION;
        }
        // A caller that discards the result gets S_OK and nothing is allocated.
        if (result == nullptr) return S_OK;
        VariantInit(result);
        const std::optional<std::string>& answer = g_state.answers[id];
        if (id == signing_ids::dispidOpenSession || id == signing_ids::dispidCloseSession) {
            result->vt = VT_BOOL;
            // Only the exact text "True" gives VARIANT_TRUE; "true", any other text and an empty
            // optional give VARIANT_FALSE.
            result->boolVal = answer == "True" ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            result->vt = VT_BSTR;
            result->bstrVal = answer ? SysAllocString(text::FromUtf8(*answer).c_str()) : nullptr;
        }
        return S_OK;
    }

private:
    void Log(const std::string& event) { g_state.log += std::to_string(number_) + ":" + event + "\n"; }

    long number_;
};

}  // namespace

FAKE_EXPORT void fake_signing_reset(void) { Reset(); }

FAKE_EXPORT void fake_signing_answer(int dispid, const char* text) {
    // A null text stores an empty optional: text members then return a null BSTR, the two session
    // members false.
    g_state.answers[dispid] = text ? std::optional<std::string>(text) : std::nullopt;
}

FAKE_EXPORT void fake_signing_fail(int dispid, long scode, const char* description) {
    // scode 0 removes the failure instead of storing it; a null description is stored as empty
    // text.
    if (scode == 0) g_state.failures.erase(dispid);
    else g_state.failures[dispid] = Failure{static_cast<HRESULT>(scode), description ? description : ""};
}

FAKE_EXPORT long fake_signing_live(void) { return g_state.live; }
FAKE_EXPORT long fake_signing_created(void) { return g_state.created; }
FAKE_EXPORT const char* fake_signing_log(void) { return g_state.log.c_str(); }

FAKE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return com::GetClassObject<FakeSigning>(clsid, signing_ids::kControlClsid, iid, object);
}
