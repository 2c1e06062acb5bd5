/*
 * Points CHEQUESIGN_UI at a script of answers and CHEQUESIGN_UI_LOG at a transcript, both in a
 * temporary directory. Shown reads the transcript back and keeps the lines that contain the text.
 */
#include "tests/support/ui_script.h"

#include "tests/support/lines.h"

namespace testing_support {

UiScript::UiScript(const std::vector<std::string>& lines)
    : ui_("CHEQUESIGN_UI", "script:" + dir_.str() + "/answers.txt"),
      log_("CHEQUESIGN_UI_LOG", dir_.str() + "/transcript.log") {
    WriteFile(dir_.path() / "answers.txt", JoinLines(lines));
}

std::vector<std::string> UiScript::Transcript() const { return SplitLines(ReadFile(TranscriptPath())); }

std::vector<std::string> UiScript::Shown(const std::string& text) const {
    std::vector<std::string> hits;
    for (const std::string& line : Transcript())
        if (line.find(text) != std::string::npos) hits.push_back(line);
    return hits;
}

}  // namespace testing_support
