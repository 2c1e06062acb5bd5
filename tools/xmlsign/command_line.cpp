/*
 * Splits a subcommand's words into options and operands. Each word that starts with "-" is reduced
 * by OptionName to its option name and matched against the valued and flag sets. A valued option
 * takes its value from the attached part or the next word. A later occurrence of an option
 * overwrites an earlier one in out->values. The first unknown option or missing value stops
 * parsing with false and the message in *error, and out keeps whatever was parsed before it.
 */
#include "tools/xmlsign/command_line.h"

namespace xmlsign {

namespace {

// "--name=value" -> "--name"; "-oFILE" -> "-o" when "-o" takes a value; else the word itself.
std::string OptionName(const std::string& word, const std::set<std::string>& valued) {
    // For long options the value is everything after the first "=", so "--keystore=a=b" gives the
    // name "--keystore".
    if (word.starts_with("--")) return word.substr(0, word.find('='));
    // A short option splits only when its two-character prefix takes a value, so "-xyz" stays
    // whole and is matched as it is.
    if (word.size() > 2 && valued.count(word.substr(0, 2))) return word.substr(0, 2);
    return word;
}

}  // namespace

bool ParseArgs(const std::vector<std::string>& args, const std::set<std::string>& valued,
               const std::set<std::string>& flags, ParsedArgs* out, std::string* error) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
            out->operands.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        const std::string name = OptionName(a, valued);
        const bool attached = name.size() < a.size();  // "--name=value" or "-oVALUE"
        // "--name=value" yields the text after the "=", and "-oVALUE" the text after the first two
        // characters. A detached value is the next word even when it starts with "-".
        if (valued.count(name)) {
            if (attached)
                out->values[name] = a.substr(name.size() + (name.starts_with("--") ? 1 : 0));
            else if (i + 1 >= args.size())
                return *error = a + " needs a value", false;
            else
                out->values[name] = args[++i];
        } else if (flags.count(name)) {
            // A flag written with an attached value is refused.
            if (attached) return *error = name + " takes no value", false;
            out->values[name] = "";
        } else {
            return *error = "unknown option " + name, false;
        }
    }
    return true;
}

}  // namespace xmlsign
