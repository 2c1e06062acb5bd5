/*
 * Helpers of DomTest, the fixture the DOM tests share. SetUp enters an apartment-threaded COM
 * apartment on the test's thread and passes XMLDOM_MODULE to RegisterModule; TearDown leaves the
 * apartment. The helpers create documents by class id, carry text as UTF-8 on the test's side and
 * UTF-16 BSTRs on the DOM's side, and check each HRESULT with a non-fatal EXPECT, so a failure is
 * recorded while the helper still returns a possibly null or empty result. XmlWithAttribute chains
 * them: new document, attribute, load, root, attach, serialize.
 */
#include "tests/xml/dom_fixture.h"

#include "platform/com_services/creation.h"
#include "platform/text/utf8.h"
#include "tests/support/com_registration.h"

void DomTest::SetUp() {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    testing_support::RegisterModule(XMLDOM_MODULE);
}

void DomTest::TearDown() { CoUninitialize(); }

com::ComPtr<IXMLDOMDocument> DomTest::NewDocument() {
    com::ComPtr<IXMLDOMDocument> doc;
    // EXPECT rather than ASSERT because gtest's fatal assertions need a void function; on failure
    // doc is returned as it is.
    HRESULT hr = CoCreateInstance(MakeGuid(kDomDocumentClsid), nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                  doc.put_void());
    EXPECT_EQ(hr, S_OK) << com::LastCreationError();
    return doc;
}

bool DomTest::Load(IXMLDOMDocument* doc, const std::u16string& text) {
    com::BStr bstr(text);
    // ok starts true, so a call that fails without setting it is caught by the comparison with
    // S_OK.
    VARIANT_BOOL ok = VARIANT_TRUE;
    HRESULT hr = doc->loadXML(bstr.get(), &ok);
    EXPECT_EQ(hr, ok == VARIANT_TRUE ? S_OK : S_FALSE);
    return ok == VARIANT_TRUE;
}

bool DomTest::Load(IXMLDOMDocument* doc, const std::string& utf8) { return Load(doc, text::FromUtf8(utf8)); }

std::string DomTest::Xml(IXMLDOMDocument* doc) {
    com::BStr xml;
    EXPECT_EQ(doc->get_xml(xml.put()), S_OK);
    return xml.ToUtf8();
}

com::ComPtr<IXMLDOMAttribute> DomTest::NewAttribute(IXMLDOMDocument* doc, const std::string& name,
                                                   const std::string& value) {
    com::ComPtr<IXMLDOMAttribute> attribute;
    EXPECT_EQ(doc->createAttribute(com::BStr::FromUtf8(name).get(), attribute.put()), S_OK);
    com::BStr text = com::BStr::FromUtf8(value);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = text.get();
    // When createAttribute failed, attribute is null, put_value is skipped and the null pointer is
    // returned.
    if (attribute) {
        EXPECT_EQ(attribute->put_value(v), S_OK);
    }
    return attribute;
}

std::string DomTest::ValueOf(IXMLDOMAttribute* attribute) {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(attribute->get_value(&v), S_OK);
    EXPECT_EQ(v.vt, VT_BSTR);
    com::BStr text = com::BStr::Adopt(v.bstrVal);
    return text.ToUtf8();
}

com::ComPtr<IXMLDOMElement> DomTest::Root(IXMLDOMDocument* doc) {
    com::ComPtr<IXMLDOMElement> root;
    EXPECT_EQ(doc->get_documentElement(root.put()), S_OK);
    return root;
}

// The attribute is made before loadXML gives the document its content, so attaching it checks that
// a node created earlier still fits the newly loaded root.
std::string DomTest::XmlWithAttribute(const std::string& source, const std::string& name, const std::string& value) {
    com::ComPtr<IXMLDOMDocument> doc = NewDocument();
    com::ComPtr<IXMLDOMAttribute> attribute = NewAttribute(doc.get(), name, value);
    if (!Load(doc.get(), source)) return "(does not parse)";
    com::ComPtr<IXMLDOMElement> root = Root(doc.get());
    if (!root) return "(no root)";
    EXPECT_EQ(root->setAttributeNode(attribute.get(), nullptr), S_OK);
    return Xml(doc.get());
}
