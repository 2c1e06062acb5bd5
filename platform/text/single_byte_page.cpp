#include "platform/text/single_byte_page.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/text/iconv_converter.h"

namespace text::detail {

namespace {

// Pages that iconv converts byte by byte from one table each way. Pages that compose characters
// (1255, 1258) or take several bytes per character go through iconv itself.
bool TableDriven(UINT codePage) {
    switch (codePage) {
        case 437: case 850: case 852: case 866:
        case 1250: case 1251: case 1252: case 1253: case 1254: case 1256: case 1257:
            return true;
        default:
            return false;
    }
}

std::unique_ptr<SingleBytePage> Build(UINT codePage) {
    Converter toWide("UTF-16LE", IconvName(codePage));
    Converter toAnsi(IconvName(codePage), "UTF-16LE");
    if (!toWide.ok() || !toAnsi.ok()) return nullptr;
    auto page = std::make_unique<SingleBytePage>();
    page->toByte.fill(SingleBytePage::kNoByte);
    const Fallback toWideFallback = codePage == 1252 ? Utf16FromCp1252Byte : nullptr;
    for (unsigned b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        std::string wide;
        bool replaced = false;
        toWide.Run(&byte, 1, 1, std::string("\xFD\xFF", 2), &wide, &replaced, toWideFallback);
        if (wide.size() != 2) return nullptr;  // not one character per byte after all
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(wide[0]) |
                                                    (static_cast<unsigned char>(wide[1]) << 8));
        page->toWide[b] = replaced ? SingleBytePage::kUndefined : unit;
        if (replaced) continue;
        // The way back is iconv's too: a character that two bytes decode to keeps the byte that
        // iconv encodes it as.
        std::string back;
        bool unmappable = false;
        toAnsi.Run(wide.data(), 2, 2, "?", &back, &unmappable, codePage == 1252 ? Cp1252ByteFromUtf16 : nullptr);
        if (!unmappable && back.size() == 1) page->toByte[unit] = static_cast<unsigned char>(back[0]);
    }
    return page;
}

}  // namespace

const SingleBytePage* SingleBytePageOf(UINT codePage) {
    if (!TableDriven(codePage)) return nullptr;
    static std::mutex mutex;
    // Built once per page and kept for the process: a page's tables never change.
    static auto* pages = new std::map<UINT, std::unique_ptr<SingleBytePage>>();
    std::lock_guard<std::mutex> lock(mutex);
    auto found = pages->find(codePage);
    if (found == pages->end()) found = pages->emplace(codePage, Build(codePage)).first;
    return found->second.get();
}

}  // namespace text::detail
