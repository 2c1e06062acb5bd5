#include "platform/xml/safe_parse.h"

#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/parser.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/xml/parse_settings.h"
#include "platform/xml/root_scan.h"
#include "platform/xml/utf.h"

namespace xmldom {

namespace {

// Without XML_PARSE_NOENT, DTDLOAD and DTDATTR nothing outside the text is read. XML_PARSE_HUGE
// lifts libxml2's limits on depth and on the size of texts, comments and attribute
// values, which people do sign (a scanned image in base64); it also switches off libxml2's guard
// against entity amplification, so the parser gets ours (ExpansionGuard). The text is already
// decoded, so the encoding its declaration names is only a label: XML_PARSE_IGNORE_ENC.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE | XML_PARSE_IGNORE_ENC;

// What entity references may add to a document beyond its own size before it is refused.
constexpr std::size_t kExpansionAllowance = 8u << 20;

constexpr std::u16string_view kByteOrderMark = u"\uFEFF";
constexpr std::u16string_view kDeclarationStart = u"<?xml";
constexpr std::u16string_view kDeclarationEnd = u"?>";

// Adds up what every entity reference the parser meets would stand for once fully expanded, in
// content, in attribute values and inside other entities, and stops the parser once the total
// passes the document's own size plus an allowance. libxml2 expands some references and keeps
// others as references, but a reader of the tree may expand any of them, so all count: a
// "billion laughs" or a quadratic blowup ends at its first references, before it takes memory
// or time.
struct ExpansionGuard {
    ExpansionGuard(xmlParserCtxt* ctxt, std::size_t allowed)
        : parser(ctxt), limit(allowed), getEntity(ctxt->sax->getEntity),
          getParameterEntity(ctxt->sax->getParameterEntity) {}

    xmlParserCtxt* parser;
    std::size_t limit;
    getEntitySAXFunc getEntity;
    getParameterEntitySAXFunc getParameterEntity;
    std::size_t expanded = 0;
    bool tripped = false;
    std::unordered_map<const xmlEntity*, std::size_t> sizes;  // expanded size of each entity seen

    static constexpr std::size_t kTooMuch = SIZE_MAX;
    // Deeper than libxml2 itself follows entities inside entities.
    static constexpr int kMaxNesting = 1024;

    static std::size_t Add(std::size_t a, std::size_t b) { return a > kTooMuch - b ? kTooMuch : a + b; }

    // The characters the entity's replacement text stands for, references inside it expanded;
    // kTooMuch for a loop or a nesting deeper than libxml2 follows.
    std::size_t ExpandedSize(const xmlEntity* entity, int depth) {
        if (entity->etype != XML_INTERNAL_GENERAL_ENTITY || entity->content == nullptr)
            return static_cast<std::size_t>(entity->length > 0 ? entity->length : 0);
        if (auto known = sizes.find(entity); known != sizes.end()) return known->second;
        if (depth > kMaxNesting) return kTooMuch;
        sizes[entity] = kTooMuch;  // while it is being measured: a reference back to it is a loop
        const std::string_view text(reinterpret_cast<const char*>(entity->content),
                                    static_cast<std::size_t>(entity->length > 0 ? entity->length : 0));
        std::size_t size = 0;
        for (std::size_t at = 0; at < text.size() && size != kTooMuch;) {
            const std::size_t amp = text.find('&', at);
            if (amp == std::string_view::npos) {
                size = Add(size, text.size() - at);
                break;
            }
            size = Add(size, amp - at);
            const std::size_t semi = text.find(';', amp);
            if (semi == std::string_view::npos || text[amp + 1] == '#') {  // a character, not an entity
                size = Add(size, semi == std::string_view::npos ? text.size() - amp : semi + 1 - amp);
                at = semi == std::string_view::npos ? text.size() : semi + 1;
                continue;
            }
            const std::string name(text.substr(amp + 1, semi - amp - 1));
            const xmlEntity* inner =
                parser->myDoc ? xmlGetDocEntity(parser->myDoc, reinterpret_cast<const xmlChar*>(name.c_str())) : nullptr;
            size = Add(size, inner ? ExpandedSize(inner, depth + 1) : semi + 1 - amp);
            at = semi + 1;
        }
        sizes[entity] = size;
        return size;
    }

    // ctx is the parser, or the one libxml2 makes for the content of an entity.
    xmlEntity* Count(void* ctx, xmlEntity* entity) {
        if (tripped) return nullptr;
        if (entity == nullptr || entity->etype == XML_INTERNAL_PREDEFINED_ENTITY) return entity;
        // The parser looks a declaration's entity up once, right after declaring it, to keep its
        // value as written (orig); that is no reference.
        if (entity->orig == nullptr && entity->content != nullptr) return entity;
        expanded = Add(expanded, ExpandedSize(entity, 0));
        if (expanded <= limit) return entity;
        tripped = true;
        xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
        xmlStopParser(parser);
        return nullptr;
    }
};

// The guard of the parse running on this thread (a parse calls no other parse's hooks).
thread_local ExpansionGuard* t_guard = nullptr;

xmlEntity* GuardedGetEntity(void* ctx, const xmlChar* name) {
    return t_guard->Count(ctx, t_guard->getEntity(ctx, name));
}

xmlEntity* GuardedGetParameterEntity(void* ctx, const xmlChar* name) {
    return t_guard->Count(ctx, t_guard->getParameterEntity(ctx, name));
}

// Installs the guard's hooks on the parser for the time of one parse.
class GuardScope {
public:
    explicit GuardScope(ExpansionGuard& guard) : saved_(t_guard) {
        t_guard = &guard;
        guard.parser->sax->getEntity = GuardedGetEntity;
        guard.parser->sax->getParameterEntity = GuardedGetParameterEntity;
    }
    ~GuardScope() { t_guard = saved_; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    ExpansionGuard* saved_;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A parameter entity with an external identifier is never read, so the declarations it would
// bring are missing.
bool DeclaresExternalParameterEntity(xmlDtd* dtd) {
    if (dtd == nullptr || dtd->pentities == nullptr) return false;
    bool found = false;
    xmlHashScan(
        static_cast<xmlHashTablePtr>(dtd->pentities),
        [](void* payload, void* data, const xmlChar*) {
            if (static_cast<xmlEntity*>(payload)->etype == XML_EXTERNAL_PARAMETER_ENTITY)
                *static_cast<bool*>(data) = true;
        },
        &found);
    return found;
}

// Every entity reference, in the content, in attribute values and inside the internal entities
// they name, must name an internal entity: an external one is never read and an undeclared one
// has no text, so either would leave content out.
bool AllReferencesResolve(xmlDoc* doc) {
    std::vector<xmlNode*> pending{doc->children};
    std::set<xmlEntity*> visited;
    while (!pending.empty()) {
        xmlNode* node = pending.back();
        pending.pop_back();
        for (; node != nullptr; node = node->next) {
            switch (node->type) {
                case XML_ENTITY_REF_NODE: {
                    xmlEntity* entity = xmlGetDocEntity(doc, node->name);
                    if (entity == nullptr || (entity->etype != XML_INTERNAL_GENERAL_ENTITY &&
                                              entity->etype != XML_INTERNAL_PREDEFINED_ENTITY))
                        return false;
                    if (visited.insert(entity).second) pending.push_back(entity->children);
                    break;  // the reference's own children are the entity itself
                }
                case XML_ELEMENT_NODE:
                    for (xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next)
                        pending.push_back(attr->children);
                    pending.push_back(node->children);
                    break;
                default:
                    break;  // the DTD, text, comments and PIs hold no references to follow
            }
        }
    }
    return true;
}

// The handlers of a parse that builds no tree: the root's start tag is kept, all other content
// is passed over, and a document type declaration stops the parse.
struct RootScanState {
    RootStartTag* root;
    int depth = 0;
    bool sawRoot = false;
    bool hasDocumentType = false;
};

// The scan running on this thread (a parse calls no other parse's handlers).
thread_local RootScanState* t_scan = nullptr;

std::string Utf8Text(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

void ScanStartElement(void*, const xmlChar* localname, const xmlChar*, const xmlChar* uri, int,
                      const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
    RootScanState& state = *t_scan;
    if (state.depth++ > 0 || state.sawRoot) return;
    state.sawRoot = true;
    state.root->name = Utf8Text(localname);
    state.root->namespaceUri = Utf8Text(uri);
    // Five pointers an attribute: local name, prefix, namespace, value, end of the value.
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar** a = attributes + 5 * i;
        std::string name = a[1] ? Utf8Text(a[1]) + ":" + Utf8Text(a[0]) : Utf8Text(a[0]);
        state.root->attributes.emplace_back(std::move(name), SaxAttributeValue(a[3], a[4]));
    }
}

void ScanEndElement(void*, const xmlChar*, const xmlChar*, const xmlChar*) { --t_scan->depth; }

void ScanDocumentType(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    t_scan->hasDocumentType = true;
    xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
}

void PassOverText(void*, const xmlChar*, int) {}
void PassOverMarkup(void*, const xmlChar*) {}
void PassOverInstruction(void*, const xmlChar*, const xmlChar*) {}

}  // namespace

// The XML declaration as the source wrote it. The parser accepted the text, so a text that starts
// with "<?xml" and a blank starts with a well-formed declaration, which holds no "?>" inside.
std::u16string DeclarationOf(std::u16string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    if (!text.starts_with(kDeclarationStart) || text.size() <= kDeclarationStart.size() ||
        !IsBlank(text[kDeclarationStart.size()]))
        return {};
    size_t end = text.find(kDeclarationEnd);
    return end == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(0, end + 2));
}

void InitParserOnce() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// The document libxml2 makes of the UTF-8 text with the safe settings; null when it is not
// well-formed. The text is read from memory as a whole: read in pieces, libxml2 2.9 misreads a
// name that crosses the end of a piece.
xmlDoc* ReadDocument(xmlParserCtxt* ctxt, std::string_view utf8) {
    // The text is already decoded: it is read as UTF-8, whatever its declaration names.
    return xmlCtxtReadMemory(ctxt, utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", kParseOptions);
}

// Without a document type the only entity a value can hold is a predefined or character one.
// The parser hands an ampersand on as "&#38;" for the tree to turn back; so does this.
std::string SaxAttributeValue(const xmlChar* begin, const xmlChar* end) {
    constexpr std::string_view kEscapedAmpersand = "&#38;";
    std::string_view raw(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
    std::string value;
    value.reserve(raw.size());
    for (std::size_t at = 0;;) {
        const std::size_t amp = raw.find(kEscapedAmpersand, at);
        value.append(raw.substr(at, amp == std::string_view::npos ? std::string_view::npos : amp - at));
        if (amp == std::string_view::npos) return value;
        value.push_back('&');
        at = amp + kEscapedAmpersand.size();
    }
}

XmlDocPtr ParseUtf8Safely(std::string_view utf8) {
    if (utf8.size() > INT_MAX) return nullptr;
    InitParserOnce();
    ParserCtxtPtr ctxt(xmlNewParserCtxt());
    if (!ctxt || !ctxt->sax) throw std::bad_alloc();
    ExpansionGuard guard(ctxt.get(), utf8.size() + kExpansionAllowance);
    if (!guard.getEntity || !guard.getParameterEntity) return nullptr;
    XmlDocPtr doc;
    {
        GuardScope scope(guard);
        doc.reset(ReadDocument(ctxt.get(), utf8));
    }
    // A namespace error (an undeclared prefix, an attribute given twice under two prefixes of
    // one namespace) leaves a text that no namespace-aware reader accepts.
    if (!doc || guard.tripped || !ctxt->wellFormed || !ctxt->nsWellFormed) return nullptr;
    if (DeclaresExternalParameterEntity(doc->intSubset) || !AllReferencesResolve(doc.get())) return nullptr;
    return doc;
}

RootScan ScanRootSafely(std::u16string_view text, RootStartTag* root) {
    *root = RootStartTag();
    const std::optional<std::string> utf8 = Utf8Of(text);
    if (!utf8 || utf8->size() > INT_MAX) return RootScan::kRefused;
    InitParserOnce();
    ParserCtxtPtr ctxt(xmlNewParserCtxt());
    if (!ctxt || !ctxt->sax) throw std::bad_alloc();
    RootScanState state{root};
    struct ScanScope {
        explicit ScanScope(RootScanState* scan) : saved(t_scan) { t_scan = scan; }
        ~ScanScope() { t_scan = saved; }
        RootScanState* saved;
    } scope(&state);
    xmlSAXHandler* sax = ctxt->sax;
    sax->startElementNs = ScanStartElement;
    sax->endElementNs = ScanEndElement;
    sax->internalSubset = ScanDocumentType;
    sax->characters = PassOverText;
    sax->ignorableWhitespace = PassOverText;
    sax->cdataBlock = PassOverText;
    sax->comment = PassOverMarkup;
    sax->reference = PassOverMarkup;
    sax->processingInstruction = PassOverInstruction;
    // The document node the parser makes is all that is built; it holds no content.
    XmlDocPtr doc(ReadDocument(ctxt.get(), *utf8));
    if (state.hasDocumentType) return RootScan::kHasDocumentType;
    if (!doc || !ctxt->wellFormed || !ctxt->nsWellFormed || !state.sawRoot) return RootScan::kRefused;
    return RootScan::kAccepted;
}

TreePtr ParseSafely(std::u16string_view text) {
    const std::optional<std::string> utf8 = Utf8Of(text);
    if (!utf8) return nullptr;
    XmlDocPtr doc = ParseUtf8Safely(*utf8);
    if (!doc) return nullptr;
    auto tree = std::make_shared<Tree>();
    tree->doc = std::move(doc);
    tree->declaration = DeclarationOf(text);
    tree->sourceBytes = utf8->size();
    return tree;
}

}  // namespace xmldom
