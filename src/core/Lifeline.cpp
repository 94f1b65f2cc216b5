// The process-wide table of lifeline slots: a generation per slot and a free list.
#include "core/Lifeline.h"

#include <vector>

struct LifelineSlots {
    std::vector<std::uint32_t> generations; // odd while the slot's owner is alive
    std::vector<std::uint32_t> freeList;

    void Publish() { lifelineTable = LifelineTable{generations.data(), generations.size()}; }
};

namespace {
LifelineSlots& slots() {
    // Never destroyed: objects with static storage may die after it otherwise.
    static LifelineSlots* instance = new LifelineSlots;
    return *instance;
}
} // namespace

Lifeline::Lifeline() {
    LifelineSlots& s = slots();
    if (!s.freeList.empty()) {
        index = s.freeList.back();
        s.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.generations.size());
        s.generations.push_back(0);
        s.Publish();
    }
    generation = ++s.generations[index];
}

Lifeline::~Lifeline() {
    End();
}

void Lifeline::End() {
    if (ended) return;
    ended = true;
    LifelineSlots& s = slots();
    ++s.generations[index];
    s.freeList.push_back(index);
}
