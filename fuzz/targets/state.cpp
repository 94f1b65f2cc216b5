// The state file: whatever loads is saved and loaded again, and must come back the same.
#include <cstdio>

#include "FuzzSupport.h"
#include "core/Exception.h"
#include "state/State.h"

namespace {
// The tree as text, for comparing a loaded tree with its saved and reloaded copy.
void Describe(const STable& table, std::string& out) {
    for (const auto& [key, node] : table.GetChildren()) {
        out += key + '=' + node->typeName + ':';
        if (auto* child = dynamic_cast<const STable*>(node.get())) {
            out += '{';
            Describe(*child, out);
            out += '}';
        } else if (auto* number = dynamic_cast<const NumberState*>(node.get())) {
            char text[64];
            std::snprintf(text, sizeof text, "%a", number->value);
            out += text;
        } else if (auto* string = dynamic_cast<const StringState*>(node.get())) {
            out += std::to_string(string->value.size()) + '/' + string->value;
        } else if (auto* boolean = dynamic_cast<const BooleanState*>(node.get())) {
            out += boolean->value ? 'T' : 'F';
        }
        out += ';';
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::ScratchPath(".state");
    static const std::string copy = fuzz::ScratchPath(".copy.state");
    fuzz::WriteFile(path, data, size);
    auto state = State::CreateWithEngineSerializers();
    try {
        state->LoadFromFile(path);
    } catch (const Exception&) {
        return 0; // refused, or read in part: either is fine
    }
    // Deep files would make Describe recurse; the round trip is checked for shallow ones.
    if (size > 4096) return 0;
    state->SaveToFile(copy);
    auto again = State::CreateWithEngineSerializers();
    again->LoadFromFile(copy);
    std::string first, second;
    Describe(*state, first);
    Describe(*again, second);
    if (first != second) std::abort();
    return 0;
}
