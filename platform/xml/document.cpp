#include <libxml/parser.h>

#include <new>

#include "platform/com/boundary.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "platform/xml/dom_objects.h"
#include "platform/xml/one_pass.h"
#include "platform/xml/safe_parse.h"
#include "platform/xml/serialize.h"
#include "platform/xml/utf.h"

namespace xmldom {

namespace {

// The most characters a BSTR can carry (its byte length is a 32-bit count).
constexpr size_t kMaxBstrLength = 0x7FFFFFFF;

}  // namespace

Document::Document(bool wholeTree) : tree_(std::make_shared<Tree>()), wholeTree_(wholeTree) {}

HRESULT Document::get_xml(BSTR* xml) {
    if (xml == nullptr) return E_POINTER;
    *xml = nullptr;
    return com::Guarded<HRESULT>(
        [&]() -> HRESULT {
            // Decoded straight into the BSTR, piece by piece: no UTF-16 copy of a large document in
            // between, and no joined UTF-8 copy of a one-pass tree's content.
            std::optional<SerializedText> utf8 = SerializePieces(*tree_);
            if (!utf8) return E_FAIL;
            const std::string_view pieces[] = {utf8->head, utf8->content, utf8->tail};
            size_t units = 0;
            for (std::string_view piece : pieces) {
                size_t pieceUnits = 0;
                if (!text::DecodeUtf8Strictly(piece, nullptr, &pieceUnits)) return E_FAIL;
                units += pieceUnits;
            }
            if (units > kMaxBstrLength) return E_OUTOFMEMORY;
            *xml = SysAllocStringLen(nullptr, static_cast<UINT>(units));
            if (*xml == nullptr) return E_OUTOFMEMORY;
            size_t at = 0;
            for (std::string_view piece : pieces) {
                size_t pieceUnits = 0;
                text::DecodeUtf8Strictly(piece, *xml + at, &pieceUnits);
                at += pieceUnits;
            }
            return S_OK;
        },
        E_OUTOFMEMORY, E_FAIL);
}

HRESULT Document::get_documentElement(IXMLDOMElement** element) {
    if (element == nullptr) return E_POINTER;
    *element = nullptr;
    return com::Guarded<HRESULT>(
        [&]() -> HRESULT {
            xmlNode* root = tree_->doc ? xmlDocGetRootElement(tree_->doc.get()) : nullptr;
            if (root == nullptr) return S_FALSE;
            return com::CreateObject<Element>(IID_IXMLDOMElement, reinterpret_cast<void**>(element), tree_, root);
        },
        E_OUTOFMEMORY, E_FAIL);
}

HRESULT Document::createAttribute(BSTR name, IXMLDOMAttribute** attribute) {
    if (attribute == nullptr) return E_POINTER;
    *attribute = nullptr;
    return com::Guarded<HRESULT>(
        [&]() -> HRESULT {
            std::optional<std::string> utf8 = Utf8Of(text::View(name));
            if (!utf8 || utf8->empty() || utf8->find('\0') != std::string::npos ||
                xmlValidateName(reinterpret_cast<const xmlChar*>(utf8->c_str()), 0) != 0)
                return E_INVALIDARG;
            // A node of no tree: its names are its own, not a dictionary's.
            xmlAttr* node = xmlNewDocProp(nullptr, reinterpret_cast<const xmlChar*>(utf8->c_str()), nullptr);
            if (node == nullptr) return E_OUTOFMEMORY;
            auto* created = new (std::nothrow) Attribute(node, nullptr);
            if (created == nullptr) {
                xmlFreeProp(node);
                return E_OUTOFMEMORY;
            }
            created->AddRef();
            HRESULT hr = created->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(attribute));
            created->Release();
            return hr;
        },
        E_OUTOFMEMORY, E_FAIL);
}

HRESULT Document::loadXML(BSTR text, VARIANT_BOOL* isSuccessful) {
    if (isSuccessful != nullptr) *isSuccessful = VARIANT_FALSE;
    return com::Guarded<HRESULT>(
        [&]() -> HRESULT {
            // Whatever the outcome, the old tree is gone from the document (nodes taken from it keep
            // it alive); a text that does not parse leaves the document empty.
            tree_ = std::make_shared<Tree>();
            TreePtr parsed = wholeTree_ ? ParseSafely(text::View(text)) : ReadForDom(text::View(text));
            if (!parsed) return S_FALSE;
            tree_ = std::move(parsed);
            if (isSuccessful != nullptr) *isSuccessful = VARIANT_TRUE;
            return S_OK;
        },
        E_OUTOFMEMORY, E_FAIL);
}

}  // namespace xmldom
