// The folder that the component's module file was loaded from, without a trailing separator, and
// the folder its logs go in.
#pragma once

#include <optional>
#include <string>

namespace signer {

std::string ComponentFolder();

// The component's folder whenever the signing user may write in it; otherwise (a system install)
// the user's state folder for chequesign, $XDG_STATE_HOME/chequesign or ~/.local/state/chequesign,
// created with mode 0700.
std::string LogFolder();

// Points the component's folder elsewhere for the whole process; nullopt asks the loader again.
void SetComponentFolderForTesting(std::optional<std::string> folder);

}  // namespace signer
