// What the signing step does with a DOM document (load the text, put an Id on the root element,
// serialize), done on the DOM as it reads (one pass where it can) and on a DOM that always builds
// the whole tree: both must give the same verdict and byte for byte the same text. Shared by the
// differential fuzz target and the test that replays its corpus.
#pragma once

#include <string>
#include <string_view>

#include "platform/com_services/com_ptr.h"
#include "platform/xml/dom_class.h"
#include "platform/xml/dom_interfaces.h"

namespace fuzzing {

struct DomOutcome {
    bool loaded = false;
    std::u16string plain;       // the serialization as loaded
    std::u16string withId;      // the serialization with the Id on the root
    bool replacedId = false;    // the root had an Id, which the new one replaced
    HRESULT failure = S_OK;     // the first failed DOM call, if any

    bool operator==(const DomOutcome&) const = default;
};

inline DomOutcome SignStep(IXMLDOMDocument* document, std::u16string_view text) {
    DomOutcome outcome;
    auto failed = [&](HRESULT hr) {
        if (FAILED(hr) && outcome.failure == S_OK) outcome.failure = hr;
        return FAILED(hr);
    };
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (failed(document->loadXML(com::BStr(text).get(), &loaded)) || loaded != VARIANT_TRUE) return outcome;
    outcome.loaded = true;
    com::BStr plain;
    if (failed(document->get_xml(plain.put()))) return outcome;
    outcome.plain = plain.view();

    com::ComPtr<IXMLDOMAttribute> id;
    if (failed(document->createAttribute(com::BStr(u"Id").get(), id.put()))) return outcome;
    com::BStr idText(u"#1234567");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = idText.get();
    if (failed(id->put_value(value))) return outcome;
    com::ComPtr<IXMLDOMElement> root;
    if (failed(document->get_documentElement(root.put())) || !root) return outcome;
    com::ComPtr<IXMLDOMAttribute> replaced;
    if (failed(root->setAttributeNode(id.get(), replaced.put()))) return outcome;
    outcome.replacedId = static_cast<bool>(replaced);
    com::BStr xml;
    if (failed(document->get_xml(xml.put()))) return outcome;
    outcome.withId = xml.view();
    return outcome;
}

// The two outcomes, or nothing when a document object cannot be made.
struct Comparison {
    DomOutcome onePass;
    DomOutcome wholeTree;
    bool Same() const { return onePass == wholeTree; }
};

inline bool Compare(std::u16string_view text, Comparison* comparison) {
    com::ComPtr<IClassFactory> factory;
    if (FAILED(xmldom::GetDocumentClassObject(MakeGuid(kDomDocumentClsid), IID_IClassFactory, factory.put_void())))
        return false;
    com::ComPtr<IXMLDOMDocument> reading;
    if (FAILED(factory->CreateInstance(nullptr, IID_IXMLDOMDocument, reading.put_void()))) return false;
    com::ComPtr<IXMLDOMDocument> whole;
    if (FAILED(xmldom::CreateWholeTreeDocument(IID_IXMLDOMDocument, whole.put_void()))) return false;
    comparison->onePass = SignStep(reading.get(), text);
    comparison->wholeTree = SignStep(whole.get(), text);
    return true;
}

}  // namespace fuzzing
