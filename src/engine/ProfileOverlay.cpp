/*
 * Formats a frame profile and per-file sample counts as text, as separate lines or as one string.
 * Both functions total the whole list but print only its first overlayScriptFiles entries in the
 * order given; nothing here sorts, so the caller must put the largest counts first.
 */
#include "engine/ProfileOverlay.h"

#include <cstdio>

#include "core/RunProfile.h"

std::vector<std::string> ProfileOverlayLines(const RunProfile& profile,
                                             const std::vector<std::pair<std::string, long long>>& files) {
    std::vector<std::string> lines;
    // Reused for each formatted line, which is copied into the list before the next overwrites it;
    // snprintf cuts longer text at 127 characters.
    char line[128];
    std::snprintf(line, sizeof line, "last second: %lld frames, ms a frame", profile.FramesOfLastSecond());
    lines.emplace_back(line);
    for (int part = 0; part < RunProfile::partCount; ++part) {
        std::snprintf(line, sizeof line, "%-38s %7.3f", RunProfile::PartName(part),
                      profile.PartsOfLastSecond()[part]);
        lines.emplace_back(line);
    }
    // Covers files beyond those shown: counts of 50, 20, 10, 10 and 10 print four shares adding to
    // 90%.
    long long total = 0;
    for (const auto& file : files)
        total += file.second;
    lines.emplace_back(total ? "scripts by share of the last second's samples" : "scripts: no samples yet");
    for (std::size_t i = 0; i < files.size() && i < overlayScriptFiles; ++i) {
        // The start of a long path is dropped so the file's name stays on the line.
        const std::string& path = files[i].first;
        // A 50-byte path loses its first 13 bytes: three dots and the last 37 make 40.
        const std::string shown = path.size() > 40 ? "..." + path.substr(path.size() - 37) : path;
        std::snprintf(line, sizeof line, "%5.1f%%  %s",
                      100.0 * static_cast<double>(files[i].second) / static_cast<double>(total),
                      shown.c_str());
        lines.emplace_back(line);
    }
    return lines;
}

std::string ScriptShares(const std::vector<std::pair<std::string, long long>>& files) {
    long long total = 0;
    for (const auto& file : files)
        total += file.second;
    std::string text = "scripts by share of the last second's samples:";
    char share[32];
    for (std::size_t i = 0; i < files.size() && i < overlayScriptFiles; ++i) {
        // The comma leads each entry but the first, so counts 39 and 1 give " 97.5% " and ", 2.5%
        // " before their paths.
        std::snprintf(share, sizeof share, "%s %.1f%% ", i ? "," : "",
                      100.0 * static_cast<double>(files[i].second) / static_cast<double>(total));
        text += share + files[i].first;
    }
    return text;
}
