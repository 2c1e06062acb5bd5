// The key-file signer object: one method through IDispatch (keyfilesigner_interface.h).
#pragma once

#include "platform/com/dispatch_map.h"
#include "platform/com/interfaces.h"
#include "platform/com/object.h"
#include "platform/com/types.h"

namespace keyfilesigner {

class KeyFileSigner : public com::Object<IDispatch> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;

    // The path and the password are taken from the caller's own VARIANTs, so no copy of the
    // password is made on the way in.
    short Sign(BSTR* text, VARIANT* keyFilePath, VARIANT* password, BSTR* baseName);

private:
    static const com::DispatchMap<KeyFileSigner>& Map();
};

}  // namespace keyfilesigner
