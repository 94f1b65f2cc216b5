#include "gui/ModalLoop.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

namespace gui {

namespace {

// Not owned. While it is null, a newly made InputSteps does nothing and dialogs read the mouse as
// the library does.
ModalInput* modalInput = nullptr;

// The innermost InputSteps: the mouse-button reader it wraps, the thread its dialog runs on, the
// reads in this step, and a failure caught inside the library's code.
std::atomic<int (*)()> steppedButtons{nullptr};
std::atomic<std::thread::id> dialogThread{};
int readsThisStep = 0;
std::exception_ptr stepFailure;

// The library's double-click clock (installed on its timer when the first dialog starts, every
// 20 ms) caught from a recorded run's dialogs, the timer it was caught from, and whether it is
// ticking now.
void (*dialogClock)() = nullptr;
TIMER_DRIVER* libraryTimer = nullptr;
TIMER_DRIVER catchingTimer{};
bool clockTicking = false;

int PassedButtons() {
    int (*const read)() = steppedButtons.load();
    return read ? read() : 0;
}

int SteppedMouseButtons() {
    // The double-click clock reads the buttons too, on the library's timer thread or in a tick
    // of our own: those reads see the step's buttons but are no step's reads. Counted, they
    // would take steps at moments set by the clock, a different number in every run.
    if (clockTicking || std::this_thread::get_id() != dialogThread.load()) return PassedButtons();
    if (stepFailure) return 0; // released: the library's tracking loops end, then it is thrown
    if (++readsThisStep > 1 && modalInput) {
        try {
            modalInput->Step();
            readsThisStep = 1;
        } catch (const std::exception&) {
            stepFailure = std::current_exception();
            return 0;
        }
        TickDialogClock();
    }
    return PassedButtons();
}

// Installs and removes on the caught timer: the double-click clock is kept, anything else goes to
// the library's timer.
int CatchClockInstall(void (*proc)(), long speed) {
    if (!dialogClock || dialogClock == proc) {
        dialogClock = proc;
        return 0;
    }
    timer_driver = libraryTimer;
    const int result = install_int_ex(proc, speed);
    timer_driver = &catchingTimer;
    return result;
}
void CatchClockRemove(void (*proc)()) {
    if (proc == dialogClock) {
        dialogClock = nullptr;
        return;
    }
    timer_driver = libraryTimer;
    remove_int(proc);
    timer_driver = &catchingTimer;
}

// Ends the dialog player on every way out, an input failure included.
struct PlayerScope {
    DIALOG_PLAYER* player;
    int result = -1;
    bool ended = false;
    int End() {
        ended = true;
        LibraryDialogCall call;
        return shutdown_dialog(player);
    }
    ~PlayerScope() {
        if (!player || ended) return;
        LibraryDialogCall call;
        shutdown_dialog(player);
    }
};

// The library's mouse pointer drawn on a dialog's target while the dialog runs, and taken off it on
// every way out: the target may be a script's bitmap, freed once the dialog is done with it, and
// the library would go on drawing the pointer there.
class MouseShownOn {
  public:
    explicit MouseShownOn(BITMAP* target) : shown(target != nullptr) {
        if (shown) show_mouse(target);
    }
    MouseShownOn(const MouseShownOn&) = delete;
    MouseShownOn& operator=(const MouseShownOn&) = delete;
    ~MouseShownOn() {
        if (shown) show_mouse(nullptr);
    }

  private:
    bool shown;
};

// What a popup covers on its target, put back when it closes.
class SavedUnder {
  public:
    SavedUnder(const DIALOG* dialog, BITMAP* target) : target(target) {
        // Grows a rectangle around the elements up to the one with a null proc, then clips it to
        // the target: a dialog at x -10 and 100 wide saves 90 columns from x 0.
        int left = dialog[0].x, top = dialog[0].y, right = left + dialog[0].w, bottom = top + dialog[0].h;
        for (const DIALOG* d = dialog; d->proc; ++d) {
            left = std::min(left, d->x);
            top = std::min(top, d->y);
            right = std::max(right, d->x + d->w);
            bottom = std::max(bottom, d->y + d->h);
        }
        x = std::max(left, 0);
        y = std::max(top, 0);
        const int width = std::min(right, target->w) - x, height = std::min(bottom, target->h) - y;
        // Wholly off the target: nothing is saved, and the destructor then restores nothing.
        if (width <= 0 || height <= 0) return;
        // Made in the target's colour depth, so the pixels come back without conversion.
        saved.reset(create_bitmap_ex(bitmap_color_depth(target), width, height));
        if (saved) blit(target, saved.get(), x, y, 0, 0, width, height);
    }
    ~SavedUnder() {
        if (saved) blit(saved.get(), target, 0, 0, x, y, saved->w, saved->h);
    }

  private:
    BITMAP* target;
    int x = 0, y = 0;
    std::unique_ptr<BITMAP, void (*)(BITMAP*)> saved{nullptr, destroy_bitmap};
};

// A timer for a game without a window: dialogs install their double-click check on it, which
// then never runs. Waits are real waits.
int QuietInit() {
    return 0;
}
void QuietExit() {}
// Zero is the library's code for success, so the dialog code carries on as if its check had been
// installed.
int QuietInstall(void (*)(), long) {
    return 0;
}
void QuietRemove(void (*)()) {}
int QuietInstallParam(void (*)(void*), void*, long) {
    return 0;
}
void QuietRemoveParam(void (*)(void*), void*) {}
int QuietCannotSimulate() {
    return 0;
}
void QuietSimulate(int) {}
void QuietRest(unsigned int milliseconds, void (*callback)()) {
    // The thread sleeps for the whole time, and the callback runs once after it rather than
    // repeatedly during it.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    if (callback) callback();
}
TIMER_DRIVER quietTimer = {AL_ID('Q', 'U', 'I', 'E'),
                           "no timer",
                           "no timer",
                           "no timer",
                           QuietInit,
                           QuietExit,
                           QuietInstall,
                           QuietRemove,
                           QuietInstallParam,
                           QuietRemoveParam,
                           QuietCannotSimulate,
                           QuietSimulate,
                           QuietRest};

} // namespace

LibraryDialogCall::LibraryDialogCall()
    : active(modalInput && modalInput->StepsRecorded() && timer_driver && timer_driver != &catchingTimer) {
    if (!active) return;
    libraryTimer = timer_driver;
    catchingTimer = *timer_driver;
    catchingTimer.install_int = CatchClockInstall;
    catchingTimer.remove_int = CatchClockRemove;
    timer_driver = &catchingTimer;
}

LibraryDialogCall::~LibraryDialogCall() {
    if (active) timer_driver = libraryTimer;
}

void TickDialogClock() {
    if (!dialogClock || clockTicking) return;
    clockTicking = true;
    dialogClock();
    clockTicking = false;
}

InputSteps::InputSteps() : active(modalInput != nullptr), outerReads(readsThisStep) {
    if (!active) return;
    // A dialog run inside another's click function reads through the same wrapper.
    wrapped = gui_mouse_b != SteppedMouseButtons;
    if (wrapped) {
        dialogThread = std::this_thread::get_id();
        steppedButtons = gui_mouse_b;
        gui_mouse_b = SteppedMouseButtons;
    }
    readsThisStep = 0;
}

InputSteps::~InputSteps() {
    if (!active) return;
    readsThisStep = outerReads;
    if (!wrapped) return;
    gui_mouse_b = steppedButtons.load();
    steppedButtons = nullptr;
    stepFailure = nullptr;
}

void InputSteps::Next() {
    if (!active) return;
    ThrowIfFailed();
    modalInput->Step();
    readsThisStep = 0;
    TickDialogClock();
}

void InputSteps::ThrowIfFailed() {
    if (!active || !stepFailure) return;
    const std::exception_ptr failure = stepFailure;
    // Cleared before throwing, or later reads would go on reporting released buttons.
    stepFailure = nullptr;
    std::rethrow_exception(failure);
}

void SetModalInput(ModalInput* input) {
    modalInput = input;
}

int RunModal(DIALOG* dialog, bool popup) {
    BITMAP* const target = gui_get_screen();
    std::unique_ptr<SavedUnder> under;
    if (popup && target) under = std::make_unique<SavedUnder>(dialog, target);
    // The library's cursor is drawn by the library only where it was told to draw it.
    const bool showMouse = mouse_driver && target && !(gfx_capabilities & GFX_HW_CURSOR);
    MouseShownOn shown(showMouse ? target : nullptr);
    InputSteps steps;
    PlayerScope scope{nullptr};
    {
        LibraryDialogCall call;
        scope.player = init_dialog(dialog, -1);
    }
    if (!scope.player) return -1;
    for (;;) {
        steps.Next();
        bool running;
        {
            LibraryDialogCall call;
            running = update_dialog(scope.player);
        }
        steps.ThrowIfFailed();
        if (!running) break;
    }
    return scope.End();
}

int RunAlert(const char* text, const char* first, const char* second, int firstKey, int secondKey) {
    const int lineHeight = text_height(font);
    const int space = std::max(text_length(font, " "), 4);
    const int firstWidth = text_length(font, first) + space * 4;
    const int secondWidth = second ? text_length(font, second) + space * 4 : 0;
    const int buttonWidth = std::max(firstWidth, secondWidth);
    // With an 8 by 8 font, OK and Cancel need 48 and 80, so both buttons are 80 wide and the row
    // is 176. A short text gives a width of 240, the row starts at 32 and the second button at
    // 128.
    const int buttons = second ? buttonWidth * 2 + space * 2 : buttonWidth;
    const int width = std::max(text_length(font, text), buttons) + space * 8;
    const int height = lineHeight * 6;
    const int buttonHeight = lineHeight + 8;
    const int buttonY = lineHeight * 3;

    // Zeroed, so the entry after the last button has a null proc and ends the dialog, whether
    // there are one or two buttons.
    DIALOG alert[5] = {};
    alert[0] = {d_shadow_box_proc, 0, 0, width, height, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr};
    alert[1] = {d_ctext_proc, width / 2, lineHeight, 0, lineHeight, 0, 0, 0, 0, 0, 0, const_cast<char*>(text),
                nullptr,      nullptr};
    int left = (width - buttons) / 2;
    alert[2] = {d_button_proc, left,   buttonY, buttonWidth,
                buttonHeight,  0,      0,       firstKey,
                D_EXIT,        0,      0,       const_cast<char*>(first),
                nullptr,       nullptr};
    if (second)
        alert[3] = {d_button_proc,
                    left + buttonWidth + space * 2,
                    buttonY,
                    buttonWidth,
                    buttonHeight,
                    0,
                    0,
                    secondKey,
                    D_EXIT,
                    0,
                    0,
                    const_cast<char*>(second),
                    nullptr,
                    nullptr};
    set_dialog_color(alert, gui_fg_color, gui_bg_color);
    // Centred on what it is drawn on (the library's centring reads the graphics mode, which a
    // game without a window has not set).
    if (BITMAP* target = gui_get_screen())
        position_dialog(alert, (target->w - width) / 2, (target->h - height) / 2);
    const int chosen = RunModal(alert, true);
    // Index 2 is the first button. Any other way of closing, Escape included, counts as the second
    // button, or as the only one when there is no second.
    if (chosen == 2) return 1;
    return second ? 2 : 1;
}

void StandInForWindow() {
    // A timer or screen already present is kept, so repeated calls only clear the screen; the
    // clearing matters because a new bitmap's contents are undefined.
    if (!timer_driver) timer_driver = &quietTimer;
    if (!screen) screen = create_bitmap(640, 480);
    if (screen) clear_bitmap(screen);
}

} // namespace gui
