/*
 * Hands the nodes of a text, in document order, to a NodeSink as ReadNode values, with adjacent
 * character data merged into one text node. With NodePath::kAny, ReadNodes first tries a SAX pass
 * that builds no tree. If that pass meets a document type declaration, it stops and the text is
 * parsed again into a tree. WalkTree then visits that tree iteratively, also reporting
 * declarations and expanding entity references. The sink can stop either path by returning false
 * from OnNode, and the result tells whether the text was read, stopped or refused.
 */
#include "platform/xml/node_reading.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <new>

#include "platform/xml/parse_settings.h"

namespace xmldom {

namespace {
namespace nodes {

using Kind = ReadNode::Kind;

// Null libxml2 strings become empty, so an absent name or value never reaches std::string as a
// null pointer.
std::string Utf8(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

std::string Prefixed(const xmlChar* prefix, const xmlChar* name) {
    return prefix ? Utf8(prefix) + ":" + Utf8(name) : Utf8(name);
}

// A namespace declaration as an attribute name: a default namespace gives "xmlns", prefix p gives
// "xmlns:p".
std::string Declared(const xmlChar* prefix) { return prefix ? "xmlns:" + Utf8(prefix) : "xmlns"; }

// Hands nodes on, keeping a run of character data together until the next other node.
class Emitter {
public:
    explicit Emitter(NodeSink& sink) : sink_(sink) {}

    void AddText(const char* chars, std::size_t length) { text_.append(chars, length); }
    // Pending text goes out first, so the sink sees text before the node that ended it; the comma
    // expression records whether the sink stopped and returns true only while it has not.
    bool Hand(ReadNode&& node) {
        if (!FlushText()) return false;
        return stopped_ = !sink_.OnNode(node), !stopped_;
    }
    bool FlushText() {
        if (text_.empty()) return true;
        ReadNode node;
        node.kind = Kind::kText;
        node.value.swap(text_);
        text_.clear();
        return stopped_ = !sink_.OnNode(node), !stopped_;
    }
    bool stopped() const { return stopped_; }

private:
    NodeSink& sink_;
    std::string text_;
    bool stopped_ = false;
};

ReadNode Simple(Kind kind, std::string name, std::string value) {
    ReadNode node;
    node.kind = kind;
    node.name = std::move(name);
    node.value = std::move(value);
    return node;
}

// ---- The pass without a tree (no document type). ----

// Nodes before the root element wait until it starts: a document type declaration, which only
// the tree path reads, may still come.
struct SaxState {
    explicit SaxState(NodeSink& sink, xmlParserCtxt* parser) : emitter(sink), ctxt(parser) {}
    Emitter emitter;
    xmlParserCtxt* ctxt;
    std::vector<ReadNode> prolog;
    bool rootStarted = false;
    bool hasDocumentType = false;

    void Hand(ReadNode&& node) {
        // Nodes before the root are buffered, so that a later DOCTYPE can abandon this pass before
        // the sink has seen anything.
        if (!rootStarted) return prolog.push_back(std::move(node));
        // A sink that stops also stops the parser, so no further callbacks run.
        if (!emitter.Hand(std::move(node))) xmlStopParser(ctxt);
    }
};

// The parser context's _private holds the SaxState that ReadWithoutTree sets before parsing.
SaxState& StateOf(void* ctx) { return *static_cast<SaxState*>(static_cast<xmlParserCtxt*>(ctx)->_private); }

void OnStart(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
             const xmlChar** namespaces, int attributeCount, int, const xmlChar** attributes) {
    SaxState& state = StateOf(ctx);
    // rootStarted is set before the buffered prolog is replayed, so those Hand calls reach the
    // emitter in order instead of going back into prolog.
    if (!state.rootStarted) {
        state.rootStarted = true;
        for (ReadNode& node : state.prolog) state.Hand(std::move(node));
        state.prolog.clear();
    }
    ReadNode node = Simple(Kind::kStartElement, Prefixed(prefix, localname), "");
    node.namespaceUri = Utf8(uri);
    for (int i = 0; i < namespaceCount; ++i)  // two pointers a declaration: prefix, URI
        node.attributes.emplace_back(Declared(namespaces[2 * i]), Utf8(namespaces[2 * i + 1]));
    for (int i = 0; i < attributeCount; ++i) {  // five: local name, prefix, URI, value, its end
        // Each attribute takes five pointers; the value runs from a[3] to a[4] and is not
        // null-terminated, e.g. the third attribute starts at attributes[10].
        const xmlChar** a = attributes + 5 * i;
        node.attributes.emplace_back(Prefixed(a[1], a[0]), SaxAttributeValue(a[3], a[4]));
    }
    state.Hand(std::move(node));
}

void OnEnd(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*) {
    StateOf(ctx).Hand(Simple(Kind::kEndElement, Prefixed(prefix, localname), ""));
}

void OnText(void* ctx, const xmlChar* chars, int length) {
    StateOf(ctx).emitter.AddText(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(length));
}

void OnComment(void* ctx, const xmlChar* value) { StateOf(ctx).Hand(Simple(Kind::kComment, "", Utf8(value))); }

void OnInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
    StateOf(ctx).Hand(Simple(Kind::kInstruction, Utf8(target), Utf8(data)));
}

// A document type ends this pass: its declarations and entities are read only on the tree path.
void OnDocumentType(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    StateOf(ctx).hasDocumentType = true;
    xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
}

void OnReference(void*, const xmlChar*) {}  // without a document type, none reaches here

enum class SaxResult { kRead, kStopped, kRefused, kNeedsTree };

SaxResult ReadWithoutTree(std::string_view utf8, NodeSink& sink) {
    InitParserOnce();
    ParserCtxtPtr ctxt(xmlNewParserCtxt());
    // A context without a SAX handler cannot be used, and is treated like an allocation failure.
    if (!ctxt || !ctxt->sax) throw std::bad_alloc();
    SaxState state(sink, ctxt.get());
    ctxt->_private = &state;
    xmlSAXHandler* sax = ctxt->sax;
    sax->startElementNs = OnStart;
    sax->endElementNs = OnEnd;
    sax->characters = OnText;
    // Ignorable whitespace and CDATA join the same text run as ordinary characters.
    sax->ignorableWhitespace = OnText;
    sax->cdataBlock = OnText;
    sax->comment = OnComment;
    sax->processingInstruction = OnInstruction;
    sax->internalSubset = OnDocumentType;
    sax->reference = OnReference;
    XmlDocPtr doc(ReadDocument(ctxt.get(), utf8));
    // The checks are ordered: a document type outranks a sink's stop, and a stop outranks
    // malformed input.
    if (state.hasDocumentType) return SaxResult::kNeedsTree;
    if (state.emitter.stopped()) return SaxResult::kStopped;
    // A text with no root element is refused even when it is otherwise well formed.
    if (!doc || !ctxt->wellFormed || !ctxt->nsWellFormed || !state.rootStarted) return SaxResult::kRefused;
    // What follows the root element (comments, instructions) is handed on as it comes.
    return state.emitter.FlushText() ? SaxResult::kRead : SaxResult::kStopped;
}

// ---- The tree path. ----

std::string AttributeValue(xmlAttr* attr) {
    std::string value;
    for (xmlNode* part = attr->children; part != nullptr; part = part->next) {
        xmlChar* content = xmlNodeGetContent(part);
        value += Utf8(content);
        xmlFree(content);
    }
    return value;
}

ReadNode StartOf(xmlNode* element) {
    ReadNode node = Simple(Kind::kStartElement, Prefixed(element->ns ? element->ns->prefix : nullptr, element->name), "");
    if (element->ns != nullptr) node.namespaceUri = Utf8(element->ns->href);
    for (xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next) node.attributes.emplace_back(Declared(ns->prefix), Utf8(ns->href));
    for (xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next)
        node.attributes.emplace_back(Prefixed(attr->ns ? attr->ns->prefix : nullptr, attr->name), AttributeValue(attr));
    return node;
}

// A declaration of the document type, or nothing for a node that is none.
bool DeclarationOf(xmlNode* node, ReadNode* out) {
    switch (node->type) {
        case XML_DTD_NODE: {
            auto* dtd = reinterpret_cast<xmlDtd*>(node);
            *out = Simple(Kind::kDeclaration, "DOCTYPE " + Utf8(dtd->name),
                          Utf8(dtd->ExternalID) + "\n" + Utf8(dtd->SystemID));
            return true;
        }
        case XML_ELEMENT_DECL: {
            auto* decl = reinterpret_cast<xmlElement*>(node);
            *out = Simple(Kind::kDeclaration, "ELEMENT " + Prefixed(decl->prefix, decl->name), std::to_string(decl->etype));
            return true;
        }
        case XML_ATTRIBUTE_DECL: {
            auto* decl = reinterpret_cast<xmlAttribute*>(node);
            *out = Simple(Kind::kDeclaration, "ATTLIST " + Utf8(decl->elem) + " " + Prefixed(decl->prefix, decl->name),
                          std::to_string(decl->atype) + " " + std::to_string(decl->def) + " " + Utf8(decl->defaultValue));
            return true;
        }
        case XML_ENTITY_DECL: {
            auto* decl = reinterpret_cast<xmlEntity*>(node);
            *out = Simple(Kind::kDeclaration, "ENTITY " + Utf8(decl->name),
                          std::to_string(decl->etype) + "\n" + Utf8(decl->content) + "\n" + Utf8(decl->ExternalID) +
                              "\n" + Utf8(decl->SystemID));
            return true;
        }
        default:
            return false;
    }
}

// Walks the nodes in document order without recursion (documents may nest deeply); an entity
// reference is read as the content of its entity.
bool WalkTree(xmlDoc* doc, NodeSink& sink) {
    Emitter emitter(sink);
    struct Frame {
        xmlNode* next;
        xmlNode* element;  // whose end follows the last node; null for the document, a DTD or an entity
    };
    // Each frame holds the next node to visit at one level; the bottom frame walks the document's
    // top-level nodes and has no element, so popping it emits no end tag.
    std::vector<Frame> stack{{doc->children, nullptr}};
    while (!stack.empty()) {
        xmlNode* node = stack.back().next;
        // A level is exhausted: its element, if it has one, gets its end tag before the parent
        // level resumes.
        if (node == nullptr) {
            xmlNode* element = stack.back().element;
            stack.pop_back();
            const std::string name = element ? Prefixed(element->ns ? element->ns->prefix : nullptr, element->name) : "";
            if (element && !emitter.Hand(Simple(Kind::kEndElement, name, ""))) return false;
            continue;
        }
        // The sibling is advanced before descending, so the parent level resumes at the right node
        // once the child frame pops.
        stack.back().next = node->next;
        ReadNode declaration;
        switch (node->type) {
            case XML_ELEMENT_NODE:
                if (!emitter.Hand(StartOf(node))) return false;
                stack.push_back({node->children, node});
                break;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE: {
                const std::string content = Utf8(node->content);
                emitter.AddText(content.data(), content.size());
                break;
            }
            case XML_ENTITY_REF_NODE:
                // The entity's children are walked in place of the reference; an entity that is
                // not found adds nothing. Its frame has no element, so no end tag follows.
                if (xmlEntity* entity = xmlGetDocEntity(doc, node->name)) stack.push_back({entity->children, nullptr});
                break;
            case XML_COMMENT_NODE:
                if (!emitter.Hand(Simple(Kind::kComment, "", Utf8(node->content)))) return false;
                break;
            case XML_PI_NODE:
                if (!emitter.Hand(Simple(Kind::kInstruction, Utf8(node->name), Utf8(node->content)))) return false;
                break;
            default:
                if (DeclarationOf(node, &declaration)) {
                    if (!emitter.Hand(std::move(declaration))) return false;
                    // A DTD's own children, its element, attribute and entity declarations, are
                    // walked right after the DOCTYPE node itself.
                    if (node->type == XML_DTD_NODE) stack.push_back({node->children, nullptr});
                }
                break;
        }
    }
    // Text after the last other node is handed on at the end, and can still stop the reading.
    return emitter.FlushText();
}

}  // namespace nodes
}  // namespace

NodeReading ReadNodes(std::string_view utf8, NodeSink& sink, NodePath path) {
    // Any other path goes straight to the tree parse.
    if (path == NodePath::kAny) {
        switch (nodes::ReadWithoutTree(utf8, sink)) {
            case nodes::SaxResult::kRead:
                return NodeReading::kRead;
            case nodes::SaxResult::kStopped:
                return NodeReading::kStopped;
            case nodes::SaxResult::kRefused:
                return NodeReading::kRefused;
            case nodes::SaxResult::kNeedsTree:
                break;
        }
    }
    // Reached for a path other than kAny, or when the SAX pass saw a document type; a text the SAX
    // pass refused never gets here.
    XmlDocPtr doc = ParseUtf8Safely(utf8);
    // A parse that fails or yields no root element is refused, as on the SAX path.
    if (!doc || xmlDocGetRootElement(doc.get()) == nullptr) return NodeReading::kRefused;
    return nodes::WalkTree(doc.get(), sink) ? NodeReading::kRead : NodeReading::kStopped;
}

}  // namespace xmldom
