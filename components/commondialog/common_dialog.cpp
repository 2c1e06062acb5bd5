/*
 * Implements a file-dialog object with four properties, reached only through IDispatch.
 * GetIDsOfNames maps a property name to its DISPID. Invoke checks the shape of the call, converts
 * a put value to the property's type and passes it to Put, while a get or method call goes to Get.
 * Putting Action to the Open value shows the dialog at once with the current Filter, Flags and
 * FileName, after which FileName holds the chosen path or is empty. The property values live in
 * the object's fields between calls.
 */
#include "components/commondialog/common_dialog.h"

#include <new>
#include <string_view>

#include "components/commondialog/commondialog_interface.h"
#include "platform/com_services/dispatch_map.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "platform/ui/open_file.h"

namespace commondialog {
namespace {

struct Property {
    DISPID id;
    const char* name;
    VARTYPE type;
};

// Drives both the name lookup and the conversion of put values. A new property also needs its
// cases in Get and Put.
constexpr Property kProperties[] = {
    {kDispFileName, "FileName", VT_BSTR},
    {kDispFilter, "Filter", VT_BSTR},
    {kDispFlags, "Flags", VT_I4},
    {kDispAction, "Action", VT_I2},
};

const Property* Find(DISPID id) {
    for (const Property& p : kProperties)
        if (p.id == id) return &p;
    return nullptr;
}

BSTR Copy(const std::u16string& text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Holds a converted argument until the call ends.
struct Value {
    // VariantClear in the destructor frees a converted BSTR on every way out of Invoke, including
    // a throw.
    VARIANT v;
    Value() { VariantInit(&v); }
    ~Value() { VariantClear(&v); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
};

}  // namespace

HRESULT CommonDialog::QueryInterface(REFIID iid, void** object) {
    return com::QueryFrom(iid, object, {{IID_IDispatch, this}});
}

HRESULT CommonDialog::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!(iid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (names == nullptr || ids == nullptr) return E_POINTER;
    if (count == 0) return E_INVALIDARG;
    // Every slot is set before any check can fail, so a caller never reads values left from
    // before.
    for (UINT k = 0; k < count; ++k) ids[k] = DISPID_UNKNOWN;
    if (names[0] == nullptr) return DISP_E_UNKNOWNNAME;
    for (const Property& p : kProperties) {
        if (com::dispatch_detail::NameEquals(names[0], p.name)) {
            ids[0] = p.id;
            return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;  // properties take no named arguments
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT CommonDialog::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                             VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    if (!(iid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    const Property* property = Find(id);
    if (property == nullptr) return DISP_E_MEMBERNOTFOUND;
    // A null params is treated as a call with no arguments.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (params == nullptr) params = &none;
    if (params->cArgs != 0 && params->rgvarg == nullptr) return E_INVALIDARG;
    try {
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
            // A put must name its one argument DISPID_PROPERTYPUT, as the dispatch convention
            // requires.
            if (params->cNamedArgs != 1 || params->rgdispidNamedArgs == nullptr ||
                params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return DISP_E_PARAMNOTFOUND;
            Value value;
            // Converts to the type in the table. For example, a VT_I4 of 1 put to Action becomes a
            // VT_I2 of 1, while text that is not a number fails.
            HRESULT hr = VariantChangeType(&value.v, &params->rgvarg[0], 0, property->type);
            if (FAILED(hr)) {
                if (argErr != nullptr) *argErr = 0;
                // Every other conversion failure is reported as a type mismatch, with argErr
                // pointing at the only argument, 0.
                return hr == DISP_E_OVERFLOW || hr == E_OUTOFMEMORY ? hr : DISP_E_TYPEMISMATCH;
            }
            return Put(id, value.v, excepInfo);
        }
        // With only properties, a method call is answered like a get.
        if (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) {
            if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
            if (params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
            return Get(id, result);
        }
        return DISP_E_MEMBERNOTFOUND;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        com::dispatch_detail::FillException(excepInfo, E_UNEXPECTED, "unexpected error", kProgId);
        return DISP_E_EXCEPTION;
    }
}

HRESULT CommonDialog::Get(DISPID id, VARIANT* result) {
    // A caller that asks for no result gets success without a value.
    if (result == nullptr) return S_OK;
    VariantInit(result);
    switch (id) {
        case kDispFileName:
        case kDispFilter: {
            BSTR text = Copy(id == kDispFileName ? fileName_ : filter_);
            if (text == nullptr) return E_OUTOFMEMORY;
            result->vt = VT_BSTR;
            result->bstrVal = text;
            return S_OK;
        }
        case kDispFlags:
            result->vt = VT_I4;
            result->lVal = flags_;
            return S_OK;
        case kDispAction:
            result->vt = VT_I2;
            result->iVal = action_;
            return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CommonDialog::Put(DISPID id, const VARIANT& value, EXCEPINFO* excepInfo) {
    switch (id) {
        case kDispFileName:
            fileName_ = text::View(value.bstrVal);
            return S_OK;
        case kDispFilter:
            filter_ = text::View(value.bstrVal);
            return S_OK;
        case kDispFlags:
            flags_ = value.lVal;
            return S_OK;
        case kDispAction:
            // Any other value is refused with exception info and leaves action_ unchanged.
            if (value.iVal != kActionOpen) {
                com::dispatch_detail::FillException(
                    excepInfo, E_INVALIDARG,
                    "Invalid property value: only Action 1, the Open dialog, is available", kProgId);
                return DISP_E_EXCEPTION;
            }
            action_ = value.iVal;
            // The dialog is shown before Put returns, so the put finishes only when the dialog
            // closes.
            ShowOpen();
            return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

void CommonDialog::ShowOpen() {
    ui::OpenFileRequest request;
    request.filter = text::ToUtf8(filter_);
    // flags_ is a signed value taken from a VT_I4, so the cast keeps its bits as they are.
    request.flags = static_cast<DWORD>(flags_);
    request.fileName = text::ToUtf8(fileName_);
    ui::OpenFileResult chosen = ui::ShowOpenFileDialog(request);
    // Cancelled, or nothing could be shown: the caller sees an empty FileName.
    fileName_ = chosen.outcome == ui::OpenFileOutcome::Chosen ? text::FromUtf8(chosen.path) : u"";
}

}  // namespace commondialog
