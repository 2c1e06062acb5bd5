// The UI script reader on any file content: every action it takes out is one it knows.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/ui/script.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzing::InputFile input("fuzz_ui_script", "script.txt");
    input.Write(data, size);

    static const std::set<std::string> kVerbs{"",       "type",   "click", "escape",      "close",
                                              "answer", "file",   "file-cancel", "unavailable"};
    std::string error;
    auto script = ui::Script::Load(input.path(), &error);
    if (!script) std::abort();
    std::size_t taken = 0;
    while (script->Peek() != nullptr) {
        auto action = script->Take();
        if (!action || kVerbs.count(action->verb) == 0) std::abort();
        if (++taken > size + 1) std::abort();  // more actions than lines: the reader loops
    }
    return 0;
}
