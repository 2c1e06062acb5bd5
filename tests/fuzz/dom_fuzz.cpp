// The DOM document on any text, then what the signing step does with a document that loads:
// an Id attribute on the root element, the serialization, and the digest input made of it.
// A text that loads must serialize to a text that loads again. Read node by node, the text gives
// the same nodes without a tree as with one.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/digest_rule.h"
#include "platform/com_services/com_ptr.h"
#include "platform/text/utf8.h"
#include "platform/xml/dom_class.h"
#include "platform/xml/dom_interfaces.h"
#include "platform/xml/node_reading.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

com::ComPtr<IXMLDOMDocument> NewDocument() {
    com::ComPtr<IClassFactory> factory;
    if (FAILED(xmldom::GetDocumentClassObject(MakeGuid(kDomDocumentClsid), IID_IClassFactory, factory.put_void())))
        std::abort();
    com::ComPtr<IXMLDOMDocument> document;
    if (FAILED(factory->CreateInstance(nullptr, IID_IXMLDOMDocument, document.put_void()))) std::abort();
    return document;
}

bool Load(IXMLDOMDocument* document, std::u16string_view text) {
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = document->loadXML(com::BStr(text).get(), &loaded);
    if (FAILED(hr)) std::abort();
    return loaded == VARIANT_TRUE;
}

class Nodes : public xmldom::NodeSink {
public:
    bool OnNode(const xmldom::ReadNode& node) override {
        nodes.push_back(node);
        return true;
    }
    std::vector<xmldom::ReadNode> nodes;
};

bool Same(const xmldom::ReadNode& a, const xmldom::ReadNode& b) {
    return a.kind == b.kind && a.name == b.name && a.namespaceUri == b.namespaceUri && a.value == b.value &&
           a.attributes == b.attributes;
}

// The pass without a tree and the tree path agree on every text the first reads whole.
void ReadBothWays(std::u16string_view text) {
    const std::string utf8 = text::ToUtf8(text);
    Nodes onePass, tree;
    if (xmldom::ReadNodes(utf8, onePass) != xmldom::NodeReading::kRead) return;
    if (xmldom::ReadNodes(utf8, tree, xmldom::NodePath::kTree) != xmldom::NodeReading::kRead) std::abort();
    if (onePass.nodes.size() != tree.nodes.size()) std::abort();
    for (size_t i = 0; i < tree.nodes.size(); ++i)
        if (!Same(onePass.nodes[i], tree.nodes[i])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = fuzzing::TextOf(data, size);
    ReadBothWays(text);
    com::ComPtr<IXMLDOMDocument> document = NewDocument();
    if (!Load(document.get(), text)) return 0;

    com::ComPtr<IXMLDOMAttribute> id;
    if (FAILED(document->createAttribute(com::BStr(u"Id").get(), id.put()))) std::abort();
    VARIANT value;
    VariantInit(&value);
    com::BStr idText(u"#1234567");
    value.vt = VT_BSTR;
    value.bstrVal = idText.get();
    if (FAILED(id->put_value(value))) std::abort();
    com::ComPtr<IXMLDOMElement> root;
    if (document->get_documentElement(root.put()) != S_OK || !root) std::abort();
    com::ComPtr<IXMLDOMAttribute> replaced;
    if (FAILED(root->setAttributeNode(id.get(), replaced.put()))) std::abort();
    com::BStr xml;
    if (FAILED(document->get_xml(xml.put()))) std::abort();

    common::DigestValueOf(common::WithoutCrLfPairs(xml.view()));
    if (!Load(NewDocument().get(), xml.view())) std::abort();
    return 0;
}
