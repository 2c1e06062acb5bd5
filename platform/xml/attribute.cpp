/*
 * Implements an attribute object's value and how its node changes owner. While detached, the
 * object frees its node; once AttachTo runs, the element's tree owns the node and the node's
 * _private points back at the object. get_value reads the node's content into a VARIANT holding a
 * BSTR. put_value replaces all of the node's children with one text node built from the value
 * converted to a string. Both run inside com::Guarded, given E_OUTOFMEMORY and E_FAIL as its
 * fallback results.
 */
#include <libxml/tree.h>

#include <new>

#include "platform/com/boundary.h"
#include "platform/com_services/com_ptr.h"
#include "platform/xml/dom_objects.h"
#include "platform/xml/utf.h"

namespace xmldom {

namespace {

// Lets unique_ptr release text that libxml2 allocated, through xmlFree, the deallocator that
// matches it.
struct XmlCharFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

}  // namespace

// Clearing _private on an attached node means a later replacement on the element will not hand the
// node to a destroyed object.
Attribute::~Attribute() {
    if (attached_)
        node_->_private = nullptr;  // the tree keeps the node
    else if (node_ != nullptr)
        xmlFreeProp(node_);  // before tree_ goes: the names may live in its dictionary
}

Attribute* Attribute::From(IXMLDOMAttribute* attribute) { return dynamic_cast<Attribute*>(attribute); }

void Attribute::AttachTo(TreePtr tree) {
    tree_ = std::move(tree);
    attached_ = true;
    node_->_private = this;
}

HRESULT Attribute::get_value(VARIANT* value) {
    if (value == nullptr) return E_POINTER;
    VariantInit(value);
    return com::Guarded<HRESULT>(
        [&]() -> HRESULT {
            // xmlNodeGetContent joins the text of all children and may return null, which is read
            // as an empty value.
            std::unique_ptr<xmlChar, XmlCharFree> content(xmlNodeGetContent(reinterpret_cast<xmlNode*>(node_)));
            std::string_view utf8 = content ? reinterpret_cast<const char*>(content.get()) : "";
            std::optional<std::u16string> text = Utf16Of(utf8);
            if (!text) return E_FAIL;
            com::BStr bstr(*text);
            // A null BSTR counts as out of memory only when there was text; for an empty value it
            // is passed on as is.
            if (bstr.get() == nullptr && !text->empty()) return E_OUTOFMEMORY;
            value->vt = VT_BSTR;
            value->bstrVal = bstr.release();
            return S_OK;
        },
        E_OUTOFMEMORY, E_FAIL);
}

HRESULT Attribute::put_value(VARIANT value) {
    return com::Guarded<HRESULT>(
        [&]() -> HRESULT {
            VARIANT converted;
            VariantInit(&converted);
            // Any type the conversion accepts is stored as its string form, e.g. the integer 5
            // becomes "5"; a failed conversion's HRESULT is returned unchanged.
            HRESULT hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
            if (FAILED(hr)) return hr;
            // Adopt takes ownership of the converted BSTR, so it is freed on every return path
            // below.
            com::BStr text = com::BStr::Adopt(converted.bstrVal);
            if (!IsXmlText(text.view())) return E_INVALIDARG;
            std::optional<std::string> utf8 = Utf8Of(text.view());
            if (!utf8) return E_INVALIDARG;
            // The value is plain text: one text node, so "&" stays a character, not an entity.
            xmlNode* child = xmlNewDocText(node_->doc, reinterpret_cast<const xmlChar*>(utf8->c_str()));
            if (child == nullptr) return E_OUTOFMEMORY;
            // The old children are freed only after the new node exists, so an allocation failure
            // leaves the old value intact.
            xmlFreeNodeList(node_->children);
            child->parent = reinterpret_cast<xmlNode*>(node_);
            node_->children = node_->last = child;
            return S_OK;
        },
        E_OUTOFMEMORY, E_FAIL);
}

}  // namespace xmldom
