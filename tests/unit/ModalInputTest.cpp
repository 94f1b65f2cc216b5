// The input of a modal dialog taken a step at a time: the library's dialog code reads the mouse
// buttons again and again while it tracks a held button, and each of those reads after the first
// in a step takes a new step, so a recorded mouse that changes only from step to step is seen to
// change there.
#include <allegro.h>
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "ScriptFixture.h"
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

TEST_F(ModalInput, ReadsOnAnotherThreadTakeNoStep) {
    // The library's double-click clock reads the buttons on its timer thread whenever it ticks:
    // such reads see the step's buttons, and the steps taken stay those of the dialog's own reads.
    gui::InputSteps steps;
    steps.Next();
    EXPECT_EQ(gui_mouse_b(), 1);
    std::vector<int> seen;
    std::thread timer([&seen] {
        for (int i = 0; i < 3; ++i)
            seen.push_back(gui_mouse_b());
    });
    timer.join();
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(input.taken, 1u);
    EXPECT_EQ(gui_mouse_b(), 1) << "the dialog's own second read";
    EXPECT_EQ(input.taken, 2u);
}

// A whole dialog run on recorded steps: a pointer position and buttons a step. Its first element
// counts clicks and double clicks and, as a list or a check box does, lets the dialog wait after a
// click to see whether a second one follows; the second is a button that closes the dialog.
struct PointerStep {
    int x, y, buttons;
};
PointerStep pointer{};
int PointerX() {
    return pointer.x;
}
int PointerY() {
    return pointer.y;
}
int PointerButtons() {
    return pointer.buttons;
}

class RecordedPointer : public gui::ModalInput {
  public:
    explicit RecordedPointer(std::vector<PointerStep> steps) : steps(std::move(steps)) {}
    void Step() override {
        if (taken == steps.size()) throw Exception("The replay has no more input for the dialog.");
        pointer = steps[taken++];
    }
    bool StepsRecorded() const override { return true; }
    std::vector<PointerStep> steps;
    std::size_t taken = 0;
};

int clicks = 0, doubleClicks = 0;
int CountingProc(int message, DIALOG*, int) {
    if (message == MSG_CLICK) ++clicks;
    if (message == MSG_DCLICK) ++doubleClicks;
    return D_O_K;
}

TEST(RecordedDialog, TheDoubleClickClockRunsOnTheSteps) {
    StartLibraryHeadless();
    gui::StandInForWindow(); // a timer that never ticks: only the steps can move the clock
    int (*saved[3])() = {gui_mouse_x, gui_mouse_y, gui_mouse_b};
    gui_mouse_x = PointerX;
    gui_mouse_y = PointerY;
    gui_mouse_b = PointerButtons;
    char close[] = "Close";
    const PointerStep idle{10, 10, 0}, press{10, 10, 1}, onClose{250, 20, 0}, pressClose{250, 20, 1};
    // The button tracks the held press in a loop of its own: its first read there is the next step.
    std::vector<PointerStep> closing{onClose, pressClose, pressClose, onClose, onClose};
    struct Case {
        const char* what;
        std::vector<PointerStep> steps;
        int clicks, doubleClicks;
    };
    std::vector<Case> cases{
        {"a second press in the next steps", {idle, press, idle, press, idle}, 1, 1},
        // A single click: the dialog waits twelve steps of the clock for a second one, then goes on.
        {"one click, then only idle steps", {idle, press}, 1, 0},
    };
    cases[1].steps.insert(cases[1].steps.end(), 13, idle);
    for (Case& test : cases) {
        test.steps.insert(test.steps.end(), closing.begin(), closing.end());
        RecordedPointer input(test.steps);
        gui::SetModalInput(&input);
        clicks = doubleClicks = 0;
        pointer = {};
        DIALOG dialog[] = {
            {CountingProc, 0, 0, 100, 100, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
            {d_button_proc, 200, 0, 100, 40, 255, 0, 0, D_EXIT, 0, 0, close, nullptr, nullptr},
            {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
        };
        int closedBy = -2;
        EXPECT_NO_THROW(closedBy = gui::RunModal(dialog, false)) << test.what;
        EXPECT_EQ(closedBy, 1) << test.what;
        EXPECT_EQ(clicks, test.clicks) << test.what;
        EXPECT_EQ(doubleClicks, test.doubleClicks) << test.what;
        gui::SetModalInput(nullptr);
    }
    gui_mouse_x = saved[0];
    gui_mouse_y = saved[1];
    gui_mouse_b = saved[2];
}

} // namespace
