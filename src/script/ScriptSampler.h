// Where scripts spend their time, by sampling: the debug hook stops the main thread every few
// thousand instructions and counts the function it is in. The hook costs the thread little
// between samples; coroutines are not sampled.
#pragma once
#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

namespace script {

constexpr int sampleInstructions = 1000;

// Starts counting (again) on the state's main thread; counts gathered so far are kept.
void StartSampling(lua_State* L);
// Takes the hook off again, so a run that no longer samples pays nothing for it.
void StopSampling(lua_State* L);
// The functions ("file:line name") and the files sampled, most samples first.
struct Samples {
    long long total = 0;
    std::vector<std::pair<std::string, long long>> functions;
    std::vector<std::pair<std::string, long long>> files;
};
Samples TakeSamples();
// The files sampled since the previous call, most samples first, become what LastSecondFiles
// gives; the frame loop calls it once a second.
void CloseSecond();
const std::vector<std::pair<std::string, long long>>& LastSecondFiles();
// Drops the per-second counts, as when the overlay is shown again after a pause.
void ForgetSecond();

} // namespace script
