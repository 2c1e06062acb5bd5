// Bases for objects that callers reach through IDispatch without a type library: the two type
// information calls answered once, and for a class with a dispatch map, the name look-up and the
// call forwarded to the map.
#pragma once

#include "platform/com/object.h"
#include "platform/com_services/dispatch_map.h"

namespace com {

// An IDispatch (or dual interface Itf) that tells no type information.
template <class Itf>
class DispatchObject : public Object<Itf> {
public:
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr) *info = nullptr;
        return E_NOTIMPL;
    }
};

// The members of Derived as its dispatch map, static const DispatchMap<Derived>& Derived::Map(),
// declares them.
template <class Derived, class Itf = IDispatch>
class MappedDispatchObject : public DispatchObject<Itf> {
public:
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        return Derived::Map().GetIDsOfNames(iid, names, count, lcid, ids);
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override {
        return Derived::Map().Invoke(static_cast<Derived*>(this), id, iid, lcid, flags, params, result, excepInfo,
                                     argErr);
    }
};

}  // namespace com
