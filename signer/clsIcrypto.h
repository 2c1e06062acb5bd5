// clsIcrypto, the component's private signer interface: one operation that signs a text and
// hands back the signature and the signer's certificate as base64 text. clsSmartCard signs with
// the token through the Signing control, clsSoftware with a PKCS#12 key file.
#pragma once

#include <string>

#include "platform/com/types.h"

namespace signer {

class clsIcrypto {
public:
    virtual ~clsIcrypto() = default;

    // Signs dataToBeSign (the SignedInfo text). signAlg names the algorithm ("rsa-sha1").
    // On true, signValue and certificate hold non-empty texts (VT_BSTR owned by the VARIANTs);
    // on false, glngErrorNumber holds the reason (left as it was when the user cancels the key
    // file dialog) and the outputs may have been set or partly set. dataToBeSign is the caller's
    // own variable: the key-file signer may change it, and what it holds afterwards is what the
    // caller uses.
    virtual bool signing(std::u16string& dataToBeSign, std::u16string& signAlg, VARIANT& signValue,
                         VARIANT& certificate) = 0;

protected:
    clsIcrypto() = default;
    clsIcrypto(const clsIcrypto&) = delete;
    clsIcrypto& operator=(const clsIcrypto&) = delete;
};

}  // namespace signer
