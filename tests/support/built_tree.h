// Where the build under test put its programs and its modules; each path ends in '/'.
#pragma once

#include <string>

namespace testing_support {

inline const std::string kBin = std::string(CS_BUILD_DIR) + "/bin/";
inline const std::string kLib = std::string(CS_BUILD_DIR) + "/lib/";

}  // namespace testing_support
