// The text of a whole tree: the source's XML declaration when it had one, then each top-level
// node (processing instructions, comments, the document type declaration with its internal
// subset, the root element) as libxml2 writes it, with CR LF between them. A tree read in one
// pass (one_pass.h) gives the same text: its root's content comes from the serialization kept
// beside the skeleton.
#pragma once

#include <libxml/xmlsave.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/tree.h"

namespace xmldom {

// Empty text for an empty document; nullopt when libxml2 fails to write the tree.
std::optional<std::u16string> Serialize(const Tree& tree);
// The same text as UTF-8, as libxml2 writes it (its validity is checked by whoever decodes it).
std::optional<std::string> SerializeUtf8(const Tree& tree);

// The same UTF-8 text in three pieces, so that the root content of a one-pass tree is not copied:
// head + content + tail.
struct SerializedText {
    std::string head;
    std::string_view content;  // lives in the tree
    std::string tail;
};
std::optional<SerializedText> SerializePieces(const Tree& tree);

struct SaveCtxtClose {
    void operator()(xmlSaveCtxt* ctxt) const { xmlSaveClose(ctxt); }
};

// Writes nodes onto the end of a text with libxml2's serializer and the settings of the whole
// serialization (UTF-8, no formatting).
class NodeWriter {
public:
    // Throws std::bad_alloc when libxml2 cannot make its writer.
    explicit NodeWriter(std::string* out);
    NodeWriter(const NodeWriter&) = delete;
    NodeWriter& operator=(const NodeWriter&) = delete;
    // From now on the nodes go onto the end of out.
    void WriteTo(std::string* out) { out_ = out; }
    // The node with everything inside it; false when it could not be written.
    bool Write(xmlNode* node);
    // Each node of the list from nodes on.
    bool WriteList(xmlNode* nodes);
    bool Failed() const { return failed_; }

private:
    static int Append(void* context, const char* bytes, int length);

    std::string* out_;
    std::unique_ptr<xmlSaveCtxt, SaveCtxtClose> save_;
    bool failed_ = false;
};

}  // namespace xmldom
