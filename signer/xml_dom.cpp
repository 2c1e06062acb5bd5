/*
 * Creates DOM documents and turns failed DOM results into run-time errors.
 */
#include "signer/xml_dom.h"

#include "platform/com_services/creation.h"
#include "platform/runtime/error.h"
#include "platform/runtime/late_binding.h"

namespace signer {

namespace {

constexpr LONG kErrObjectNotSet = 91;
constexpr char16_t kObjectNotSetText[] = u"Object variable or With block variable not set";

}  // namespace

com::ComPtr<IXMLDOMDocument> NewDomDocument() {
    com::ComPtr<IXMLDOMDocument> document;
    // In-process creation only.
    HRESULT hr = CoCreateInstance(MakeGuid(kDomDocumentClsid), nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IXMLDOMDocument, document.put_void());
    if (FAILED(hr)) runtime::RaiseCreationFailure(hr);
    return document;
}

void CheckDom(HRESULT hr) {
    if (FAILED(hr)) runtime::RaiseResult(hr);
}

com::ComPtr<IXMLDOMElement> RootElementOf(IXMLDOMDocument* document) {
    com::ComPtr<IXMLDOMElement> root;
    CheckDom(document->get_documentElement(root.put()));
    // A successful call can still return no element, so a null root is checked separately.
    if (!root) runtime::Raise(kErrObjectNotSet, kObjectNotSetText);
    return root;
}

}  // namespace signer
