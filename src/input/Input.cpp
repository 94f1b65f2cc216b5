/*
 * Keeps two snapshots of the keyboard, mouse and joysticks, the current and the previous one, and
 * answers queries by comparing them. Two library callbacks note presses as they happen,
 * LiveDevices::Poll merges these with the devices' present state, and Input::Update moves the old
 * snapshot back before storing the new reading. Initialize has to come before Update, because it
 * starts the catching and fixes the joystick and button counts that each later reading must match.
 * The queries never touch the devices, so their answers change only through Initialize, Update or
 * HideKeyUntilReleased.
 */
#include "input/Input.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "core/Exception.h"

static_assert(Input::keyCount == KEY_MAX, "one snapshot byte per library key code");

namespace {

// The library never reports more than its arrays hold; the clamps keep a bad value from
// reading past them.
int LibraryJoystickCount() {
    return std::clamp(num_joysticks, 0, MAX_JOYSTICKS);
}
int LibraryButtonCount(int joystick) {
    return std::clamp(joy[joystick].num_buttons, 0, MAX_JOYSTICK_BUTTONS);
}

// Presses caught between two polls, so a tap shorter than a frame is still seen. The library
// calls the two catchers on its input thread: they touch only these atomics.
std::atomic<bool> keyHeld[KEY_MAX];             // as the catcher last saw each key
std::atomic<bool> keyPressedSincePoll[KEY_MAX]; // went from up to down since the last poll
std::atomic<int> mouseButtonsPressedSincePoll{0};

MouseMapping mouseMapping; // the main thread's only

// With origin 100 and scale 3, position 107 gives 7 / 3 = 2, while 98 gives -((2 + 2) / 3) = -1,
// which the clamp turns into 0. Scale and size must be at least 1, for the division and the
// clamp's upper bound; MapMouse stores them that way.
int WindowToPicture(int position, int origin, int scale, int size) {
    const int inside = position - origin;
    // Rounded down, also left of the picture, then kept inside it.
    const int picture = inside >= 0 ? inside / scale : -((-inside + scale - 1) / scale);
    return std::clamp(picture, 0, size - 1);
}

// The low seven bits are the key code and 0x80 marks a release: 0x01 is key 1 going down, 0x81 the
// same key going up.
void CatchKey(int scancode) {
    const int code = scancode & 0x7f;
    // The mask lets through values up to 127, so the code is checked before it indexes the arrays.
    if (code >= KEY_MAX) return;
    if (scancode & 0x80) {
        keyHeld[code] = false;
    } else if (!keyHeld[code].exchange(true)) {
        keyPressedSincePoll[code] = true; // a repeat of a held key is no new press
    }
}
// Marks where the function ends for the LOCK_FUNCTION call in CatchTaps.
END_OF_FUNCTION(CatchKey)

void CatchMouse(int flags) {
    // The bits are those of the library's mouse_b (1 left, 2 right, 4 middle), so Poll can OR the
    // two together.
    int pressed = 0;
    if (flags & MOUSE_FLAG_LEFT_DOWN) pressed |= 1;
    if (flags & MOUSE_FLAG_RIGHT_DOWN) pressed |= 2;
    if (flags & MOUSE_FLAG_MIDDLE_DOWN) pressed |= 4;
    if (pressed) mouseButtonsPressedSincePoll |= pressed;
}
END_OF_FUNCTION(CatchMouse)

} // namespace

// Scale and size are raised to at least 1 because WindowToPicture divides by the one and clamps to
// the other minus 1.
void LiveDevices::MapMouse(const MouseMapping& mapping) {
    mouseMapping = mapping;
    mouseMapping.scale = std::max(1, mapping.scale);
    mouseMapping.width = std::max(1, mapping.width);
    mouseMapping.height = std::max(1, mapping.height);
}

void LiveDevices::CatchTaps() {
    LOCK_FUNCTION(CatchKey);
    LOCK_FUNCTION(CatchMouse);
    for (int code = 0; code < KEY_MAX; ++code) {
        // Starting from the library's present key state keeps the repeats of a key already held
        // from counting as a new press.
        keyHeld[code] = key[code] != 0;
        keyPressedSincePoll[code] = false;
    }
    mouseButtonsPressedSincePoll = 0;
    keyboard_lowlevel_callback = CatchKey;
    mouse_callback = CatchMouse;
}

std::vector<int> LiveDevices::JoystickButtonCounts() {
    std::vector<int> counts;
    for (int i = 0; i < LibraryJoystickCount(); ++i)
        counts.push_back(LibraryButtonCount(i));
    return counts;
}

// Each call uses up the caught presses, so a second poll within one frame would take taps away
// from the first one's successor.
void LiveDevices::Poll(DeviceState& state) {
    if (poll_joystick() != 0) throw Exception("Joystick could not be polled.", "Was the joystick installed?");
    state.joysticks.resize(static_cast<std::size_t>(LibraryJoystickCount()));
    for (std::size_t i = 0; i < state.joysticks.size(); ++i) {
        const JOYSTICK_INFO& library = joy[i];
        DeviceState::Joystick& joystick = state.joysticks[i];
        joystick.buttons.resize(static_cast<std::size_t>(LibraryButtonCount(static_cast<int>(i))));
        for (std::size_t k = 0; k < joystick.buttons.size(); ++k)
            joystick.buttons[k] = library.button[k].b != 0;
        const JOYSTICK_STICK_INFO& stick = library.stick[0];
        // The order is up, down, left, right, which JoystickDirection relies on when it indexes
        // the stick by number; axis 1 is the vertical one.
        joystick.stick = {stick.axis[1].d1 != 0, stick.axis[1].d2 != 0, stick.axis[0].d1 != 0,
                          stick.axis[0].d2 != 0};
    }
    const MouseMapping& map = mouseMapping;
    state.mouseX = WindowToPicture(mouse_x, map.x, map.scale, map.width);
    state.mouseY = WindowToPicture(mouse_y, map.y, map.scale, map.height);
    state.mouseWheel = mouse_z;
    // A button or key pressed since the last poll reads down now even if it was let go already:
    // it reads up in the next poll, so the tap is seen as pressed, then released.
    state.mouseButtons = mouse_b | mouseButtonsPressedSincePoll.exchange(0);
    state.keyShifts = key_shifts;
    for (int code = 0; code < Input::keyCount; ++code) {
        // Reading and clearing in one atomic step keeps a press that arrives in between from being
        // lost.
        const bool tapped = keyPressedSincePoll[code].exchange(false);
        state.keys[code] = key[code] != 0 || tapped ? 1 : 0;
    }
}

Input::Input(IEngineLog& log) : IManager(log) {}

void Input::Initialize() {
    log.Log("Initializing input handler...\n");
    LiveDevices::CatchTaps();
    const std::vector<int> counts = source->JoystickButtonCounts();
    const int found = static_cast<int>(counts.size());
    joystickButtons.clear();
    joystickDirections.clear();
    if (found <= 0) {
        joystickCount = 0;
        log.Log("Found no joysticks.\n");
    } else {
        log.Log("Found " + std::to_string(found) + (found > 1 ? " joysticks.\n" : " joystick.\n"));
        joystickCount = found;
        for (int i = 0; i < found; ++i) {
            const std::size_t buttons = static_cast<std::size_t>(counts[i]);
            joystickButtons.push_back({std::vector<bool>(buttons, false), std::vector<bool>(buttons, false)});
            joystickDirections.push_back({});
        }
    }
    // With everything zeroed, a key already down at start-up counts as up before and down now at
    // the first Update.
    keys.fill(0);
    previousKeys.fill(0);
    hiddenKeys.fill(false);
    mouseX = mouseY = previousMouseX = previousMouseY = mouseButtons = previousMouseButtons = 0;
}

void Input::Update(bool /*active*/) {
    source->Poll(reading);

    for (int i = 0; i < joystickCount; ++i) {
        JoystickButtons& buttons = joystickButtons[i];
        if (buttons.previous.size() != buttons.current.size())
            throw Exception("The copy-to joystick does not have the same amount of buttons.", "Logic error?");
        buttons.previous = buttons.current;
        // The index is tested first, so a reading with fewer joysticks than Initialize found
        // throws instead of being read past its end.
        if (static_cast<std::size_t>(i) >= reading.joysticks.size() ||
            buttons.current.size() != reading.joysticks[i].buttons.size())
            throw Exception("The 'registered' joystick somehow has a different amount of buttons.",
                            "Logic error?");
        buttons.current = reading.joysticks[i].buttons;

        JoystickStick& stick = joystickDirections[i];
        stick.previous = stick.current;
        stick.current = reading.joysticks[i].stick;
    }

    previousMouseX = mouseX;
    previousMouseY = mouseY;
    previousMouseButtons = mouseButtons;
    mouseX = reading.mouseX;
    mouseY = reading.mouseY;
    mouseButtons = reading.mouseButtons;

    // The copy is taken from the filtered keys, so a hidden key does not come back through the
    // previous snapshot.
    previousKeys = keys;
    keys = reading.keys;
    // A hidden key is blanked while the reading has it down; the first reading with it up lifts
    // the hiding, so the next press counts again.
    for (int code = 0; code < keyCount; ++code) {
        if (!hiddenKeys[code]) continue;
        if (keys[code])
            keys[code] = 0;
        else
            hiddenKeys[code] = false;
    }
}

// The previous snapshot is left alone, so a held key reads as just let go until the next Update
// and as up after it.
void Input::HideKeyUntilReleased(int code) {
    if (code < 0 || code >= keyCount) return;
    hiddenKeys[code] = true;
    keys[code] = 0;
}

ButtonState Input::KeyState(int code) const {
    if (code < 0 || code >= keyCount)
        throw Exception("Key attempted to be accessed was out of bounds.", "Logic error?");
    return StateOf(previousKeys[code] != 0, keys[code] != 0);
}

// Also true for a key let go in the latest Update; unlike KeyState, a code out of range gives
// false instead of throwing.
bool Input::KeyDownInEitherSnapshot(int code) const {
    if (code < 0 || code >= keyCount) return false;
    return keys[code] != 0 || previousKeys[code] != 0;
}

// When several keys went down in the same Update, the lowest code wins; -1 means none did.
int Input::LastKeyPressed() const {
    for (int code = 0; code < keyCount; ++code)
        if (StateOf(previousKeys[code] != 0, keys[code] != 0) == ButtonState::JustPressed) return code;
    return -1;
}

// A mask of several bits acts as one button: with mask 3 and left already held, pressing right is
// no new press.
ButtonState Input::MouseButtonState(int mask) const {
    return StateOf((previousMouseButtons & mask) != 0, (mouseButtons & mask) != 0);
}

ButtonState Input::JoystickButtonState(int button, int joystick) const {
    if (joystick < 0 || joystick >= joystickCount || button < 0 ||
        button >= static_cast<int>(joystickButtons[joystick].current.size()))
        throw Exception("Out of bounds joystick index or button index.", "Logic error?");
    const JoystickButtons& buttons = joystickButtons[joystick];
    return StateOf(buttons.previous[button], buttons.current[button]);
}

int Input::LastJoystickButtonPressed(int joystick) const {
    if (joystick < 0 || joystick >= joystickCount) throw Exception("Out of bounds joystick.", "Logic error?");
    const JoystickButtons& buttons = joystickButtons[joystick];
    for (std::size_t k = 0; k < buttons.current.size(); ++k)
        if (StateOf(buttons.previous[k], buttons.current[k]) == ButtonState::JustPressed)
            return static_cast<int>(k);
    return -1;
}

JoystickDirections Input::JoystickDirection() const {
    if (joystickCount < 1) throw Exception("Out of bounds joystick.", "Logic error?");
    const JoystickStick& stick = joystickDirections[0];
    // Of two opposite directions held at once, up and left win.
    auto axis = [&stick](int first, int second, Direction& direction, ButtonState& state) {
        int held = stick.current[first] ? first : stick.current[second] ? second : -1;
        // The stick index doubles as the Direction value, so the enumeration must keep the order
        // up, down, left, right from 0; Max stands for neither held.
        direction = held < 0 ? Direction::Max : static_cast<Direction>(held);
        // Only a direction held now is compared with its past, so swinging from left to right
        // reports right as newly pressed and says nothing of left's release.
        state = held < 0 ? ButtonState::Released : StateOf(stick.previous[held], stick.current[held]);
    };
    JoystickDirections result{};
    axis(0, 1, result.vertical, result.verticalState);
    axis(2, 3, result.horizontal, result.horizontalState);
    return result;
}

// Positions are compared as stored, in picture pixels for live devices: at scale 3 and origin 0, a
// move from 6 to 8 stays on pixel 2 and does not count.
bool Input::MouseMoved() const {
    return previousMouseX != mouseX || previousMouseY != mouseY;
}
