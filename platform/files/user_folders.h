// The user's own folders: the home folder, the state folder an application keeps its logs in, and
// where a component's logs go when the folder it was loaded from cannot be written.
#pragma once

#include <string>
#include <string_view>

namespace files {

// $HOME, else the account's home folder, else ".".
std::string HomeDirectory();

// The user's state folder for the application: $XDG_STATE_HOME/APP when that variable holds an
// absolute path, else ~/.local/state/APP. Only named, not created.
std::string StateDirectory(std::string_view app);

// Whether the current (effective) user may create files in the folder.
bool FolderWritable(const std::string& folder);

// Where a component loaded from the folder writes its logs: that folder whenever the current user
// may write in it, or when it is not there at all (the write then fails as it would have); a
// folder that is there but closed to this user (a system install) gives the user's state folder
// for the application, created (with every missing parent) with mode 0700.
std::string LogDirectory(const std::string& componentFolder, std::string_view app);

}  // namespace files
