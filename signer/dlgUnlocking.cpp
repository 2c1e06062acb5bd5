/*
 * Runs the unlock dialog. Load and paint keep OK disabled until both boxes hold text, and Change
 * and Click route control events by name to their handlers. Browse fills the file box from a
 * late-bound common dialog. OK hides the form only when a file path is present; Cancel hides it
 * with blnCancel set. Each thread has its own dialog, made lazily by UnlockingDialog and destroyed
 * by UnloadUnlockingDialog.
 */
#include "signer/dlgUnlocking.h"

#include <memory>

#include "components/commondialog/commondialog_interface.h"
#include "platform/com/variant_owner.h"
#include "platform/com_services/com_ptr.h"
#include "platform/runtime/error.h"
#include "platform/runtime/late_binding.h"
#include "platform/text/utf8.h"
#include "platform/ui/messagebox.h"
#include "signer/dlgUnlocking_layout.h"
#include "signer/keyfile_texts.h"

namespace signer {
namespace {

constexpr std::u16string_view kKeyFileFilter = u"(*.pfx)|*.pfx|(*.p12)|*.p12";
constexpr LONG kHideReadOnly = 4;  // OFN_HIDEREADONLY

// Passes the text as a BSTR property. A null BSTR is accepted only for empty text, so a failed
// allocation of non-empty text raises out-of-memory.
void Put(IDispatch* dialog, DISPID id, std::u16string_view value) {
    com::BStr text(value);
    if (text.get() == nullptr && !value.empty()) runtime::Raise(runtime::kErrOutOfMemory);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = text.get();
    runtime::SetProperty(dialog, id, v);
}

// VT_I2 values are narrowed to SHORT; any other vt stores the value in lVal.
void Put(IDispatch* dialog, DISPID id, VARTYPE vt, LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    if (vt == VT_I2) v.iVal = static_cast<SHORT>(value);
    else v.lVal = value;
    runtime::SetProperty(dialog, id, v);
}

// One dialog per thread, in line with the per-thread component state.
thread_local std::unique_ptr<dlgUnlocking> t_dialog;

}  // namespace

dlgUnlocking::dlgUnlocking() : ui::Form(UnlockingDialogTemplate()) {}

bool dlgUnlocking::BothBoxesFilled() const { return HasText(txtFilePath) && HasText(txtPassword); }

void dlgUnlocking::Form_Load() {
    SetEnabled(cmdOK, false);
    blnCancel = false;
}

// Each showing repaints: OK is enabled exactly when both boxes hold text.
void dlgUnlocking::Form_Paint() {
    SetEnabled(cmdOK, BothBoxesFilled());
    blnCancel = false;
}

void dlgUnlocking::Change(std::string_view control) {
    if (control == txtPassword) txtPassword_Change();
}

void dlgUnlocking::Click(std::string_view control) {
    if (control == cmdBrowse) cmdBrowse_Click();
    else if (control == cmdOK) cmdOK_Click();
    else if (control == cmdCancel) cmdCancel_Click();
}

// Typing only ever enables OK; it is disabled again by the next showing's paint.
void dlgUnlocking::txtPassword_Change() {
    if (BothBoxesFilled()) SetEnabled(cmdOK, true);
}

void dlgUnlocking::cmdBrowse_Click() {
    com::ComPtr<IDispatch> CommonDialog1 = runtime::CreateObject(text::FromUtf8(commondialog::kProgId));
    Put(CommonDialog1.get(), commondialog::kDispFileName, u"");
    Put(CommonDialog1.get(), commondialog::kDispFilter, kKeyFileFilter);
    Put(CommonDialog1.get(), commondialog::kDispFlags, VT_I4, kHideReadOnly);
    // FileName was cleared first, so an empty name read back after the action means no file was
    // chosen.
    Put(CommonDialog1.get(), commondialog::kDispAction, VT_I2, commondialog::kActionOpen);
    const std::u16string fileName =
        runtime::CStr(runtime::GetProperty(CommonDialog1.get(), commondialog::kDispFileName).get());
    if (fileName.empty()) return;  // cancelled: the box keeps its path
    SetText(txtFilePath, fileName);
    SetFocus(txtPassword);
    // Only enables OK, never disables it, as typing in the password box does.
    if (HasText(txtPassword)) SetEnabled(cmdOK, true);
}

void dlgUnlocking::cmdOK_Click() {
    blnCancel = false;
    // Only the file path is checked; an empty password still hides the form with blnCancel false.
    if (!HasText(txtFilePath)) {
        MessageBoxA(nullptr, keyfile_text::kSelectKeyFile, keyfile_text::kTitle, MB_OK | MB_ICONINFORMATION);
        return;
    }
    Hide();
}

void dlgUnlocking::cmdCancel_Click() {
    blnCancel = true;
    Hide();
}

dlgUnlocking& UnlockingDialog() {
    if (!t_dialog) t_dialog = std::make_unique<dlgUnlocking>();
    return *t_dialog;
}

void UnloadUnlockingDialog() { t_dialog.reset(); }

}  // namespace signer
