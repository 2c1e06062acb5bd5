// The controlling terminal in raw mode for the time a box or dialog is shown. The previous mode is
// restored on every path out: the destructor, and the common termination signals. A signal the
// process ignores stays ignored, and after a host's handler that returns the raw mode is back, so
// that typing is never echoed while the box or dialog is still reading.
#pragma once

#include <cstddef>
#include <string_view>
#include <termios.h>

namespace ui {

enum class KeyKind { Char, Enter, Tab, Backspace, Escape, Interrupt, EndOfInput };

struct Key {
    KeyKind kind = KeyKind::EndOfInput;
    char ch = 0;  // for Char: its first byte
    // For Char: the whole character, UTF-8 (one to four bytes).
    char bytes[4] = {};
    std::size_t size = 0;
    std::string_view Text() const { return {bytes, size}; }
};

class Tty {
public:
    // Opens /dev/tty and switches it to raw mode; IsOpen() tells whether that worked.
    Tty();
    ~Tty();
    Tty(const Tty&) = delete;
    Tty& operator=(const Tty&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    void Write(std::string_view text);
    // Writes text with each "\n" turned into "\r\n", as a raw terminal needs.
    void WriteLines(std::string_view text);
    void Bell() { Write("\a"); }
    // Blocks for the next key. Escape sequences (arrow keys and such) are read and skipped; the
    // bytes of a UTF-8 character come as one key, and bytes that make no character are skipped.
    Key ReadKey();

    // Whether a controlling terminal can be opened at all.
    static bool Available();

private:
    // The next byte: the one a broken character left behind, else one read from the terminal.
    bool ReadByte(unsigned char* c);
    // The continuation bytes of a character whose lead byte came; false when they do not follow.
    bool ReadRestOfCharacter(Key* key, std::size_t size);

    int fd_ = -1;
    int pending_ = -1;
    termios saved_{};
    bool raw_ = false;
    bool addCarriageReturn_ = true;  // false when the terminal turns "\n" into "\r\n" itself
};

}  // namespace ui
