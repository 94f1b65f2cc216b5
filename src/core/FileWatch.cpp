/*
 * Finds changed files by comparing a fresh directory walk with the stamps remembered from earlier
 * ones. The constructor's walk sets the baseline, and each call to Changed moves it forward, so a
 * change is reported once.
 */
#include "core/FileWatch.h"

#include <filesystem>
#include <system_error>

// Scan reads folder and suffix, so known must stay declared after them.
FileWatch::FileWatch(std::string folder, std::string suffix)
    : folder(std::move(folder)), suffix(std::move(suffix)), known(Scan()) {}

std::map<std::string, FileWatch::Stamp> FileWatch::Scan() const {
    namespace fs = std::filesystem;
    std::map<std::string, Stamp> found;
    std::error_code error;
    // A file removed or a folder unreadable while it is walked is skipped, never an error.
    fs::recursive_directory_iterator walk(fs::path(folder), fs::directory_options::skip_permission_denied,
                                          error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code fileError;
        if (!walk->is_regular_file(fileError) || fileError) continue;
        const std::string path = walk->path().generic_string();
        // The length test comes first because the subtraction would wrap for a shorter path.
        if (path.size() < suffix.size() ||
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        Stamp stamp;
        stamp.time = static_cast<std::int64_t>(walk->last_write_time(fileError).time_since_epoch().count());
        if (fileError) continue;
        stamp.size = walk->file_size(fileError);
        if (fileError) continue;
        found.emplace(path, stamp);
    }
    return found;
}

std::vector<std::string> FileWatch::Changed() {
    std::vector<std::string> changed;
    for (const auto& [path, stamp] : Scan()) {
        // emplace leaves an existing entry alone, so entry still holds the old stamp for the
        // comparison.
        const auto [entry, added] = known.emplace(path, stamp);
        if (added) continue;
        if (entry->second.time != stamp.time || entry->second.size != stamp.size) changed.push_back(path);
        entry->second = stamp;
    }
    return changed;
}
