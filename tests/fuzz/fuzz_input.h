// Turning a fuzz input into the text the code under test takes.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/utf8.h"

namespace fuzzing {

// The first byte picks the reading: even, the rest is UTF-8 (what files hold); odd, the rest
// is raw UTF-16 code units, lone surrogates and all (what a host may pass).
inline std::u16string TextOf(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    if ((data[0] & 1) == 0)
        return text::FromUtf8(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    std::u16string wide((size - 1) / 2, u'\0');
    if (!wide.empty()) std::memcpy(wide.data(), data + 1, wide.size() * 2);
    return wide;
}

// A file that takes each input in turn, for code that reads its input by name: NAME in a fresh
// folder /tmp/TAG.XXXXXX made once.
class InputFile {
public:
    InputFile(const char* tag, const char* name) {
        std::string folder = std::string("/tmp/") + tag + ".XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) std::abort();
        path_ = folder + "/" + name;
    }
    const std::string& path() const { return path_; }
    // Replaces the file's content with the input.
    void Write(const std::uint8_t* data, std::size_t size) const {
        FILE* file = std::fopen(path_.c_str(), "wb");
        if (file == nullptr) std::abort();
        if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
        std::fclose(file);
    }

private:
    std::string path_;
};

}  // namespace fuzzing
