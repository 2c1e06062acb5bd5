/*
 * Puts a signer's text into a caller's VARIANT as a BSTR, raising run-time errors on failure.
 */
#include "signer/output_text.h"

#include "platform/com/variant_util.h"
#include "platform/com_services/com_ptr.h"
#include "platform/runtime/error.h"

namespace signer {

void StoreText(VARIANT& target, std::u16string_view text) {
    com::BStr value(text);
    if (value.get() == nullptr) runtime::Raise(runtime::kErrOutOfMemory);
    // The view only borrows value's string, so it is not cleared here.
    VARIANT view;
    VariantInit(&view);
    view.vt = VT_BSTR;
    view.bstrVal = value.get();
    if (FAILED(com::AssignVariant(&target, view))) runtime::Raise(runtime::kErrTypeMismatch);
}

}  // namespace signer
