// The process-wide table of lifeline slots: a generation per slot and a free list.
#include "core/Lifeline.h"

#include <vector>

namespace {
struct Slots {
    std::vector<std::uint32_t> generations; // odd while the slot's owner is alive
    std::vector<std::uint32_t> freeList;
};

Slots& slots() {
    // Never destroyed: objects with static storage may die after it otherwise.
    static Slots* instance = new Slots;
    return *instance;
}
} // namespace

Lifeline::Lifeline() {
    Slots& s = slots();
    if (!s.freeList.empty()) {
        index = s.freeList.back();
        s.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.generations.size());
        s.generations.push_back(0);
    }
    generation = ++s.generations[index];
}

Lifeline::~Lifeline() {
    End();
}

void Lifeline::End() {
    if (ended) return;
    ended = true;
    Slots& s = slots();
    ++s.generations[index];
    s.freeList.push_back(index);
}

bool Lifeline::IsAlive(std::uint32_t index, std::uint32_t generation) {
    const Slots& s = slots();
    return index < s.generations.size() && s.generations[index] == generation;
}
