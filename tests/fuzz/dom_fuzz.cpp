// The DOM document on any text, then what the signing step does with a document that loads:
// an Id attribute on the root element, the serialization, and the digest input made of it.
// A text that loads must serialize to a text that loads again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/com_services/com_ptr.h"
#include "platform/xml/dom_class.h"
#include "platform/xml/dom_interfaces.h"
#include "common/digest_rule.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = fuzzing::TextOf(data, size);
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
