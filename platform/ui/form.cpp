/*
 * Wraps a Dialog whose handler is the form itself, turning dialog hooks into calls to Form_Load,
 * Form_Paint, Click and Change, each given the control's name. Public calls name controls, and
 * IdOf turns a name into an id, throwing logic_error for an unknown one. While Show runs, the
 * first exception an event throws is kept and hides the form; Show rethrows it after RunModal
 * returns. Outside Show, events throw straight to the calling code.
 */
#include "platform/ui/form.h"

#include <stdexcept>

#include "platform/secret/wipe.h"
#include "platform/text/utf8.h"

namespace ui {

Form::Form(const DialogTemplate& tmpl) : dialog_(tmpl, *this) {}

Form::~Form() = default;  // the dialog wipes its texts

template <typename Event>
void Form::Fire(Event&& event) {
    if (!showing_) {  // set by code while the form is hidden: the error goes to that code
        event();
        return;
    }
    try {
        event();
    } catch (...) {
        // Only the first error is kept. Hide does nothing to the result if the dialog had already
        // ended.
        if (!error_) error_ = std::current_exception();
        Hide();
    }
}

// error_ is cleared first so a leftover error is not rethrown. showing_ drops before the rethrow.
// The result is true for any shown form, hidden or not; false only when it could not be shown.
bool Form::Show() {
    error_ = nullptr;
    showing_ = true;
    const int result = RunModal(dialog_);
    showing_ = false;
    if (error_) {
        std::exception_ptr error = error_;
        error_ = nullptr;
        std::rethrow_exception(error);
    }
    return result != kDialogNotShown;
}

void Form::Hide() { dialog_.End(kFormHidden); }

// Matches the name exactly, with case counting, unlike Dialog::FindControl. Controls with
// kStaticId are never found.
int Form::IdOf(std::string_view control) const {
    for (const ControlTemplate& c : dialog_.Template().controls)
        if (c.name == control && c.id != kStaticId) return c.id;
    throw std::logic_error("the form " + dialog_.Template().name + " has no control " + std::string(control));
}

// An unknown id, or a control with no name, gives an empty name to Click or Change.
std::string_view Form::NameOf(int id) const {
    const ControlTemplate* c = dialog_.ControlOf(id);
    return c ? std::string_view(c->name) : std::string_view();
}

std::u16string Form::Text(std::string_view control) const { return text::FromUtf8(dialog_.GetText(IdOf(control))); }

bool Form::HasText(std::string_view control) const { return !dialog_.GetText(IdOf(control)).empty(); }

// Unpaired surrogates become U+FFFD. The UTF-8 copy is wiped after the dialog takes the text, and
// an edit fires Change.
void Form::SetText(std::string_view control, std::u16string_view value) {
    const int id = IdOf(control);
    std::string utf8 = text::ToUtf8(value);
    dialog_.SetText(id, utf8);
    secret::Wipe(utf8);
}

// Decodes twice, first counting and then writing, so the BSTR has exactly the decoded length. When
// allocation fails, the result stays null.
com::SecretBStr Form::TextAsBstr(std::string_view control) const {
    // GetText would copy; the dialog's own text is read in place.
    const std::string_view utf8 = dialog_.TextView(IdOf(control));
    const std::size_t units = text::DecodeUtf8(utf8, nullptr);
    com::SecretBStr out = com::SecretBStr::Adopt(SysAllocStringLen(nullptr, static_cast<UINT>(units)));
    if (out.get() != nullptr) text::DecodeUtf8(utf8, out.get());
    return out;
}

bool Form::Enabled(std::string_view control) const { return dialog_.IsEnabled(IdOf(control)); }

void Form::SetEnabled(std::string_view control, bool enabled) { dialog_.Enable(IdOf(control), enabled); }

bool Form::SetFocus(std::string_view control) { return dialog_.SetFocus(IdOf(control)); }

std::string Form::FocusName() const { return std::string(NameOf(dialog_.Focus())); }

bool Form::OnInit(Dialog&) {
    if (!loaded_) {
        Fire([&] { Form_Load(); });
        // Load runs again on later showings until one succeeds.
        loaded_ = !error_;  // a failed Load leaves the form to be loaded again
    }
    return true;
}

void Form::OnShow(Dialog&) {
    Fire([&] { Form_Paint(); });
}

void Form::OnCommand(Dialog&, int id) {
    Fire([&] { Click(NameOf(id)); });
}

void Form::OnChange(Dialog&, int id) {
    Fire([&] { Change(NameOf(id)); });
}

// Clicks the first cancel button in template order. With none, Escape leaves the form open.
void Form::OnEscape(Dialog& dialog) {
    for (const ControlTemplate& c : dialog.Template().controls)
        if (c.kind == ControlClass::Button && c.Has(kCancelButton)) {
            dialog.Click(c.id);
            return;
        }
}

// When the cancel button's Click did not end the dialog, Hide ends it with kFormHidden.
void Form::OnClose(Dialog& dialog) {
    OnEscape(dialog);
    if (!dialog.Ended()) Hide();
}

}  // namespace ui
