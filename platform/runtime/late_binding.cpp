/*
 * Drives components late-bound. Objects are created through CoCreateInstance, directly or from a
 * ProgID, and members are reached through one Invoke helper shared by CallMethod, GetProperty and
 * SetProperty. Results pass through VariantChangeType. Every failure ends in Raise, either with
 * the object model's text for an HRESULT plus any detail, or with the member's own EXCEPINFO
 * number and text.
 */
#include "platform/runtime/late_binding.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/com/excepinfo_owner.h"
#include "platform/com/hresult_text.h"
#include "platform/com_services/creation.h"
#include "platform/runtime/error.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"

namespace runtime {

namespace {

// The HRESULT itself becomes the error number; detail, when given, follows in parentheses, such as
// a ProgID that CLSIDFromProgID rejected.
[[noreturn]] void RaiseWithDetail(HRESULT hr, const std::string& detail) {
    std::string description = com::DescribeHResult(hr);
    if (!detail.empty()) description += " (" + detail + ")";
    Raise(hr, text::FromUtf8(description));
}

[[noreturn]] void RaiseMemberException(EXCEPINFO& info) {
    // This runs first because scode and the description may be empty until it does.
    if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
    LONG number = DISP_E_EXCEPTION;
    // A failed scode wins, then a nonzero wCode; with neither, the number stays DISP_E_EXCEPTION.
    if (FAILED(info.scode)) number = info.scode;
    else if (info.wCode != 0) number = info.wCode;
    std::u16string_view description = text::View(info.bstrDescription);
    // Without a description, a failing HRESULT gets the object model's text, and a wCode gets the
    // runtime's text (or its generic one).
    if (description.empty()) {
        if (FAILED(number)) RaiseResult(number);
        Raise(number);
    }
    // The text is copied into the Error before the throw unwinds Invoke and its ExcepInfo.
    Raise(number, std::u16string(description));
}

// The value converted to vt; a failure raises the runtime's error for it.
com::Variant Converted(const VARIANT& value, VARTYPE vt, WORD flags = 0) {
    com::Variant out;
    HRESULT hr = VariantChangeType(out.put(), &value, flags, vt);
    if (hr == E_OUTOFMEMORY) Raise(kErrOutOfMemory);
    if (FAILED(hr)) Raise(kErrTypeMismatch);
    return out;
}

}  // namespace

ByRefText::ByRefText(std::u16string_view text)
    : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    if (text_ == nullptr) Raise(kErrOutOfMemory);
}

ByRefText::~ByRefText() { SysFreeString(text_); }

VARIANTARG ByRefText::Arg() {
    VARIANTARG arg;
    VariantInit(&arg);
    arg.vt = VT_BYREF | VT_BSTR;
    // The callee gets the address of text_, so a replacement it writes lands in this object and
    // the destructor frees it.
    arg.pbstrVal = &text_;
    return arg;
}

std::u16string_view ByRefText::Value() const { return text::View(text_); }

void RaiseCreationFailure(HRESULT hr) { RaiseWithDetail(hr, com::LastCreationError()); }

void RaiseResult(HRESULT hr) { RaiseWithDetail(hr, {}); }

com::ComPtr<IDispatch> CreateObject(REFCLSID clsid, REFIID iid) {
    com::ComPtr<IUnknown> instance;
    // IUnknown is requested first so that a class lacking iid can still be asked for IDispatch
    // below; a success that yields no pointer counts as E_UNEXPECTED.
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, instance.put_void());
    if (FAILED(hr)) RaiseCreationFailure(hr);
    if (!instance) RaiseCreationFailure(E_UNEXPECTED);
    com::ComPtr<IDispatch> object;
    hr = instance.As(iid, object.put());
    if (hr == E_NOINTERFACE && !(iid == IID_IDispatch)) hr = instance.As(IID_IDispatch, object.put());
    if (FAILED(hr)) RaiseResult(hr);
    if (!object) RaiseResult(E_NOINTERFACE);
    return object;
}

com::ComPtr<IDispatch> CreateObject(std::u16string_view progId) {
    const std::u16string name(progId);
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(name.c_str(), &clsid);
    if (FAILED(hr)) RaiseWithDetail(hr, text::ToUtf8(name));
    return CreateObject(clsid, IID_IDispatch);
}

namespace {

com::Variant Invoke(IDispatch* object, DISPID id, WORD flags, DISPPARAMS& params) {
    if (object == nullptr) RaiseResult(E_POINTER);
    com::Variant result;
    com::ExcepInfo exception;
    UINT argErr = 0;
    HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                flags == DISPATCH_PROPERTYPUT ? nullptr : result.put(), &exception.info, &argErr);
    if (hr == DISP_E_EXCEPTION) RaiseMemberException(exception.info);
    if (FAILED(hr)) RaiseResult(hr);
    return result;
}

}  // namespace

com::Variant CallMethod(IDispatch* object, DISPID id, std::initializer_list<VARIANTARG> args) {
    // DISPPARAMS holds the arguments last first.
    std::vector<VARIANTARG> reversed(args.begin(), args.end());
    // Arguments (a, b, c) are passed as rgvarg [c, b, a]; the copies are shallow, so the caller
    // still owns each value.
    std::reverse(reversed.begin(), reversed.end());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return Invoke(object, id, DISPATCH_METHOD, params);
}

com::Variant GetProperty(IDispatch* object, DISPID id) {
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    return Invoke(object, id, DISPATCH_PROPERTYGET, params);
}

void SetProperty(IDispatch* object, DISPID id, const VARIANT& value) {
    VARIANTARG arg = value;  // a view: the caller keeps owning the value
    DISPID named = DISPID_PROPERTYPUT;
    // A property put must name its single argument DISPID_PROPERTYPUT, hence one named argument.
    DISPPARAMS params{&arg, &named, 1, 1};
    Invoke(object, id, DISPATCH_PROPERTYPUT, params);
}

std::u16string CStr(const VARIANT& value) {
    // VARIANT_ALPHABOOL gives booleans as the words True and False rather than as numbers.
    com::Variant text = Converted(value, VT_BSTR, VARIANT_ALPHABOOL);
    return std::u16string(text::View(text.get().bstrVal));
}

bool CBool(const VARIANT& value) { return Converted(value, VT_BOOL).get().boolVal != VARIANT_FALSE; }

LONG CLng(const VARIANT& value) { return Converted(value, VT_I4).get().lVal; }

short CInt(const VARIANT& value) { return Converted(value, VT_I2).get().iVal; }

}  // namespace runtime
