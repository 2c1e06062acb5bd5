#include "tools/xmlsign/command_line.h"

namespace xmlsign {

bool ParseArgs(const std::vector<std::string>& args, const std::set<std::string>& valued,
               const std::set<std::string>& flags, ParsedArgs* out, std::string* error) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
            out->operands.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (valued.count(a)) {
            if (i + 1 >= args.size()) return *error = a + " needs a value", false;
            out->values[a] = args[++i];
        } else if (flags.count(a)) {
            out->values[a] = "";
        } else {
            return *error = "unknown option " + a, false;
        }
    }
    return true;
}

}  // namespace xmlsign
