/*
 * Answers message boxes, drives dialogs and picks Open files from a Script, taking one line per
 * step in order, so the position carries over from one call to the next. Each entry point first
 * asks Successor whether a follow-on backend takes over. That happens only when one was given and
 * the script has no line left. A line that does not fit the request is reported with its line
 * number and source, and the request then ends as its close box would. Running out is reported and
 * recorded in ranOut_, so that RanOut can tell the host.
 */
#include "platform/ui/script_backend.h"

#include <algorithm>

#include "platform/ui/messagebox.h"
#include "platform/ui/transcript.h"

namespace ui {

// On a read failure Load fills *error and no backend is made.
std::unique_ptr<ScriptBackend> ScriptBackend::Open(const std::string& path, std::string* error) {
    std::optional<Script> script = Script::Load(path, error);
    if (!script) return nullptr;
    return std::unique_ptr<ScriptBackend>(new ScriptBackend(path, std::move(*script)));
}

std::unique_ptr<ScriptBackend> ScriptBackend::FromText(const std::string& label, std::string& content,
                                                       std::unique_ptr<Backend> then) {
    // The follow-on backend is kept in then_, which Successor and Name consult.
    return std::unique_ptr<ScriptBackend>(new ScriptBackend(label, Script::FromText(content), std::move(then)));
}

std::string ScriptBackend::Name() const {
    // For a file a.txt with a follow-on, this is "script:a.txt then " followed by the follow-on's
    // own name.
    return "script:" + path_ + (then_ ? " then " + then_->Name() : std::string());
}

// Peek returning nullptr means no line is left; until then the script keeps control even when a
// follow-on exists.
Backend* ScriptBackend::Successor() { return then_ && script_.Peek() == nullptr ? then_.get() : nullptr; }

void ScriptBackend::ReportError(const ScriptAction& action, std::string_view why) {
    transcript::Problem("script error line=" + std::to_string(action.line) + " " +
                        transcript::Quote(action.source) + ": " + std::string(why));
}

void ScriptBackend::ReportRanOut(std::string_view shown) {
    ranOut_ = true;
    transcript::Problem("script ran out at " + std::string(shown));
}

bool ScriptBackend::CanShow() {
    if (Backend* then = Successor()) return then->CanShow();
    const ScriptAction* next = script_.Peek();
    // Only an "unavailable" line makes this false. Any other line, or none at all, means a box can
    // be shown.
    if (next == nullptr || next->verb != "unavailable") return true;
    // The line is consumed, so the next question moves on to the following line.
    script_.Take();
    return false;
}

int ScriptBackend::ShowMessageBox(const MessageBoxRequest& request) {
    if (Backend* then = Successor()) return then->ShowMessageBox(request);
    // Computed first so that every failure below returns the same answer the close box gives.
    const int closed = CloseAnswer(request.type);
    std::optional<ScriptAction> action = script_.Take();
    if (!action) {
        ReportRanOut("messagebox " + transcript::Quote(request.text));
        return closed;
    }
    if (action->verb != "answer") {
        ReportError(*action, "a message box takes one answer line");
        return closed;
    }
    const std::optional<int> answer = AnswerFromWord(action->target);
    if (!answer) {
        ReportError(*action, "unknown button");
        return closed;
    }
    // A close answer fits any box type, so it skips the button check.
    if (*answer == IDCLOSE) return closed;
    // Any other answer must be one of the box type's buttons. One outside ButtonsOf(request.type)
    // is reported, and the box closes.
    const std::vector<int> buttons = ButtonsOf(request.type);
    if (std::find(buttons.begin(), buttons.end(), *answer) == buttons.end()) {
        ReportError(*action, "the box has no such button");
        return closed;
    }
    return *answer;
}

bool ScriptBackend::Apply(Dialog& dialog, ScriptAction& action, std::string* why) {
    // escape and close take no target; type and click name a control in target.
    if (action.verb == "escape" || action.verb == "close") {
        if (!action.target.empty()) {
            *why = "takes no argument";
            return false;
        }
        if (action.verb == "escape")
            dialog.PressEscape();
        else
            dialog.PressClose();
        return true;
    }
    if (action.verb != "type" && action.verb != "click") {
        *why = "does not fit a dialog";
        return false;
    }
    if (action.verb == "type" && action.target.empty()) {
        *why = "a type line is: type <control> <text>";
        return false;
    }
    const std::optional<int> id = dialog.FindControl(action.target);
    if (!id) {
        // A type line's unknown control may be its text (a PIN written in the control's place):
        // it is reported by its verb alone.
        if (action.verb == "type") action.source = action.verb;
        *why = "the dialog has no such control";
        return false;
    }
    if (action.verb == "click") {
        if (!dialog.Click(*id)) {
            *why = "not a button";
            return false;
        }
        return true;
    }
    // The control is named by target and the text to type comes from argument.
    if (!dialog.Type(*id, action.argument)) {
        *why = "not an edit that takes typing";
        return false;
    }
    return true;
}

void ScriptBackend::RunDialog(Dialog& dialog) {
    const std::string shown = "dialog " + dialog.Template().Label();
    while (!dialog.Ended()) {
        // Checked on every turn, so a script that runs dry partway hands the dialog over as it
        // stands, with what earlier lines typed.
        if (Backend* then = Successor()) return then->RunDialog(dialog);
        std::optional<ScriptAction> action = script_.Take();
        std::string why;
        if (!action) {
            ReportRanOut(shown);
        } else if (!Apply(dialog, *action, &why)) {
            ReportError(*action, why);
        } else {
            // The line was applied; the loop checks Ended and takes the next line.
            continue;
        }
        // Out of lines or a line that does not fit: the dialog goes with its close box.
        dialog.PressClose();
        // If the close box alone does not end the dialog, ending it as IDCANCEL makes the loop
        // stop.
        if (!dialog.Ended()) dialog.End(IDCANCEL);
    }
}

std::optional<std::string> ScriptBackend::ChooseOpenFile(const OpenFileRequest& request) {
    if (Backend* then = Successor()) return then->ChooseOpenFile(request);
    std::optional<ScriptAction> action = script_.Take();
    if (!action) {
        ReportRanOut("open " + transcript::Quote(request.title));
        return std::nullopt;
    }
    // file-cancel must stand alone; file must carry a non-empty argument, which is returned as the
    // path.
    if (action->verb == "file-cancel" && action->target.empty()) return std::nullopt;
    if (action->verb == "file" && !action->argument.empty()) return action->argument;
    ReportError(*action, "an Open dialog takes one file or file-cancel line");
    return std::nullopt;
}

}  // namespace ui
