#include "platform/xml/serialize.h"

#include <cstddef>
#include <new>

#include "platform/com/huge_pages.h"
#include "platform/xml/utf.h"

namespace xmldom {

namespace {

constexpr std::string_view kNodeSeparator = "\r\n";
constexpr std::string_view kEmptyElementEnd = "/>";

// The end tag libxml2 writes for an element: "</" + prefix:name + ">".
std::string EndTagOf(const xmlNode* element) {
    std::string tag = "</";
    if (element->ns != nullptr && element->ns->prefix != nullptr)
        tag.append(reinterpret_cast<const char*>(element->ns->prefix)).push_back(':');
    tag.append(reinterpret_cast<const char*>(element->name)).push_back('>');
    return tag;
}

}  // namespace

NodeWriter::NodeWriter(std::string* out) : out_(out), save_(xmlSaveToIO(Append, nullptr, this, "UTF-8", 0)) {
    if (!save_) throw std::bad_alloc();
}

// libxml2 writes through this, straight onto the end of the text.
int NodeWriter::Append(void* context, const char* bytes, int length) {
    try {
        static_cast<NodeWriter*>(context)->out_->append(bytes, static_cast<std::size_t>(length));
        return length;
    } catch (...) {
        return -1;  // out of memory: the writer fails, and so does the serialization
    }
}

bool NodeWriter::Write(xmlNode* node) {
    // Flushed whole, so that the next node, or a switch of the text, comes after it.
    if (failed_ || xmlSaveTree(save_.get(), node) < 0 || xmlSaveFlush(save_.get()) < 0) failed_ = true;
    return !failed_;
}

bool NodeWriter::WriteList(xmlNode* nodes) {
    for (xmlNode* node = nodes; node != nullptr; node = node->next)
        if (xmlSaveTree(save_.get(), node) < 0) failed_ = true;
    if (failed_ || xmlSaveFlush(save_.get()) < 0) failed_ = true;
    return !failed_;
}

std::optional<SerializedText> SerializePieces(const Tree& tree) {
    SerializedText text;
    if (!tree.doc) return text;
    std::optional<std::string> declaration = Utf8Of(tree.declaration);
    if (!declaration) return std::nullopt;
    text.head = std::move(*declaration);
    // A whole tree's text comes out about as large as it went in: room for it once.
    if (!tree.onePass) {
        text.head.reserve(text.head.size() + tree.sourceBytes + tree.sourceBytes / 64 + 64);
        com::AdviseHugePages(text.head.data(), text.head.capacity());
    }
    NodeWriter writer(&text.head);
    std::string* out = &text.head;
    const xmlNode* root = xmlDocGetRootElement(tree.doc.get());
    for (xmlNode* node = tree.doc->children; node != nullptr; node = node->next) {
        // The node before was flushed whole, so the separator lands between the two.
        if (!text.head.empty()) out->append(kNodeSeparator);
        if (!writer.Write(node)) return std::nullopt;
        if (node != root || !tree.onePass || !tree.rootHeldNodes) continue;
        // The skeleton's root holds nothing and was written as an empty element: its content and
        // end tag go in place of the "/>".
        if (!out->ends_with(kEmptyElementEnd)) return std::nullopt;
        out->resize(out->size() - kEmptyElementEnd.size());
        out->push_back('>');
        text.content = tree.rootContent;
        out = &text.tail;
        writer.WriteTo(out);
        out->append(EndTagOf(node));
    }
    return text;
}

std::optional<std::string> SerializeUtf8(const Tree& tree) {
    std::optional<SerializedText> pieces = SerializePieces(tree);
    if (!pieces) return std::nullopt;
    if (pieces->content.empty() && pieces->tail.empty()) return std::move(pieces->head);
    std::string out;
    out.reserve(pieces->head.size() + pieces->content.size() + pieces->tail.size());
    out.append(pieces->head).append(pieces->content).append(pieces->tail);
    return out;
}

std::optional<std::u16string> Serialize(const Tree& tree) {
    std::optional<std::string> utf8 = SerializeUtf8(tree);
    if (!utf8) return std::nullopt;
    return Utf16Of(*utf8);
}

}  // namespace xmldom
