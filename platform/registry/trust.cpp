/*
 * Judges a stat result by the trust rule (owner first, then group and others' write bits) and
 * writes each distinct problem text to standard error once, under a mutex so concurrent callers
 * never print it twice.
 */
#include "platform/registry/trust.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <set>

namespace registry::detail {

std::string DistrustReason(const struct stat& info) {
    const uid_t self = ::geteuid();
    if (info.st_uid != self && info.st_uid != 0)
        return "it is owned by user " + std::to_string(info.st_uid) + ", not by the current user (" +
               std::to_string(self) + ") or root";
    if (info.st_mode & S_IWGRP) return "its group can write it";
    if (info.st_mode & S_IWOTH) return "others can write it";
    return {};
}

void ReportProblem(const std::string& text) {
    static std::mutex mutex;
    static auto* reported = new std::set<std::string>();  // never destroyed: usable until exit
    std::lock_guard<std::mutex> guard(mutex);
    // insert gives false for a text already reported.
    if (!reported->insert(text).second) return;
    std::fprintf(stderr, "chequesign registry: %s\n", text.c_str());
}

}  // namespace registry::detail
