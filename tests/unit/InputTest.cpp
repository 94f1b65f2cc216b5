// The input manager, driven through the library's own input globals.
//
// Without a display the library's joystick driver cannot be installed (install_joystick fails
// with "No joysticks found" under SYSTEM_NONE, even for JOY_TYPE_NONE), so poll_joystick() would
// fail. The fixture plugs a stand-in driver whose poll does nothing into the library's
// `joystick_driver` and fills `num_joysticks` and `joy[]` by hand, as the real driver would.
#include <allegro.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ScriptFixture.h"
#include "core/Exception.h"
#include "input/Controls.h"
#include "input/Input.h"

namespace {

// Zero is the library's value for a successful poll. Since joy[] is left alone, an update reads
// just what the test wrote there.
int PollNothing() {
    return 0;
}

// The members are given by position, and the poll function must stay the seventh. The other hooks
// can be null because the fixture assigns the driver directly instead of having the library
// install it.
JOYSTICK_DRIVER standInDriver = {0,           "Stand-in", "Stand-in", "Stand-in", nullptr, nullptr,
                                 PollNothing, nullptr,    nullptr,    nullptr,    nullptr};

// These globals outlive a test, so the fixture clears them both before and after each one.
// Assigning an empty JOYSTICK_INFO clears a joystick's buttons and axes along with its counts.
void ResetLibraryInput() {
    for (int code = 0; code < KEY_MAX; ++code)
        key[code] = 0;
    mouse_x = 0;
    mouse_y = 0;
    mouse_b = 0;
    num_joysticks = 0;
    for (int i = 0; i < MAX_JOYSTICKS; ++i)
        joy[i] = JOYSTICK_INFO{};
}

// The message and reason of what `call` throws, or "no error".
std::string ErrorOf(const std::function<void()>& call) {
    // Message and reason are joined so that one comparison checks both. An exception of another
    // type passes through and fails the test.
    try {
        call();
    } catch (const Exception& error) {
        return error.Message() + " | " + error.Reason();
    }
    return "no error";
}

// Tests write the library's globals, call Update to take them in as one frame, and then ask the
// manager. Changes to key[], the mouse or joy[] made after an Update count for the next one.
class InputManager : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // Cleared after the base has started, so nothing its start left in the globals reaches the
        // test.
        ResetLibraryInput();
        joystick_driver = &standInDriver;
    }
    void TearDown() override {
        // The mapping is set on the class, not on a manager, so it would outlast the test that set
        // it. Without this reset the scaled mapping of one test would shift the mouse positions of
        // later ones.
        LiveDevices::MapMouse({});
        joystick_driver = nullptr;
        ResetLibraryInput();
        ScriptFixture::TearDown();
    }

    // A fresh manager that sees `joysticks` joysticks with `buttons` buttons each.
    std::unique_ptr<Input> MakeInput(int joysticks = 0, int buttons = 0) {
        // The counts must be in place before Initialize, which registers the joysticks: an Update
        // that later finds another number of buttons fails. The joystick count must not exceed
        // MAX_JOYSTICKS, the size of joy[].
        num_joysticks = joysticks;
        for (int i = 0; i < joysticks; ++i)
            joy[i].num_buttons = buttons;
        auto input = std::make_unique<Input>(*game);
        input->Initialize();
        return input;
    }

    // The whole log up to now. A test that wants just its own lines has to cut off what was there
    // before.
    std::string EngineLog() const { return LogText("Tovik"); }
};

TEST_F(InputManager, AKeyHeldAtStartIsJustPressedFirstThenFollowsTheRule) {
    auto input = MakeInput();
    key[KEY_A] = 1;
    // A state comes from comparing this frame with the one before: up then down is JustPressed,
    // down twice is Pressed, down then up is JustReleased, up twice is Released. The 2 in the
    // fifth frame shows that a value other than 1 also counts as held.
    const struct {
        char held; // the library's value this frame
        ButtonState expected;
    } frames[] = {{1, ButtonState::JustPressed},  {1, ButtonState::Pressed},
                  {0, ButtonState::JustReleased}, {0, ButtonState::Released},
                  {2, ButtonState::JustPressed},  {0, ButtonState::JustReleased}};
    for (const auto& frame : frames) {
        key[KEY_A] = frame.held;
        input->Update(true);
        EXPECT_EQ(input->KeyState(KEY_A), frame.expected);
    }
}

// The library reports every press and release through its low-level callbacks (on its input
// thread); between two updates the manager must keep what a snapshot of key[] and mouse_b alone
// would miss.
TEST_F(InputManager, TapsBetweenTwoUpdatesAreSeenOnceAndAHeldKeyIsNotPressedTwice) {
    auto input = MakeInput();
    // Asserted rather than expected, because the test calls through both pointers and a null one
    // would crash the whole run.
    ASSERT_NE(keyboard_lowlevel_callback, nullptr);
    ASSERT_NE(mouse_callback, nullptr);
    auto press = [](int code) { key[code] = 1, keyboard_lowlevel_callback(code); };
    // The library marks a release by setting bit 0x80 in the scan code: KEY_B is 2, so its release
    // is reported as 0x82.
    auto release = [](int code) { key[code] = 0, keyboard_lowlevel_callback(code | 0x80); };

    // A tap: pressed and let go before the next update.
    press(KEY_B);
    // key[KEY_B] is 0 again when Update runs, so the callback is the one trace of the tap. The
    // same holds for the right button below, for which mouse_b is not touched at all.
    release(KEY_B);
    mouse_callback(MOUSE_FLAG_RIGHT_DOWN);
    mouse_callback(MOUSE_FLAG_RIGHT_UP);
    input->Update(true);
    EXPECT_EQ(input->KeyState(KEY_B), ButtonState::JustPressed);
    EXPECT_EQ(input->LastKeyPressed(), KEY_B);
    EXPECT_EQ(input->MouseButtonState(2), ButtonState::JustPressed);
    EXPECT_EQ(input->MouseButtonState(1), ButtonState::Released);
    // No event came since the last update and the key is up, so the tap counts as down for exactly
    // one frame: JustPressed, then JustReleased, then Released.
    input->Update(true);
    EXPECT_EQ(input->KeyState(KEY_B), ButtonState::JustReleased);
    EXPECT_EQ(input->MouseButtonState(2), ButtonState::JustReleased);
    input->Update(true);
    EXPECT_EQ(input->KeyState(KEY_B), ButtonState::Released);
    EXPECT_EQ(input->MouseButtonState(2), ButtonState::Released);

    // Held across a stalled frame, with the keyboard repeating its press meanwhile.
    press(KEY_C);
    input->Update(true);
    EXPECT_EQ(input->KeyState(KEY_C), ButtonState::JustPressed);
    // Repeats report a press with no release between. If they were kept as new taps, the held key
    // would read JustPressed again and turn up as the last key pressed.
    keyboard_lowlevel_callback(KEY_C);
    keyboard_lowlevel_callback(KEY_C);
    input->Update(true);
    EXPECT_EQ(input->KeyState(KEY_C), ButtonState::Pressed);
    EXPECT_EQ(input->LastKeyPressed(), -1);
    release(KEY_C);
    input->Update(true);
    EXPECT_EQ(input->KeyState(KEY_C), ButtonState::JustReleased);

    // Let go and pressed again between two updates while down in the snapshot: still held, and
    // the tap after it is caught afresh.
    press(KEY_D);
    input->Update(true);
    // Both snapshots around this pair show the key down, so the short gap is dropped and the key
    // reads Pressed, not JustPressed.
    release(KEY_D);
    press(KEY_D);
    input->Update(true);
    EXPECT_EQ(input->KeyState(KEY_D), ButtonState::Pressed);
    release(KEY_D);
    input->Update(true);
    // The update before saw the key up, so this tap starts from a released key. It would be missed
    // if the earlier release and press had left something behind in the manager.
    press(KEY_D);
    release(KEY_D);
    input->Update(true);
    EXPECT_EQ(input->KeyState(KEY_D), ButtonState::JustPressed);
}

// The Enter of Alt+Enter: hidden in the frame it was pressed, while held, and back to the rule
// once let go; other keys are untouched.
TEST_F(InputManager, AHiddenKeyReadsUpUntilLetGoThenFollowsTheRule) {
    auto input = MakeInput();
    key[KEY_ENTER] = 1;
    key[KEY_ALT] = 1;
    input->Update(true);
    ASSERT_EQ(input->KeyState(KEY_ENTER), ButtonState::JustPressed);
    // Hiding acts at once, without waiting for an Update: the checks before the loop already read
    // Enter as up.
    input->HideKeyUntilReleased(KEY_ENTER);
    input->HideKeyUntilReleased(Input::keyCount); // out of range: ignored
    // The third frame is the real release. It reads Released, not JustReleased, so nobody sees the
    // end of a press that was hidden, and the press in the fourth frame is an ordinary one again.
    const struct {
        char held;
        ButtonState expected;
    } frames[] = {{1, ButtonState::Released},    {1, ButtonState::Released}, {0, ButtonState::Released},
                  {1, ButtonState::JustPressed}, {1, ButtonState::Pressed},  {0, ButtonState::JustReleased}};
    EXPECT_EQ(input->KeyState(KEY_ENTER), ButtonState::Released);
    EXPECT_FALSE(input->KeyDownNow(KEY_ENTER));
    // A hidden key no longer counts as newly pressed, which leaves Alt from the same frame.
    EXPECT_EQ(input->LastKeyPressed(), KEY_ALT);
    for (const auto& frame : frames) {
        key[KEY_ENTER] = frame.held;
        input->Update(true);
        EXPECT_EQ(input->KeyState(KEY_ENTER), frame.expected);
        EXPECT_TRUE(input->KeyDownNow(KEY_ALT));
    }
}

TEST_F(InputManager, LastKeyPressedIsTheLowestNewKeyAndThenNone) {
    auto input = MakeInput();
    EXPECT_EQ(input->LastKeyPressed(), -1);
    // Z is written first, yet C is the answer, because the lowest code wins: C is 3 and Z is 26.
    key[KEY_Z] = 1;
    key[KEY_C] = 1;
    input->Update(true);
    EXPECT_EQ(input->LastKeyPressed(), KEY_C);
    input->Update(true);
    EXPECT_EQ(input->LastKeyPressed(), -1);
    // Z and C are still held and have lower codes than Esc, but they are not new in this frame, so
    // Esc is the answer.
    key[KEY_ESC] = 1;
    input->Update(true);
    EXPECT_EQ(input->LastKeyPressed(), KEY_ESC);
}

TEST_F(InputManager, KeyCodesOutsideTheSnapshotFail) {
    auto input = MakeInput();
    // 126 is the highest code accepted and 127 the first refused.
    key[126] = 1;
    input->Update(true);
    EXPECT_EQ(input->KeyState(126), ButtonState::JustPressed);
    EXPECT_EQ(input->KeyState(0), ButtonState::Released);
    // The last value is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int literal.
    for (int code : {-1, 127, 200, -2147483647 - 1})
        EXPECT_EQ(ErrorOf([&] { input->KeyState(code); }),
                  "Key attempted to be accessed was out of bounds. | Logic error?")
            << code;
}

TEST_F(InputManager, MouseMasksPositionAndDifference) {
    auto input = MakeInput();
    mouse_x = 100;
    mouse_y = 50;
    // This update makes (100, 50) the previous position, so the next one, with the mouse at rest,
    // gives a difference of zero.
    input->Update(true);
    mouse_b = 2; // right
    input->Update(true);
    EXPECT_FALSE(input->MouseMoved());
    EXPECT_EQ(input->MouseDifference().x, 0);
    EXPECT_EQ(input->MouseDifference().y, 0);
    EXPECT_EQ(input->MouseButtonState(1), ButtonState::Released);
    EXPECT_EQ(input->MouseButtonState(2), ButtonState::JustPressed);
    // The argument is a mask of buttons: 1 is left, 2 is right, 4 is middle, and 3 asks for left
    // or right. One matching button is enough to read as down, and mask 0 matches none.
    EXPECT_EQ(input->MouseButtonState(3), ButtonState::JustPressed);
    EXPECT_EQ(input->MouseButtonState(0), ButtonState::Released);

    mouse_b = 1; // right let go, left down: either of the two is still down
    mouse_x = 105;
    mouse_y = 47;
    input->Update(true);
    // The mask had the right button in the last frame and has the left one in this frame, so it
    // reads Pressed although neither button was held through both.
    EXPECT_EQ(input->MouseButtonState(3), ButtonState::Pressed);
    EXPECT_EQ(input->MouseButtonState(2), ButtonState::JustReleased);
    EXPECT_EQ(input->MouseButtonState(4), ButtonState::Released);
    EXPECT_TRUE(input->MouseMoved());
    EXPECT_EQ(input->MouseXY().x, 105);
    EXPECT_EQ(input->MouseXY().y, 47);
    // With the numbers above, x gives 100 - 105 = -5 and y gives 50 - 47 = 3.
    EXPECT_EQ(input->MouseDifference().x, -5); // previous minus current
    EXPECT_EQ(input->MouseDifference().y, 3);
}

// The mouse over a window at scale 2 with the picture at (320, 60): read in picture pixels and
// kept inside the picture.
TEST_F(InputManager, TheMouseIsReadInPicturePixels) {
    LiveDevices::MapMouse({2, 320, 60, 640, 480});
    auto input = MakeInput();
    // The picture's corner is subtracted, the rest is halved and rounded down, and the result is
    // kept within 0 to 639 and 0 to 479. For example, 1599 gives 1279 / 2 = 639, while 1919 gives
    // 799 and is cut to 639. Points left of or above the picture give 0.
    const struct {
        int windowX, windowY, x, y;
    } cases[] = {{320, 60, 0, 0},        {321, 61, 0, 0}, {400 + 320, 300 + 60, 200, 150},
                 {1599, 1019, 639, 479}, {0, 0, 0, 0},    {1919, 1079, 639, 479},
                 {319, 59, 0, 0}};
    for (const auto& c : cases) {
        mouse_x = c.windowX;
        mouse_y = c.windowY;
        input->Update(true);
        EXPECT_EQ(input->MouseXY().x, c.x) << c.windowX << "," << c.windowY;
        EXPECT_EQ(input->MouseXY().y, c.y) << c.windowX << "," << c.windowY;
    }
}

TEST_F(InputManager, InitializeLogsTheJoystickCount) {
    const struct {
        int joysticks;
        const char* line;
    } cases[] = {{0, "Found no joysticks.\n"}, {1, "Found 1 joystick.\n"}, {3, "Found 3 joysticks.\n"}};
    for (const auto& entry : cases) {
        // The log already holds the engine's own start, so its length is taken first and just the
        // lines added by this manager are compared.
        const std::string before = EngineLog();
        auto input = MakeInput(entry.joysticks, 4);
        EXPECT_EQ(EngineLog().substr(before.size()),
                  std::string("Initializing input handler...\n") + entry.line);
        EXPECT_EQ(input->JoystickTotal(), entry.joysticks);
    }
}

TEST_F(InputManager, WithoutJoysticksEveryJoystickQueryFails) {
    auto input = MakeInput();
    input->Update(true);
    EXPECT_EQ(ErrorOf([&] { input->JoystickButtonState(0, 0); }),
              "Out of bounds joystick index or button index. | Logic error?");
    EXPECT_EQ(ErrorOf([&] { input->LastJoystickButtonPressed(0); }),
              "Out of bounds joystick. | Logic error?");
    // The direction query takes no joystick index; it reads the first joystick and so fails when
    // there is none.
    EXPECT_EQ(ErrorOf([&] { input->JoystickDirection(); }), "Out of bounds joystick. | Logic error?");
}

TEST_F(InputManager, JoystickButtonsFollowTheRuleAndIndicesAreChecked) {
    auto input = MakeInput(2, 6);
    joy[1].button[5].b = 1;
    joy[1].button[2].b = 1;
    input->Update(true);
    // Buttons 2 and 5 both went down in this frame, and the lowest new one is given.
    EXPECT_EQ(input->LastJoystickButtonPressed(1), 2);
    EXPECT_EQ(input->LastJoystickButtonPressed(0), -1);
    // The button comes first and the joystick second: this is button 5 of joystick 1.
    EXPECT_EQ(input->JoystickButtonState(5, 1), ButtonState::JustPressed);
    EXPECT_EQ(input->JoystickButtonState(5, 0), ButtonState::Released);
    joy[1].button[2].b = 0;
    input->Update(true);
    // Button 5 is still held, but a held button is not a new press, so the answer is -1.
    EXPECT_EQ(input->LastJoystickButtonPressed(1), -1);
    EXPECT_EQ(input->JoystickButtonState(5, 1), ButtonState::Pressed);
    EXPECT_EQ(input->JoystickButtonState(2, 1), ButtonState::JustReleased);

    const std::string badIndex = "Out of bounds joystick index or button index. | Logic error?";
    // Each pair is just outside one limit: the buttons run from 0 to 5 and the joysticks from 0 to
    // 1.
    for (auto [button, joystick] : {std::pair{6, 0}, {-1, 0}, {0, 2}, {0, -1}})
        EXPECT_EQ(ErrorOf([&] { input->JoystickButtonState(button, joystick); }), badIndex)
            << button << ", " << joystick;
    EXPECT_EQ(ErrorOf([&] { input->LastJoystickButtonPressed(2); }),
              "Out of bounds joystick. | Logic error?");
    EXPECT_EQ(ErrorOf([&] { input->LastJoystickButtonPressed(-1); }),
              "Out of bounds joystick. | Logic error?");
}

TEST_F(InputManager, JoystickDirectionsUpAndLeftWin) {
    auto input = MakeInput(1, 0);
    JOYSTICK_STICK_INFO& stick = joy[0].stick[0];
    input->Update(true);
    JoystickDirections centred = input->JoystickDirection();
    // Max stands for no direction along that axis.
    EXPECT_EQ(centred.vertical, Direction::Max);
    EXPECT_EQ(centred.horizontal, Direction::Max);
    EXPECT_EQ(centred.verticalState, ButtonState::Released);
    EXPECT_EQ(centred.horizontalState, ButtonState::Released);
    EXPECT_EQ(input->LastJoystickButtonPressed(0), -1); // a joystick with no buttons

    stick.axis[1].d1 = 1; // up and down
    stick.axis[1].d2 = 1;
    stick.axis[0].d1 = 1; // left and right
    stick.axis[0].d2 = 1;
    input->Update(true);
    JoystickDirections both = input->JoystickDirection();
    EXPECT_EQ(both.vertical, Direction::Up);
    EXPECT_EQ(both.horizontal, Direction::Left);
    EXPECT_EQ(both.verticalState, ButtonState::JustPressed);
    EXPECT_EQ(both.horizontalState, ButtonState::JustPressed);

    stick.axis[1].d1 = 0; // down stays held, it becomes the direction: just pressed
    stick.axis[0].d2 = 0;
    // The state belongs to each end of the axis, not to the direction reported. Down was already
    // held while up hid it, so it reads Pressed in the first frame in which it is reported.
    input->Update(true);
    JoystickDirections held = input->JoystickDirection();
    EXPECT_EQ(held.vertical, Direction::Down);
    EXPECT_EQ(held.horizontal, Direction::Left);
    EXPECT_EQ(held.verticalState, ButtonState::Pressed); // down was already down
    EXPECT_EQ(held.horizontalState, ButtonState::Pressed);

    stick.axis[1].d2 = 0;
    stick.axis[0].d1 = 0;
    // Right was let go in the frame before, so it is new here and reads JustPressed, although the
    // axis goes from left to right without a centred frame.
    stick.axis[0].d2 = 1;
    input->Update(true);
    JoystickDirections right = input->JoystickDirection();
    EXPECT_EQ(right.vertical, Direction::Max);
    // With neither end held the state is Released at once; letting go of down is not reported as
    // JustReleased.
    EXPECT_EQ(right.verticalState, ButtonState::Released);
    EXPECT_EQ(right.horizontal, Direction::Right);
    EXPECT_EQ(right.horizontalState, ButtonState::JustPressed);
}

TEST_F(InputManager, UpdateFailures) {
    auto input = MakeInput(1, 4);
    joystick_driver = nullptr; // nothing installed: the poll fails
    EXPECT_EQ(ErrorOf([&] { input->Update(true); }),
              "Joystick could not be polled. | Was the joystick installed?");

    // The poll comes before the check of the buttons, so the driver has to be back for the second
    // failure to be reached.
    joystick_driver = &standInDriver;
    joy[0].num_buttons = 5;
    EXPECT_EQ(ErrorOf([&] { input->Update(true); }),
              "The 'registered' joystick somehow has a different amount of buttons. | Logic error?");
}

TEST_F(InputManager, ControlStateForKeysButtonsAndDirections) {
    auto input = MakeInput(1, 4);
    key[KEY_SPACE] = 1;
    joy[0].button[3].b = 1;
    joy[0].stick[0].axis[1].d1 = 1; // up
    input->Update(true);

    // Type 0 is the keyboard, with a key code as button. Type 1 is the first joystick, where a
    // button from 0 up is a real button and -1 to -4 are up, down, left and right.
    auto state = [&](int type, int button) { return ControlState(Control{type, button}, *input); };
    EXPECT_EQ(state(0, KEY_SPACE), ButtonState::JustPressed);
    EXPECT_EQ(state(0, KEY_ENTER), ButtonState::Released);
    EXPECT_EQ(state(1, 3), ButtonState::JustPressed);
    EXPECT_EQ(state(1, 0), ButtonState::Released);
    EXPECT_EQ(state(1, -1), ButtonState::JustPressed);
    // A button that is up reads Released, but a direction that is not held gives no state at all,
    // so callers must handle the empty value.
    EXPECT_EQ(state(1, -2), std::nullopt); // the other direction of the axis is held
    EXPECT_EQ(state(1, -3), std::nullopt); // not held
    // A negative number that names no direction also gives no state, whereas a button past the
    // last one, as below, throws.
    EXPECT_EQ(state(1, -5), std::nullopt);
    input->Update(true);
    EXPECT_EQ(state(1, -1), ButtonState::Pressed);

    EXPECT_EQ(ErrorOf([&] { state(0, 200); }),
              "Key attempted to be accessed was out of bounds. | Logic error?");
    EXPECT_EQ(ErrorOf([&] { state(1, 4); }), "Out of bounds joystick index or button index. | Logic error?");
    EXPECT_FALSE(IsKnownControlType(2));
    EXPECT_FALSE(IsKnownControlType(-1));

    auto none = MakeInput(0);
    none->Update(true);
    // A direction without a joystick gives no state, while asking the manager itself for the
    // direction would throw.
    EXPECT_EQ(ControlState(Control{1, -1}, *none), std::nullopt);
}

// What scripts see of the engine's own input manager, frame by frame.
class InputScript : public InputManager {
  protected:
    // The engine's own manager is the one scripts reach as Game.Input, so these tests drive it
    // instead of one from MakeInput.
    Input& Manager() { return *game->GetInput(); }
    void Frame() { Manager().Update(true); }
    // Gives the engine's manager `buttons` buttons on one joystick.
    void PlugJoystick(int buttons) {
        // The engine's manager came up before the test could fill these globals, so it is
        // initialised again to register the joystick.
        num_joysticks = 1;
        joy[0].num_buttons = buttons;
        Manager().Initialize();
    }
};

TEST_F(InputScript, AKeyPressReachesScriptsAsJustPressedThenPressed) {
    key[KEY_SPACE] = 1;
    Frame();
    EXPECT_EQ(Eval("Game.Input:KeyState(Key.Space) == ButtonState.JustPressed"), "true");
    EXPECT_EQ(Eval("Game.Input.LastKeyPressed"), "75");
    Ok("Game.Controls.Jump = Control.Create(ControlType.Keyboard, Key.Space)");
    // A state reaches scripts as a number: 0 is JustPressed, 2 is Released and 3 is Pressed.
    // Reading it does not use it up, as the key was already asked for in this frame.
    EXPECT_EQ(Eval("Game.Controls.Jump:State(Game.Input)"), "0");
    Frame();
    EXPECT_EQ(Eval("Game.Input:KeyState(Key.Space) == ButtonState.Pressed"), "true");
    EXPECT_EQ(Eval("Game.Input.LastKeyPressed"), "-1");
    key[KEY_SPACE] = 0;
    Frame();
    EXPECT_EQ(Eval("Game.Input:KeyState(Key.Space) == ButtonState.JustReleased"), "true");
}

TEST_F(InputScript, MouseFromScripts) {
    mouse_x = 300;
    mouse_y = 200;
    Frame();
    mouse_x = 305;
    mouse_b = 4;
    Frame();
    EXPECT_EQ(Eval("Game.Input.MouseMoved"), "true");
    EXPECT_EQ(Eval("Game.Input.MouseXY"), "(305, 200)");
    EXPECT_EQ(Eval("Game.Input.MouseDifference"), "(-5, 0)");
    EXPECT_EQ(Eval("Game.Input:MouseButton(MouseButton.Middle)"), "0");
    EXPECT_EQ(Eval("Game.Input:MouseButton(MouseButton.Left)"), "2");
}

TEST_F(InputScript, JoystickFromScripts) {
    PlugJoystick(4);
    Frame();
    EXPECT_EQ(Eval("Game.Input.JoystickTotal"), "1");
    // The call returns two directions and then their two states. A missing direction is nil, which
    // table.concat refuses, so the first two go through tostring.
    EXPECT_EQ(Eval("table.concat({tostring(select(1, Game.Input:JoystickDirection())), "
                   "tostring(select(2, Game.Input:JoystickDirection())), select(3, "
                   "Game.Input:JoystickDirection())}, ' ')"),
              "nil nil 2 2");
    EXPECT_EQ(Eval("select('#', Game.Input:JoystickDirection())"), "4");
    EXPECT_EQ(Eval("Control.Create(ControlType.Joystick, -1):State(Game.Input)"), "nil");

    joy[0].stick[0].axis[1].d1 = 1; // up
    joy[0].stick[0].axis[0].d1 = 1; // left
    joy[0].button[3].b = 1;
    joy[0].button[1].b = 1;
    Frame();
    EXPECT_EQ(Eval("table.concat({Game.Input:JoystickDirection()}, ' ')"), "0 2 0 0");
    // With the joystick alone the call gives its lowest newly pressed button, here 1 of 1 and 3.
    // With a second argument it gives that button's state; the joystick comes first here, the
    // reverse of JoystickButtonState.
    EXPECT_EQ(Eval("Game.Input:JoystickButton(0)"), "1");
    EXPECT_EQ(Eval("Game.Input:JoystickButton(0, 3)"), "0");
    EXPECT_EQ(Eval("Control.Create(ControlType.Joystick, -1):State(Game.Input)"), "0");
    EXPECT_EQ(Eval("Control.Create(ControlType.Joystick, -3):State(Game.Input)"), "0");
    EXPECT_EQ(Eval("Control.Create(ControlType.Joystick, -4):State(Game.Input)"), "nil");
    EXPECT_EQ(Eval("Control.Create(ControlType.Joystick, 3):State(Game.Input)"), "0");
    // Script errors carry the caller's position.
    EXPECT_EQ(Error("Game.Input:JoystickButton(0, 4)"),
              "test:1: Out of bounds joystick index or button index. (Logic error?)");
    EXPECT_EQ(Error("Game.Input:JoystickButton(1)"), "test:1: Out of bounds joystick. (Logic error?)");
    // An error raised through a control joins message and reason with a line break, where the
    // input calls above put the reason in brackets.
    EXPECT_EQ(Error("Control.Create(ControlType.Joystick, 4):State(Game.Input)"),
              "test:1: Out of bounds joystick index or button index.\nLogic error?");

    Frame();
    EXPECT_EQ(Eval("table.concat({Game.Input:JoystickDirection()}, ' ')"), "0 2 3 3");
    EXPECT_EQ(Eval("Game.Input:JoystickButton(0)"), "-1");
    EXPECT_EQ(Eval("Control.Create(ControlType.Joystick, -1):State(Game.Input)"), "3");

    // Going from up to down, the control for up gives nil rather than JustReleased, and the one
    // for down is new and gives 0.
    joy[0].stick[0].axis[1].d1 = 0;
    joy[0].stick[0].axis[1].d2 = 1; // down
    Frame();
    EXPECT_EQ(Eval("Control.Create(ControlType.Joystick, -1):State(Game.Input)"), "nil");
    EXPECT_EQ(Eval("Control.Create(ControlType.Joystick, -2):State(Game.Input)"), "0");
}

TEST_F(InputScript, ControlsSavedFromAScriptReadBackTheSame) {
    // Fire is stored with button 0 and changed to 2 afterwards, so the file shows whether a change
    // made through Game.Controls.Fire reaches the stored control.
    Ok("Game.Controls.Right = Control.Create(ControlType.Keyboard, Key.ArrowRight)\n"
       "Game.Controls.Fire = Control.Create(ControlType.Joystick, 0)\n"
       "Game.Controls.Fire.Button = 2\n"
       "Game.Controls:SaveToFile(Game.AbsolutePath .. 'Data/Game/Controls.xml')");
    const auto saved = LoadControls(folder + "Data/Game/Controls.xml");
    ASSERT_EQ(saved->Entries().size(), 2u);
    // Right was stored first, yet Fire leads, since the entries are in order of name.
    EXPECT_EQ(saved->Entries().begin()->first, "Fire");
    EXPECT_EQ(saved->Find("Fire")->button, 2);
    EXPECT_EQ(saved->Find("Right")->button, KEY_RIGHT);
}

// Every function of Controls with wrong and odd values, stored and replaced controls used after
// the fact: each call works or raises a script error. Saves land in the test's own folder.
TEST_F(InputScript, NoCallOnTheControlsCrashes) {
    const auto before = std::filesystem::current_path();
    // Some of the values are used as file names, and a relative one such as "Tovik" is resolved
    // against the current directory. That directory belongs to the whole process, so it is put
    // back once the script has run.
    std::filesystem::current_path(folder);
    // The loop counts to a fixed 14 because the list starts with nil, which makes its length
    // unreliable; adding a value means raising that number. pcall absorbs script errors, so what
    // remains to fail the test is a crash or the assert on the control stored before the calls.
    Ok(R"(
local values = { nil, true, 0, -1, 1e300, 0/0, "", "Tovik", string.rep("%s", 300), {}, Game,
                 Control.Create(1, -4), Game.Input, Game.Controls }
local metatable = getmetatable(Game.Controls)
Game.Controls.A = Control.Create(0, 1)
local stored = Game.Controls.A
for _, f in pairs(metatable) do
    if type(f) == "function" then
        for i = 1, 14 do
            local v = values[i]
            pcall(f)
            pcall(f, v)
            pcall(f, Game.Controls, v)
            pcall(f, Game.Controls, "A", v)
            pcall(f, Game.Controls, v, v)
            pcall(f, v, "A", Control.Create())
        end
    end
end
stored.Button = 5
assert(stored:State(Game.Input) == ButtonState.Released)
)");
    std::filesystem::current_path(before);
    // One more query shows that the script state still answers after all those calls.
    EXPECT_EQ(Eval("Game.Version"), "0.1.50408");
}

} // namespace
