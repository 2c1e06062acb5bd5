/*
 * Turns a key tree into the line-based text of the hive file and back. SerializeHive walks the
 * tree depth-first, writing each key's path line, then its values, then its subkeys in map order,
 * so a parent always comes before its children. ParseHive checks the header line and then reads
 * one line at a time with LineReader. Each value line goes to the key named by the most recent key
 * line, and ParseKeyLine needs that key's parent to be there already.
 */
#include "platform/registry/hive_text.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/registry/registry.h"

namespace registry::detail {
namespace {

constexpr std::string_view kHeader = "chequesign-registry 1";
constexpr std::string_view kEnd = "end";

struct TypeWord {
    DWORD type;
    std::string_view word;
};
constexpr TypeWord kTypeWords[] = {
    {REG_SZ, "sz"}, {REG_EXPAND_SZ, "expand_sz"}, {REG_BINARY, "binary"}, {REG_DWORD, "dword"}};

const char kHexDigits[] = "0123456789abcdef";
const char kUpperHexDigits[] = "0123456789ABCDEF";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// These bytes are always written as %XX, and the reader refuses them unescaped, so a quote always
// ends the text and no line break can appear inside it.
bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '%' || c == '"';
}

// Each escaped byte becomes '%' and two upper-case hex digits: a tab (0x09) becomes %09 and '"'
// becomes %22.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (NeedsEscape(u)) {
            out += '%';
            out += kUpperHexDigits[u >> 4];
            out += kUpperHexDigits[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Two lower-case digits per byte: the bytes 0x01 0xFF give "01ff".
std::string ToHex(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += kHexDigits[u >> 4];
        out += kHexDigits[u & 15];
    }
    return out;
}

// Fails on an odd length or a non-hex digit; digits of either case are accepted.
bool FromHex(std::string_view hex, std::string* bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes->clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]);
        const int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        *bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// A known type is written with its word. A REG_DWORD whose data is not exactly four bytes, and any
// type missing from kTypeWords, fall through to the type number with hex data, so their bytes are
// still kept.
void AppendValue(std::string& out, const Value& value) {
    out += "value ";
    AppendQuoted(out, value.name);
    out += ' ';
    for (const TypeWord& t : kTypeWords) {
        if (t.type != value.type) continue;
        if (t.type == REG_DWORD && value.data.size() != sizeof(DWORD)) break;
        if (t.type == REG_DWORD) {
            DWORD number = 0;
            // The four bytes are read in the machine's own byte order, so data holding 42 prints
            // as 0x0000002a; ParseDword stores the number back in the same order.
            std::memcpy(&number, value.data.data(), sizeof number);
            char text[16];
            std::snprintf(text, sizeof text, "0x%08x", number);
            out += "dword ";
            out += text;
        } else {
            out += t.word;
            out += ' ';
            AppendQuoted(out, t.type == REG_BINARY ? ToHex(value.data) : value.data);
        }
        out += '\n';
        return;
    }
    out += std::to_string(value.type);
    out += ' ';
    AppendQuoted(out, ToHex(value.data));
    out += '\n';
}

// Subkey paths join names with a backslash; the root's path is empty, so its children are written
// without a leading one.
void AppendKey(std::string& out, const Key& key, const std::string& path) {
    out += "key ";
    AppendQuoted(out, path);
    out += '\n';
    for (const Value& value : key.values) AppendValue(out, value);
    for (const auto& [name, child] : key.subkeys)
        AppendKey(out, *child, path.empty() ? name : path + '\\' + name);
}

// Reads the tokens of one line: bare words and quoted texts, separated by one space.
class LineReader {
public:
    explicit LineReader(std::string_view line) : rest_(line) {}

    // A token that is empty (two spaces, or the end of the line) or that starts with a quote is
    // refused.
    bool Word(std::string_view* word) {
        if (!Separator()) return false;
        const std::size_t end = rest_.find(' ');
        *word = rest_.substr(0, end);
        rest_.remove_prefix(word->size());
        return !word->empty() && word->front() != '"';
    }

    // Escapes accept hex digits of either case; text that reaches the end of the line without its
    // closing quote fails.
    bool Quoted(std::string* text) {
        if (!Separator() || rest_.empty() || rest_.front() != '"') return false;
        rest_.remove_prefix(1);
        text->clear();
        while (!rest_.empty() && rest_.front() != '"') {
            const auto u = static_cast<unsigned char>(rest_.front());
            if (u == '%') {
                if (rest_.size() < 3) return false;
                const int hi = HexDigit(rest_[1]);
                const int lo = HexDigit(rest_[2]);
                if (hi < 0 || lo < 0) return false;
                *text += static_cast<char>(hi * 16 + lo);
                rest_.remove_prefix(3);
            } else {
                if (NeedsEscape(u)) return false;
                *text += rest_.front();
                rest_.remove_prefix(1);
            }
        }
        if (rest_.empty()) return false;
        rest_.remove_prefix(1);
        return true;
    }

    bool AtEnd() const { return rest_.empty(); }

private:
    // The first token has no separator before it; every later token needs exactly one space.
    bool Separator() {
        if (first_) {
            first_ = false;
            return true;
        }
        if (rest_.empty() || rest_.front() != ' ') return false;
        rest_.remove_prefix(1);
        return true;
    }

    std::string_view rest_;
    bool first_ = true;
};

// Accepts only "0x" followed by eight hex digits, so the number always fits in a DWORD.
bool ParseDword(std::string_view word, std::string* data) {
    if (word.size() != 10 || word.substr(0, 2) != "0x") return false;
    DWORD number = 0;
    for (char c : word.substr(2)) {
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        number = number * 16 + static_cast<DWORD>(digit);
    }
    data->assign(reinterpret_cast<const char*>(&number), sizeof number);
    return true;
}

// At most ten decimal digits, so the running sum cannot overflow before the check against the
// 32-bit range.
bool ParseTypeNumber(std::string_view word, DWORD* type) {
    if (word.empty() || word.size() > 10) return false;
    unsigned long long number = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number > 0xFFFFFFFFull) return false;
    *type = static_cast<DWORD>(number);
    return !IsStringType(*type);  // text is only kept in its quoted form
}

// After "value" the line holds a quoted name, a type word, then a dword number or a quoted
// payload. Text types keep the payload as it is; every other type holds hex. Leftover tokens, or a
// name the key already has, reject the line.
bool ParseValueLine(LineReader& in, Key* key) {
    Value value;
    std::string_view typeWord;
    if (!in.Quoted(&value.name) || !in.Word(&typeWord)) return false;
    const TypeWord* known = nullptr;
    for (const TypeWord& t : kTypeWords)
        if (t.word == typeWord) known = &t;
    if (known != nullptr && known->type == REG_DWORD) {
        std::string_view number;
        if (!in.Word(&number) || !ParseDword(number, &value.data)) return false;
        value.type = REG_DWORD;
    } else {
        std::string payload;
        if (!in.Quoted(&payload)) return false;
        if (known != nullptr && IsStringType(known->type)) {
            // A string-type value may not hold a zero byte in the file.
            if (payload.find('\0') != std::string::npos) return false;
            value.data = std::move(payload);
        } else if (!FromHex(payload, &value.data)) {
            return false;
        }
        if (known != nullptr)
            value.type = known->type;
        else if (!ParseTypeNumber(typeWord, &value.type))
            return false;
    }
    if (!in.AtEnd() || key->FindValue(value.name) != nullptr) return false;
    key->values.push_back(std::move(value));
    return true;
}

// Adds the key named by the line; its parent must be there already and the key must not.
Key* ParseKeyLine(LineReader& in, Key* root, bool first) {
    std::string text;
    if (!in.Quoted(&text) || !in.AtEnd() || text.find('\0') != std::string::npos) return nullptr;
    // Only the first key line may name the root, and it must use the empty path.
    if (first) return text.empty() ? root : nullptr;
    KeyPath path;
    // An empty path or one ending in a backslash is refused; the last name is then split off so
    // that its parent can be looked up.
    if (text.empty() || text.back() == '\\' || !SplitKeyPath(text.c_str(), &path)) return nullptr;
    if (path.size() > kMaxKeyDepth) return nullptr;  // no deeper than a write may make it
    const std::string name = path.back();
    path.pop_back();
    Key* parent = FindKey(*root, path);
    // The parent is missing when keys are out of order; a key listed twice is refused too.
    if (parent == nullptr || parent->Child(name) != nullptr) return nullptr;
    return parent->subkeys.emplace(name, std::make_unique<Key>()).first->second.get();
}

}  // namespace

std::string SerializeHive(const Key& root) {
    std::string out(kHeader);
    out += '\n';
    AppendKey(out, root, "");
    out += kEnd;
    out += '\n';
    return out;
}

bool ParseHive(const std::string& text, Key* root) {
    *root = Key{};
    std::string_view rest(text);
    Key* current = nullptr;
    bool header = false;
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        if (eol == std::string_view::npos) return false;  // cut off in the middle of a line
        const std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol + 1);
        if (!header) {
            if (line != kHeader) return false;
            header = true;
            continue;
        }
        // "end" is accepted only after the root's key line and only as the very last line; any
        // text after it fails.
        if (line == kEnd) return current != nullptr && rest.empty();
        LineReader in(line);
        std::string_view word;
        if (!in.Word(&word)) return false;
        if (word == "key") {
            current = ParseKeyLine(in, root, current == nullptr);
            if (current == nullptr) return false;
        } else if (word == "value") {
            if (current == nullptr || !ParseValueLine(in, current)) return false;
        } else {
            return false;
        }
    }
    return false;  // no "end" line
}

}  // namespace registry::detail
