#include "platform/xml/one_pass.h"

#include <libxml/SAX2.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <new>
#include <optional>
#include <string>

#include "platform/com/huge_pages.h"
#include "platform/xml/parse_settings.h"
#include "platform/xml/safe_parse.h"
#include "platform/xml/serialize.h"
#include "platform/xml/utf.h"

namespace xmldom {

namespace {

// One reading: the parser builds the tree as usual, and each time an element directly inside
// the root ends, everything the root holds so far is written out with libxml2's own serializer
// (the settings SerializeUtf8 uses) and freed. The nodes are written as the whole tree would write
// them, since a node's serialization depends only on the node and its document.
struct OnePassState {
    xmlParserCtxt* parser;
    NodeWriter writer;
    int depth = 0;
    xmlNode* root = nullptr;
    bool rootHeldNodes = false;
    bool hasDocumentType = false;
};

// The reading running on this thread (a parse calls no other parse's handlers).
thread_local OnePassState* t_pass = nullptr;

void WriteRootNodes(OnePassState& pass) {
    xmlNode* nodes = pass.root->children;
    if (nodes == nullptr) return;
    pass.rootHeldNodes = true;
    pass.root->children = pass.root->last = nullptr;
    const bool written = pass.writer.WriteList(nodes);
    xmlFreeNodeList(nodes);
    if (!written) xmlStopParser(pass.parser);
}

void PassStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                      int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                      const xmlChar** attributes) {
    OnePassState& pass = *t_pass;
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                          attributes);
    if (pass.depth++ == 0 && pass.root == nullptr) pass.root = pass.parser->node;
}

void PassEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
    OnePassState& pass = *t_pass;
    xmlSAX2EndElementNs(ctx, localname, prefix, uri);
    // An element inside the root, or the root itself, is complete.
    if (--pass.depth <= 1 && pass.root != nullptr) WriteRootNodes(pass);
}

void PassDocumentType(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    t_pass->hasDocumentType = true;
    xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
}

class PassScope {
public:
    explicit PassScope(OnePassState* pass) : saved_(t_pass) { t_pass = pass; }
    ~PassScope() { t_pass = saved_; }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    OnePassState* saved_;
};

}  // namespace

OnePass ReadOnePass(std::u16string_view text, TreePtr* tree) {
    *tree = nullptr;
    const std::optional<std::string> utf8 = Utf8Of(text);
    if (!utf8 || utf8->size() > INT_MAX) return OnePass::kRefused;
    InitParserOnce();
    ParserCtxtPtr ctxt(xmlNewParserCtxt());
    if (!ctxt || !ctxt->sax) throw std::bad_alloc();
    auto skeleton = std::make_shared<Tree>();
    // The content comes out about as large as the text went in: room for it once.
    skeleton->rootContent.reserve(utf8->size() + utf8->size() / 64 + 64);
    com::AdviseHugePages(skeleton->rootContent.data(), skeleton->rootContent.capacity());
    OnePassState pass{ctxt.get(), NodeWriter(&skeleton->rootContent)};
    PassScope scope(&pass);
    xmlSAXHandler* sax = ctxt->sax;
    sax->startElementNs = PassStartElement;
    sax->endElementNs = PassEndElement;
    sax->internalSubset = PassDocumentType;
    XmlDocPtr doc(ReadDocument(ctxt.get(), *utf8));
    if (pass.hasDocumentType) return OnePass::kNeedsTree;
    if (pass.writer.Failed()) throw std::bad_alloc();
    // A namespace error leaves a text that no namespace-aware reader accepts (as ParseSafely).
    if (!doc || !ctxt->wellFormed || !ctxt->nsWellFormed) return OnePass::kRefused;
    skeleton->doc = std::move(doc);
    skeleton->declaration = DeclarationOf(text);
    skeleton->sourceBytes = utf8->size();
    skeleton->onePass = true;
    skeleton->rootHeldNodes = pass.rootHeldNodes;
    *tree = std::move(skeleton);
    return OnePass::kRead;
}

TreePtr ReadForDom(std::u16string_view text) {
    TreePtr tree;
    switch (ReadOnePass(text, &tree)) {
        case OnePass::kRead:
            return tree;
        case OnePass::kRefused:
            return nullptr;
        case OnePass::kNeedsTree:
            break;
    }
    return ParseSafely(text);
}

}  // namespace xmldom
