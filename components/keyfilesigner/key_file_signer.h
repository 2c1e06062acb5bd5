// The key-file signer object: one method through IDispatch (keyfilesigner_interface.h).
#pragma once

#include "platform/com/interfaces.h"
#include "platform/com/types.h"
#include "platform/com_services/dispatch_map.h"
#include "platform/com_services/dispatch_object.h"

namespace keyfilesigner {

class KeyFileSigner : public com::MappedDispatchObject<KeyFileSigner> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;

    // The path and the password are taken from the caller's own VARIANTs, so no copy of the
    // password is made on the way in.
    short Sign(BSTR* text, VARIANT* keyFilePath, VARIANT* password, BSTR* baseName);

    static const com::DispatchMap<KeyFileSigner>& Map();
};

}  // namespace keyfilesigner
