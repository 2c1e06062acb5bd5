#include "platform/xml/serialize.h"

#include <libxml/xmlsave.h>

#include <memory>
#include <string_view>

#include "platform/xml/utf.h"

namespace xmldom {

namespace {

constexpr std::string_view kNodeSeparator = "\r\n";

struct BufferFree {
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};
struct SaveCtxtClose {
    void operator()(xmlSaveCtxt* ctxt) const { xmlSaveClose(ctxt); }
};

}  // namespace

std::optional<std::string> SerializeUtf8(const Tree& tree) {
    if (!tree.doc) return std::string();
    std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
    if (!buffer) return std::nullopt;
    std::unique_ptr<xmlSaveCtxt, SaveCtxtClose> save(xmlSaveToBuffer(buffer.get(), "UTF-8", 0));
    if (!save) return std::nullopt;
    std::optional<std::string> out = Utf8Of(tree.declaration);
    if (!out) return std::nullopt;
    for (xmlNode* node = tree.doc->children; node != nullptr; node = node->next) {
        if (xmlSaveTree(save.get(), node) < 0 || xmlSaveFlush(save.get()) < 0) return std::nullopt;
        if (!out->empty()) out->append(kNodeSeparator);
        out->append(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
        xmlBufferEmpty(buffer.get());
    }
    return out;
}

std::optional<std::u16string> Serialize(const Tree& tree) {
    std::optional<std::string> utf8 = SerializeUtf8(tree);
    if (!utf8) return std::nullopt;
    return Utf16Of(*utf8);
}

}  // namespace xmldom
