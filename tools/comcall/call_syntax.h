// One CALL of the command line: `Method`, `Method(arg, ...)`, `#N` or `#N(arg, ...)`, optionally
// followed by `> FILE` to write the text result to FILE instead of printing it.
// Arguments: JSON strings, decimal integers, True, False (either in any case), and `@FILE`, the
// text held in FILE (UTF-8). FILE is a JSON string or a word up to a blank, "," or ")".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/com/types.h"

namespace comcall {

struct Argument {
    enum class Kind { Text, Integer, Boolean } kind;
    std::u16string text;
    long long integer = 0;
    bool boolean = false;
};

struct Call {
    std::string label;          // as written, for the output: "Method" or "#N"
    std::string name;           // empty when the DISPID is given
    std::optional<DISPID> id;   // from #N
    std::vector<Argument> args; // first to last
    std::string resultFile;     // where the text result goes; empty: printed
};

// false with a message when the text is not a CALL or an argument file cannot be read.
bool ParseCall(const std::string& text, Call* call, std::string* error);

}  // namespace comcall
