/*
 * Exchanges integer properties between a control and storage through a virtual ExchangeProp, which
 * takes a name, a VARTYPE and pointers to the value and its default. PX_Long, PX_ULong and
 * ExchangeVersion pass their arguments to it unchanged. PropBagExchange reads or writes through an
 * IPropertyBag and falls back to the default when a read fails. ResetExchange only copies the
 * defaults in. PropertyBag keeps one VARIANT per name in items_ and clears it when it is replaced,
 * removed or destroyed.
 */
#include "platform/framework/prop_exchange.h"

#include <strings.h>

#include "platform/com_services/com_ptr.h"
#include "platform/text/utf8.h"

namespace {

// The version is stored under this name like any other property, as VT_UI4.
constexpr const char* kVersionItem = "_Version";

// The VARIANT field of a value of that type; only the integer types exchange here.
bool Store(VARIANT& v, VARTYPE type, const void* value) {
    VariantInit(&v);
    switch (type) {
        case VT_I4: v.vt = VT_I4; v.lVal = *static_cast<const LONG*>(value); return true;
        case VT_UI4: v.vt = VT_I4; v.lVal = static_cast<LONG>(*static_cast<const ULONG*>(value)); return true;
        default: return false;
    }
}

// Types other than VT_I4 and VT_UI4 leave value untouched.
void Copy(VARTYPE type, void* value, const void* from) {
    if (type == VT_I4) *static_cast<LONG*>(value) = *static_cast<const LONG*>(from);
    if (type == VT_UI4) *static_cast<ULONG*>(value) = *static_cast<const ULONG*>(from);
}

}  // namespace

bool CPropExchange::ExchangeVersion(DWORD& versionLoaded, DWORD versionDefault, bool convert) {
    if (IsLoading()) {
        // stored starts at the default, and both versionLoaded and version_ take whatever the
        // exchange leaves in it.
        ULONG stored = versionDefault;
        const bool ok = ExchangeProp(kVersionItem, VT_UI4, &stored, &versionDefault);
        versionLoaded = stored;
        version_ = stored;
        return ok;
    }
    // With convert, saving writes versionDefault in place of the loaded version.
    ULONG written = convert ? versionDefault : versionLoaded;
    version_ = written;
    return ExchangeProp(kVersionItem, VT_UI4, &written, &versionDefault);
}

bool PX_Long(CPropExchange* pPX, const char* name, LONG& value, LONG defaultValue) {
    return pPX->ExchangeProp(name, VT_I4, &value, &defaultValue);
}

bool PX_ULong(CPropExchange* pPX, const char* name, ULONG& value, ULONG defaultValue) {
    return pPX->ExchangeProp(name, VT_UI4, &value, &defaultValue);
}

namespace framework {

bool PropBagExchange::ExchangeProp(const char* name, VARTYPE type, void* value, const void* defaultValue) {
    const std::u16string wide = text::FromUtf8(name);
    if (!IsLoading()) {
        VARIANT v;
        const bool written = Store(v, type, value) && SUCCEEDED(bag_->Write(wide.c_str(), &v));
        // A failed conversion or bag write sets failed_ and returns false; loading never returns
        // false.
        if (!written) failed_ = true;
        return written;
    }
    VARIANT v;
    VariantInit(&v);
    // Asks for VT_I4 so that PropertyBag::Read converts the stored value with VariantChangeType.
    v.vt = VT_I4;
    // A missing name, a failed conversion or a result of another type copies in the default and
    // still returns true, so an absent property is not an error.
    if (FAILED(bag_->Read(wide.c_str(), &v, log_)) || v.vt != VT_I4) {
        VariantClear(&v);
        Copy(type, value, defaultValue);
        return true;
    }
    if (type == VT_I4) *static_cast<LONG*>(value) = v.lVal;
    if (type == VT_UI4) *static_cast<ULONG*>(value) = static_cast<ULONG>(v.lVal);
    return true;
}

bool ResetExchange::ExchangeProp(const char*, VARTYPE type, void* value, const void* defaultValue) {
    Copy(type, value, defaultValue);
    return true;
}

// Compares with strcasecmp, so "Caption" and "caption" are equal.
bool PropertyBag::NoCase::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

PropertyBag::~PropertyBag() {
    for (auto& item : items_) VariantClear(&item.second);
}

HRESULT PropertyBag::QueryInterface(REFIID iid, void** object) {
    return com::QueryFrom(iid, object, {{IID_IPropertyBag, this}});
}

HRESULT PropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
    if (name == nullptr || value == nullptr) return E_POINTER;
    try {
        auto it = items_.find(text::ToUtf8(name));
        // An unknown name gives E_INVALIDARG and leaves *value as it was.
        if (it == items_.end()) return E_INVALIDARG;
        // The requested type has to be read before VariantInit resets vt; VT_EMPTY copies the
        // stored value as it is, and any other type converts it.
        const VARTYPE wanted = value->vt;
        VariantInit(value);
        if (wanted == VT_EMPTY) return VariantCopy(value, &it->second);
        return VariantChangeType(value, &it->second, 0, wanted);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT PropertyBag::Write(LPCOLESTR name, VARIANT* value) {
    if (name == nullptr || value == nullptr) return E_POINTER;
    try {
        VARIANT copy;
        VariantInit(&copy);
        // VariantCopyInd follows a by-reference variant, so the bag keeps its own value instead of
        // a reference into the caller's data.
        HRESULT hr = VariantCopyInd(&copy, value);
        if (FAILED(hr)) return hr;
        // The copy is made before the slot is touched, so a failed copy leaves the old value in
        // place.
        VARIANT& slot = items_[text::ToUtf8(name)];
        VariantClear(&slot);
        slot = copy;
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

bool PropertyBag::Has(const std::string& name) const { return items_.count(name) != 0; }

bool PropertyBag::GetLong(const std::string& name, LONG* value) const {
    auto it = items_.find(name);
    if (it == items_.end()) return false;
    VARIANT v;
    VariantInit(&v);
    // Any stored type that converts to VT_I4 is accepted; when the name is absent or the
    // conversion fails, false is returned and *value is not written.
    if (FAILED(VariantChangeType(&v, &it->second, 0, VT_I4))) return false;
    *value = v.lVal;
    return true;
}

void PropertyBag::Remove(const std::string& name) {
    auto it = items_.find(name);
    if (it == items_.end()) return;
    // The VARIANT is cleared before the entry is erased, so what it owns is released.
    VariantClear(&it->second);
    items_.erase(it);
}

}  // namespace framework
