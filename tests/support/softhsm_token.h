// A SoftHSM2 token in a temporary directory: its own configuration (SOFTHSM2_CONF points at it for
// the life of the object), one initialised token, and optionally an RSA key with its certificate.
#pragma once

#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

inline constexpr const char* kSoftHsmModule = "/usr/lib/softhsm/libsofthsm2.so";
// p11-kit's proxy: it exports only C_GetFunctionList and reaches every module p11-kit is configured
// with, SoftHSM2 among them (its package registers it with p11-kit).
inline constexpr const char* kP11KitProxy = "/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so";

class SoftHsmToken {
public:
    static constexpr const char* kUserPin = "1234";
    static constexpr const char* kSoPin = "12345678";

    // withKey: also put a 2048-bit RSA key pair and a self-signed certificate, valid for
    // certificateDays, on the token. userPin: the user PIN's bytes, as the token compares them.
    explicit SoftHsmToken(bool withKey, int certificateDays = 30, const std::string& userPin = kUserPin);
    const TempDir& dir() const { return dir_; }
    // The certificate on the token (DER) and its public key (PEM), when made withKey.
    std::string certificateDerPath() const { return dir_.str() + "/cert.der"; }
    std::string publicKeyPemPath() const { return dir_.str() + "/pub.pem"; }

private:
    TempDir dir_;
    ScopedEnv conf_;
};

}  // namespace testing_support
