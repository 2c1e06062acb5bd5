// The findings of xmlsign doctor: one line per check, OK / WARN / FAIL, printed as text or JSON.
#pragma once

#include <string>
#include <vector>

namespace xmlsign {

enum class Level { kOk, kWarn, kFail };

// A WARN or FAIL says what fixes it, ending with the command to run ("to register it: regsvr
// /usr/lib/chequesign/signer.so"), or what to do where no command can.
class DoctorReport {
public:
    void Add(Level level, const std::string& topic, const std::string& text, const std::string& fix = "");
    void Ok(const std::string& topic, const std::string& text) { Add(Level::kOk, topic, text); }
    void Warn(const std::string& topic, const std::string& text, const std::string& fix) {
        Add(Level::kWarn, topic, text, fix);
    }
    void Fail(const std::string& topic, const std::string& text, const std::string& fix) {
        Add(Level::kFail, topic, text, fix);
    }

    bool AnyFailed() const;
    // "OK   topic: text", one line each; a fix ends its line: "FAIL topic: text; to register it: regsvr ...".
    std::string Text() const;
    // {"ok": true|false, "checks": [{"level": "OK", "topic": "...", "text": "...", "fix": "..."}, ...]}
    // ("fix" only where there is one).
    std::string Json() const;

private:
    struct Finding {
        Level level;
        std::string topic;
        std::string text;
        std::string fix;
    };
    std::vector<Finding> findings_;
};

}  // namespace xmlsign
