// The small command-line reader every subcommand uses: options with or without a value, then
// operands. A value follows its option as the next word, or joined to it: "--keystore=FILE",
// "-oOUT". "--" ends the options; "-" is an operand (standard input).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace xmlsign {

struct ParsedArgs {
    std::map<std::string, std::string> values;  // option -> value (flags map to "")
    std::vector<std::string> operands;
    bool Has(const std::string& option) const { return values.count(option) != 0; }
    std::string Get(const std::string& option, const std::string& fallback = "") const {
        auto it = values.find(option);
        return it == values.end() ? fallback : it->second;
    }
};

// args: the words after the subcommand. valued: options that take a value; flags: those that do
// not. false with *error for an unknown option or a missing value.
bool ParseArgs(const std::vector<std::string>& args, const std::set<std::string>& valued,
               const std::set<std::string>& flags, ParsedArgs* out, std::string* error);

}  // namespace xmlsign
