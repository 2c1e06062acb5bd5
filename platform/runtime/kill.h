// Kill: deletes a file, as the runtime's statement does. A symbolic link is removed itself, never
// what it points at. Failures raise run-time errors: 53 no such file, 76 no such folder,
// 70 permission denied, 75 anything else (a folder, for example).
#pragma once

#include <string_view>

namespace runtime {

void Kill(std::u16string_view path);

}  // namespace runtime
