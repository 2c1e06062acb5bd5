#include "signing/base64_conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "components/base64lib/base64_interface.h"
#include "platform/com/dispatch_error.h"
#include "platform/com_services/com_ptr.h"
#include "platform/com_services/creation.h"
#include "platform/files/current_dir.h"
#include "platform/files/folder_lock.h"
#include "platform/files/unique_fd.h"
#include "platform/text/utf8.h"
#include "platform/ui/messagebox.h"
#include "signing/messages.h"
#include "signing/module_title.h"

namespace signing {
namespace {

constexpr const char* kTempFile = "Base64.enc";
constexpr const char16_t* kTempFileWide = u"Base64.enc";

// The file has one fixed name in the current directory, so conversions take turns: those of this
// process through this mutex, those of all processes through a lock file beside it.
std::mutex g_conversionLock;

// Undoes a successful apartment initialisation when the conversion ends.
class ApartmentScope {
public:
    ApartmentScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ApartmentScope() {
        if (initialised_) CoUninitialize();
    }
    ApartmentScope(const ApartmentScope&) = delete;
    ApartmentScope& operator=(const ApartmentScope&) = delete;

private:
    bool initialised_;
};

// The temporary file, kept open from its creation until it is removed, so that its name can be
// checked against it after the conversion.
class TempFile {
public:
    // Makes the file afresh and writes the bytes. An old regular file of that name goes first, so
    // nobody who opened it before can read or change these bytes; the new one is created
    // exclusively (never through a symbolic link) and is readable by its owner only.
    // 0, or the errno of the step that failed.
    int Write(const unsigned char* bytes, std::size_t length) {
        struct stat st {};
        if (lstat(kTempFile, &st) == 0 && S_ISREG(st.st_mode)) unlink(kTempFile);
        fd_.reset(open(kTempFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (!fd_) return errno;
        if (fchmod(fd_.get(), S_IRUSR | S_IWUSR) != 0) return errno;
        return files::WriteAll(fd_.get(), {reinterpret_cast<const char*>(bytes), length});
    }
    bool IsOpen() const { return static_cast<bool>(fd_); }
    // Whether something else now has the name (a missing name is left to the deletion to report).
    bool Replaced() const {
        struct stat st {};
        return lstat(kTempFile, &st) == 0 && !files::NameStillOpensFile(kTempFile, fd_.get());
    }

private:
    files::UniqueFd fd_;
};

// Other processes converting in this folder finish first; the wait is bounded, so a holder that
// hangs does not hold this one forever.
constexpr std::chrono::seconds kFolderWait{60};

// The file's name to this conversion, among all processes converting in the current directory.
files::FolderLock LockTempFile() {
    std::string error;
    files::FolderLock lock = files::FolderLock::Take(std::string(kTempFile) + ".lock", kFolderWait, &error);
    if (!lock)
        throw com::DispatchError(E_ACCESSDENIED, std::string("The file \"") + kTempFile + "\" cannot be used: " + error);
    return lock;
}

[[noreturn]] void FailUnsafe(const std::string& why) {
    throw com::DispatchError(E_ACCESSDENIED, std::string("The file \"") + kTempFile + "\" is not safe: " + why);
}

bool IsSymlink(const char* path) {
    struct stat st {};
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

BSTR ConvertToBase64(const unsigned char* bytes, std::size_t length) {
    std::lock_guard<std::mutex> lock(g_conversionLock);
    com::BStr text;
    files::FolderLock folderLock;  // taken below, held until the file is gone
    {
        ApartmentScope apartment;
        CLSID clsid{};
        com::ComPtr<base64lib::IBase64> component;
        static const std::u16string progId = text::FromUtf8(base64lib::kProgId);
        static const IID iid = MakeGuid(base64lib::kIid);
        if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid)) ||
            FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid,
                                    reinterpret_cast<void**>(component.put())))) {
            MessageBoxA(nullptr, signing_text::kCreationFailed, ModuleTitle().c_str(), MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        // The component opens the file again by name. Only a folder in which no other user can
        // rename, replace or remove our file keeps that name ours until it is read.
        if (std::string risk = files::CurrentDirectoryRisk(); !risk.empty()) FailUnsafe(risk);
        folderLock = LockTempFile();
        if (IsSymlink(kTempFile)) FailUnsafe("it is a symbolic link, which is not followed");
        TempFile file;
        if (const int error = file.Write(bytes, length); error != 0) {
            // No truncated file is converted: the one made here goes, and the call fails.
            if (file.IsOpen()) unlink(kTempFile);
            throw com::DispatchError(E_FAIL, std::string("The file \"") + kTempFile +
                                                 "\" could not be written: " + std::strerror(error));
        }
        com::BStr fileName(kTempFileWide);
        BSTR name = fileName.get();
        if (FAILED(component->EncodeFile(&name, text.put()))) {
            // Nothing trustworthy came back: no text, and the file goes.
            text = com::BStr();
            unlink(kTempFile);
            return nullptr;
        }
        // The text may only stand for the bytes written here: if the name no longer is our file,
        // what was read is someone else's, and the name is not ours to remove.
        if (file.Replaced()) {
            text = com::BStr();
            FailUnsafe("it was replaced while it was being read");
        }
    }
    if (unlink(kTempFile) != 0)
        throw com::DispatchError(E_ACCESSDENIED, std::string("The file \"") + kTempFile +
                                                       "\" could not be deleted: " + std::strerror(errno));
    if (text.get() == nullptr) return nullptr;
    return SysAllocStringByteLen(reinterpret_cast<const char*>(text.get()), SysStringByteLen(text.get()));
}

}  // namespace signing
