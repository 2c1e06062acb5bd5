// The script backend ("script:FILE"): answers boxes and drives dialogs from a script file (or a
// script held in memory) and keeps its place in it across all boxes and dialogs of the process.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/backend.h"
#include "platform/ui/script.h"

namespace ui {

class ScriptBackend : public Backend {
public:
    // nullptr (and *error) when the file cannot be read.
    static std::unique_ptr<ScriptBackend> Open(const std::string& path, std::string* error);
    // A script held in memory (content is wiped once taken), named label. With a backend to go on
    // with, every box or dialog the script has no line left for goes to it, so a script can answer
    // the start of a dialog and leave the rest to a person; without one, running out is reported.
    static std::unique_ptr<ScriptBackend> FromText(const std::string& label, std::string& content,
                                                   std::unique_ptr<Backend> then);

    std::string Name() const override;
    bool CanShow() override;
    int ShowMessageBox(const MessageBoxRequest& request) override;
    void RunDialog(Dialog& dialog) override;
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override;
    bool RanOut() const override { return ranOut_ || (then_ && then_->RanOut()); }

private:
    ScriptBackend(std::string path, Script script, std::unique_ptr<Backend> then = nullptr)
        : path_(std::move(path)), script_(std::move(script)), then_(std::move(then)) {}
    // The backend that takes over now: the one to go on with once the script has no line left.
    Backend* Successor();
    // Applies one dialog action; false when it does not fit the dialog (a script error).
    bool Apply(Dialog& dialog, ScriptAction& action, std::string* why);
    void ReportError(const ScriptAction& action, std::string_view why);
    void ReportRanOut(std::string_view shown);

    std::string path_;
    Script script_;
    std::unique_ptr<Backend> then_;
    bool ranOut_ = false;
};

}  // namespace ui
