/*
 * Runs a dialog built from a copy of its template. Each call finds a control by id through Find,
 * so an unknown id or kStaticId reads as empty and changes nothing. User actions (typing,
 * Backspace, Click, Escape, close) change the control's state first and then call the handler. The
 * handler's hooks may end the dialog through End, and SetText on an edit reports to the handler as
 * well. Init clears the ended state before OnInit, so a kept dialog can be shown again. Old texts
 * are wiped when replaced, removed bytes are zeroed by Backspace, and all texts are wiped on
 * destruction.
 */
#include "platform/ui/dialog.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/secret/wipe.h"
#include "platform/text/utf8.h"
#include "platform/ui/messagebox.h"

namespace ui {
namespace {

// The text limit of a fresh edit, and what a limit of 0 stands for.
constexpr std::size_t kDefaultEditLimit = 30000;
// SetLimit stores this in place of 0, so TypeChar's limit check never meets a limit of 0.
constexpr std::size_t kMaxEditLimit = 0x7FFFFFFE;

// Sizes must match, then the bytes are compared one at a time through std::tolower.
bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Accepts an optional leading minus and then digits only: "-1" gives -1, while "", "-" and "12a"
// give nullopt.
std::optional<int> ParseId(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
        // The check comes before the multiply, so the largest value that goes on is 100000000,
        // giving at most 1000000009, below INT_MAX. "2000000000" is refused at its tenth digit.
        if (text[i] < '0' || text[i] > '9' || value > 100000000) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace

// A '&' is dropped and the character after it is kept as is: "S&ave" reads "Save" and "&&" reads
// "&". A trailing '&' has nothing after it and stays.
std::string WithoutAccelerator(std::string_view caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

// Only OK and Cancel end the dialog here. Any other button does nothing unless a handler overrides
// this.
void DialogHandler::OnCommand(Dialog& dialog, int id) {
    if (id == IDOK || id == IDCANCEL) dialog.End(id);
}

// Escape and the close box go through OnCommand, so a handler that overrides only OnCommand
// changes these as well.
void DialogHandler::OnEscape(Dialog& dialog) { OnCommand(dialog, IDCANCEL); }

void DialogHandler::OnClose(Dialog& dialog) { OnCommand(dialog, IDCANCEL); }

// Each Control's tmpl points into the dialog's own copy tmpl_, not into the caller's template.
// tmpl_ is declared before controls_, so it is already filled.
Dialog::Dialog(const DialogTemplate& tmpl, DialogHandler& handler) : tmpl_(tmpl), handler_(handler) {
    controls_.reserve(tmpl_.controls.size());
    for (const ControlTemplate& c : tmpl_.controls)
        controls_.push_back(Control{&c, c.text, kDefaultEditLimit, !c.Has(kDisabled)});
}

Dialog::~Dialog() {
    for (Control& c : controls_) secret::Wipe(c.text);
}

// kStaticId is refused first because many labels share it. For a duplicated id, only the first
// control in template order can be reached.
Dialog::Control* Dialog::Find(int id) {
    if (id == kStaticId) return nullptr;
    for (Control& c : controls_)
        if (c.tmpl->id == id) return &c;
    return nullptr;
}

const Dialog::Control* Dialog::Find(int id) const { return const_cast<Dialog*>(this)->Find(id); }

bool Dialog::HasControl(int id) const { return Find(id) != nullptr; }

const ControlTemplate* Dialog::ControlOf(int id) const {
    const Control* c = Find(id);
    return c ? c->tmpl : nullptr;
}

// Tried in order: id, then control name, then button caption. Text that parses as a number is only
// ever an id, so an unknown number gives nullopt without trying names. "ok" finds a button
// captioned "&OK".
std::optional<int> Dialog::FindControl(std::string_view idOrName) const {
    if (std::optional<int> id = ParseId(idOrName)) {
        if (HasControl(*id)) return id;
        return std::nullopt;
    }
    for (const Control& c : controls_)
        if (!c.tmpl->name.empty() && SameWord(c.tmpl->name, idOrName)) return c.tmpl->id;
    for (const Control& c : controls_)
        if (c.tmpl->kind == ControlClass::Button && SameWord(WithoutAccelerator(c.tmpl->text), idOrName))
            return c.tmpl->id;
    return std::nullopt;
}

std::string Dialog::GetText(int id) const {
    const Control* c = Find(id);
    return c ? c->text : std::string();
}

std::string_view Dialog::TextView(int id) const {
    const Control* c = Find(id);
    return c ? std::string_view(c->text) : std::string_view();
}

// An unchanged text returns before OnChange, so a handler that sets the same text from OnChange
// does not call itself again.
void Dialog::SetText(int id, std::string_view text) {
    Control* c = Find(id);
    if (c == nullptr || c->text == text) return;
    secret::Wipe(c->text);
    c->text.assign(text);
    if (c->tmpl->kind == ControlClass::Edit) handler_.OnChange(*this, id);
}

// One mask character per UTF-8 character: "pä" is 3 bytes and draws as "**".
std::string Dialog::DisplayText(int id) const {
    const Control* c = Find(id);
    if (c == nullptr) return {};
    if (c->tmpl->kind == ControlClass::Edit && c->tmpl->Has(kPassword))
        return std::string(::text::Utf8Length(c->text), c->tmpl->passwordChar);
    return c->text;
}

std::size_t Dialog::GetLimit(int id) const {
    const Control* c = Find(id);
    return c ? c->limit : 0;
}

// A limit below the current length leaves the text as it is; TypeChar then refuses further
// characters.
void Dialog::SetLimit(int id, std::size_t limit) {
    if (Control* c = Find(id)) c->limit = limit == 0 ? kMaxEditLimit : limit;
}

bool Dialog::IsEnabled(int id) const {
    const Control* c = Find(id);
    return c && c->enabled;
}

void Dialog::Enable(int id, bool enabled) {
    if (Control* c = Find(id)) c->enabled = enabled;
}

bool Dialog::IsEditable(int id) const {
    const Control* c = Find(id);
    return c && c->enabled && c->tmpl->kind == ControlClass::Edit && !c->tmpl->Has(kReadOnly);
}

// On failure the focus stays where it was. kStaticId finds no control, so it always fails.
bool Dialog::SetFocus(int id) {
    const Control* c = Find(id);
    if (c == nullptr || !c->enabled || c->tmpl->Has(kHidden)) return false;
    focus_ = id;
    return true;
}

bool Dialog::IsTabStop(const Control& c) const {
    return c.enabled && c.tmpl->Has(kTabStop) && !c.tmpl->Has(kHidden) && c.tmpl->id != kStaticId;
}

int Dialog::FirstTabStop() const {
    for (const Control& c : controls_)
        if (IsTabStop(c)) return c.tmpl->id;
    return kStaticId;
}

// Searches forward from the control after id, then wraps to FirstTabStop. With a single tab stop,
// that stop's own id comes back.
int Dialog::NextTabStop(int id) const {
    const auto here = std::find_if(controls_.begin(), controls_.end(),
                                   [id](const Control& c) { return c.tmpl->id == id; });
    if (here == controls_.end()) return FirstTabStop();
    for (auto it = here + 1; it != controls_.end(); ++it)
        if (IsTabStop(*it)) return it->tmpl->id;
    return FirstTabStop();
}

// The first control marked kDefaultButton in template order wins. IDOK is the fallback only when
// that control is a button.
std::optional<int> Dialog::DefaultButton() const {
    for (const Control& c : controls_)
        if (c.tmpl->kind == ControlClass::Button && c.tmpl->Has(kDefaultButton)) return c.tmpl->id;
    const ControlTemplate* ok = ControlOf(IDOK);
    if (ok && ok->kind == ControlClass::Button) return IDOK;
    return std::nullopt;
}

// Chooses the non-empty static that overlaps the edit vertically and starts left of it, nearest
// first. For an edit at x=60, labels at x=5 and x=40 on its line give the one at x=40.
std::string Dialog::LabelFor(int id) const {
    const Control* edit = Find(id);
    if (edit == nullptr) return {};
    const Rect& r = edit->tmpl->rect;
    const ControlTemplate* best = nullptr;
    for (const Control& c : controls_) {
        const ControlTemplate& t = *c.tmpl;
        if (t.kind != ControlClass::Static || t.text.empty()) continue;
        // A zero-height label counts as 1 high, so it can still overlap the edit's line.
        const bool sameLine = t.rect.y < r.y + r.height && r.y < t.rect.y + std::max(t.rect.height, 1);
        if (!sameLine || t.rect.x >= r.x) continue;
        if (best == nullptr || t.rect.x > best->rect.x) best = &t;
    }
    if (best) return best->text;
    return edit->tmpl->name.empty() ? std::to_string(id) : edit->tmpl->name;
}

bool Dialog::TypeChar(int id, std::string_view character) {
    Control* c = Find(id);
    if (c == nullptr || !IsEditable(id) || character.empty()) return false;
    // Characters count, not bytes; a text with fewer bytes than the limit needs no counting.
    if (c->text.size() >= c->limit && ::text::Utf8Length(c->text) >= c->limit) return false;
    // Grows without leaving copies of the text so far in freed storage (it may be a password).
    secret::Append(c->text, character);
    // The hook runs after each character and may disable the field, which is why Type stops at the
    // first refusal.
    handler_.OnChange(*this, id);
    return true;
}

bool Dialog::Backspace(int id) {
    Control* c = Find(id);
    if (c == nullptr || !IsEditable(id) || c->text.empty()) return false;
    // Removes the whole last character, zeroing each byte before pop_back so it does not stay in
    // the buffer. For "aé" (61 C3 A9) two bytes go.
    for (std::size_t n = ::text::Utf8LastCharSize(c->text); n > 0; --n) {
        c->text.back() = '\0';
        c->text.pop_back();
    }
    handler_.OnChange(*this, id);
    return true;
}

// Returns true even when characters were refused. A non-empty old text is wiped and reported once;
// each typed character then reports again through TypeChar.
bool Dialog::Type(int id, std::string_view text) {
    Control* c = Find(id);
    if (c == nullptr || !IsEditable(id)) return false;
    SetFocus(id);
    if (!c->text.empty()) {
        secret::Wipe(c->text);
        handler_.OnChange(*this, id);
    }
    for (std::size_t at = 0; at < text.size();) {
        // The min keeps a lead byte from claiming bytes past the end: a trailing "\xE2\x82" gives
        // a size of 2, not 3.
        const std::size_t size = std::min(::text::Utf8CharSize(text[at]), text.size() - at);
        if (!TypeChar(id, text.substr(at, size))) break;  // the rest goes past the limit (or a hook disabled the field)
        at += size;
    }
    return true;
}

// True for a disabled or hidden button, so callers can tell "ignored" from "not a button". The
// focus moves to the button before the command, as with a real press.
bool Dialog::Click(int id) {
    const Control* c = Find(id);
    if (c == nullptr || c->tmpl->kind != ControlClass::Button) return false;
    if (!c->enabled || c->tmpl->Has(kHidden)) return true;  // a disabled button takes no press
    SetFocus(id);
    handler_.OnCommand(*this, id);
    return true;
}

void Dialog::PressEscape() { handler_.OnEscape(*this); }

void Dialog::PressClose() { handler_.OnClose(*this); }

// The first End wins; later calls, such as a form's Hide after the handler ended the dialog, keep
// that result.
void Dialog::End(int result) {
    if (ended_) return;
    ended_ = true;
    result_ = result;
}

// Returns false when OnInit already ended the dialog. When there is no tab stop, FirstTabStop
// gives kStaticId, and SetFocus then fails and leaves the focus unchanged.
bool Dialog::Init() {
    ended_ = false;
    result_ = 0;
    if (handler_.OnInit(*this)) SetFocus(FirstTabStop());
    return !ended_;
}

void Dialog::Show() { handler_.OnShow(*this); }

}  // namespace ui
