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
// The functions ("file:line name") and the files sampled, most samples first.
struct Samples {
    long long total = 0;
    std::vector<std::pair<std::string, long long>> functions;
    std::vector<std::pair<std::string, long long>> files;
};
Samples TakeSamples();

} // namespace script
