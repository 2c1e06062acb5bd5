// Forms of the form runtime. A form is loaded once, shown modally as often as its owner wants,
// and hidden, not destroyed, by its own code; its controls keep their texts and states from one
// showing to the next until the form is unloaded. The form's code addresses controls by name and
// receives the form's events: Load (once, before the first showing), Paint (each showing), Change
// of a text box (typed or set by code) and Click of a command button.
//
// Texts are UTF-8 inside the form, as the script and the terminal give them, and UTF-16 at its
// interface, so a path or a password with any character comes through unchanged.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/com/types.h"
#include "platform/com_services/secret_bstr.h"
#include "platform/ui/dialog.h"

namespace ui {

class Form : private DialogHandler {
public:
    // The template's controls need ids of their own (not 1 or 2) and names.
    explicit Form(const DialogTemplate& tmpl);
    // Wipes every text the form holds.
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Shows the form modally until its code hides it (the Load event comes first at the first
    // showing). False when it could not be shown. An exception that escapes an event of the form
    // hides it and is thrown again from here.
    bool Show();
    // Ends the showing; the controls keep their state.
    void Hide();
    bool Loaded() const { return loaded_; }

    // Controls by name (a programming error, std::logic_error, for a name the form lacks).
    std::u16string Text(std::string_view control) const;
    bool HasText(std::string_view control) const;
    // An edit reports the change when the text differs. The old text is wiped.
    void SetText(std::string_view control, std::u16string_view text);
    // The text as a BSTR that is wiped before it is freed, written straight from the form's own
    // copy so that no other copy exists (a password). Holds nullptr when there is no memory.
    com::SecretBStr TextAsBstr(std::string_view control) const;
    bool Enabled(std::string_view control) const;
    void SetEnabled(std::string_view control, bool enabled);
    bool SetFocus(std::string_view control);
    // The control that has the keyboard focus ("" when none).
    std::string FocusName() const;

protected:
    virtual void Form_Load() {}
    virtual void Form_Paint() {}
    virtual void Change(std::string_view /*control*/) {}
    virtual void Click(std::string_view /*control*/) {}

private:
    // DialogHandler: the dialog's hooks become the form's events. Escape presses the button
    // marked kCancelButton; the close box (and a backend that can give no more input) does too,
    // or hides the form when it has no such button.
    bool OnInit(Dialog& dialog) override;
    void OnShow(Dialog& dialog) override;
    void OnCommand(Dialog& dialog, int id) override;
    void OnChange(Dialog& dialog, int id) override;
    void OnEscape(Dialog& dialog) override;
    void OnClose(Dialog& dialog) override;

    int IdOf(std::string_view control) const;
    std::string_view NameOf(int id) const;
    // Runs an event; an exception hides the form and waits in error_ for Show.
    template <typename Event>
    void Fire(Event&& event);

    Dialog dialog_;
    bool loaded_ = false;
    bool showing_ = false;
    std::exception_ptr error_;
};

}  // namespace ui
