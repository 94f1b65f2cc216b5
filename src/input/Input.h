// The input manager: one snapshot per frame of the keyboard, the mouse and every joystick, kept
// beside the previous frame's, so every query during a frame sees the same input.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/IManager.h"
#include "core/Lifeline.h"

// The same numbers as the script enumerations ButtonState and Direction.
enum class ButtonState { JustPressed = 0, JustReleased = 1, Released = 2, Pressed = 3 };
enum class Direction { Up = 0, Down = 1, Left = 2, Right = 3, Max = 4 };

// The one rule that turns a (previous, current) pair of down flags into a state.
constexpr ButtonState StateOf(bool previous, bool current) {
    if (current) return previous ? ButtonState::Pressed : ButtonState::JustPressed;
    return previous ? ButtonState::JustReleased : ButtonState::Released;
}

// Joystick 0's stick; an axis with no direction held has direction Max and state Released.
struct JoystickDirections {
    Direction vertical;
    Direction horizontal;
    ButtonState verticalState;
    ButtonState horizontalState;
};

struct MouseVector {
    int x;
    int y;
};

// One frame's reading of every input device.
struct DeviceState {
    struct Joystick {
        std::vector<bool> buttons;
        std::array<bool, 4> stick{}; // up, down, left, right held on stick 0
    };
    // A character from the typed-character buffer with its key code.
    struct Typed {
        int character;
        int scancode;
        bool operator==(const Typed&) const = default;
    };
    std::array<std::uint8_t, 127> keys{}; // 1 for a key held, by key code
    int keyShifts = 0;
    int mouseX = 0;
    int mouseY = 0;
    int mouseWheel = 0;
    int mouseButtons = 0;
    std::vector<Joystick> joysticks;
    // Characters typed since the previous frame, in order (filled only while recording or
    // replaying: otherwise the buffer belongs to the library alone).
    std::vector<Typed> typed;
};

// Where the input manager reads the devices from: the library (LiveDevices), or a replay.
class IDeviceSource {
  public:
    virtual ~IDeviceSource() = default;
    // The button count of each joystick, asked once when the input manager starts.
    virtual std::vector<int> JoystickButtonCounts() = 0;
    // This frame's state; throws Exception when the devices cannot be read.
    virtual void Poll(DeviceState& state) = 0;
};

// Where the picture's pixels are in the window the mouse moves over: the window shows each as a
// square of `scale` pixels, the picture's top-left corner at (x, y).
struct MouseMapping {
    int scale = 1;
    int x = 0;
    int y = 0;
    int width = 640;
    int height = 480;
};

// The devices as the library sees them now.
class LiveDevices : public IDeviceSource {
  public:
    // The mouse is read in picture pixels, inside the picture, from now on. For the main thread.
    static void MapMouse(const MouseMapping& mapping);
    // Points the library's keyboard and mouse callbacks at catchers that remember every press
    // until the next poll, so a key or button pressed and let go between two polls still reads
    // down in one snapshot. Forgets what was caught before.
    static void CatchTaps();
    std::vector<int> JoystickButtonCounts() override;
    void Poll(DeviceState& state) override;
};

class Input : public IManager {
  public:
    static constexpr int keyCount = 127; // key codes 0..126

    explicit Input(IEngineLog& log);

    // Reads the devices through `source` from the next Initialize on (null: the library again);
    // the source must outlive the manager's use of it.
    void SetSource(IDeviceSource* source) { this->source = source ? source : &live; }

    // Logs, counts the joysticks and clears both snapshots.
    void Initialize() override;
    // Takes this frame's snapshot; the argument is ignored.
    void Update(bool active) override;

    // Every query reads the snapshots; each throws Exception on an index out of range.
    ButtonState KeyState(int key) const;
    // Down in this frame's snapshot or the previous one; false for a code out of range.
    bool KeyDownInEitherSnapshot(int key) const;
    // Down in this frame's snapshot; false for a code out of range.
    bool KeyDownNow(int key) const { return key >= 0 && key < keyCount && keys[key] != 0; }
    int LastKeyPressed() const;
    // The key reads up in this frame's snapshot and every later one until the devices report it
    // let go: a key the engine took for itself (Enter of Alt+Enter) is never seen by the game.
    void HideKeyUntilReleased(int key);
    ButtonState MouseButtonState(int mask) const;
    ButtonState JoystickButtonState(int button, int joystick) const;
    int LastJoystickButtonPressed(int joystick) const;
    JoystickDirections JoystickDirection() const;
    bool MouseMoved() const;
    MouseVector MouseXY() const { return {mouseX, mouseY}; }
    // Previous minus current on each axis.
    MouseVector MouseDifference() const { return {previousMouseX - mouseX, previousMouseY - mouseY}; }
    int JoystickTotal() const { return joystickCount; }

    Lifeline lifeline;

  private:
    struct JoystickButtons {
        std::vector<bool> current;
        std::vector<bool> previous;
    };
    // 0 up, 1 down, 2 left, 3 right; current first, then previous.
    struct JoystickStick {
        std::array<bool, 4> current{};
        std::array<bool, 4> previous{};
    };

    LiveDevices live;
    IDeviceSource* source = &live;
    DeviceState reading;
    std::array<std::uint8_t, keyCount> keys{};
    std::array<std::uint8_t, keyCount> previousKeys{};
    std::array<bool, keyCount> hiddenKeys{};
    int mouseX = 0;
    int mouseY = 0;
    int previousMouseX = 0;
    int previousMouseY = 0;
    int mouseButtons = 0;
    int previousMouseButtons = 0;
    int joystickCount = 0;
    std::vector<JoystickButtons> joystickButtons;
    std::vector<JoystickStick> joystickDirections;
};
