// The findings of xmlsign doctor: one line per check, OK / WARN / FAIL, printed as text or JSON.
#pragma once

#include <string>
#include <vector>

namespace xmlsign {

enum class Level { kOk, kWarn, kFail };

class DoctorReport {
public:
    void Add(Level level, const std::string& topic, const std::string& text);
    void Ok(const std::string& topic, const std::string& text) { Add(Level::kOk, topic, text); }
    void Warn(const std::string& topic, const std::string& text) { Add(Level::kWarn, topic, text); }
    void Fail(const std::string& topic, const std::string& text) { Add(Level::kFail, topic, text); }

    bool AnyFailed() const;
    // "OK   topic: text", one line each.
    std::string Text() const;
    // {"ok": true|false, "checks": [{"level": "OK", "topic": "...", "text": "..."}, ...]}
    std::string Json() const;

private:
    struct Finding {
        Level level;
        std::string topic;
        std::string text;
    };
    std::vector<Finding> findings_;
};

}  // namespace xmlsign
