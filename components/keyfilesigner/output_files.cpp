#include "components/keyfilesigner/output_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/files/unique_fd.h"

namespace keyfilesigner {
namespace {

std::string CurrentFolder() {
    std::error_code ec;
    const std::string folder = std::filesystem::current_path(ec).string();
    return "the folder \"" + (ec ? std::string(".") : folder) + "\"";
}

bool Failed(const std::string& what, int error, std::string* reason) {
    *reason = what + ": " + std::strerror(error);
    return false;
}

// Creates the file under a fresh name beside it (mkstemp: O_EXCL, mode 0600), writes it whole and
// renames it to name. *reason names what failed and why.
bool WriteOne(const std::string& name, std::string_view bytes, std::string* reason) {
    std::string temporary = name + ".XXXXXX";
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    files::UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd) {
        const int error = errno;
        return Failed("cannot create a file in " + CurrentFolder(), error, reason);
    }
    int error = ::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0 ? files::WriteAll(fd.get(), bytes) : errno;
    if (fd.close() != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(pattern.data(), name.c_str()) != 0) error = errno;
    if (error == 0) return true;
    ::unlink(pattern.data());
    return Failed(name + " in " + CurrentFolder(), error, reason);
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
