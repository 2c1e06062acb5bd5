/*
 * Collects doctor findings in the order they are added and prints them as aligned text or as JSON.
 * AnyFailed decides both the JSON "ok" field and, in RunDoctor, the exit code.
 */
#include "tools/xmlsign/doctor_report.h"

#include <cstdio>

namespace xmlsign {

namespace {

const char* LevelName(Level level) {
    switch (level) {
        case Level::kOk: return "OK";
        case Level::kWarn: return "WARN";
        case Level::kFail: return "FAIL";
    }
    // This line is reached only for a value outside the three levels.
    return "?";
}

// A JSON string; bytes of 0x80 and above pass as they are (the texts are UTF-8).
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out += escape;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

}  // namespace

void DoctorReport::Add(Level level, const std::string& topic, const std::string& text, const std::string& fix) {
    findings_.push_back({level, topic, text, fix});
}

bool DoctorReport::AnyFailed() const {
    for (const Finding& f : findings_)
        if (f.level == Level::kFail) return true;
    return false;
}

std::string DoctorReport::Text() const {
    std::string out;
    for (const Finding& f : findings_) {
        std::string level = LevelName(f.level);
        // Levels are padded to five columns: "OK" gets three spaces and "WARN" and "FAIL" get one,
        // so the topics line up.
        out += level + std::string(5 - level.size(), ' ') + f.topic + ": " + f.text +
               (f.fix.empty() ? "" : "; " + f.fix) + "\n";
    }
    return out;
}

std::string DoctorReport::Json() const {
    // "ok" is false as soon as one finding is FAIL; WARN findings keep it true.
    std::string out = std::string("{\"ok\": ") + (AnyFailed() ? "false" : "true") + ", \"checks\": [";
    for (size_t i = 0; i < findings_.size(); ++i) {
        const Finding& f = findings_[i];
        // Each finding after the first is preceded by a comma, so the array never ends with a
        // trailing comma.
        out += std::string(i ? ",\n  " : "\n  ") + "{\"level\": " + JsonString(LevelName(f.level)) +
               ", \"topic\": " + JsonString(f.topic) + ", \"text\": " + JsonString(f.text) +
               (f.fix.empty() ? "" : ", \"fix\": " + JsonString(f.fix)) + "}";
    }
    return out + "\n]}\n";
}

}  // namespace xmlsign
