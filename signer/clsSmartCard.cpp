// clsSmartCard's one operation. Trap A covers the creation of the control and openSession; once
// the session is open, trap B covers the rest and ends the session before it reports.
#include "signer/clsSmartCard.h"

#include <optional>
#include <string_view>

#include "platform/com_services/com_ptr.h"
#include "platform/runtime/error.h"
#include "platform/runtime/late_binding.h"
#include "signer/globals.h"
#include "signer/modGeneral.h"
#include "signer/output_text.h"
#include "signer/status_codes.h"
#include "signing/identities.h"

namespace signer {

namespace {

constexpr std::u16string_view kEntering = u"Entering into clsIcrypto_signing.";
constexpr std::u16string_view kOpened = u"Sign.OpenSession succeeded.";
constexpr std::u16string_view kSignStarted = u"Calling Sign Data started.";
constexpr std::u16string_view kSignatureIs = u"Signature value is ";
constexpr std::u16string_view kCertificateStarted = u"Calling Get Certificate started.";
constexpr std::u16string_view kCertificateIs = u"Certificate value is ";
constexpr std::u16string_view kCloseStarted = u"Calling Close Session started.";
constexpr std::u16string_view kClosed = u"Close Session succeeded.";

// One instance of the Signing control for one call, called late-bound by DISPID. It remembers
// whether closeSession was called, so that no path calls it twice.
class SigningControl {
public:
    SigningControl() : control_(runtime::CreateObject(signing_ids::kControlClsid, signing_ids::kDispatchIid)) {}

    bool openSession() { return runtime::CBool(Call(signing_ids::dispidOpenSession).get()); }

    std::u16string signing(std::u16string_view data, std::u16string_view alg) {
        runtime::ByRefText dataArg(data);
        runtime::ByRefText algArg(alg);
        return runtime::CStr(Call(signing_ids::dispidSigning, {dataArg.Arg(), algArg.Arg()}).get());
    }

    std::u16string getCertificate() { return runtime::CStr(Call(signing_ids::dispidGetCertificate).get()); }

    void closeSession() {
        closeCalled_ = true;
        Call(signing_ids::dispidCloseSession);
    }
    bool closeCalled() const { return closeCalled_; }

    // Takes the control's status code (decimal text) over as the component's.
    void CopyStatusCode() { glngErrorNumber = runtime::CLng(Call(signing_ids::dispidGetErrorCode).get()); }

private:
    com::Variant Call(DISPID id, std::initializer_list<VARIANTARG> args = {}) {
        return runtime::CallMethod(control_.get(), id, args);
    }

    com::ComPtr<IDispatch> control_;
    bool closeCalled_ = false;
};

// Steps 4 to 10, under trap B: sign, fetch the certificate, close.
bool SignAndFetch(SigningControl& Sign, const std::u16string& dataToBeSign, const std::u16string& signAlg,
                  VARIANT& signValue, VARIANT& certificate) {
    modGeneral::TraceWrite(kSignStarted);
    std::u16string signature = Sign.signing(dataToBeSign, signAlg);
    StoreText(signValue, signature);
    modGeneral::TraceWrite(std::u16string(kSignatureIs) + signature + u".");
    if (signature.empty()) {
        Sign.CopyStatusCode();
        Sign.closeSession();
        return false;
    }

    modGeneral::TraceWrite(kCertificateStarted);
    std::u16string certificateText = Sign.getCertificate();
    StoreText(certificate, certificateText);
    modGeneral::TraceWrite(std::u16string(kCertificateIs) + certificateText + u".");
    if (certificateText.empty()) {
        Sign.CopyStatusCode();
        Sign.closeSession();
        return false;
    }

    modGeneral::TraceWrite(kCloseStarted);
    Sign.closeSession();
    modGeneral::TraceWrite(kClosed);
    return true;
}

}  // namespace

bool clsSmartCard::clsIcrypto_signing(std::u16string& dataToBeSign, std::u16string& signAlg, VARIANT& signValue,
                                      VARIANT& certificate) {
    std::optional<SigningControl> Sign;  // released when the call returns, on every path

    try {  // trap A
        modGeneral::TraceWrite(kEntering);
        Sign.emplace();
        if (!Sign->openSession()) {
            Sign->CopyStatusCode();
            return false;
        }
        modGeneral::TraceWrite(kOpened);
    } catch (...) {
        const runtime::Error error = runtime::CurrentError();
        glngErrorNumber = signer_status::kStepFailed;
        modGeneral::TraceWrite(error.Description());
        modGeneral::LogError(glngErrorNumber, error.Description());
        return false;
    }

    try {  // trap B
        return SignAndFetch(*Sign, dataToBeSign, signAlg, signValue, certificate);
    } catch (...) {
        const runtime::Error error = runtime::CurrentError();
        // The session ends first; an error from this close is not trapped again. A close that
        // already ran (and raised) is not repeated.
        if (!Sign->closeCalled()) Sign->closeSession();
        glngErrorNumber = signer_status::kStepFailed;
        modGeneral::LogError(glngErrorNumber, error.Description());
        return false;
    }
}

}  // namespace signer
