// The creatable COM class clsXMLsigning: the dual interface _clsXMLsigning over one
// clsXMLsigning, reachable through its vtable and through IDispatch by DISPID or by name.
// A run-time error that escapes a member fails the call: through the vtable as the error's
// HRESULT, through IDispatch as DISP_E_EXCEPTION whose EXCEPINFO carries that HRESULT and the
// error's description.
#pragma once

#include "platform/com/object.h"
#include "platform/com_services/dispatch_map.h"
#include "signer/clsXMLsigning.h"
#include "signer/xmlsigning_interface.h"

namespace signer {

class XMLsigningObject : public com::Object<_clsXMLsigning> {
public:
    // IUnknown
    HRESULT QueryInterface(REFIID iid, void** object) override;
    // IDispatch
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;
    // _clsXMLsigning
    HRESULT SetTRaceFlag(VARIANT_BOOL* blnTrace, VARIANT_BOOL* result) override;
    HRESULT XMLSign(BSTR* dataToBeSignXML, BSTR* keyStoreType, BSTR* result) override;
    HRESULT getErrorCode(LONG* result) override;

    // The members as the dispatch map calls them; an escaping error throws com::DispatchError.
    bool DispSetTRaceFlag(short* blnTrace);
    com::BStr DispXMLSign(BSTR* dataToBeSignXML, BSTR* keyStoreType);
    LONG DispGetErrorCode();

    static const com::DispatchMap<XMLsigningObject>& Map();

private:
    clsXMLsigning signing_;
};

// The HRESULT that reports a run-time error number to a host: an HRESULT stays itself, a
// number of the runtime's own goes into the control facility (0x800A0000 + number).
HRESULT ErrorResult(LONG number);

}  // namespace signer
