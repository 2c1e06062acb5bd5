/*
 * Calls the outside key-file signer late-bound through IDispatch, and reads a file as base64
 * through an early-bound interface. Sign passes the text and base name by reference and copies the
 * callee's values back into the caller's strings whether the call succeeds or fails, then rethrows
 * on failure. EncodeFile creates its object at first use and raises on any failed HRESULT.
 */
#include "signer/keyfile_signer_call.h"

#include "components/keyfilesigner/keyfilesigner_interface.h"
#include "platform/com/variant_owner.h"
#include "platform/com_services/creation.h"
#include "platform/runtime/error.h"
#include "platform/runtime/late_binding.h"
#include "platform/text/codepage.h"

namespace signer {

KeyFileSignerObject::KeyFileSignerObject()
    : object_(runtime::CreateObject(MakeGuid(keyfilesigner::kClsid), MakeGuid(keyfilesigner::kIid))) {}

short KeyFileSignerObject::Sign(std::u16string& text, std::u16string_view keyFilePath, BSTR password,
                                std::u16string& baseName) {
    runtime::ByRefText textArg(text);
    runtime::ByRefText baseNameArg(baseName);
    com::BStr path(keyFilePath);
    if (path.get() == nullptr) runtime::Raise(runtime::kErrOutOfMemory);
    VARIANTARG pathArg;
    VariantInit(&pathArg);
    pathArg.vt = VT_BSTR;
    pathArg.bstrVal = path.get();
    VARIANTARG passwordArg;
    VariantInit(&passwordArg);
    passwordArg.vt = VT_BSTR;
    // The password BSTR is passed borrowed, not copied, so it must stay alive until the call
    // returns.
    passwordArg.bstrVal = password;

    // The variables hold what the callee left in them, also when the call fails.
    auto takeBack = [&] {
        text.assign(textArg.Value());
        baseName.assign(baseNameArg.Value());
    };
    com::Variant result;
    try {
        result = runtime::CallMethod(object_.get(), keyfilesigner::kDispSign,
                                     {textArg.Arg(), pathArg, passwordArg, baseNameArg.Arg()});
    } catch (...) {
        takeBack();
        throw;
    }
    takeBack();
    return runtime::CInt(result.get());
}

std::u16string Base64Reader::EncodeFile(std::u16string_view fileName) {
    if (!object_) {
        HRESULT hr = CoCreateInstance(MakeGuid(base64lib::kClsid), nullptr, CLSCTX_INPROC_SERVER,
                                      MakeGuid(base64lib::kIid), object_.put_void());
        if (FAILED(hr)) runtime::RaiseCreationFailure(hr);
        // A success code that leaves the pointer null is still treated as a failed creation,
        // reported as E_UNEXPECTED.
        if (!object_) runtime::RaiseCreationFailure(E_UNEXPECTED);
    }
    // The interface takes a BSTR pointer, so the name goes by reference; pbstrVal points into the
    // BSTR held by the ByRefText.
    runtime::ByRefText name(fileName);
    VARIANTARG nameArg = name.Arg();
    com::BStr encoded;
    const HRESULT hr = object_->EncodeFile(nameArg.pbstrVal, encoded.put());
    if (FAILED(hr)) runtime::RaiseResult(hr);
    return std::u16string(text::View(encoded.get()));
}

}  // namespace signer
