// The two steps of a signing call that check the input and choose the signer.
#include <string_view>

#include "platform/com_services/com_ptr.h"
#include "platform/runtime/error.h"
#include "platform/runtime/ucase.h"
#include "signer/clsXMLsigning.h"
#include "signer/globals.h"
#include "signer/modGeneral.h"
#include "signer/signers.h"
#include "signer/status_codes.h"
#include "signer/xml_dom.h"

namespace signer {

namespace {

constexpr std::u16string_view kSmartCard = u"SMARTCARD";

// Sets 909 and logs the error in flight; only inside a catch block. A log that cannot be
// written raises, and that error goes on to the caller.
void TrapStepError() {
    const runtime::Error error = runtime::CurrentError();
    glngErrorNumber = signer_status::kStepFailed;
    modGeneral::LogError(glngErrorNumber, error.Description());
}

}  // namespace

bool clsXMLsigning::CheckInputData(DocumentText& document) {
    checkedInput = nullptr;
    try {
        com::ComPtr<IXMLDOMDocument> dom = NewDomDocument();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        CheckDom(dom->loadXML(document.Bstr(), &loaded));
        if (loaded == VARIANT_FALSE) {
            glngErrorNumber = signer_status::kInvalidDocument;
            return false;
        }
        checkedInput = std::move(dom);
        return true;
    } catch (...) {
        TrapStepError();
        return false;
    }
}

bool clsXMLsigning::SelectCrypto(const std::u16string& keyStoreType) {
    try {
        // Exact and whole: no trimming, so " SMARTCARD" names a key file.
        const bool card = runtime::UCase(keyStoreType) == kSmartCard;
        Crypto = NewSigner(card ? KeyStore::SmartCard : KeyStore::KeyFile);
        return true;
    } catch (...) {
        TrapStepError();
        return false;
    }
}

}  // namespace signer
