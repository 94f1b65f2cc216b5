// Notices which files of a folder changed, by polling their times and sizes. Polling rather than
// the system's change notices: it works the same on every platform the engine runs on (and in
// Wine), needs no thread, and for a game's few dozen scripts costs a directory walk and a stat
// per file a few times a second.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FileWatch {
  public:
    // Watches the files under `folder` (recursively) whose names end in `suffix`.
    FileWatch(std::string folder, std::string suffix);

    // The files whose time or size changed since the last call, or since construction. A file
    // that is missing for a while (an editor saving by renaming) keeps its last stamp and is
    // reported when it is back changed; a file seen for the first time is remembered only.
    std::vector<std::string> Changed();

  private:
    struct Stamp {
        std::int64_t time = 0;
        std::uintmax_t size = 0;
    };
    std::map<std::string, Stamp> Scan() const;

    std::string folder;
    std::string suffix;
    std::map<std::string, Stamp> known;
};
