// The engine's log files under "Logs/", and the reroute of the standard error stream.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/Lifeline.h"

class Loggy {
  public:
    // Reroutes the standard error stream to "Logs/stderr.log" under basePath.
    explicit Loggy(std::string basePath);
    Loggy(const Loggy&) = delete;
    Loggy& operator=(const Loggy&) = delete;
    ~Loggy();

    int Open(const std::string& name, const std::string& header);
    // Both write the text verbatim and flush. They return false when no such log exists.
    bool Write(const std::string& text, int index);
    bool WriteNamed(const std::string& text, const std::string& name);

    Lifeline lifeline;

  private:
    std::map<std::string, std::FILE*> logsByName;
    std::vector<std::FILE*> logs;
    std::string basePath;
};
