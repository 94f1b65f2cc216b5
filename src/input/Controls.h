// Named controls: a name bound to a key, a joystick button or a joystick direction, and the
// XML controls file they are loaded from and saved to.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Lifeline.h"
#include "input/Input.h"

// The same numbers as the script enumeration ControlType.
enum class ControlType { Keyboard = 0, Joystick = 1 };

// Values are not checked when stored; a wrong one only shows when the state is asked for.
// `button` is a key code for Keyboard; for Joystick a button index on joystick 0 when 0 or more,
// else a direction of joystick 0: -1 up, -2 down, -3 left, -4 right.
struct Control {
    // How many outside references (script boxes) hold a stored control; never copied with it.
    struct Holders {
        std::uint32_t count = 0;
        Holders() = default;
        Holders(const Holders&) {}
        Holders& operator=(const Holders&) { return *this; }
    };
    Control() = default;
    Control(int type, int button) : type(type), button(button) {}

    int type = 0;
    int button = 0;
    mutable Holders holders;
};

// The set owns its controls. A control replaced by Set is kept (no longer part of the set) while
// anything holds it (Control::holders), so anything that still refers to it stays valid, and
// freed once nothing does (at once, or at a later Set).
class Controls {
  public:
    using Map = std::map<std::string, std::unique_ptr<Control>>; // ascending byte order of names

    Controls() = default;
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;

    // The stored control of that name, or null.
    Control* Find(const std::string& name) const;
    // Stores a copy of `value` under the name, adding an entry or replacing one.
    void Set(const std::string& name, const Control& value);
    const Map& Entries() const { return controls; }

    Lifeline lifeline;

  private:
    Map controls;
    std::vector<std::unique_ptr<Control>> replaced;
    std::size_t pruneAt = 8; // the kept count at which the next Set frees the ones nothing holds
};

// Reads the controls file; throws Exception when it cannot be read or is malformed.
std::unique_ptr<Controls> LoadControls(const std::string& path);

// Writes the controls file through the engine's atomic save (DataFile); throws
// Exception(path + " couldn't be written.", ...) and leaves the target as it was otherwise.
void SaveControls(const Controls& controls, const std::string& path);

// Whether ControlState can evaluate this type at all.
bool IsKnownControlType(int type);

// The control's state through the input manager; none for a joystick direction that is not held
// (or with no joystick). Throws Exception from the input manager's queries, and for a type that
// IsKnownControlType refuses.
std::optional<ButtonState> ControlState(const Control& control, const Input& input);
