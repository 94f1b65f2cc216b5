// Lifelines let a script box tell whether the engine object it refers to still exists.
//
// Every engine object a script can hold a box of owns a Lifeline. A box records the lifeline's
// index and generation; when the object dies the generation moves on, so a stale box is detected
// in O(1) without the engine keeping any list of boxes. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

// The slots' generations as the slot table (Lifeline.cpp) last left them: it updates this view
// whenever its storage moves or grows. Read only through Lifeline::IsAlive.
struct LifelineTable {
    const std::uint32_t* generations;
    std::size_t count;
};
inline constinit LifelineTable lifelineTable{nullptr, 0};

class Lifeline {
  public:
    Lifeline();
    // A copy is a different object with a life of its own.
    Lifeline(const Lifeline&) : Lifeline() {}
    Lifeline& operator=(const Lifeline&) { return *this; }
    ~Lifeline();

    // Ends the life early: every box guarded by this lifeline reads as null from now on, though
    // the object itself is still there. Does nothing the second time (or in the destructor).
    void End();

    std::uint32_t Index() const { return index; }
    std::uint32_t Generation() const { return generation; }

    // Inline: every box fetch and every step of an object walk asks it.
    static bool IsAlive(std::uint32_t index, std::uint32_t generation) {
        return index < lifelineTable.count && lifelineTable.generations[index] == generation;
    }

    // A copy of this lifeline's identity that outlives the object: code that runs scripts keeps
    // one in a local and asks it afterwards whether the object is still there.
    struct Watch {
        std::uint32_t index;
        std::uint32_t generation;
        bool Alive() const { return IsAlive(index, generation); }
    };
    Watch Watched() const { return Watch{index, generation}; }

  private:
    std::uint32_t index;
    std::uint32_t generation;
    bool ended = false;
};
