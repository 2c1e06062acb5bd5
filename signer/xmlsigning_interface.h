// _clsXMLsigning, the class's default interface: dual, so its members are reachable through the
// vtable after IDispatch's seven slots and through IDispatch::Invoke by DISPID or name. Arguments
// are by reference; the result is the last parameter.
#pragma once

#include "platform/com/interfaces.h"
#include "platform/com/types.h"

struct _clsXMLsigning : IDispatch {
    virtual HRESULT SetTRaceFlag(VARIANT_BOOL* blnTrace, VARIANT_BOOL* result) = 0;
    virtual HRESULT XMLSign(BSTR* dataToBeSignXML, BSTR* keyStoreType, BSTR* result) = 0;
    virtual HRESULT getErrorCode(LONG* result) = 0;
};
