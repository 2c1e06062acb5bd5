// The process's one UI service: which backend shows boxes and dialogs.
//
// Backends: "script:FILE" (answers from a script file), "terminal" (the controlling terminal),
// "gui" (windows on the display DISPLAY names), "none" (nothing can be shown). A host picks one
// with SetBackend; otherwise CHEQUESIGN_UI is read each time something is shown, and without it
// windows are used when DISPLAY is set and the window backend opens it, else the terminal when
// /dev/tty opens, else none.
// With CHEQUESIGN_UI_LOG=FILE one line per box or dialog is appended to FILE (see transcript.h).
#pragma once

#include <string>

namespace ui {

inline constexpr const char* kBackendVariable = "CHEQUESIGN_UI";

// Chooses the backend for the process; false (and no change) for a spec that is not a backend or a
// script that cannot be read, or while a box or dialog is open. A script starts at its first line,
// also when it was in use before.
bool SetBackend(const std::string& spec);
// Chooses a script held in memory, named label in reports ("script:LABEL"). It may hold a PIN or
// a password: content is wiped once its lines are taken, the script is never written anywhere,
// and each line is wiped once used. With thenEnvironment, every box or dialog the script has no
// line left for goes to the backend the environment chooses (a person answers the rest); without
// it, running out closes them as with a script file. false (content wiped) when the environment's
// backend cannot be made or a box or dialog is open.
bool SetScriptText(const std::string& label, std::string& content, bool thenEnvironment);
// Forgets the SetBackend choice and any script position: the environment decides again.
// Does nothing while a box or dialog is open.
void ResetFromEnvironment();
// The backend that the next box or dialog would use.
std::string CurrentBackendName();
// Empty when the next box or dialog has a backend that can show it; otherwise why nothing can be
// shown ("there is no terminal and no display", "CHEQUESIGN_UI=none"), so that a program can say
// so before it starts work that would need an answer.
std::string WhyNothingCanBeShown();
// Whether the script backend in use has run out of lines for something it had to show.
bool ScriptRanOut();

}  // namespace ui
