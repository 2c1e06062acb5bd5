// Late binding as the runtime does it for a component: objects created by class identifier and
// called through IDispatch::Invoke by DISPID, results converted through VariantChangeType. Every
// failure raises a run-time error (runtime::Error) for the trap of the calling step.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/com/interfaces.h"
#include "platform/com/types.h"
#include "platform/com/variant_owner.h"
#include "platform/com_services/com_ptr.h"

namespace runtime {

// A text variable passed by reference (VT_BYREF|VT_BSTR). The callee may replace the text; the
// variable frees whatever it holds when it goes.
class ByRefText {
public:
    explicit ByRefText(std::u16string_view text);
    ~ByRefText();
    ByRefText(const ByRefText&) = delete;
    ByRefText& operator=(const ByRefText&) = delete;

    // The argument that points at this variable; valid while the variable lives.
    VARIANTARG Arg();
    std::u16string_view Value() const;

private:
    BSTR text_ = nullptr;
};

// Creates an instance of the class and asks it for iid, or for IDispatch when it has no iid
// (which must then be a dispatch interface). A failure raises the creation's HRESULT with the
// object model's text for it and, in parentheses, the reason the creation gave.
com::ComPtr<IDispatch> CreateObject(REFCLSID clsid, REFIID iid);

// Creates an instance of the class that the ProgID names, through IDispatch; failures as above.
com::ComPtr<IDispatch> CreateObject(std::u16string_view progId);

// Raises a failed creation's result as CreateObject does, for creations through other interfaces.
[[noreturn]] void RaiseCreationFailure(HRESULT hr);
// Raises a failed call's result with the object model's text for it.
[[noreturn]] void RaiseResult(HRESULT hr);

// Calls the member as a method, arguments in call order (first argument first). A member that
// fails with DISP_E_EXCEPTION raises its EXCEPINFO number (scode, or wCode) and description; any
// other failure raises the HRESULT with the object model's text for it.
com::Variant CallMethod(IDispatch* object, DISPID id, std::initializer_list<VARIANTARG> args = {});

// Reads and writes a property (DISPATCH_PROPERTYGET / DISPATCH_PROPERTYPUT); failures as for
// CallMethod.
com::Variant GetProperty(IDispatch* object, DISPID id);
void SetProperty(IDispatch* object, DISPID id, const VARIANT& value);

// Conversions of a value (followed through VT_BYREF). A value that does not convert, or is out
// of the target's range, raises 13 (type mismatch); no memory raises 7.
std::u16string CStr(const VARIANT& value);
bool CBool(const VARIANT& value);
LONG CLng(const VARIANT& value);
short CInt(const VARIANT& value);

}  // namespace runtime
