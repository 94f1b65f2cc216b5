/*
 * Tallies which script function a Lua count hook lands in, with running totals per function and
 * per file plus a per-file tally for the current second. The hook fills the maps; TakeSamples
 * sorts copies of the running totals, while CloseSecond turns the short tally into the list
 * LastSecondFiles returns.
 */
#include "script/ScriptSampler.h"

#include <algorithm>
#include <exception>
#include <map>

#include "script/ScriptHost.h"

namespace script {

namespace {
std::map<std::string, long long> functionSamples;
std::map<std::string, long long> fileSamples;
long long totalSamples = 0;
std::map<std::string, long long> secondFileSamples;
std::vector<std::pair<std::string, long long>> lastSecondFiles;

void OnSample(lua_State* L, lua_Debug* frame) {
    try {
        if (!lua_getinfo(L, "Sn", frame)) return;
        ++totalSamples;
        // A leading '@' marks a chunk loaded from a file; other chunks have no path, so Lua's
        // printable short_src stands in.
        std::string file =
            frame->source && frame->source[0] == '@' ? ShownPath(frame->source + 1) : frame->short_src;
        std::string function = file + ":" + std::to_string(frame->linedefined);
        // The name comes from the calling code, so one function reached under two names gets two
        // entries.
        if (frame->name) function += std::string(" ") + frame->name;
        ++functionSamples[function];
        ++fileSamples[file];
        ++secondFileSamples[file];
    } catch (const std::exception&) {
        // Out of memory: the sample is lost, the script runs on.
    }
}

std::vector<std::pair<std::string, long long>> Sorted(const std::map<std::string, long long>& counts) {
    std::vector<std::pair<std::string, long long>> sorted(counts.begin(), counts.end());
    // Stable, so equal counts stay in the map's alphabetical order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return sorted;
}
} // namespace

void StartSampling(lua_State* L) {
    lua_sethook(L, OnSample, LUA_MASKCOUNT, sampleInstructions);
}

void StopSampling(lua_State* L) {
    lua_sethook(L, nullptr, 0, 0);
}

Samples TakeSamples() {
    return {totalSamples, Sorted(functionSamples), Sorted(fileSamples)};
}

void CloseSecond() {
    lastSecondFiles = Sorted(secondFileSamples);
    secondFileSamples.clear();
}

const std::vector<std::pair<std::string, long long>>& LastSecondFiles() {
    return lastSecondFiles;
}

void ForgetSecond() {
    // Running totals are left untouched.
    secondFileSamples.clear();
    lastSecondFiles.clear();
}

} // namespace script
