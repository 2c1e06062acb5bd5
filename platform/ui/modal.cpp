// RunModal and ShowOpenFileDialog: showing a dialog through the service, with its transcript line.
#include <atomic>
#include <cstdio>

#include "platform/secret/wipe.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/open_file.h"
#include "platform/ui/service_internal.h"
#include "platform/ui/transcript.h"

namespace ui {
namespace {

// Only IDOK, IDCANCEL and the two sentinels kDialogNotShown and kFormHidden get words; any other
// result is written as its decimal number.
std::string ResultWord(int result) {
    switch (result) {
        case IDOK: return "ok";
        case IDCANCEL: return "cancel";
        case kDialogNotShown: return "unavailable";
        case kFormHidden: return "hidden";
        default: return std::to_string(result);
    }
}

std::string DialogHead(const DialogTemplate& t) {
    return "dialog " + t.Label() + " caption=" + transcript::Quote(t.caption);
}

// The fields as the user last saw them: password fields masked, never their text.
std::string DialogLine(const Dialog& d) {
    std::string line = DialogHead(d.Template()) + " fields:";
    // Only Edit controls are listed, each by its name or, when it has none, by its id.
    for (const ControlTemplate& c : d.Template().controls) {
        if (c.kind != ControlClass::Edit) continue;
        std::string shown = d.DisplayText(c.id);
        line += " " + (c.name.empty() ? std::to_string(c.id) : c.name) + "=" + transcript::Quote(shown);
        // The copy is wiped once quoted; the assembled line still holds it, which is why
        // RunShowing wipes the line after appending it.
        secret::Wipe(shown);
    }
    return line + " answer=" + ResultWord(d.Result());
}

std::atomic<int> showings{0};

// Runs one showing of the dialog and records it.
void RunShowing(Backend& backend, Dialog& dialog) {
    // Counted before Init, so a showing that ends during its opening still counts; atomic because
    // showings may run on more than one thread.
    ++showings;
    // A dialog may end in its own opening (a handler that ends it at once).
    if (dialog.Init()) {
        dialog.Show();
        if (!dialog.Ended()) backend.RunDialog(dialog);
    }
    std::string line = DialogLine(dialog);
    transcript::Append(line);
    secret::Wipe(line);
}

}  // namespace

int DialogShowings() { return showings.load(); }

int RunModal(const DialogTemplate& tmpl, DialogHandler& handler) {
    // Stays kDialogNotShown when the backend cannot show; the Dialog is then never built, so the
    // handler is never called.
    int result = kDialogNotShown;
    try {
    detail::WithBackend([&](Backend& backend) {
        if (!backend.CanShow()) {
            transcript::Append(DialogHead(tmpl) + " answer=" + ResultWord(kDialogNotShown));
            return;
        }
        // The Dialog lives only inside the callback, so its result is copied out before it is
        // destroyed.
        Dialog dialog(tmpl, handler);
        RunShowing(backend, dialog);
        result = dialog.Result();
    });
    } catch (...) {
        // A hook that throws ends the dialog; its owner sees a dialog that could not be shown.
        transcript::Problem(DialogHead(tmpl) + " failed with an exception");
        return kDialogNotShown;
    }
    return result;
}

// For a Dialog the caller owns: the same steps, but because the object outlives the call, a throw
// must leave it ended.
int RunModal(Dialog& dialog) {
    int result = kDialogNotShown;
    try {
        detail::WithBackend([&](Backend& backend) {
            if (!backend.CanShow()) {
                transcript::Append(DialogHead(dialog.Template()) + " answer=" + ResultWord(kDialogNotShown));
                return;
            }
            RunShowing(backend, dialog);
            result = dialog.Result();
        });
    } catch (...) {
        transcript::Problem(DialogHead(dialog.Template()) + " failed with an exception");
        // Ending it here makes the caller's Dialog report the same kDialogNotShown that is
        // returned, unless a handler had already ended it.
        if (!dialog.Ended()) dialog.End(kDialogNotShown);
        return kDialogNotShown;
    }
    return result;
}

OpenFileResult ShowOpenFileDialog(const OpenFileRequest& request) {
    try {
        OpenFileResult result;
        detail::WithBackend([&](Backend& backend) {
            // Built before the backend is asked, so every outcome's transcript line starts with
            // the same title, filter and flags.
            std::string line = "open title=" + transcript::Quote(request.title) +
                               " filter=" + transcript::Quote(request.filter) +
                               " flags=" + std::to_string(request.flags);
            if (!backend.CanShow()) {
                result.outcome = OpenFileOutcome::NotShown;
                transcript::Append(line + " answer=unavailable");
                return;
            }
            // An empty result from the backend is recorded and returned as a cancel, not as
            // unavailable.
            std::optional<std::string> path = backend.ChooseOpenFile(request);
            if (path) {
                result.outcome = OpenFileOutcome::Chosen;
                result.path = std::move(*path);
                transcript::Append(line + " answer=file path=" + transcript::Quote(result.path));
            } else {
                result.outcome = OpenFileOutcome::Cancelled;
                transcript::Append(line + " answer=cancel");
            }
        });
        return result;
    } catch (...) {
        std::fprintf(stderr, "chequesign ui: the Open dialog failed\n");
        // This failure goes to stderr only, with no transcript line, and the caller gets a
        // default-constructed result.
        return OpenFileResult{};
    }
}

}  // namespace ui
