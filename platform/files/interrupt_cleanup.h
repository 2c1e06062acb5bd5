// Temporary files that must not outlive an interrupted process: while one is registered, SIGINT
// and SIGTERM first remove it, then take their usual course (the disposition the process had
// before is restored and the signal raised again).
#pragma once

#include <string>

namespace files {

// Registers path (relative paths are made absolute now) for the owner's lifetime. A disposition
// of SIG_IGN is left alone. Registration fails quietly when too many files are registered at once:
// the file is then only removed by its writer.
class RemovedOnInterrupt {
public:
    explicit RemovedOnInterrupt(const std::string& path);
    ~RemovedOnInterrupt();
    RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

private:
    int slot_;
};

}  // namespace files
