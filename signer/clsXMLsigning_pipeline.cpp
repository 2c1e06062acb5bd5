// XMLSign and its two small members: the pipeline with a trace line before and after each step.
#include "platform/com/variant_owner.h"
#include "platform/runtime/late_binding.h"
#include "signer/clsXMLsigning.h"
#include "signer/globals.h"
#include "signer/modGeneral.h"

namespace signer {

namespace {

using modGeneral::TraceWrite;

constexpr std::u16string_view kCheckInput = u"Calling Check Input Data.";
constexpr std::u16string_view kInvalidInput = u"Input Data is invalid XML string.";
constexpr std::u16string_view kReference = u"Call CreateRefernceElement Function.";
constexpr std::u16string_view kReferenceDone = u"Call CreateRefernceElement Function Succeeded.";
// The selection of the signer is traced under the name of the step before it.
constexpr std::u16string_view kSelect = u"Call CreateSignedInfoElement Function.";
constexpr std::u16string_view kSelectFailed = u"Call CreateSignedInfoElement Function failed.";
constexpr std::u16string_view kSelectDone = u"Call CreateSignedInfoElement Function Succeeded.";
constexpr std::u16string_view kSigning = u"Call Crypto.Signing function.";
constexpr std::u16string_view kSigningFailed = u"Call Crypto.Signing function failed.";
constexpr std::u16string_view kSigningDone = u"Call Crypto.Signing function Succeeded.";
constexpr std::u16string_view kSignature = u"Call createSignatureElement function.";
constexpr std::u16string_view kSignatureDone = u"Call createSignatureElement function Succeeded.";
constexpr std::u16string_view kWrapper = u"Call XMLSignDocument function.";
constexpr std::u16string_view kWrapperDone = u"Call XMLSignDocument function Succeeded.";

// Closes the trace block on the ordinary ways out of a call. When an error escapes the call the
// log is closed without the end banner, so no handle is left open behind it.
class TraceBlock {
public:
    ~TraceBlock() {
        if (!closed_) gintTraceFile = runtime::AppendFile();
    }
    com::BStr Close(com::BStr result = {}) {
        closed_ = true;
        modGeneral::TraceClose();
        return result;
    }

private:
    bool closed_ = false;
};

}  // namespace

bool clsXMLsigning::SetTRaceFlag(bool& /*blnTrace*/) {
    gblnTrace = true;
    return true;
}

LONG clsXMLsigning::getErrorCode() const { return glngErrorNumber; }

com::BStr clsXMLsigning::XMLSign(DocumentText& dataToBeSignXML, const std::u16string& keyStoreType) {
    if (!modGeneral::TraceOpen()) return {};
    TraceBlock trace;

    strDigestAlg = u"sha1";
    strSignAlg = u"rsa-sha1";
    TraceWrite(u"Digest Algorithm is " + strDigestAlg + u", Sign Algorithm is " + strSignAlg);

    TraceWrite(kCheckInput);
    if (!CheckInputData(dataToBeSignXML)) {
        TraceWrite(kInvalidInput);
        return trace.Close();
    }

    TraceWrite(kReference);
    const std::u16string reference = CreateRefernceElement(dataToBeSignXML);
    if (reference.empty()) return trace.Close();
    TraceWrite(kReferenceDone);
    std::u16string signedInfo = CreateSignedInfoElement(reference);

    TraceWrite(kSelect);
    if (!SelectCrypto(keyStoreType)) {
        TraceWrite(kSelectFailed);
        return trace.Close();
    }
    TraceWrite(kSelectDone);

    TraceWrite(kSigning);
    com::Variant signValue;  // empty until the signer sets them
    com::Variant certificate;
    // The key-file signer may change the text it is given; what it holds afterwards is signed.
    if (!Crypto->signing(signedInfo, strSignAlg, *signValue.put(), *certificate.put())) {
        TraceWrite(kSigningFailed);
        return trace.Close();
    }
    TraceWrite(kSigningDone);

    TraceWrite(kSignature);
    const std::u16string signature = createSignatureElement(signedInfo, runtime::CStr(signValue.get()),
                                                            runtime::CStr(certificate.get()));
    TraceWrite(kSignatureDone);

    TraceWrite(kWrapper);
    com::BStr wrapper = XMLSignDocument(dataToBeSignXML.View(), signature);
    TraceWrite(kWrapperDone);
    return trace.Close(std::move(wrapper));
}

}  // namespace signer
