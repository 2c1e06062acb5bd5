#include "components/keyfilesigner/output_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/files/unique_fd.h"

namespace keyfilesigner {
namespace {

// Creates the file under a fresh name beside it (mkstemp: O_EXCL, mode 0600), writes it whole and
// renames it to name.
bool WriteOne(const std::string& name, std::string_view bytes) {
    std::string temporary = name + ".XXXXXX";
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    files::UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd) return false;
    bool ok = ::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0 && files::WriteAll(fd.get(), bytes) == 0;
    if (fd.close() != 0) ok = false;
    if (ok && ::rename(pattern.data(), name.c_str()) == 0) return true;
    ::unlink(pattern.data());
    return false;
}

}  // namespace

bool WriteOutputFiles(const std::string& baseName, std::string_view signature, std::string_view certificate) {
    const std::string signatureFile = baseName + kSignatureExtension;
    if (!WriteOne(signatureFile, signature)) return false;
    if (WriteOne(baseName + kCertificateExtension, certificate)) return true;
    ::unlink(signatureFile.c_str());
    return false;
}

}  // namespace keyfilesigner
