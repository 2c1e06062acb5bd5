// The smart-card signer: drives the Signing control late-bound, one fresh control instance per
// call (openSession, signing, getCertificate, closeSession; getErrorCode after a failed step), and
// writes a trace line at every step. It keeps no state between calls.
#pragma once

#include <string>

#include "signer/clsIcrypto.h"

namespace signer {

class clsSmartCard : public clsIcrypto {
public:
    clsSmartCard() = default;

    // The calling thread must have initialised the object model. On false glngErrorNumber holds
    // the control's status code, or 909 when a step raised an error (written to the error log).
    // An error raised by the closeSession that follows a trapped error, or by the error log
    // itself, reaches the caller.
    bool signing(std::u16string& dataToBeSign, std::u16string& signAlg, VARIANT& signValue,
                 VARIANT& certificate) override {
        return clsIcrypto_signing(dataToBeSign, signAlg, signValue, certificate);
    }

private:
    bool clsIcrypto_signing(std::u16string& dataToBeSign, std::u16string& signAlg, VARIANT& signValue,
                            VARIANT& certificate);
};

}  // namespace signer
