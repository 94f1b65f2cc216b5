// The text of the F10 overlay: the last second's frame parts, then the script files that took the
// most of the samples in that second.
#pragma once
#include <string>
#include <utility>
#include <vector>

class RunProfile;

constexpr int overlayScriptFiles = 4;

std::vector<std::string> ProfileOverlayLines(const RunProfile& profile,
                                             const std::vector<std::pair<std::string, long long>>& files);

// "scripts by share of the last second's samples: 97.5% Content/Lua/..., 2.5% ...", the first
// overlayScriptFiles of them.
std::string ScriptShares(const std::vector<std::pair<std::string, long long>>& files);
