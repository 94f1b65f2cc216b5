// Lifelines let a script box tell whether the engine object it refers to still exists.
//
// Every engine object a script can hold a box of owns a Lifeline. A box records the lifeline's
// index and generation; when the object dies the generation moves on, so a stale box is detected
// in O(1) without the engine keeping any list of boxes. Main thread only.
#pragma once
#include <cstdint>

class Lifeline {
  public:
    Lifeline();
    // A copy is a different object with a life of its own.
    Lifeline(const Lifeline&) : Lifeline() {}
    Lifeline& operator=(const Lifeline&) { return *this; }
    ~Lifeline();

    std::uint32_t Index() const { return index; }
    std::uint32_t Generation() const { return generation; }

    static bool IsAlive(std::uint32_t index, std::uint32_t generation);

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
};
