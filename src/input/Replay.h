// Recording and replaying a run: every frame's device state and clock readings go to a file, and
// a replay reads them back instead of the devices and the clock, so the run repeats exactly.
//
// The file (little-endian throughout):
//   header  "TOVIKRPL", u16 version (1), u32 frame count (0xffffffff until the recording is
//           closed), u8 joystick count, then u8 button count per joystick
//   frame   u32 frame index (from 0), i64 clock counter (nanoseconds), i32 frames per second,
//           u8 flags (1: the window's close button was pressed; 2: not a frame but a step of a
//           dialog that held the frame loop, whose mouse and typed characters it carries), 16 bytes of held
//           keys (bit code % 8 of byte code / 8), i32 modifier flags, i32 mouse x, y, wheel, buttons, per
//           joystick its buttons (one bit each, rounded up to whole bytes) and u8 stick bits (1 up, 2 down, 4
//           left, 8 right), u16 count of typed characters and per character i32 character, u8 key code
// The frame count counts dialog steps too. Nothing follows the last frame.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "input/Input.h"

// What scripts can observe of time in one frame.
struct FrameClock {
    std::int64_t counter = 0; // the high-resolution counter, in nanoseconds
    int framesPerSecond = 0;  // the figure drawn on screen
    bool closeRequested = false;
};

struct ReplayFrame {
    FrameClock clock;
    DeviceState devices;
    bool dialogStep = false; // a step of a modal dialog rather than a frame
};

namespace replay {

inline constexpr std::uint16_t formatVersion = 1;
inline constexpr std::size_t maximumTypedPerFrame = 4096;

// Encodes and decodes whole files; `joysticks` holds each joystick's button count.
std::string EncodeHeader(const std::vector<int>& joysticks, std::uint32_t frameCount);
std::string EncodeFrame(std::uint32_t index, const ReplayFrame& frame, const std::vector<int>& joysticks);

struct Recording {
    std::vector<int> joysticks;
    std::vector<ReplayFrame> frames;
};
// Reads a whole recording; throws Exception naming `path` and what is wrong (missing, not a
// recording, another version, unfinished, truncated, frames out of order, data after the end).
Recording Load(const std::string& path);

} // namespace replay

// The seam the engine reads each frame through: the clock first, then the devices (Poll, through
// the input manager); Finish when the frame loop has ended normally.
class FrameSource : public IDeviceSource {
  public:
    // This frame's clock; `live` is what the engine read itself.
    virtual FrameClock Clock(const FrameClock& live) = 0;
    // Throws Exception when the run did not end where the recording did (replay) or the file
    // cannot be completed (recording).
    virtual void Finish(int framesRun) = 0;
    // One step of a dialog that holds the frame loop (DoDialog, Popup, Alert): puts the step's
    // mouse and typed characters where the dialog reads them. Throws Exception when there is
    // no input for it. The live devices need nothing: the library reads them itself.
    virtual void DialogStep() {}
};

// Reads the library's devices and writes each frame to a file as it goes, so a run that fails
// still leaves its frames behind.
class Recorder : public FrameSource {
  public:
    // Opens the file (throws Exception when it cannot be written) and starts catching typed
    // characters so each frame records exactly those its scripts and dialogs see.
    explicit Recorder(std::string path);
    ~Recorder() override;
    std::vector<int> JoystickButtonCounts() override;
    void Poll(DeviceState& state) override;
    FrameClock Clock(const FrameClock& live) override;
    void Finish(int framesRun) override;
    void DialogStep() override;

  private:
    void Close();
    void Write(const ReplayFrame& frame);

    std::string path;
    std::FILE* file = nullptr;
    LiveDevices live;
    std::vector<int> joysticks;
    FrameClock clock;
    std::uint32_t written = 0;
};

// Gives back a recording frame by frame; live typed characters are dropped while it plays.
class Player : public FrameSource {
  public:
    // Loads the whole file first: a broken file fails here, before anything runs. The window's
    // close button ends a replay early without a failure: the player stopped watching.
    explicit Player(std::string path);
    ~Player() override;
    std::vector<int> JoystickButtonCounts() override;
    void Poll(DeviceState& state) override;
    FrameClock Clock(const FrameClock& live) override;
    void Finish(int framesRun) override;
    void DialogStep() override;

    // Frames only, not the dialog steps between them.
    int FrameCount() const { return frameCount; }
    int FramesPlayed() const { return played; }
    // The counter of a quiet frame that follows the frames played: one timer period after the
    // last one's (0 when none was played).
    std::int64_t NextQuietCounter() const;

  private:
    std::string path;
    replay::Recording recording;
    int frameCount = 0;
    std::size_t next = 0;    // the record read next
    std::size_t current = 0; // the frame Poll reads
    int played = 0;
    bool closedLive = false; // the window's close button ended the replay early
};

// No device touched and a clock that advances one timer period (15 ms) a frame from 0: frames
// for a game run without a window, the same on every run.
class QuietFrames : public FrameSource {
  public:
    // The first frame's counter is `start` nanoseconds.
    explicit QuietFrames(std::int64_t start = 0) : start(start) {}
    std::vector<int> JoystickButtonCounts() override { return {}; }
    void Poll(DeviceState& state) override { state = DeviceState{}; }
    FrameClock Clock(const FrameClock& live) override;
    void Finish(int /*framesRun*/) override {}
    // Throws: nothing answers a dialog that waits for input.
    void DialogStep() override;

    static constexpr std::int64_t periodNanoseconds = 15'000'000;

  private:
    std::int64_t start;
    std::int64_t frame = 0;
};
