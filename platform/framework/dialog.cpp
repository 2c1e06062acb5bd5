/*
 * Gives window and dialog classes in the MFC style on top of the ui toolkit. A CWnd is tied to one
 * control of a running ui::Dialog by its id. CDialog runs the dialog modally through Handler,
 * which attaches the dialog on init and turns OK, Cancel, Escape and Close into the virtual hooks.
 * UpdateData moves member values through DoDataExchange and puts saved texts back when validation
 * fails. After each run, DetachAll unties every wrapper.
 */
#include "platform/framework/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/framework/data_exchange.h"
#include "platform/secret/wipe.h"
#include "platform/text/codepage.h"

// ---- CWnd ----

CWnd::~CWnd() = default;

// The UI holds texts in UTF-8; the window functions here speak the ANSI code page, as the
// platform's "A" functions do. Window texts may be PINs, so the conversions leave no copies.
void CWnd::SetWindowTextA(const char* text) {
    // Without an attached dialog the call does nothing.
    if (!dialog_) return;
    std::string utf8 = ::text::AnsiToUtf8(text ? text : "");
    dialog_->SetText(id_, utf8);
    secret::Wipe(utf8);
}

int CWnd::GetWindowTextA(char* buffer, int maxCount) const {
    if (buffer == nullptr || maxCount <= 0) return 0;
    std::string text;
    GetWindowTextA(text);
    // maxCount includes the NUL: with 5 and the text "123456", "1234" is copied and 4 is returned.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    secret::Wipe(text);
    return static_cast<int>(n);
}

void CWnd::GetWindowTextA(std::string& text) const {
    // Wiped first, so the result is empty when no dialog is attached.
    secret::Wipe(text);
    if (!dialog_) return;
    std::string utf8 = dialog_->GetText(id_);
    std::string ansi = ::text::Utf8ToAnsi(utf8);
    secret::Wipe(utf8);
    text = ansi;  // a copy, so that the wipe below also covers a short text held in place
    secret::Wipe(ansi);
}

int CWnd::GetWindowTextLengthA() const {
    std::string text;
    GetWindowTextA(text);
    // Counts ANSI bytes, so a double-byte character counts as two.
    const int length = static_cast<int>(text.size());
    secret::Wipe(text);
    return length;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!dialog_) return FALSE;
    // As in the platform's EnableWindow, nonzero means the control was disabled before the call.
    const BOOL wasDisabled = dialog_->IsEnabled(id_) ? FALSE : TRUE;
    dialog_->Enable(id_, enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return dialog_ && dialog_->IsEnabled(id_) ? TRUE : FALSE; }

CWnd* CWnd::SetFocus() {
    if (dialog_) dialog_->SetFocus(id_);
    // Always nullptr; the window that had the focus before is not reported.
    return nullptr;
}

// ---- CEdit ----

void CEdit::SetLimitText(UINT limit) {
    if (dialog_) dialog_->SetLimit(id_, limit);
}

// 0 when no dialog is attached.
UINT CEdit::GetLimitText() const { return dialog_ ? static_cast<UINT>(dialog_->GetLimit(id_)) : 0; }

// ---- CDialog ----

// Routes the running dialog's events to the CDialog's hooks.
class CDialog::Handler : public ui::DialogHandler {
public:
    explicit Handler(CDialog& owner) : owner_(owner) {}
    bool OnInit(ui::Dialog& dialog) override {
        // Attaching with id 0 comes before OnInitDialog so that UpdateData(FALSE) there finds
        // dialog_ set.
        owner_.AttachTo(&dialog, 0);
        return owner_.OnInitDialog() != FALSE;
    }
    void OnCommand(ui::Dialog&, int id) override {
        // Other command ids are ignored here.
        if (id == IDOK)
            owner_.OnOK();
        else if (id == IDCANCEL)
            owner_.OnCancel();
    }
    // Escape and closing the window both take the Cancel path.
    void OnEscape(ui::Dialog&) override { owner_.OnCancel(); }
    void OnClose(ui::Dialog&) override { owner_.OnCancel(); }

private:
    CDialog& owner_;
};

CDialog::CDialog(const ui::DialogTemplate& dialogTemplate, CWnd* parent)
    : template_(dialogTemplate), parent_(parent) {}

CDialog::~CDialog() { DetachAll(); }

INT_PTR CDialog::DoModal() {
    try {
        Handler handler(*this);
        const int result = ui::RunModal(template_, handler);
        // Runs after RunModal returns, so no wrapper is left pointing at the finished dialog.
        DetachAll();
        return result;
    } catch (...) {
        DetachAll();
        std::fprintf(stderr, "chequesign framework: dialog %s failed\n", template_.Label().c_str());
        return ui::kDialogNotShown;
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed validation keeps the dialog open, with the member values already restored.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    // Returns FALSE when no dialog is running, before init or after the end.
    if (dialog_ == nullptr) return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
        return TRUE;
    } catch (const CUserException&) {
    } catch (...) {
        std::fprintf(stderr, "chequesign framework: data exchange of dialog %s failed\n", template_.Label().c_str());
    }
    // Undoes every member text changed during a save that failed, so members never keep half-read
    // values.
    dx.Restore();
    return FALSE;
}

CWnd* CDialog::GetDlgItem(int id) {
    if (dialog_ == nullptr || !dialog_->HasControl(id)) return nullptr;
    // operator[] makes an empty slot. The wrapper is built once per id and reused, and it is owned
    // here until DetachAll.
    std::unique_ptr<CWnd>& item = items_[id];
    if (!item) {
        // Edit controls get a CEdit, so callers can cast the result to use the text-limit calls.
        if (dialog_->ControlOf(id)->kind == ui::ControlClass::Edit)
            item = std::make_unique<CEdit>();
        else
            item = std::make_unique<CWnd>();
        item->AttachTo(dialog_, id);
    }
    return item.get();
}

void CDialog::EndDialog(int result) {
    if (dialog_) dialog_->End(result);
}

void CDialog::RememberBound(CWnd* control) {
    // Duplicates are skipped, so each bound control is detached only once.
    if (std::find(bound_.begin(), bound_.end(), control) == bound_.end()) bound_.push_back(control);
}

void CDialog::DetachAll() {
    for (CWnd* control : bound_) control->Detach();
    bound_.clear();
    items_.clear();
    // The dialog's own attachment (id 0) is dropped last.
    Detach();
}
