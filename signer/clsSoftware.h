// The key-file signer: the user picks a PKCS#12 key file and types its password in the unlock
// dialog; the outside key-file signer class signs and writes the signature and certificate into
// two temporary files, whose base64 texts become the outputs. A wrong file or password sends the
// user back to the dialog. It keeps no state between calls.
#pragma once

#include <string>

#include "signer/clsIcrypto.h"

namespace signer {

class clsSoftware : public clsIcrypto {
public:
    clsSoftware() = default;

    // The calling thread must have initialised the object model. signAlg is not used. On false
    // glngErrorNumber is unchanged when the user cancelled, else 909 with a line in the error log.
    // An error log that cannot be written reaches the caller as a run-time error.
    bool signing(std::u16string& dataToBeSign, std::u16string& signAlg, VARIANT& signValue,
                 VARIANT& certificate) override {
        return clsIcrypto_signing(dataToBeSign, signAlg, signValue, certificate);
    }

private:
    bool clsIcrypto_signing(std::u16string& dataToBeSign, std::u16string& signAlg, VARIANT& signValue,
                            VARIANT& certificate);
};

}  // namespace signer
