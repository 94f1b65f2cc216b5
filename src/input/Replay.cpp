/*
 * Turns each frame's clock readings and device state into the bytes of a recording, and reads such
 * a file back to drive a run in place of the devices. EncodeHeader, EncodeFrame, FixedFrameBytes
 * and Load describe one layout between them, so a changed field must change in all that touch it.
 * In each frame Clock comes first and Poll second, with DialogStep adding records between frames.
 * Recorder and Player share the file-level hooks and typed-character catcher, which have room for
 * one owner at a time and must be installed and used from the same thread.
 */
#include "input/Replay.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "core/Exception.h"
#include "core/Platform.h"
#include "core/RegularFile.h"

namespace {

// Eight characters with no terminating zero, so sizeof gives exactly the bytes written; Close also
// counts on it to find the frame count.
constexpr char magic[8] = {'T', 'O', 'V', 'I', 'K', 'R', 'P', 'L'};
// The largest recording read: about seventeen million frames, three days of play at 60 a second.
constexpr std::size_t maxRecordingBytes = std::size_t{1} << 30;
// Stands in the header until Close writes the real count; Load refuses a file that still has it.
constexpr std::uint32_t unfinished = 0xffffffffu;
// 16 bytes hold 128 bits, enough for the 127 key codes with one bit left over.
constexpr std::size_t keyBytes = 16;
constexpr const char* rerecordHint = "Was it recorded with another game or other scripts?";

// Characters typed on the keyboard while recording or replaying. The library's keyboard thread
// hands each one to CatchTyped, which keeps it (recording) or drops it (replaying); the frame
// then puts exactly the kept ones into the library's buffer from the main thread.
struct TypedCatcher {
    // Guards the other members, which the keyboard thread and the main thread both touch.
    std::mutex mutex;
    std::vector<DeviceState::Typed> pending;
    bool keep = false;
    std::thread::id injector; // the thread that puts frames' characters into the buffer
};
// Allocated once and never deleted, so the mutex still exists if a callback arrives while static
// objects are being destroyed.
TypedCatcher& catcher() {
    static TypedCatcher* instance = new TypedCatcher; // used by the keyboard thread until exit
    return *instance;
}

// Runs for every keypress about to enter the library's buffer, real or simulated, and decides by
// the calling thread which may pass.
int CatchTyped(int character, int* scancode) {
    TypedCatcher& c = catcher();
    std::lock_guard lock(c.mutex);
    // The keypresses Apply simulates come through this callback too; without this test they would
    // be caught again and never reach the buffer. The lock is already held here, so Apply must not
    // hold it while simulating.
    if (std::this_thread::get_id() == c.injector) return character; // a frame's own character
    // Characters past the limit in one frame are dropped, since Load rejects a frame holding more.
    if (c.keep && c.pending.size() < replay::maximumTypedPerFrame)
        c.pending.push_back({character, *scancode});
    *scancode = 0;
    // A zero result together with a zero key code makes the library discard the keypress.
    return 0;
}

// The mouse as the dialogs see it: this frame's recorded or replayed reading.
int frameMouseX = 0, frameMouseY = 0, frameMouseWheel = 0, frameMouseButtons = 0;
// The library's mouse hooks take no argument, so the reading they return has to live in file-level
// variables.
int FrameMouseX() {
    return frameMouseX;
}
int FrameMouseY() {
    return frameMouseY;
}
int FrameMouseWheel() {
    return frameMouseWheel;
}
int FrameMouseButtons() {
    return frameMouseButtons;
}

// Points the library's keyboard callback and the dialogs' mouse hooks at the frame's state
// (`on`), or puts back what was there.
class LibraryHooks {
  public:
    // The calling thread becomes the injector, so it must be the one that later calls Apply.
    // Installing twice without Remove would save these hooks as the previous ones and lose the
    // originals.
    void Install(bool keep) {
        TypedCatcher& c = catcher();
        {
            // The catcher is set up before the callback is pointed at it, so no character is
            // handled under an earlier owner's settings.
            std::lock_guard lock(c.mutex);
            c.keep = keep;
            c.pending.clear();
            c.injector = std::this_thread::get_id();
        }
        previousCallback = keyboard_ucallback;
        previous[0] = gui_mouse_x;
        previous[1] = gui_mouse_y;
        previous[2] = gui_mouse_z;
        previous[3] = gui_mouse_b;
        keyboard_ucallback = CatchTyped;
        gui_mouse_x = FrameMouseX;
        gui_mouse_y = FrameMouseY;
        gui_mouse_z = FrameMouseWheel;
        gui_mouse_b = FrameMouseButtons;
    }
    // Puts back what the last Install saved, so it must follow an Install.
    void Remove() {
        keyboard_ucallback = previousCallback;
        gui_mouse_x = previous[0];
        gui_mouse_y = previous[1];
        gui_mouse_z = previous[2];
        gui_mouse_b = previous[3];
    }
    // Hands the frame's mouse to the dialogs and its characters to the library's buffer.
    static void Apply(const DeviceState& state) {
        frameMouseX = state.mouseX;
        frameMouseY = state.mouseY;
        frameMouseWheel = state.mouseWheel;
        frameMouseButtons = state.mouseButtons;
        // Without a keyboard driver (a headless game) the library has no working buffer.
        if (!keyboard_driver) return;
        for (const DeviceState::Typed& typed : state.typed)
            simulate_ukeypress(typed.character, typed.scancode);
    }
    // Swapping the list out under the lock empties it in the same step, so a caught character goes
    // to exactly one frame or dialog step.
    static std::vector<DeviceState::Typed> TakeCaught() {
        TypedCatcher& c = catcher();
        std::lock_guard lock(c.mutex);
        std::vector<DeviceState::Typed> taken;
        taken.swap(c.pending);
        return taken;
    }

  private:
    int (*previousCallback)(int, int*) = nullptr;
    int (*previous[4])() = {};
};
LibraryHooks hooks;

// Writes the lowest byte first and drops what doesn't fit: 258 in 2 bytes becomes 2, 1. Callers
// cast a negative int to 32 bits first, so -1 becomes four 0xff bytes.
void Put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Reads little-endian fields from a loaded file; `Need` says when the file ends too early.
class Reader {
  public:
    // Keeps a reference, so the buffer must outlive the reader.
    explicit Reader(const core::Buffer& data) : data(data) {}
    // Subtracting keeps a large `bytes` from overflowing a sum; it relies on the position never
    // passing the end.
    bool Has(std::size_t bytes) const { return data.size() - position >= bytes; }
    // Does no bounds check: the caller must have asked Has for these bytes first. At most 8 bytes
    // fit the result.
    std::uint64_t Get(int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint64_t>(data[position + i]) << (8 * i);
        position += static_cast<std::size_t>(bytes);
        return value;
    }
    // Going through the unsigned 32-bit value restores negative numbers: 0xffffffff reads as -1.
    std::int32_t GetInt() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Get(4))); }
    bool AtEnd() const { return position == data.size(); }
    std::size_t Position() const { return position; }

  private:
    const core::Buffer& data;
    std::size_t position = 0;
};

// Rounds up to whole bytes: 0 buttons take 0 bytes, 8 take 1 and 9 take 2.
std::size_t ButtonBytes(int buttons) {
    return (static_cast<std::size_t>(buttons) + 7) / 8;
}

// The bytes of one frame after its index, for a recording with these joysticks.
std::size_t FixedFrameBytes(const std::vector<int>& joysticks) {
    // Clock, flags, keys and the five integers come to 49 bytes. One joystick with 10 buttons adds
    // 2 + 1, and the typed count 2 more, giving 54.
    std::size_t bytes = 8 + 4 + 1 + keyBytes + 4 * 5;
    for (int buttons : joysticks)
        bytes += ButtonBytes(buttons) + 1;
    // The last 2 bytes are the count of typed characters; the characters themselves vary in number
    // and are checked separately.
    return bytes + 2;
}

} // namespace

namespace replay {

// The frame count lands at byte 10, after the 8-byte magic and 2-byte version, where Close
// overwrites it. Each joystick's button count must fit one byte.
std::string EncodeHeader(const std::vector<int>& joysticks, std::uint32_t frameCount) {
    std::string out(magic, sizeof magic);
    Put(out, formatVersion, 2);
    Put(out, frameCount, 4);
    Put(out, joysticks.size(), 1);
    for (int buttons : joysticks)
        Put(out, static_cast<std::uint64_t>(buttons), 1);
    return out;
}

std::string EncodeFrame(std::uint32_t index, const ReplayFrame& frame, const std::vector<int>& joysticks) {
    const DeviceState& devices = frame.devices;
    std::string out;
    Put(out, index, 4);
    Put(out, static_cast<std::uint64_t>(frame.clock.counter), 8);
    Put(out, static_cast<std::uint32_t>(frame.clock.framesPerSecond), 4);
    Put(out, (frame.clock.closeRequested ? 1 : 0) | (frame.dialogStep ? 2 : 0), 1);
    char keys[keyBytes] = {};
    // Key code 10, for example, sets bit 2 of byte 1.
    for (std::size_t code = 0; code < devices.keys.size(); ++code)
        if (devices.keys[code]) keys[code / 8] = static_cast<char>(keys[code / 8] | (1 << (code % 8)));
    out.append(keys, keyBytes);
    for (int value :
         {devices.keyShifts, devices.mouseX, devices.mouseY, devices.mouseWheel, devices.mouseButtons})
        Put(out, static_cast<std::uint32_t>(value), 4);
    // Laid out as the header says, whatever the devices reported this frame.
    for (std::size_t j = 0; j < joysticks.size(); ++j) {
        // The size comes from the header's button count, not this frame's, because Load computes
        // one fixed size for every frame. Buttons missing this frame stay 0.
        std::string bits(ButtonBytes(joysticks[j]), '\0');
        if (j < devices.joysticks.size()) {
            const DeviceState::Joystick& joystick = devices.joysticks[j];
            for (std::size_t k = 0; k < joystick.buttons.size() && k < bits.size() * 8; ++k)
                if (joystick.buttons[k]) bits[k / 8] = static_cast<char>(bits[k / 8] | (1 << (k % 8)));
            int stick = 0;
            for (int d = 0; d < 4; ++d)
                if (joystick.stick[d]) stick |= 1 << d;
            out += bits;
            Put(out, static_cast<std::uint64_t>(stick), 1);
        } else {
            // A joystick that is gone this frame still fills its place with zeros, or the fields
            // after it would shift.
            out += bits;
            Put(out, 0, 1);
        }
    }
    // The limit keeps the count within its 2 bytes and within what Load accepts.
    const std::size_t typed = std::min(devices.typed.size(), maximumTypedPerFrame);
    Put(out, typed, 2);
    for (std::size_t i = 0; i < typed; ++i) {
        Put(out, static_cast<std::uint32_t>(devices.typed[i].character), 4);
        // Just the low byte of the key code is kept, so a replayed one lies in 0..255.
        Put(out, static_cast<std::uint64_t>(devices.typed[i].scancode & 0xff), 1);
    }
    return out;
}

// Walks the file once from start to end, asking the reader for enough bytes before each group of
// fields, since Get itself doesn't check.
Recording Load(const std::string& path) {
    const std::string file = "The replay file " + path;
    // Regular files only (a FIFO would block the run), read whole within the largest size a
    // recording can have: four billion frames are more than any run records.
    core::Buffer data;
    std::string why;
    if (!core::ReadRegularFile(path, maxRecordingBytes, data, why)) {
        // The cause arrives as text, so it is matched against the C library's own wording for a
        // missing or forbidden file.
        if (why == "not a regular file" || why == std::strerror(ENOENT) || why == std::strerror(EACCES))
            throw Exception(file + " couldn't be opened.", "Does it exist?");
        throw Exception(file + " couldn't be read: " + why + ".", "Is it readable?");
    }

    Reader in(data);
    // The length is tested first so the comparison can't read past a shorter file.
    if (!in.Has(sizeof magic) || std::memcmp(data.data(), magic, sizeof magic) != 0)
        throw Exception(file + " is not a recording.", "Wrong file?");
    in.Get(sizeof magic);
    if (!in.Has(2 + 4 + 1))
        throw Exception(file + " is truncated: its header is incomplete.", "Was it copied whole?");
    const auto version = static_cast<unsigned>(in.Get(2));
    // Tested before any later field is read, as another version may lay them out differently.
    if (version != formatVersion)
        throw Exception(file + " is of format version " + std::to_string(version) +
                            "; this engine reads version " + std::to_string(formatVersion) + ".",
                        "Recorded by another engine version?");
    const auto count = static_cast<std::uint32_t>(in.Get(4));
    Recording recording;
    const auto joysticks = static_cast<int>(in.Get(1));
    if (joysticks > MAX_JOYSTICKS || !in.Has(static_cast<std::size_t>(joysticks)))
        throw Exception(file + " is damaged: its joystick list is wrong.", "Was it copied whole?");
    for (int j = 0; j < joysticks; ++j) {
        const auto buttons = static_cast<int>(in.Get(1));
        // This bound also keeps a joystick's button bits within the single 64-bit value they are
        // read into below.
        if (buttons > MAX_JOYSTICK_BUTTONS)
            throw Exception(file + " is damaged: joystick " + std::to_string(j) + " has " +
                                std::to_string(buttons) + " buttons.",
                            "Was it copied whole?");
        recording.joysticks.push_back(buttons);
    }
    if (count == unfinished)
        throw Exception(file + " was never finished.", "Did the recorded run stop without closing it?");

    const std::size_t fixed = FixedFrameBytes(recording.joysticks);
    // Frames are appended as they are found, with no space reserved from the header's count, so a
    // damaged count fails at the first missing frame rather than by asking for too much memory.
    for (std::uint32_t index = 0; index < count; ++index) {
        const std::string where = " frame " + std::to_string(index) + " of " + std::to_string(count);
        // One test covers the index and all fixed fields, up to and including the typed count.
        if (!in.Has(4 + fixed))
            throw Exception(file + " is truncated: it ends in" + where + ".", "Was it copied whole?");
        const auto numbered = static_cast<std::uint32_t>(in.Get(4));
        // A wrong index shows that bytes were lost or added earlier, which the size test alone
        // would miss.
        if (numbered != index)
            throw Exception(file + " is damaged:" + where + " is numbered " + std::to_string(numbered) + ".",
                            "Was it copied whole?");
        ReplayFrame frame;
        frame.clock.counter = static_cast<std::int64_t>(in.Get(8));
        frame.clock.framesPerSecond = in.GetInt();
        const auto flags = static_cast<unsigned>(in.Get(1));
        frame.clock.closeRequested = (flags & 1) != 0;
        frame.dialogStep = (flags & 2) != 0;
        DeviceState& devices = frame.devices;
        for (std::size_t b = 0; b < keyBytes; ++b) {
            const auto bits = static_cast<unsigned>(in.Get(1));
            // The 128th bit has no key and is skipped.
            for (std::size_t bit = 0; bit < 8; ++bit)
                if (b * 8 + bit < devices.keys.size()) devices.keys[b * 8 + bit] = (bits >> bit) & 1;
        }
        devices.keyShifts = in.GetInt();
        devices.mouseX = in.GetInt();
        devices.mouseY = in.GetInt();
        devices.mouseWheel = in.GetInt();
        devices.mouseButtons = in.GetInt();
        for (int buttons : recording.joysticks) {
            DeviceState::Joystick joystick;
            joystick.buttons.resize(static_cast<std::size_t>(buttons));
            std::uint64_t bits = in.Get(static_cast<int>(ButtonBytes(buttons)));
            for (int k = 0; k < buttons; ++k)
                joystick.buttons[static_cast<std::size_t>(k)] = (bits >> k) & 1;
            const auto stick = static_cast<unsigned>(in.Get(1));
            for (int d = 0; d < 4; ++d)
                joystick.stick[static_cast<std::size_t>(d)] = (stick >> d) & 1;
            devices.joysticks.push_back(std::move(joystick));
        }
        const auto typed = static_cast<std::size_t>(in.Get(2));
        if (typed > maximumTypedPerFrame)
            throw Exception(file + " is damaged:" + where + " has " + std::to_string(typed) +
                                " typed characters.",
                            "Was it copied whole?");
        // Each character takes 5 bytes: 4 for the character and 1 for its key code.
        if (!in.Has(typed * 5))
            throw Exception(file + " is truncated: it ends in" + where + ".", "Was it copied whole?");
        for (std::size_t i = 0; i < typed; ++i) {
            const int character = in.GetInt();
            const int scancode = static_cast<int>(in.Get(1));
            devices.typed.push_back({character, scancode});
        }
        recording.frames.push_back(std::move(frame));
    }
    if (!in.AtEnd())
        throw Exception(file + " holds more than the " + std::to_string(count) + " frames its header counts.",
                        "Was it written by two runs at once?");
    return recording;
}

} // namespace replay

Recorder::Recorder(std::string path) : path(std::move(path)) {
    // Asked once, before the header is written, because the header and every frame's layout depend
    // on these counts.
    joysticks = live.JoystickButtonCounts();
    file = core::OpenFile(this->path, "wb");
    if (!file) throw Exception("The recording " + this->path + " couldn't be created.", std::strerror(errno));
    const std::string header = replay::EncodeHeader(joysticks, unfinished);
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size() || std::fflush(file) != 0) {
        // The destructor doesn't run when a constructor throws, so the file is closed here.
        std::fclose(file);
        file = nullptr;
        throw Exception("The recording " + this->path + " couldn't be written.", "Is the disk full?");
    }
    // Installed last, so a constructor that throws leaves the library's callbacks as they were.
    hooks.Install(true);
}

Recorder::~Recorder() {
    hooks.Remove();
    // Close can throw, and an exception must not leave a destructor.
    try {
        Close(); // a run that failed keeps its frames, replayable up to the failure
    } catch (const Exception&) {
        // Nothing to tell at teardown: the frames written so far stay.
    }
}

// Answers with the counts already in the header, so the input manager and the file agree.
std::vector<int> Recorder::JoystickButtonCounts() {
    return joysticks;
}

// Writes nothing: the reading is kept for the records that Poll and DialogStep write until the
// next call.
FrameClock Recorder::Clock(const FrameClock& liveClock) {
    clock = liveClock;
    return clock;
}

// Does nothing once the file is closed. Flushing each record hands it to the system at once, so a
// later crash of the game doesn't lose it, and the index advances only after a full write.
void Recorder::Write(const ReplayFrame& frame) {
    if (!file) return;
    const std::string bytes = replay::EncodeFrame(written, frame, joysticks);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0)
        throw Exception("The recording " + path + " couldn't be written.", "Is the disk full?");
    ++written;
}

void Recorder::Poll(DeviceState& state) {
    live.Poll(state);
    // The caught characters are both recorded and, through Apply, put into the library's buffer,
    // so the game reads exactly what the file holds.
    state.typed = LibraryHooks::TakeCaught();
    LibraryHooks::Apply(state);
    Write({clock, state, false});
}

// A dialog may take many steps within one frame; each gets its own record and index but carries
// that frame's clock.
void Recorder::DialogStep() {
    // The dialog reads what it is given, as a frame does, and the step is recorded like one.
    ReplayFrame step{clock, {}, true};
    live.Poll(step.devices);
    step.devices.typed = LibraryHooks::TakeCaught();
    LibraryHooks::Apply(step.devices);
    Write(step);
}

// Runs from Finish and again from the destructor; the second call finds no file and returns.
void Recorder::Close() {
    if (!file) return;
    // Moves to byte 10, just past the magic and version, to replace the placeholder count.
    bool ok = std::fseek(file, static_cast<long>(sizeof magic + 2), SEEK_SET) == 0;
    std::string count;
    Put(count, written, 4);
    ok = ok && std::fwrite(count.data(), 1, count.size(), file) == count.size();
    // fclose stands first so that it runs even after an earlier failure.
    ok = std::fclose(file) == 0 && ok;
    // Cleared before the throw, so the destructor won't close the file a second time.
    file = nullptr;
    if (!ok) throw Exception("The recording " + path + " couldn't be completed.", "Is the disk full?");
}

void Recorder::Finish(int /*framesRun*/) {
    Close();
}

// The parameter has been moved from by the time the file is loaded, hence this->path; `path` must
// stay declared before `recording`.
Player::Player(std::string path) : path(std::move(path)), recording(replay::Load(this->path)) {
    // With 3 frames and 2 dialog steps this is 3, while the recording holds 5 records.
    frameCount = static_cast<int>(std::count_if(recording.frames.begin(), recording.frames.end(),
                                                [](const ReplayFrame& frame) { return !frame.dialogStep; }));
    // Comes after loading, so a file that fails to load leaves the hooks untouched; false means
    // live characters are dropped.
    hooks.Install(false);
}

Player::~Player() {
    hooks.Remove();
}

std::vector<int> Player::JoystickButtonCounts() {
    return recording.joysticks;
}

// Takes the next record, which must be a frame. Running out of records, or meeting a dialog step,
// means the game has gone another way than the recorded run.
FrameClock Player::Clock(const FrameClock& live) {
    if (next >= recording.frames.size())
        throw Exception("The replay " + path + " ended after " + std::to_string(FrameCount()) +
                            " frames, but the game is still running.",
                        rerecordHint);
    if (recording.frames[next].dialogStep)
        throw Exception("The replay " + path + " has input for a dialog after frame " +
                            std::to_string(played) + ", but no dialog is open there.",
                        rerecordHint);
    // `current` stays on this frame while DialogStep moves `next` further on.
    current = next++;
    ++played;
    FrameClock clock = recording.frames[current].clock;
    // The window's close button still ends a replay early.
    if (live.closeRequested && !clock.closeRequested) closedLive = true;
    // Either request closes the game; when it came only from the live window, closedLive makes
    // Finish accept the shorter run.
    clock.closeRequested = clock.closeRequested || live.closeRequested;
    return clock;
}

void Player::Poll(DeviceState& state) {
    // `current` starts at 0, so without this test an early call would quietly read the first
    // record.
    if (played == 0) throw Exception("The replay's devices were read before its clock.", "Logic error?");
    state = recording.frames[current].devices;
    // Sets the library's own modifier flags, so code that reads them directly sees the recorded
    // ones.
    key_shifts = state.keyShifts;
    LibraryHooks::Apply(state);
}

// Takes one record without touching `current` or `played`, so the frame's clock and devices stay
// in place for Poll and NextQuietCounter.
void Player::DialogStep() {
    if (next >= recording.frames.size() || !recording.frames[next].dialogStep)
        throw Exception("The replay " + path + " has no more input for the dialog open in frame " +
                            std::to_string(played) + ".",
                        rerecordHint);
    const DeviceState& step = recording.frames[next++].devices;
    key_shifts = step.keyShifts;
    LibraryHooks::Apply(step);
}

// Counts from `current`, not from the record before `next`, which may be a dialog step. A last
// counter of 30,000,000 gives 45,000,000.
std::int64_t Player::NextQuietCounter() const {
    if (played == 0) return 0;
    return recording.frames[current].clock.counter + QuietFrames::periodNanoseconds;
}

// `framesRun` is compared with the count of frames, leaving dialog steps out.
void Player::Finish(int framesRun) {
    if (framesRun != FrameCount() && !closedLive)
        throw Exception("The game ended after " + std::to_string(framesRun) + " frames, but the replay " +
                            path + " has " + std::to_string(FrameCount()) + " frames.",
                        rerecordHint);
}

void QuietFrames::DialogStep() {
    throw Exception("A dialog that waits for input (DoDialog, Popup, Alert) can't run without a window.",
                    "Step a dialog with Update in tests, or replay a recording that answers it?");
}

// Ignores the live clock, its close request included. From a start of 0 the counters run 0,
// 15,000,000, 30,000,000.
FrameClock QuietFrames::Clock(const FrameClock& /*live*/) {
    return {start + frame++ * periodNanoseconds, 0, false};
}
