// Overwriting memory that held a secret (PIN, password) so that it does not linger after use: the
// one wipe every layer and module uses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace secret {

// Overwrites size bytes at data, in a way the compiler may not leave out.
void Wipe(void* data, std::size_t size);
// Overwrites every byte the string owns (its whole capacity) and leaves it empty.
void Wipe(std::string& text);
// Appends more to text. When text has to grow, its old storage is wiped before it is given back,
// so a secret built up piece by piece leaves no copy behind.
void Append(std::string& text, std::string_view more);

}  // namespace secret
