#include "components/keyfilesigner/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/files/whole_file.h"

namespace keyfilesigner {
namespace {

std::string CurrentFolder() {
    std::error_code ec;
    const std::string folder = std::filesystem::current_path(ec).string();
    return "the folder \"" + (ec ? std::string(".") : folder) + "\"";
}

// The name itself is replaced, whatever it is now: a symbolic link or a device of that name is
// never written through. *reason names the file, the folder and the system's reason.
bool WriteOne(const std::string& name, std::string_view bytes, std::string* reason) {
    const int error = files::WriteFileWhole(name, bytes, S_IRUSR | S_IWUSR, files::OutputTarget::Name);
    if (error == 0) return true;
    *reason = name + " in " + CurrentFolder() + ": " + std::strerror(error);
    return false;
}

}  // namespace

bool WriteOutputFiles(const std::string& baseName, std::string_view signature, std::string_view certificate,
                      std::string* reason) {
    const std::string signatureFile = baseName + kSignatureExtension;
    if (!WriteOne(signatureFile, signature, reason)) return false;
    if (WriteOne(baseName + kCertificateExtension, certificate, reason)) return true;
    ::unlink(signatureFile.c_str());
    return false;
}

}  // namespace keyfilesigner
