// The outside key-file signer class, called late-bound, and the reading of the two files it
// writes. Every failure raises a run-time error (runtime::Error) for the caller's trap.
#pragma once

#include <string>
#include <string_view>

#include "components/base64lib/base64_interface.h"
#include "platform/com/interfaces.h"
#include "platform/com/types.h"
#include "platform/com_services/com_ptr.h"

namespace signer {

// One key-file signer object, made by class identifier; a failed creation raises with the
// platform's description of it.
class KeyFileSignerObject {
public:
    KeyFileSignerObject();

    // Method 1: the text and the base name are the caller's own variables, passed by reference,
    // and hold afterwards what the signer left in them; the path and password go by value. The
    // result converted to a 16-bit integer.
    short Sign(std::u16string& text, std::u16string_view keyFilePath, BSTR password, std::u16string& baseName);

private:
    com::ComPtr<IDispatch> object_;
};

// The base64 text of a file's bytes from "Base64Lib.Base64", through its interface's third own
// method. The object is made at the first use and released with this reader.
class Base64Reader {
public:
    std::u16string EncodeFile(std::u16string_view fileName);

private:
    com::ComPtr<base64lib::IBase64> object_;
};

}  // namespace signer
