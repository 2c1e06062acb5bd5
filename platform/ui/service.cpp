/*
 * Keeps one process-wide State behind a recursive mutex: the backend in use, the spec it was made
 * from, an optional host choice, and a count of boxes and dialogs in progress. Every show goes
 * through detail::WithBackend, which resolves a backend and holds the lock while its callback
 * runs. A box that a dialog opens therefore reenters the lock and gets the same backend. Without a
 * host choice the spec is worked out from the environment on each show, and a changed spec builds
 * a fresh backend. SetBackend, SetScriptText and ResetFromEnvironment change nothing while the
 * count is above zero.
 */
#include "platform/ui/service.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/secret/wipe.h"
#include "platform/ui/gui_module.h"
#include "platform/ui/none_backend.h"
#include "platform/ui/script_backend.h"
#include "platform/ui/service_internal.h"
#include "platform/ui/terminal_backend.h"
#include "platform/ui/transcript.h"
#include "platform/ui/tty.h"

namespace ui {
namespace {

constexpr std::string_view kScriptPrefix = "script:";

struct State {
    // Recursive because a WithBackend callback can open a box, which enters WithBackend again on
    // the same thread.
    std::recursive_mutex mutex;
    std::optional<std::string> hostChoice;  // set by SetBackend
    // Compared with the newly chosen spec in Resolve to decide whether the backend is rebuilt.
    std::string activeSpec;
    std::unique_ptr<Backend> backend;
    int showing = 0;  // boxes and dialogs open now; the backend must not change under them
};

State& TheState() {
    static State state;
    return state;
}

// nullptr with *error when spec names no usable backend.
std::unique_ptr<Backend> MakeBackend(const std::string& spec, std::string* error) {
    if (spec == "none") return std::make_unique<NoneBackend>();
    if (spec == "terminal") return std::make_unique<TerminalBackend>();
    if (spec == "gui") return LoadGuiBackend(error);
    // At least one character must follow the prefix; "script:" alone falls through to the
    // unknown-backend error.
    if (spec.starts_with(kScriptPrefix) && spec.size() > kScriptPrefix.size())
        return ScriptBackend::Open(spec.substr(kScriptPrefix.size()), error);
    *error = "unknown UI backend " + transcript::Quote(spec);
    return nullptr;
}

// Whether windows can be shown on the display that DISPLAY names now; asked once per display.
bool GuiUsable() {
    // Starts empty, so with DISPLAY unset the display string matches at once and false is returned
    // without trying to load anything.
    static std::string askedFor;
    static bool usable = false;
    const char* value = std::getenv("DISPLAY");
    const std::string display = value ? value : "";
    if (display != askedFor) {
        std::string error;
        // The backend built here is only a probe and is destroyed at once.
        usable = LoadGuiBackend(&error) != nullptr;
        askedFor = display;
    }
    return usable;
}

std::string SpecFromEnvironment() {
    const char* value = std::getenv(kBackendVariable);
    // A non-empty variable wins. Next come windows, when a display is named and opens, then the
    // terminal when /dev/tty opens, then none.
    if (value != nullptr && *value != '\0') return value;
    if (DisplayNamed() && GuiUsable()) return "gui";
    return Tty::Available() ? "terminal" : "none";
}

// The backend for this moment; builds a fresh one when the chosen backend string changed.
Backend& Resolve(State& s) {
    // A box that a dialog opens uses the dialog's backend, whatever the environment says by now.
    if (s.showing > 0 && s.backend) return *s.backend;
    const std::string spec = s.hostChoice ? *s.hostChoice : SpecFromEnvironment();
    // An unchanged spec keeps the same backend, so a script backend keeps its place.
    if (s.backend && spec == s.activeSpec) return *s.backend;
    std::string error;
    s.backend = MakeBackend(spec, &error);
    if (!s.backend) {
        // An unusable choice shows nothing, and says why once.
        transcript::Problem(error + "; nothing can be shown");
        // activeSpec is still set below, so a failing spec is neither retried nor reported again
        // until the chosen spec changes.
        s.backend = std::make_unique<NoneBackend>(spec);
    }
    s.activeSpec = spec;
    return *s.backend;
}

}  // namespace

namespace detail {

void WithBackend(const std::function<void(Backend&)>& fn) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    Backend& backend = Resolve(s);
    // Counted for the whole callback, and taken back on an exception too, so a throwing callback
    // cannot block later backend changes.
    ++s.showing;
    try {
        fn(backend);
    } catch (...) {
        --s.showing;
        throw;
    }
    --s.showing;
}

}  // namespace detail

bool SetBackend(const std::string& spec) {
    try {
        std::string error;
        // Built before the lock is taken, so a failure changes nothing. A script spec reads its
        // file again here and so starts at its first line.
        std::unique_ptr<Backend> backend = MakeBackend(spec, &error);
        if (!backend) return false;
        State& s = TheState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        // The backend just built is dropped when something is showing.
        if (s.showing > 0) return false;
        s.hostChoice = spec;
        s.activeSpec = spec;
        s.backend = std::move(backend);
        return true;
    } catch (...) {
        return false;
    }
}

bool SetScriptText(const std::string& label, std::string& content, bool thenEnvironment) {
    try {
        std::unique_ptr<Backend> then;
        if (thenEnvironment) {
            std::string error;
            // The follow-on comes from the environment as it is now; hostChoice then pins the
            // script backend, so it is not chosen again later.
            then = MakeBackend(SpecFromEnvironment(), &error);
            if (!then) {
                secret::Wipe(content);
                return false;
            }
        }
        std::unique_ptr<Backend> backend = ScriptBackend::FromText(label, content, std::move(then));
        State& s = TheState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (s.showing > 0) return false;
        // hostChoice and activeSpec are set to the same name so that Resolve reuses this backend.
        // Rebuilding through MakeBackend would take the name after "script:" as a file path.
        s.hostChoice = backend->Name();
        s.activeSpec = *s.hostChoice;
        s.backend = std::move(backend);
        return true;
    } catch (...) {
        secret::Wipe(content);
        return false;
    }
}

void ResetFromEnvironment() {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.showing > 0) return;
    s.hostChoice.reset();
    // With no backend and no spec, the next Resolve builds afresh, so a script starts over.
    s.activeSpec.clear();
    s.backend.reset();
}

std::string WhyNothingCanBeShown() {
    try {
        State& s = TheState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        Backend& backend = Resolve(s);
        // Resolve may build the backend here. Any backend other than NoneBackend counts as able to
        // show.
        if (dynamic_cast<NoneBackend*>(&backend) == nullptr) return {};
        if (s.hostChoice) return "the program chose the UI backend " + transcript::Quote(*s.hostChoice);
        const char* chosen = std::getenv(kBackendVariable);
        if (chosen != nullptr && *chosen != '\0')
            return std::string(kBackendVariable) + "=" + chosen + (s.activeSpec == "none" ? "" : ", which cannot be used");
        // Reaching here means the environment fell to none: there is no terminal, and either no
        // display is named or it did not open.
        if (DisplayNamed()) return "there is no terminal, and the display cannot be opened";
        return "there is no terminal and no display";
    } catch (...) {
        return "the UI service failed";
    }
}

std::string CurrentBackendName() {
    try {
        std::string name;
        // Going through WithBackend names the backend resolved at this moment, building one if
        // needed.
        detail::WithBackend([&](Backend& b) { name = b.Name(); });
        return name;
    } catch (...) {
        return "none";
    }
}

bool ScriptRanOut() {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The current backend is read without resolving, so this is false before any backend has been
    // built.
    return s.backend && s.backend->RanOut();
}

}  // namespace ui
