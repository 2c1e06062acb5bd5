// The UI script reader on any file content: every action it takes out is one it knows.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/ui/script.h"

namespace {

std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/fuzz_ui_script.XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    g_path = std::string(folder) + "/script.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(g_path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    static const std::set<std::string> kVerbs{"",       "type",   "click", "escape",      "close",
                                              "answer", "file",   "file-cancel", "unavailable"};
    std::string error;
    auto script = ui::Script::Load(g_path, &error);
    if (!script) std::abort();
    std::size_t taken = 0;
    while (script->Peek() != nullptr) {
        auto action = script->Take();
        if (!action || kVerbs.count(action->verb) == 0) std::abort();
        if (++taken > size + 1) std::abort();  // more actions than lines: the reader loops
    }
    return 0;
}
