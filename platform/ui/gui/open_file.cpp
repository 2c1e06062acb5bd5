#include "platform/ui/gui/open_file.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include <vector>

namespace ui::gui {
namespace {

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

std::string Pattern(const std::string& patterns) {
    const std::vector<std::string> list = Split(patterns, ';');
    if (list.size() == 1) return list.front();
    std::string out = "{";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + list[i];
    return out + "}";
}

}  // namespace

std::string ChooserFilter(const std::string& filter) {
    if (filter.empty()) return "*";
    const std::vector<std::string> parts = Split(filter, '|');
    std::string out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (!out.empty()) out += '\t';
        // The chooser takes the first parenthesised text as the pattern, so the description
        // keeps its words and the pattern follows it.
        std::string description = parts[i];
        for (char& c : description)
            if (c == '(' || c == ')' || c == '\t') c = ' ';
        description.erase(0, description.find_first_not_of(' '));
        description.erase(description.find_last_not_of(' ') + 1);
        out += description + " (" + Pattern(parts[i + 1]) + ")";
    }
    return out.empty() ? "*" : out;
}

std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) {
    const std::string title = request.title.empty() ? "Open" : request.title;
    const std::string filter = ChooserFilter(request.filter);
    Fl_File_Chooser chooser(request.fileName.empty() ? "." : request.fileName.c_str(), filter.c_str(),
                            Fl_File_Chooser::SINGLE, title.c_str());
    chooser.preview(0);
    chooser.filter_value(0);
    chooser.show();
    while (chooser.shown()) Fl::wait();
    const char* chosen = chooser.count() > 0 ? chooser.value() : nullptr;
    if (chosen == nullptr || *chosen == '\0') return std::nullopt;
    return std::string(chosen);
}

}  // namespace ui::gui
