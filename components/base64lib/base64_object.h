// The "Base64Lib.Base64" object: the three methods through its own interface and through
// IDispatch.
#pragma once

#include <string>

#include "components/base64lib/base64_interface.h"
#include "platform/com_services/dispatch_map.h"
#include "platform/com_services/dispatch_object.h"

namespace base64lib {

class Base64 : public com::MappedDispatchObject<Base64, IBase64> {
public:
    // IUnknown
    HRESULT QueryInterface(REFIID iid, void** object) override;
    // IBase64
    HRESULT EncodeText(BSTR text, BSTR* result) override;
    HRESULT DecodeToFile(BSTR base64, BSTR fileName) override;
    HRESULT EncodeFile(BSTR* fileName, BSTR* result) override;

    // The same through IDispatch: the result is the return value; a failure throws
    // com::DispatchError with what went wrong.
    BSTR DispEncodeText(BSTR text);
    void DispDecodeToFile(BSTR base64, BSTR fileName);
    BSTR DispEncodeFile(BSTR* fileName);

    static const com::DispatchMap<Base64>& Map();

private:
    // The last failure's description, for the dispatch path.
    std::string lastError_;
};

}  // namespace base64lib
