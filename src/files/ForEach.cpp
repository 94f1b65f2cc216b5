#include "files/ForEach.h"

#include <allegro.h>

#include <exception>

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#endif

bool MatchWildcard(std::string_view name, std::string_view pattern, std::size_t* steps) {
    // Greedy with one resumption point: a later star supersedes an earlier one, since whatever the
    // earlier star would still absorb the later one can absorb too. At most name x pattern steps.
    constexpr std::size_t none = std::string_view::npos;
    std::size_t n = 0, p = 0, star = none, resume = 0, count = 0;
    while (n < name.size()) {
        ++count;
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (star != none) {
            p = star + 1;
            n = ++resume;
        } else {
            if (steps) *steps = count;
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    if (steps) *steps = count;
    return p == pattern.size();
}

#ifdef _WIN32

namespace {

struct Collector {
    std::vector<std::string>* results;
    std::exception_ptr failure; // no exception may cross the library's C code
};

int Collect(const char* path, int, void* context) {
    auto* collector = static_cast<Collector*>(context);
    try {
        collector->results->emplace_back(path);
    } catch (const std::exception&) {
        collector->failure = std::current_exception();
        return 1; // stops the listing
    }
    return 0;
}

} // namespace

std::size_t ForEach::Search() {
    const std::size_t before = results.size();
    Collector collector{&results, nullptr};
    for_each_file_ex(pattern.c_str(), static_cast<int>(required), static_cast<int>(ignored), Collect,
                     &collector);
    if (collector.failure) std::rethrow_exception(collector.failure);
    return results.size() - before;
}

#else

namespace {

// The attributes the library gives an entry: read-only when the effective user may not write it
// (never for the superuser), a directory, hidden when the name starts with a dot (but "..").
std::uint32_t AttributesOf(const char* name, const struct stat& info) {
    std::uint32_t attributes = 0;
    const uid_t user = geteuid();
    if (user != 0) {
        if (info.st_uid == user) {
            if ((info.st_mode & S_IWUSR) == 0) attributes |= ForEach::ReadOnly;
        } else if (info.st_gid == getegid()) {
            if ((info.st_mode & S_IWGRP) == 0) attributes |= ForEach::ReadOnly;
        } else if ((info.st_mode & S_IWOTH) == 0) {
            attributes |= ForEach::ReadOnly;
        }
    }
    if (S_ISDIR(info.st_mode)) attributes |= ForEach::Directory;
    if (name[0] == '.' && (name[1] != '.' || name[2] != '\0')) attributes |= ForEach::Hidden;
    return attributes;
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

} // namespace

std::size_t ForEach::Search() {
    const std::size_t before = results.size();
    // An entry is listed when it has none of the ignored attributes and all the required ones.
    const auto wanted = [this](std::uint32_t attributes) {
        return (attributes & ignored) == 0 && (~attributes & required) == 0;
    };
    const std::size_t slash = pattern.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The folder part as written, which every result keeps.
    const std::string folder = pattern.substr(0, nameStart);

    struct stat info {};
    if (pattern.find_first_of("?*") == std::string::npos) {
        // No wildcard: the one path, when it is there.
        if (::stat(pattern.c_str(), &info) == 0 && wanted(AttributesOf(pattern.c_str() + nameStart, info)))
            results.push_back(pattern);
        return results.size() - before;
    }

    std::string namePattern = pattern.substr(nameStart);
    if (namePattern == "*.*") namePattern = "*"; // every name, as on the systems it comes from
    const std::string directoryPath = nameStart == 0 ? std::string("./") : folder;
    std::unique_ptr<DIR, DirectoryCloser> directory(opendir(directoryPath.c_str()));
    if (!directory) return 0;
    std::string entryPath;
    while (const dirent* entry = readdir(directory.get())) {
        const char* name = entry->d_name;
        if (!MatchWildcard(name, namePattern)) continue;
        entryPath = directoryPath;
        if (entryPath.back() != '/') entryPath += '/';
        entryPath += name;
        if (::stat(entryPath.c_str(), &info) != 0 || !wanted(AttributesOf(name, info))) continue;
        results.push_back(folder + name);
    }
    return results.size() - before;
}

#endif
