// The command line of xmlsign sign, read and checked for sense before anything else happens.
#pragma once

#include <string>
#include <vector>

namespace xmlsign {

inline constexpr const char* kSmartCard = "SMARTCARD";

// Where a PIN or password comes from when no person answers: option is "--pin-fd", "--pin-file",
// "--password-fd" or "--password-file" (empty: a person answers), value its value.
struct SecretSource {
    std::string option;
    std::string value;
    bool given() const { return !option.empty(); }
    bool fromFd() const { return option.ends_with("-fd"); }
};

struct SignOptions {
    std::string keyStore = kSmartCard;
    bool trace = false;
    bool quiet = false;
    std::string out;  // empty: standard output
    std::string file = "-";
    std::string keyFile;  // preselected in the unlock dialog
    SecretSource pin;
    SecretSource password;

    bool smartCard() const;
};

// 0 with *o filled, or the exit code of a command line that cannot be used (the message printed).
int ParseSignOptions(const std::vector<std::string>& args, SignOptions* o);

}  // namespace xmlsign
