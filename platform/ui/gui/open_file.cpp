/*
 * An Open dialog made of toolkit widgets: a file list, a name box, a filter menu and Open and
 * Cancel buttons. The filter string is split into pairs of description and pattern, and the chosen
 * pair's pattern limits the list. Run shows the window and waits until it is hidden; Open hides it
 * with the chosen path set, and Cancel, Escape and the close box hide it with no answer.
 */
#include "platform/ui/gui/open_file.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>
#include <FL/filename.H>

#include <filesystem>
#include <vector>

#include "platform/ui/gui/colors.h"
#include "platform/ui/gui/window_hints.h"

namespace ui::gui {
namespace {

namespace fs = std::filesystem;

// Empty parts are kept: "a;;b" gives "a", "", "b", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// "*.txt;*.log" becomes "{*.txt,*.log}", the brace form that matches either pattern; a single
// pattern passes unchanged.
std::string Pattern(const std::string& patterns) {
    const std::vector<std::string> list = Split(patterns, ';');
    if (list.size() == 1) return list.front();
    std::string out = "{";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + list[i];
    return out + "}";
}

struct Choice {
    std::string label;
    std::string pattern;
};

// The filter's pairs of description and pattern; "All files" when it has none.
std::vector<Choice> Choices(const std::string& filter) {
    std::vector<Choice> out;
    const std::vector<std::string> parts = Split(filter, '|');
    // Parts go in pairs, so a trailing unpaired part is dropped: "Text|*.txt|All" yields one
    // choice.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], Pattern(parts[i + 1])});
    if (out.empty()) out.push_back({"All files (*)", "*"});
    return out;
}

// The Open dialog: a folder's files that match the chosen filter, and a name box. A name that is
// a folder opens it; any other name is the answer, whether or not such a file exists yet.
class OpenWindow : public Fl_Double_Window {
public:
    OpenWindow(const OpenFileRequest& request, const std::string& title)
        : Fl_Double_Window(480, 360), choices_(Choices(request.filter)) {
        copy_label(title.c_str());  // the window keeps a label pointer; the title is the caller's
        set_modal();
        color(ToFl(kFaceColor, 0));
        browser_ = new Fl_File_Browser(10, 10, 460, 240);
        browser_->type(FL_HOLD_BROWSER);
        browser_->callback(OnBrowser, this);
        name_ = new Fl_Input(100, 260, 370, 25, "File name:");
        // Enter runs the accept callback even when the name has not changed.
        name_->when(FL_WHEN_ENTER_KEY_ALWAYS);
        name_->callback(OnAccept, this);
        filter_ = new Fl_Choice(100, 292, 370, 25, "Files of type:");
        for (const Choice& c : choices_) filter_->add(EscapeMenu(c.label).c_str());
        filter_->value(0);
        filter_->callback(OnFilter, this);
        auto* ok = new Fl_Return_Button(290, 327, 85, 25, "Open");
        ok->callback(OnAccept, this);
        auto* cancel = new Fl_Button(385, 327, 85, 25, "Cancel");
        cancel->callback(OnCancel, this);
        end();
        callback(OnCancel, this);  // Escape and the close box

        // The proposed name's folder becomes the list's folder, or the current directory when the
        // name has none, and its last part fills the name box.
        const fs::path proposed = request.fileName;
        std::error_code ec;
        folder_ = proposed.has_parent_path() ? proposed.parent_path() : fs::current_path(ec);
        name_->value(proposed.filename().string().c_str());
        // Load must come after filter_->value(0), because it picks the pattern by the menu's
        // index.
        Load();
        int sx = 0, sy = 0, sw = 0, sh = 0;
        Fl::screen_xywh(sx, sy, sw, sh);
        position(sx + (sw - w()) / 2, sy + (sh - h()) / 2);
    }

    // Runs until Open or a cancel hides the window; chosen_ holds the answer at that point.
    std::optional<std::string> Run() {
        ShowDialogWindow(*this, {});
        Fl::focus(name_);
        while (shown()) Fl::wait();
        Fl::flush();  // the window goes from the screen now, not at the process's next window
        return chosen_;
    }

private:
    // Menu labels treat "/", "&", "_" and "\" specially.
    static std::string EscapeMenu(const std::string& label) {
        std::string out;
        for (char c : label) {
            if (c == '/' || c == '&' || c == '_' || c == '\\') out += '\\';
            out += c;
        }
        return out;
    }

    void Load() {
        // choices_ always has at least one entry, so index 0 is valid before any choice is made.
        browser_->filter(choices_[static_cast<std::size_t>(filter_->value())].pattern.c_str());
        browser_->load(folder_.string().c_str());
    }

    // A folder becomes the new list folder, resolving ".." where possible and otherwise kept as
    // given, and the name box is cleared. Any other path is the answer and hides the window, with
    // no check that the file exists.
    void Open(const fs::path& path) {
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            folder_ = fs::weakly_canonical(path, ec);
            if (ec) folder_ = path;
            name_->value("");
            Load();
            return;
        }
        chosen_ = path.string();
        hide();
    }

    // Called from Enter in the name box and from the Open button. An empty name only beeps, and a
    // relative name is taken from the current list folder.
    static void OnAccept(Fl_Widget*, void* data) {
        auto* self = static_cast<OpenWindow*>(data);
        const std::string typed = self->name_->value();
        if (typed.empty()) {
            fl_beep();
            return;
        }
        const fs::path path = fs::path(typed).is_absolute() ? fs::path(typed) : self->folder_ / typed;
        self->Open(path);
    }

    // The list marks folders with a trailing '/'. A single click on a file copies its name into
    // the box, and a double click opens the entry, file or folder.
    static void OnBrowser(Fl_Widget*, void* data) {
        auto* self = static_cast<OpenWindow*>(data);
        const int line = self->browser_->value();
        // A value of zero or less means no line is selected.
        if (line <= 0) return;
        std::string entry = self->browser_->text(line);
        const bool folder = !entry.empty() && entry.back() == '/';
        if (folder) entry.pop_back();
        if (Fl::event_clicks() > 0) {  // a double click opens a folder or takes a file
            self->Open(self->folder_ / entry);
        } else if (!folder) {
            self->name_->value(entry.c_str());
        }
    }

    static void OnFilter(Fl_Widget*, void* data) { static_cast<OpenWindow*>(data)->Load(); }

    // Clearing chosen_ makes Run return no answer.
    static void OnCancel(Fl_Widget*, void* data) {
        auto* self = static_cast<OpenWindow*>(data);
        self->chosen_.reset();
        self->hide();
    }

    std::vector<Choice> choices_;
    Fl_File_Browser* browser_;
    Fl_Input* name_;
    Fl_Choice* filter_;
    fs::path folder_;
    std::optional<std::string> chosen_;
};

}  // namespace

std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) {
    // The title defaults to "Open" when the request gives none.
    OpenWindow window(request, request.title.empty() ? "Open" : request.title);
    return window.Run();
}

}  // namespace ui::gui
