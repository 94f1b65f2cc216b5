/*
 * Keeps a set of open log files and flushes after each write, so an entry is not left in the
 * program's buffer. Open puts a handle both in a list, whose position is the index Write takes,
 * and in a map for WriteNamed; the destructor closes the handles through the list alone, as the
 * map holds the same ones.
 */
#include "core/Loggy.h"

#include "core/Exception.h"
#include "core/Platform.h"

namespace {
void WriteAndFlush(std::FILE* file, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}
} // namespace

Loggy::Loggy(std::string basePath) : basePath(std::move(basePath)) {
    if (!std::freopen((this->basePath + "Logs/stderr.log").c_str(), "w", stderr))
        throw DeadlyException("stderr refused to be rerouted!", "Invalid write permissions?");
    // Unbuffered, as standard error is on a terminal: what the libraries and a dying process
    // print last is in the file however the process ends.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

Loggy::~Loggy() {
    while (!logs.empty()) {
        std::fclose(logs.back());
        logs.pop_back();
    }
    logsByName.clear();
}

int Loggy::Open(const std::string& name, const std::string& header) {
    const std::string path = basePath + "Logs/" + name + ".log";
    std::FILE* file = core::OpenFile(path, "w");
    if (!file)
        throw DeadlyException(path + " could not be opened.", "Out of memory? Invalid write permissions?");
    WriteAndFlush(file, header);
    logsByName[name] = file;
    logs.push_back(file);
    // Handles are only appended until the destructor runs, so an index stays valid: the first Open
    // gives 0, the second 1.
    return static_cast<int>(logs.size()) - 1;
}

bool Loggy::Write(const std::string& text, int index) {
    if (index < 0 || index >= static_cast<int>(logs.size())) return false;
    WriteAndFlush(logs[index], text);
    return true;
}

bool Loggy::WriteNamed(const std::string& text, const std::string& name) {
    auto found = logsByName.find(name);
    if (found == logsByName.end()) return false;
    WriteAndFlush(found->second, text);
    return true;
}
