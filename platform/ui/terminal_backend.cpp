/*
 * Shows message boxes, dialogs and an Open prompt on the controlling terminal through a Tty opened
 * for each call, reading one Key at a time. Message boxes number their buttons and return the
 * chosen button id. Each turn of RunDialog redraws the whole dialog, then EditField or FocusButton
 * reads keys for the focused control until focus moves, a button is pressed or the dialog is left.
 * The Dialog holds all the state (focus, texts, enabled controls, end result); this code draws it
 * and forwards keys. Change hooks in the Dialog can therefore end it or move focus after any
 * keystroke.
 */
#include "platform/ui/terminal_backend.h"

#include "platform/secret/wipe.h"
#include "platform/text/utf8.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/tty.h"

namespace ui {
namespace {

void DrawHeading(Tty& tty, std::string_view title) {
    tty.WriteLines("\n== " + std::string(title) + " ==\n");
}

// Whether the static text is the label drawn beside one of the dialog's edits.
bool LabelsAnEdit(const Dialog& dialog, const ControlTemplate& label) {
    for (const ControlTemplate& c : dialog.Template().controls)
        if (c.kind == ControlClass::Edit && !c.Has(kHidden) && dialog.LabelFor(c.id) == label.text) return true;
    return false;
}

// The dialog's buttons on one line, each marked when it cannot be pressed.
std::string ButtonRow(const Dialog& dialog) {
    std::string buttons;
    for (const ControlTemplate& c : dialog.Template().controls) {
        if (c.Has(kHidden) || c.kind != ControlClass::Button) continue;
        // Disabled buttons stay in the row but are marked, as in "[OK](disabled) [Cancel] ".
        buttons += "[" + WithoutAccelerator(c.text) + "]" + (dialog.IsEnabled(c.id) ? "" : "(disabled)") + " ";
    }
    return buttons;
}

// Each label once: a static that labels an edit is drawn as part of the edit's line, and the edit
// that has the focus is left to its prompt.
void DrawDialog(Tty& tty, const Dialog& dialog, int focus) {
    const DialogTemplate& t = dialog.Template();
    DrawHeading(tty, t.caption);
    for (const ControlTemplate& c : t.controls) {
        if (c.Has(kHidden)) continue;
        if (c.kind == ControlClass::Static && !c.text.empty()) {
            if (!LabelsAnEdit(dialog, c)) tty.WriteLines(WithoutAccelerator(c.text) + "\n");
        } else if (c.kind == ControlClass::Edit) {
            // The focused editable edit is skipped because EditField prints it as its prompt right
            // after the dialog.
            if (c.id == focus && dialog.IsEditable(c.id)) continue;
            tty.WriteLines("  " + dialog.LabelFor(c.id) + ": [" + dialog.DisplayText(c.id) + "]" +
                           (dialog.IsEnabled(c.id) ? "" : " (disabled)") + "\n");
        }
    }
    // With no visible buttons the row is empty and its line is left out.
    if (const std::string buttons = ButtonRow(dialog); !buttons.empty()) tty.WriteLines(buttons + "\n");
    tty.WriteLines("(Tab moves, Enter presses the default button, Esc cancels)\n");
}

bool IsButton(const Dialog& dialog, int id) {
    const ControlTemplate* c = dialog.ControlOf(id);
    return c && c->kind == ControlClass::Button;
}

// Escape, Ctrl-C and the end of input all leave the dialog the way Escape does; when that does
// not end it and no more input can come, it ends as Cancel.
void Leave(Dialog& dialog, KeyKind kind) {
    dialog.PressEscape();
    // After Escape or Ctrl-C a dialog that stays open is drawn again and read again. At the end of
    // input nothing more can arrive, so Cancel ends it to keep RunDialog from looping.
    if (kind == KeyKind::EndOfInput && !dialog.Ended()) dialog.End(IDCANCEL);
}

// The edit's prompt with what it holds (masked for a password).
void Prompt(Tty& tty, const Dialog& dialog, int id) {
    std::string shown = dialog.DisplayText(id);
    tty.WriteLines(dialog.LabelFor(id) + ": " + shown);
    // The copy may hold what was typed into the edit, so it is wiped once written.
    secret::Wipe(shown);
}

}  // namespace

bool TerminalBackend::CanShow() { return Tty::Available(); }

int TerminalBackend::ShowMessageBox(const MessageBoxRequest& request) {
    Tty tty;
    // When the terminal cannot be opened, 0 is returned in place of any button.
    if (!tty.IsOpen()) return 0;
    const std::vector<int> buttons = ButtonsOf(request.type);
    DrawHeading(tty, request.title);
    const std::string_view icon = IconSymbol(request.type);
    tty.WriteLines((icon.empty() ? "" : std::string(icon) + " ") + request.text + "\n");
    std::string choices;
    // Numbered from 1; with three buttons the row reads [1] ... [2] ... [3] ....
    for (std::size_t i = 0; i < buttons.size(); ++i)
        choices += "[" + std::to_string(i + 1) + "] " + std::string(ButtonCaption(buttons[i])) + "  ";
    tty.WriteLines(choices + "\n> ");
    for (;;) {
        const Key key = tty.ReadKey();
        switch (key.kind) {
            case KeyKind::Enter:
                tty.WriteLines("\n");
                // Enter chooses the first button of the box type.
                return buttons.front();
            case KeyKind::Escape:
            case KeyKind::Interrupt:
            case KeyKind::EndOfInput:
                tty.WriteLines("\n");
                // Escape, Ctrl-C and the end of input all give the answer that closing the box
                // gives.
                return CloseAnswer(request.type);
            case KeyKind::Char:
                // Only the digits from 1 to the button count are taken; with two buttons, '3'
                // rings the bell.
                if (key.ch >= '1' && key.ch < static_cast<char>('1' + buttons.size())) {
                    tty.WriteLines(std::string(1, key.ch) + "\n");
                    // The digit becomes an index: '2' gives buttons[1].
                    return buttons[static_cast<std::size_t>(key.ch - '1')];
                }
                tty.Bell();
                break;
            default:
                tty.Bell();
        }
    }
}

void TerminalBackend::RunDialog(Dialog& dialog) {
    Tty tty;
    if (!tty.IsOpen()) {
        // The dialog ends as kDialogNotShown, so the caller can tell that nothing was shown.
        dialog.End(kDialogNotShown);
        return;
    }
    while (!dialog.Ended()) {
        int focus = dialog.Focus();
        const ControlTemplate* c = dialog.ControlOf(focus);
        // Focus is moved to the first tab stop when it points at nothing, at a disabled control,
        // or at a control that is neither an edit nor a button.
        if (c == nullptr || !dialog.IsEnabled(focus) ||
            (c->kind != ControlClass::Edit && c->kind != ControlClass::Button)) {
            focus = dialog.FirstTabStop();
            dialog.SetFocus(focus);
        }
        DrawDialog(tty, dialog, focus);
        // Each turn hands the keyboard to one reader; when the focus is neither an editable edit
        // nor a button, the dialog is left as at the end of input.
        if (dialog.IsEditable(focus))
            EditField(tty, dialog, focus);
        else if (IsButton(dialog, focus))
            FocusButton(tty, dialog, focus);
        else
            Leave(dialog, KeyKind::EndOfInput);  // nothing the keyboard could reach
    }
    tty.WriteLines("\n");
}

void TerminalBackend::EditField(Tty& tty, Dialog& dialog, int id) {
    Prompt(tty, dialog, id);
    const ControlTemplate* c = dialog.ControlOf(id);
    // Typing can enable or disable a button (OK once the password is there): the row of buttons
    // is then drawn again under the prompt, and the prompt after it.
    std::string buttons = ButtonRow(dialog);
    for (;;) {
        const Key key = tty.ReadKey();
        switch (key.kind) {
            case KeyKind::Char:
                if (dialog.TypeChar(id, key.Text()))
                    tty.Write(c->Has(kPassword) ? std::string_view(&c->passwordChar, 1) : key.Text());
                else
                    tty.Bell();
                break;
            case KeyKind::Backspace:
                if (dialog.Backspace(id))
                    tty.Write("\b \b");
                else
                    tty.Bell();
                break;
            case KeyKind::Tab:
                tty.WriteLines("\n");
                // Returning lets RunDialog redraw the dialog with the new focus.
                dialog.SetFocus(dialog.NextTabStop(id));
                return;
            case KeyKind::Enter: {
                const std::optional<int> button = dialog.DefaultButton();
                // Enter needs an enabled default button; otherwise the bell rings and reading goes
                // on.
                if (!button || !dialog.IsEnabled(*button)) {
                    tty.Bell();
                    break;
                }
                tty.WriteLines("\n");
                dialog.Click(*button);
                return;
            }
            case KeyKind::Escape:
            case KeyKind::Interrupt:
            case KeyKind::EndOfInput:
                tty.WriteLines("\n");
                Leave(dialog, key.kind);
                return;
        }
        // Typing can make the Dialog end or move focus; RunDialog then stops or redraws.
        if (dialog.Ended() || dialog.Focus() != id) return;  // a change hook moved on
        // The row is compared before and after each key. When typing enables a button, the row is
        // shown again and the prompt is drawn under it.
        if (std::string now = ButtonRow(dialog); now != buttons) {
            buttons = std::move(now);
            tty.WriteLines("\n" + buttons + "\n");
            Prompt(tty, dialog, id);
        }
    }
}

void TerminalBackend::FocusButton(Tty& tty, Dialog& dialog, int id) {
    tty.WriteLines("> [" + WithoutAccelerator(dialog.GetText(id)) + "] ");
    for (;;) {
        const Key key = tty.ReadKey();
        switch (key.kind) {
            case KeyKind::Enter:
                tty.WriteLines("\n");
                dialog.Click(id);
                return;
            case KeyKind::Char:
                // Space presses the focused button just as Enter does.
                if (key.ch == ' ') {
                    tty.WriteLines("\n");
                    dialog.Click(id);
                    return;
                }
                tty.Bell();
                break;
            case KeyKind::Tab:
                tty.WriteLines("\n");
                dialog.SetFocus(dialog.NextTabStop(id));
                return;
            case KeyKind::Escape:
            case KeyKind::Interrupt:
            case KeyKind::EndOfInput:
                tty.WriteLines("\n");
                Leave(dialog, key.kind);
                return;
            default:
                tty.Bell();
        }
    }
}

std::optional<std::string> TerminalBackend::ChooseOpenFile(const OpenFileRequest& request) {
    Tty tty;
    if (!tty.IsOpen()) return std::nullopt;
    // An empty title gives the heading "Open".
    DrawHeading(tty, request.title.empty() ? "Open" : request.title);
    if (!request.filter.empty()) tty.WriteLines("Files: " + request.filter + "\n");
    tty.WriteLines("File name (empty or Esc cancels): ");
    // The proposed file name starts as the text being edited and can be erased with Backspace.
    std::string path = request.fileName;
    tty.Write(path);
    for (;;) {
        const Key key = tty.ReadKey();
        switch (key.kind) {
            case KeyKind::Char:
                path += key.Text();
                tty.Write(key.Text());
                break;
            case KeyKind::Backspace:
                if (path.empty()) {
                    tty.Bell();
                } else {
                    // Utf8LastCharSize removes the whole last character, so a multibyte character
                    // is never cut in half.
                    path.resize(path.size() - ::text::Utf8LastCharSize(path));
                    tty.Write("\b \b");
                }
                break;
            case KeyKind::Enter:
                tty.WriteLines("\n");
                // Enter on an empty name cancels, as the prompt says.
                if (path.empty()) return std::nullopt;
                return path;
            case KeyKind::Tab:
                // Tab does nothing in a file name.
                tty.Bell();
                break;
            case KeyKind::Escape:
            case KeyKind::Interrupt:
            case KeyKind::EndOfInput:
                tty.WriteLines("\n");
                return std::nullopt;
        }
    }
}

}  // namespace ui
