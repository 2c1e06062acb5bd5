#include "platform/xml/serialize.h"

#include <libxml/xmlsave.h>

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/xml/utf.h"

namespace xmldom {

namespace {

constexpr std::string_view kNodeSeparator = "\r\n";

struct SaveCtxtClose {
    void operator()(xmlSaveCtxt* ctxt) const { xmlSaveClose(ctxt); }
};

// libxml2 writes each top-level node through this, straight onto the end of the text.
int AppendTo(void* context, const char* bytes, int length) {
    try {
        static_cast<std::string*>(context)->append(bytes, static_cast<std::size_t>(length));
        return length;
    } catch (...) {
        return -1;  // out of memory: the writer fails, and so does the serialization
    }
}

}  // namespace

std::optional<std::string> SerializeUtf8(const Tree& tree) {
    if (!tree.doc) return std::string();
    std::optional<std::string> out = Utf8Of(tree.declaration);
    if (!out) return std::nullopt;
    // The text comes out about as large as it went in: room for it once, no copies as it grows.
    out->reserve(out->size() + tree.sourceBytes + tree.sourceBytes / 64 + 64);
    std::unique_ptr<xmlSaveCtxt, SaveCtxtClose> save(xmlSaveToIO(AppendTo, nullptr, &*out, "UTF-8", 0));
    if (!save) return std::nullopt;
    for (xmlNode* node = tree.doc->children; node != nullptr; node = node->next) {
        // The node before was flushed whole, so the separator lands between the two.
        if (!out->empty()) out->append(kNodeSeparator);
        if (xmlSaveTree(save.get(), node) < 0 || xmlSaveFlush(save.get()) < 0) return std::nullopt;
    }
    save.reset();
    return out;
}

std::optional<std::u16string> Serialize(const Tree& tree) {
    std::optional<std::string> utf8 = SerializeUtf8(tree);
    if (!utf8) return std::nullopt;
    return Utf16Of(*utf8);
}

}  // namespace xmldom
