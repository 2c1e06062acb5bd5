#include "signer/xmlsigning_object.h"

#include <new>
#include <string>

#include "platform/com/boundary.h"
#include "platform/com_services/com_ptr.h"
#include "platform/com_services/typelib.h"
#include "platform/loader/loader.h"
#include "platform/runtime/error.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "signer/document_text.h"
#include "signer/identities.h"

namespace signer {

namespace {

constexpr HRESULT kControlFacility = static_cast<HRESULT>(0x800A0000u);

// Hands the replaced document text over to the host's by-reference BSTR, in place of the text
// it held; nothing when the text was not replaced.
void HandBack(DocumentText& document, BSTR* place) {
    if (!document.Replaced()) return;
    com::BStr replacement = document.TakeReplacement();
    SysFreeString(*place);
    *place = replacement.release();
}

// Runs the member body of a signing call: the pipeline reads the host's BSTR where it lies, the
// text variable is replaced as the pipeline replaced it (also when an error escapes after the Id
// step), and the result comes back.
com::BStr SignThrough(clsXMLsigning& signing, BSTR* dataToBeSignXML, BSTR* keyStoreType) {
    DocumentText document = DocumentText::OfBstr(*dataToBeSignXML);
    const std::u16string keyStore(text::View(keyStoreType ? *keyStoreType : nullptr));
    com::BStr result;
    try {
        result = signing.XMLSign(document, keyStore);
    } catch (...) {
        HandBack(document, dataToBeSignXML);
        throw;
    }
    HandBack(document, dataToBeSignXML);
    // A failed call answers an empty text, not a null one.
    if (result.get() == nullptr) result = com::BStr(std::u16string_view());
    return result;
}

// Runs a vtable member: a run-time error (or anything else thrown) becomes its HRESULT.
template <class Body>
HRESULT Guard(Body body) {
    try {
        body();
        return S_OK;
    } catch (const runtime::Error& e) {
        return ErrorResult(e.Number());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return ErrorResult(runtime::CurrentError().Number());
    }
}

// The dispatch path: the error in flight becomes a DispatchError with its text.
[[noreturn]] void ThrowDispatchError() {
    const runtime::Error e = runtime::CurrentError();
    throw com::DispatchError(ErrorResult(e.Number()), text::ToUtf8(e.Description()), signer_ids::kSource);
}

}  // namespace

HRESULT ErrorResult(LONG number) {
    if (number < 0) return number;
    return kControlFacility | static_cast<HRESULT>(number & 0xFFFF);
}

HRESULT XMLsigningObject::QueryInterface(REFIID iid, void** object) {
    return com::QueryFrom(iid, object, {{signer_ids::kInterfaceIid, this}, {IID_IDispatch, this}});
}

HRESULT XMLsigningObject::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 1;  // the dual interface, as the module's type library describes it
    return S_OK;
}

HRESULT XMLsigningObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return com::Guarded(
        [&] {
            const std::u16string module =
                text::FromUtf8(loader::ModulePathOf(reinterpret_cast<const void*>(&HandBack)));
            com::ComPtr<ITypeLib> library;
            if (const HRESULT hr = LoadTypeLib(module.c_str(), library.put()); FAILED(hr)) return hr;
            return library->GetTypeInfoOfGuid(signer_ids::kInterfaceIid, info);
        },
        E_OUTOFMEMORY, E_UNEXPECTED);
}

HRESULT XMLsigningObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
    return Map().GetIDsOfNames(iid, names, count, lcid, ids);
}

HRESULT XMLsigningObject::Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                 VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    return Map().Invoke(this, id, iid, lcid, flags, params, result, excepInfo, argErr);
}

HRESULT XMLsigningObject::SetTRaceFlag(VARIANT_BOOL* blnTrace, VARIANT_BOOL* result) {
    if (result == nullptr) return E_POINTER;
    *result = VARIANT_FALSE;
    return Guard([&] {
        bool ignored = blnTrace != nullptr && *blnTrace != VARIANT_FALSE;
        *result = signing_.SetTRaceFlag(ignored) ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

HRESULT XMLsigningObject::XMLSign(BSTR* dataToBeSignXML, BSTR* keyStoreType, BSTR* result) {
    if (result == nullptr || dataToBeSignXML == nullptr || keyStoreType == nullptr) {
        if (result != nullptr) *result = nullptr;
        return E_POINTER;
    }
    *result = nullptr;
    return Guard([&] {
        *result = SignThrough(signing_, dataToBeSignXML, keyStoreType).release();
    });
}

HRESULT XMLsigningObject::getErrorCode(LONG* result) {
    if (result == nullptr) return E_POINTER;
    *result = signing_.getErrorCode();
    return S_OK;
}

bool XMLsigningObject::DispSetTRaceFlag(short* blnTrace) {
    try {
        bool ignored = blnTrace != nullptr && *blnTrace != 0;
        return signing_.SetTRaceFlag(ignored);
    } catch (...) {
        ThrowDispatchError();
    }
}

com::BStr XMLsigningObject::DispXMLSign(BSTR* dataToBeSignXML, BSTR* keyStoreType) {
    try {
        return SignThrough(signing_, dataToBeSignXML, keyStoreType);
    } catch (...) {
        ThrowDispatchError();
    }
}

LONG XMLsigningObject::DispGetErrorCode() { return signing_.getErrorCode(); }

const com::DispatchMap<XMLsigningObject>& XMLsigningObject::Map() {
    using namespace signer_ids;
    static const com::DispatchMap<XMLsigningObject> map(
        kSource, {
                     {dispidSetTRaceFlag, "SetTRaceFlag", VT_BOOL, {VT_BOOL | VT_BYREF}, &XMLsigningObject::DispSetTRaceFlag},
                     {dispidXMLSign, "XMLSign", VT_BSTR, {VT_BSTR | VT_BYREF, VT_BSTR | VT_BYREF},
                      &XMLsigningObject::DispXMLSign},
                     {dispidGetErrorCode, "getErrorCode", VT_I4, {}, &XMLsigningObject::DispGetErrorCode},
                 });
    return map;
}

}  // namespace signer
