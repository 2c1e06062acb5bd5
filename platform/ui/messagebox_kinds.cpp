/*
 * Reads a message box type as two bit fields: the low four bits (kButtonMask) pick a button set
 * and the next four (kIconMask) pick an icon. kAnswers ties each answer id to its script and
 * transcript word and to its drawn caption, so AnswerWord, AnswerFromWord and ButtonCaption are
 * lookups in that one table. FindSet serves both ButtonsOf and ButtonsWord, so the two agree on
 * which types are invalid.
 */
#include "platform/ui/messagebox_kinds.h"

#include "platform/ui/messagebox.h"

namespace ui {
namespace {

struct AnswerInfo {
    int id;
    std::string_view word;
    std::string_view caption;
};

// A word here is both written to the transcript and read back from scripts by AnswerFromWord, so
// each word must name only one id.
constexpr AnswerInfo kAnswers[] = {
    {IDOK, "ok", "OK"},         {IDCANCEL, "cancel", "Cancel"}, {IDABORT, "abort", "Abort"},
    {IDRETRY, "retry", "Retry"}, {IDIGNORE, "ignore", "Ignore"}, {IDYES, "yes", "Yes"},
    {IDNO, "no", "No"},         {IDCLOSE, "close", "Close"},
};

struct ButtonSet {
    UINT bits;
    std::string_view word;
    std::vector<int> buttons;
};

const std::vector<ButtonSet>& ButtonSets() {
    static const std::vector<ButtonSet> sets = {
        {MB_OK, "ok", {IDOK}},
        {MB_OKCANCEL, "okcancel", {IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, "abortretryignore", {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, "yesnocancel", {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO, "yesno", {IDYES, IDNO}},
        {MB_RETRYCANCEL, "retrycancel", {IDRETRY, IDCANCEL}},
    };
    return sets;
}

constexpr UINT kButtonMask = 0x0F;
constexpr UINT kIconMask = 0xF0;

// The masked button bits must equal a set's bits exactly; button bits with no entry give nullptr,
// which callers turn into an empty list or "invalid".
const ButtonSet* FindSet(UINT type) {
    for (const auto& set : ButtonSets())
        if (set.bits == (type & kButtonMask)) return &set;
    return nullptr;
}

}  // namespace

std::vector<int> ButtonsOf(UINT type) {
    const ButtonSet* set = FindSet(type);
    return set ? set->buttons : std::vector<int>{};
}

std::string_view ButtonsWord(UINT type) {
    const ButtonSet* set = FindSet(type);
    return set ? set->word : "invalid";
}

std::string_view IconWord(UINT type) {
    switch (type & kIconMask) {
        case 0: return "none";
        case MB_ICONERROR: return "error";
        case MB_ICONQUESTION: return "question";
        case MB_ICONEXCLAMATION: return "exclamation";
        case MB_ICONINFORMATION: return "information";
        default: return "invalid";
    }
}

std::string_view IconSymbol(UINT type) {
    switch (type & kIconMask) {
        case MB_ICONERROR: return "(x)";
        case MB_ICONQUESTION: return "(?)";
        case MB_ICONEXCLAMATION: return "(!)";
        case MB_ICONINFORMATION: return "(i)";
        default: return "";
    }
}

int CloseAnswer(UINT type) {
    const std::vector<int> buttons = ButtonsOf(type);
    // Cancel wins wherever present: okcancel, yesnocancel and retrycancel close to IDCANCEL, ok to
    // IDOK, and abortretryignore, yesno and any invalid type to IDCLOSE.
    for (int b : buttons)
        if (b == IDCANCEL) return IDCANCEL;
    if (buttons.size() == 1 && buttons[0] == IDOK) return IDOK;
    return IDCLOSE;
}

std::string AnswerWord(int answer) {
    // 0 is tested before the table since it means the box was not shown; an id outside the table
    // prints as its number, e.g. 42 gives "42".
    if (answer == 0) return "none";
    for (const auto& a : kAnswers)
        if (a.id == answer) return std::string(a.word);
    return std::to_string(answer);
}

std::optional<int> AnswerFromWord(std::string_view word) {
    for (const auto& a : kAnswers)
        if (a.word == word) return a.id;
    return std::nullopt;
}

std::string_view ButtonCaption(int answer) {
    for (const auto& a : kAnswers)
        if (a.id == answer) return a.caption;
    return "?";
}

}  // namespace ui
