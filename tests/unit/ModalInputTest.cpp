// The input of a modal dialog taken a step at a time: the library's dialog code reads the mouse
// buttons again and again while it tracks a held button, and each of those reads after the first
// in a step takes a new step, so a recorded mouse that changes only from step to step is seen to
// change there.
#include <allegro.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/Exception.h"
#include "gui/ModalLoop.h"

namespace {

int heldButtons = 0;
int ReadButtons() {
    return heldButtons;
}

// A recording's dialog steps: each step holds the next of the buttons listed, then there are none.
class RecordedSteps : public gui::ModalInput {
  public:
    explicit RecordedSteps(std::vector<int> buttons) : buttons(std::move(buttons)) {}
    void Step() override {
        if (taken == buttons.size()) throw Exception("The replay has no more input for the dialog.");
        heldButtons = buttons[taken++];
    }
    std::vector<int> buttons;
    std::size_t taken = 0;
};

class ModalInput : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = gui_mouse_b;
        gui_mouse_b = ReadButtons;
        gui::SetModalInput(&input);
    }
    void TearDown() override {
        gui::SetModalInput(nullptr);
        gui_mouse_b = saved;
    }
    RecordedSteps input{{1, 1, 0, 1, 1, 0, 1}};
    int (*saved)() = nullptr;
};

TEST_F(ModalInput, EachRepeatedMouseReadInAStepIsANewStep) {
    {
        gui::InputSteps steps;
        steps.Next();
        EXPECT_EQ(input.taken, 1u);
        EXPECT_EQ(gui_mouse_b(), 1) << "the step's first read";
        EXPECT_EQ(input.taken, 1u);
        // A button tracking the held mouse: every read again is the next step, until released.
        EXPECT_EQ(gui_mouse_b(), 1);
        EXPECT_EQ(input.taken, 2u);
        EXPECT_EQ(gui_mouse_b(), 0);
        EXPECT_EQ(input.taken, 3u);

        // The dialog player's next step, in which a click function opens a dialog of its own: that
        // one steps the same recording with its own count of reads, and leaves the outer step's
        // count as it was.
        steps.Next();
        EXPECT_EQ(input.taken, 4u);
        {
            gui::InputSteps inner;
            inner.Next();
            EXPECT_EQ(input.taken, 5u);
            EXPECT_EQ(gui_mouse_b(), 1);
            EXPECT_EQ(input.taken, 5u);
        }
        EXPECT_EQ(gui_mouse_b(), 1) << "the outer step's first read";
        EXPECT_EQ(input.taken, 5u);
        EXPECT_EQ(gui_mouse_b(), 0);
        EXPECT_EQ(input.taken, 6u);
        EXPECT_EQ(gui_mouse_b(), 1);
        EXPECT_EQ(input.taken, 7u);

        // The steps run out inside the library's loop: that read is a release, and the failure
        // comes once the library's code has returned.
        EXPECT_EQ(gui_mouse_b(), 0);
        EXPECT_THROW(steps.ThrowIfFailed(), Exception);
    }
    EXPECT_EQ(gui_mouse_b, ReadButtons) << "the reader is put back";
}

} // namespace
