/*
 * Finds the module file registered for the signer component and, from that file's folder, the
 * folder where its logs go.
 */
#include "tools/xmlsign/signer_logs.h"

#include <filesystem>

#include "platform/com_services/creation.h"
#include "platform/files/user_folders.h"
#include "platform/registry/helpers.h"
#include "platform/text/utf8.h"
#include "signer/identities.h"

namespace xmlsign {

std::optional<std::string> SignerModuleFile() {
    CLSID clsid{};
    std::u16string progId = text::FromUtf8(signer_ids::kProgId);
    // nullopt when the ProgID is not registered.
    if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid))) return std::nullopt;
    // The default value of InprocServer32 under the class's CLSID key holds the module path.
    return registry::ReadString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\InprocServer32");
}

std::string SignerLogFolder(const std::string& moduleFile) {
    return files::LogDirectory(std::filesystem::path(moduleFile).parent_path().string(), "chequesign");
}

}  // namespace xmlsign
