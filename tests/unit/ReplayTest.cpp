// Recordings: the file round trip, what a broken file says, the recorder over the library's
// devices, and the input manager fed by a replay.
#include <allegro.h>
#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "TempFolder.h"
#include "core/Exception.h"
#include "input/Input.h"
#include "input/Replay.h"

namespace {

// Builds recordings in memory with EncodeHeader and EncodeFrame, writes them to a temporary folder
// and reads them back through Load or a Player. The plain tests compare decoded fields and error
// texts. The fixture tests work on Allegro's global device variables: a Recorder copies them into
// a file, and a Player hands a file's entries to Input or to a dialog instead. For both, Clock
// opens a frame and must come before the Poll or Update that uses its devices, and Finish closes
// the run with the number of frames played. Those globals outlive a test, so the fixture resets
// them.
int PollNothing() {
    return 0;
}
// Only the poll entry is filled, and its zero result is what Allegro takes as success. The init
// and exit entries are null, so the driver is assigned directly and not installed through the
// library.
JOYSTICK_DRIVER standInDriver = {0,           "Stand-in", "Stand-in", "Stand-in", nullptr, nullptr,
                                 PollNothing, nullptr,    nullptr,    nullptr,    nullptr};

// A frame with a bit of everything: keys, modifiers, the mouse, two joysticks, typed characters.
ReplayFrame RichFrame(std::int64_t counter) {
    ReplayFrame frame;
    // The three values are the counter, the frames per second and the close request, as the round
    // trip test reads them back.
    frame.clock = {counter, 61, true};
    frame.devices.keys[KEY_A] = 1;
    frame.devices.keys[KEY_ESC] = 1;
    // Allegro's KEY_MAX is 127, so 126 is the last key index and covers the end of the key table.
    frame.devices.keys[126] = 1;
    frame.devices.keyShifts = KB_SHIFT_FLAG;
    // The negative position and wheel value show that the sign is kept by the file.
    frame.devices.mouseX = -3;
    frame.devices.mouseY = 479;
    frame.devices.mouseWheel = -2;
    frame.devices.mouseButtons = 5;
    // The button counts, 3 and 10, must agree with twoJoysticks, because the header and each frame
    // are encoded from that list.
    frame.devices.joysticks = {{{true, false, true}, {true, false, false, true}},
                               {std::vector<bool>(10, false), {false, true, true, false}}};
    // Button 9 is the last of ten and lies past the first eight, so a reader that stopped after
    // one byte of buttons would lose it.
    frame.devices.joysticks[1].buttons[9] = true;
    // The second character is above 0x7f and has no key code, so neither an ASCII character nor a
    // key is taken for granted.
    frame.devices.typed = {{'a', KEY_A}, {0x00df, 0}};
    return frame;
}

const std::vector<int> twoJoysticks{3, 10};

// Encodes the frames under a header that counts them, numbering them from 0 in order. Load checks
// both the count and the numbers, so tests of damage start from these bytes and change one thing.
std::string RecordingBytes(const std::vector<ReplayFrame>& frames, const std::vector<int>& joysticks) {
    std::string bytes = replay::EncodeHeader(joysticks, static_cast<std::uint32_t>(frames.size()));
    for (std::size_t i = 0; i < frames.size(); ++i)
        bytes += replay::EncodeFrame(static_cast<std::uint32_t>(i), frames[i], joysticks);
    return bytes;
}

// Returns the message of the Exception that Load throws. A file that loads gives "no error", which
// matches no expected message, so the comparison fails with a readable text. Other exception types
// pass through and fail the test.
std::string LoadError(const std::string& path) {
    try {
        replay::Load(path);
    } catch (const Exception& error) {
        return error.Message();
    }
    return "no error";
}

TEST(ReplayFile, EveryFieldSurvivesTheRoundTrip) {
    TempFolder temp;
    ReplayFrame quiet;
    // Even a frame without input needs one entry per joystick, with 3 and 10 buttons, to fit the
    // header's list.
    quiet.devices.joysticks = {{std::vector<bool>(3, false), {}}, {std::vector<bool>(10, false), {}}};
    // The counter 1'234'567'890'123 does not fit in 32 bits, so a narrower field would change it.
    WriteBytes(temp / "run.rec", RecordingBytes({RichFrame(1'234'567'890'123), quiet}, twoJoysticks));

    const replay::Recording recording = replay::Load(temp / "run.rec");
    EXPECT_EQ(recording.joysticks, twoJoysticks);
    ASSERT_EQ(recording.frames.size(), 2u);
    const ReplayFrame expected = RichFrame(1'234'567'890'123);
    const ReplayFrame& read = recording.frames[0];
    EXPECT_EQ(read.clock.counter, expected.clock.counter);
    EXPECT_EQ(read.clock.framesPerSecond, 61);
    EXPECT_TRUE(read.clock.closeRequested);
    EXPECT_EQ(read.devices.keys, expected.devices.keys);
    EXPECT_EQ(read.devices.keyShifts, KB_SHIFT_FLAG);
    EXPECT_EQ(read.devices.mouseX, -3);
    EXPECT_EQ(read.devices.mouseY, 479);
    EXPECT_EQ(read.devices.mouseWheel, -2);
    EXPECT_EQ(read.devices.mouseButtons, 5);
    ASSERT_EQ(read.devices.joysticks.size(), 2u);
    for (std::size_t j = 0; j < 2; ++j) {
        EXPECT_EQ(read.devices.joysticks[j].buttons, expected.devices.joysticks[j].buttons) << j;
        EXPECT_EQ(read.devices.joysticks[j].stick, expected.devices.joysticks[j].stick) << j;
    }
    EXPECT_EQ(read.devices.typed, expected.devices.typed);
    // The second frame is quiet after a rich one, which shows that the close request, keys and
    // characters of frame 0 do not carry over.
    EXPECT_FALSE(recording.frames[1].clock.closeRequested);
    EXPECT_EQ(recording.frames[1].devices.keys, quiet.devices.keys);
    EXPECT_TRUE(recording.frames[1].devices.typed.empty());
}

TEST(ReplayFile, BrokenFilesSayWhatIsWrongAndName) {
    TempFolder temp;
    const std::string good = RecordingBytes({RichFrame(1), RichFrame(2), RichFrame(3)}, twoJoysticks);
    const std::size_t header = replay::EncodeHeader(twoJoysticks, 3).size();
    // The three frames differ only in their counter, so this one size locates all of them: frame 1
    // starts at header + frame.
    const std::size_t frame = replay::EncodeFrame(0, RichFrame(1), twoJoysticks).size();
    // Copies the good bytes and changes one, leaving the original intact for the next case. Offset
    // 8 holds the version, offset 10 the low byte of the frame count, offset 16 a joystick's
    // button count, and header + frame the low byte of frame 1's number.
    auto patched = [&](std::size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
        std::string message; // after "The replay file PATH "
    } cases[] = {
        {"empty", "", "is not a recording."},
        {"another file", "GIF89a..........", "is not a recording."},
        {"header cut", good.substr(0, 12), "is truncated: its header is incomplete."},
        {"version", patched(8, 2), "is of format version 2; this engine reads version 1."},
        {"unfinished", RecordingBytes({}, {}).substr(0, 10) + std::string("\xff\xff\xff\xff\0", 5),
         "was never finished."},
        {"cut in a frame", good.substr(0, header + frame + 7), "is truncated: it ends in frame 1 of 3."},
        {"cut in the characters", good.substr(0, header + frame - 3),
         "is truncated: it ends in frame 0 of 3."},
        {"frame out of order", patched(header + frame, 7), "is damaged: frame 1 of 3 is numbered 7."},
        {"more than counted", good + "x", "holds more than the 3 frames its header counts."},
        {"fewer counted", patched(10, 2), "holds more than the 2 frames its header counts."},
        {"too many buttons", patched(16, 40), "is damaged: joystick 1 has 40 buttons."},
    };
    // Each case overwrites the same file, and its name is printed on failure because the path is
    // the same for all.
    for (const auto& c : cases) {
        WriteBytes(temp / "bad.rec", c.bytes);
        EXPECT_EQ(LoadError(temp / "bad.rec"), "The replay file " + (temp / "bad.rec") + " " + c.message)
            << c.name;
    }
    EXPECT_EQ(LoadError(temp / "missing.rec"),
              "The replay file " + (temp / "missing.rec") + " couldn't be opened.");

    // Every cut inside the last frame, from its first byte to one byte short of the end (inside
    // its last typed character), names that frame; none is read past its end.
    const std::size_t last = good.size() - replay::EncodeFrame(2, RichFrame(3), twoJoysticks).size();
    for (std::size_t length = last; length < good.size(); ++length) {
        WriteBytes(temp / "cut.rec", good.substr(0, length));
        EXPECT_EQ(LoadError(temp / "cut.rec"),
                  "The replay file " + (temp / "cut.rec") + " is truncated: it ends in frame 2 of 3.")
            << "cut to " << length << " of " << good.size() << " bytes";
    }
}

class Replaying : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // Having a driver but no joysticks lets the recorder poll on a machine without devices and
        // gives a recording with an empty joystick list.
        joystick_driver = &standInDriver;
        num_joysticks = 0;
    }
    void TearDown() override {
        for (int code = 0; code < KEY_MAX; ++code)
            key[code] = 0;
        mouse_x = 0;
        mouse_y = 0;
        mouse_b = 0;
        num_joysticks = 0;
        joystick_driver = nullptr;
        ScriptFixture::TearDown();
    }
};

TEST_F(Replaying, TheRecorderWritesWhatTheLibrarySawEachFrameAndItsCount) {
    const std::string path = *temp / "run.rec";
    {
        // The enclosing block destroys the recorder before the finished file is loaded below.
        Recorder recorder(path);
        DeviceState state;
        for (int frame = 0; frame < 3; ++frame) {
            // B is down in frame 1 only, so a state written one frame early or late would be
            // noticed.
            key[KEY_B] = frame == 1 ? 1 : 0;
            mouse_x = 10 * frame;
            recorder.Clock({1000 + frame, frame, false});
            recorder.Poll(state);
        }
        // Unfinished until the recorder closes it.
        EXPECT_EQ(LoadError(path), "The replay file " + path + " was never finished.");
        recorder.Finish(3);
    }
    const replay::Recording recording = replay::Load(path);
    ASSERT_EQ(recording.frames.size(), 3u);
    EXPECT_TRUE(recording.joysticks.empty());
    for (int frame = 0; frame < 3; ++frame) {
        const ReplayFrame& read = recording.frames[static_cast<std::size_t>(frame)];
        EXPECT_EQ(read.clock.counter, 1000 + frame);
        EXPECT_EQ(read.clock.framesPerSecond, frame);
        EXPECT_EQ(read.devices.keys[KEY_B], frame == 1 ? 1 : 0);
        EXPECT_EQ(read.devices.mouseX, 10 * frame);
    }
}

TEST_F(Replaying, TheInputManagerSeesTheRecordingNotTheLibrary) {
    const std::string path = *temp / "run.rec";
    std::vector<ReplayFrame> frames(4);
    for (auto& frame : frames)
        frame.devices.joysticks = {{std::vector<bool>(3, false), {}}};
    frames[1].devices.keys[KEY_C] = 1;
    frames[2].devices.keys[KEY_C] = 1;
    frames[2].devices.joysticks[0].buttons[2] = true;
    frames[2].devices.mouseX = 33;
    // Without a keyboard driver the library's character buffer does not work: nothing is put there.
    frames[2].devices.typed = {{'z', KEY_Z}};
    WriteBytes(path, RecordingBytes(frames, {3}));

    Player player(path);
    Input input(*game);
    // The source is set before Initialize, so that the joystick count below comes from the
    // recording.
    input.SetSource(&player);
    input.Initialize();
    EXPECT_EQ(input.JoystickTotal(), 1); // from the recording; the library has none
    key[KEY_D] = 1;                      // a live key is never seen
    // C is up, down, down, up over the four frames, and each state follows from a frame and the
    // one before it.
    const ButtonState expected[] = {ButtonState::Released, ButtonState::JustPressed, ButtonState::Pressed,
                                    ButtonState::JustReleased};
    for (int frame = 0; frame < 4; ++frame) {
        // Clock moves the player to the next frame, and Update then reads that frame's devices.
        EXPECT_EQ(player.Clock({}).counter, 0);
        input.Update(true);
        EXPECT_EQ(input.KeyState(KEY_C), expected[frame]) << frame;
        EXPECT_EQ(input.KeyState(KEY_D), ButtonState::Released) << frame;
        if (frame == 2) {
            EXPECT_EQ(input.JoystickButtonState(2, 0), ButtonState::JustPressed);
            EXPECT_EQ(input.MouseXY().x, 33);
        }
    }
    // Played through: one frame more is an error naming the file, as is stopping early.
    EXPECT_THROW(player.Clock({}), Exception);
    // The failed Clock call above adds no frame: the recording still ends after 4.
    EXPECT_NO_THROW(player.Finish(4));
    try {
        // Finish compares the count it is given with the recording's 4 frames, so 3 is refused
        // although every frame was played.
        player.Finish(3);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(),
                  "The game ended after 3 frames, but the replay " + path + " has 4 frames.");
    }
}

// Frames and dialog steps come each only where they are due: a dialog that asks for a step where
// the recording has a frame is refused and leaves that frame to the frame loop, and a frame asked
// for where the recording has a dialog step is refused.
TEST_F(Replaying, DialogStepsAndFramesAreTakenOnlyWhereTheyAreDue) {
    const std::string path = *temp / "run.rec";
    std::vector<ReplayFrame> frames(4);
    // Distinct counters tell which entry Clock returned: 2000 can only be entry 2.
    for (std::int64_t i = 0; i < 4; ++i)
        frames[i].clock.counter = 1000 * i;
    frames[1].dialogStep = true;
    frames[1].devices.mouseX = 5;
    frames[2].devices.mouseX = 33;
    frames[3].dialogStep = true;
    WriteBytes(path, RecordingBytes(frames, {}));

    Player player(path);
    EXPECT_EQ(player.Clock({}).counter, 0);
    player.DialogStep();
    // A dialog step puts the recorded mouse into the library's own state, where Allegro's dialogs
    // read it, whereas Poll fills a DeviceState.
    EXPECT_EQ(gui_mouse_x(), 5);
    try {
        player.DialogStep();
        ADD_FAILURE() << "a frame was taken as a dialog step";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(),
                  "The replay " + path + " has no more input for the dialog open in frame 1.");
    }
    // The refused step consumed nothing, so entry 2 is still next. Entries share one numbering,
    // which is why the errors speak of frame 1 for the dialog step and frame 2 for this frame.
    EXPECT_EQ(player.Clock({}).counter, 2000);
    DeviceState state;
    player.Poll(state);
    EXPECT_EQ(state.mouseX, 33);
    try {
        player.Clock({});
        ADD_FAILURE() << "a dialog step was taken as a frame";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "The replay " + path +
                                       " has input for a dialog after frame 2, but no dialog is open there.");
    }
}

} // namespace
