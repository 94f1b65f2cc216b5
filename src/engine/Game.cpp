/*
 * Starts the library, the display, the managers, the Lua state and the game's script, then repeats
 * frames until the running flag drops. A pass of Run collects garbage until a tick is due, waits
 * for it and calls RunFrame, which reads the clock, updates the managers, calls Core.Update and
 * draws into the double buffer. In watch mode a script error halts the game on an error screen
 * until a reload, F5 or a restart. Headless use builds the managers and the script state without a
 * window and leaves screenBitmap null. Managers are torn down before the Lua state.
 */
#include "engine/Game.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "core/Exception.h"
#include "core/FileWatch.h"
#include "core/GameTimer.h"
#include "core/Loggy.h"
#include "core/Platform.h"
#include "core/RunProfile.h"
#include "engine/DisplayOptions.h"
#include "engine/DisplayWatch.h"
#include "engine/ProfileOverlay.h"
#include "engine/ScriptApi.h"
#include "engine/WindowFocus.h"
#include "engine/WindowWaker.h"
#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "graphics/WindowIcon.h"
#include "input/Controls.h"
#include "input/Input.h"
#include "input/Replay.h"
#include "media/Media.h"
#include "screens/Screeny.h"
#include "script/Binding.h"
#include "script/ScriptHost.h"
#include "script/ScriptSampler.h"
#include "sound/Sample.h"
#include "state/State.h"
#include "world/Registration.h"

namespace {
// Touched by the library's window and timer threads, read by the main thread.
std::atomic<bool> closeRequested{false};
// RunFrame raises this once a frame; OnSecondPassed moves the count to framesPerSecond.
std::atomic<int> frameCounter{0};
std::atomic<int> framesPerSecond{0};

// Also the handler for the system's end requests, which may run inside a signal handler, so it
// must do no more than set the flag.
void OnCloseButton() {
    closeRequested = true;
}

void OnSecondPassed() {
    // Reading and clearing in one step loses no frame that the main thread counts at the same
    // moment.
    framesPerSecond = frameCounter.exchange(0);
}
END_OF_FUNCTION(OnSecondPassed)

// The double buffer goes to Core.Draw in the same borrowed box every frame, made once.
int PushDoubleBuffer(lua_State* L, void* context) {
    int& reference = *static_cast<int*>(context);
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
    return 1;
}

const script::ScriptTarget coreTable{};

// Expects the error message on top of the Lua stack, straight after the failed call, while the
// last traceback is still that call's.
[[noreturn]] void ThrowScriptFailure(lua_State* L) {
    Exception error(script::ErrorText(L, -1), "Syntax error?");
    error.SetTraceback(script::LastTraceback());
    throw error;
}

const char* const optionsFile = "Data/Game/Options.state";

// Runs under lua_cpcall, so a Lua error during the collection reaches CollectUntilTick as a result
// code. The collector is handed a test that tells it when a tick is pending.
int CollectWhileNoTickIsPending(lua_State* L) {
    auto* collector = static_cast<script::IdleCollector*>(lua_touserdata(L, 1));
    collector->Run(L, [] { return gametimer::PendingTicks() > 0; });
    return 0;
}
} // namespace

Game::Game(std::vector<std::string> arguments) : arguments(std::move(arguments)) {}

Game::~Game() {
    // First, because the report needs the script samples and its closing note goes to the debug
    // log.
    WriteProfile();
    WatchDisplayConnection(nullptr);
    gui::SetModalInput(nullptr);
    // The input manager first, then the screen manager: in list order. Screens' Destroy handlers
    // still run then, and must find neither manager once it is gone.
    for (auto& manager : managers) {
        if (manager.get() == input) input = nullptr;
        if (manager.get() == screeny) screeny = nullptr;
        manager.reset();
    }
    managers.clear();
    frames.reset();
    doubleBuffer.reset();
    screenBitmap.reset();
    defaultFont.reset();
    if (luaState) script::CloseState(luaState); // runs the releases still waiting, too
    luaState = nullptr;
    // The reporter's lambda captures this object, so it is taken out before the log and the object
    // go.
    media::SetReporter(nullptr);
    loggy.reset();
    SaveOptions();
    // Dropped only after the Lua state is closed, so code that runs during the closing still finds
    // the options.
    options.reset();
    objectRegistry.clear();
    absolutePath.clear();
    arguments.clear();
}

// The result points into objectRegistry: null for an unknown name, and dangling once the registry
// is cleared, as RestartGame does.
const std::string* Game::FindObjectPath(const std::string& name) const {
    const auto found = objectRegistry.find(name);
    return found == objectRegistry.end() ? nullptr : &found->second;
}

void Game::Fail() {
    DiscardOptions();
    script::StopScripts();
}

// With no frame source nothing happens here, not even the wait for a tick. A headless game takes
// the source's dialog step without waiting.
void Game::Step() {
    if (!frames) return;
    if (screenBitmap) gametimer::WaitForTick();
    frames->DialogStep();
}

void Game::Log(const std::string& text) {
    // Index 0 is the "Tovik" log, which OpenLogs must therefore open first. Text is dropped while
    // no logs are open.
    if (loggy) loggy->Write(text, 0);
}

void Game::LogToDebug(const std::string& text) {
    if (loggy) loggy->WriteNamed(text, "Debug");
}

void Game::SaveOptions() {
    // CreateScriptHost sets saveOptions only after the options file has loaded: a load that throws
    // leaves it false, and the file on disk is not overwritten.
    if (!options || !saveOptions) return;
    try {
        options->SaveToFile(absolutePath + optionsFile);
    } catch (const Exception& error) {
        // The logs are closed by now; the standard error stream still goes to Logs/stderr.log.
        std::fprintf(stderr, "%s (%s)\n", error.Message().c_str(), error.Reason().c_str());
    }
}

void Game::OpenLogs() {
    loggy = std::make_unique<Loggy>(absolutePath);
    const std::time_t now = std::time(nullptr);
    // The text from ctime ends with a newline, so what follows the banner starts on a line of its
    // own.
    const std::string banner = std::string("Tovik, version ") + engineVersion + " -- " + std::ctime(&now);
    loggy->Open("Tovik", banner + "---\n");
    loggy->Open("Debug", banner + "Debug Logging File\n---\n");
    loggy->Open("Script", banner + "Script Logging File\n---\n");
    // Every image or sound refused or converted on loading: one line naming the file and why, in
    // the debug log; a refusal on the terminal too, where the script error that follows it shows.
    media::SetReporter([this](const std::string& line, media::ReportKind kind) {
        if (loggy) loggy->WriteNamed(line + "\n", "Debug");
        if (kind != media::ReportKind::Refused) return;
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
}

// Must come before CreateScreenManager, which dereferences input. The order in the list is also
// the order of updating, drawing and teardown.
void Game::CreateInputManager() {
    auto manager = std::make_unique<Input>(*this);
    input = manager.get();
    managers.push_back(std::move(manager));
}

void Game::CreateScreenManager() {
    // At start-up, headless start-up and restart alike, luaState is still null here:
    // CreateScriptHost makes the state later.
    auto manager = std::make_unique<Screeny>(*this, *input, luaState);
    screeny = manager.get();
    managers.push_back(std::move(manager));
}

// Makes the Lua state, the options and the global Game, but runs no game script. With loadOptions
// false the options file is not read and saveOptions is not raised.
void Game::CreateScriptHost(bool loadOptions) {
    luaState = luaL_newstate();
    if (!luaState) throw Exception("The Lua state couldn't be allocated.", "Out of memory?");
    script::RememberMainThread(luaState);
    script::InstallReleaseAtClose(luaState);

    options = State::CreateWithEngineSerializers();
    if (loadOptions) {
        options->LoadFromFile(absolutePath + optionsFile);
        saveOptions = true;
    }

    // The set-up calls may leave values on the stack; restoring the height at the end drops them.
    const int stackHeight = lua_gettop(luaState);
    script::RegisterScriptApi(luaState);
    idleCollector.Install(luaState);
    script::AddModuleFolder(luaState, absolutePath + "Content/Lua/");
    script::SetTracebackFolder(absolutePath);
    script::PushObject(luaState, this, true, "Game");
    lua_setglobal(luaState, "Game");
    script::SetObjectRegistry(luaState, this);
    lua_settop(luaState, stackHeight);
}

// Needs a basePath with its trailing separator, since file names are appended directly. The game's
// script does not run yet: StartGameScriptHeadless does that.
void Game::InitializeHeadless(const std::string& basePath) {
    absolutePath = basePath;
    gui::StandInForWindow();
    gui::SetModalInput(this);
    OpenLogs();
    CreateInputManager();
    CreateScreenManager();
    for (auto& manager : managers)
        manager->Initialize();
    // No controls file: an empty set, as a game whose file names no controls.
    controls = std::make_unique<Controls>();
    CreateScriptHost(false);
    counterFrequency = gametimer::CounterFrequency();
}

void Game::StartGameScriptHeadless() {
    RunGameScript();
    const std::string controlsFile = absolutePath + "Data/Game/Controls.xml";
    // Without the file, the empty set made by InitializeHeadless stays in use.
    if (std::filesystem::exists(core::PathOf(controlsFile))) controls = LoadControls(controlsFile);
}

void Game::LoadDefaultFontHeadless() {
    defaultFont = std::make_unique<Font>(absolutePath + "Content/Fonts/Font.pcx");
}

void Game::LoadOptionsHeadless() {
    options->LoadFromFile(absolutePath + optionsFile);
}

// Needs the input manager. It gets the new pointer before the assignment to frames destroys the
// old source, so it never holds a dead one; the pointer is taken before the move empties `source`.
void Game::SetFrameSource(std::unique_ptr<FrameSource> source) {
    input->SetSource(source.get());
    frames = std::move(source);
    input->Initialize();
}

// Runs frames back to back, with no wait or collection between them, and returns how many ran:
// with a count of 10, a close request seen in the third frame gives 3.
int Game::RunFrames(int count) {
    if (!doubleBuffer) doubleBuffer = std::make_unique<Bitmap>(640, 480, 0);
    running = true;
    int run = 0;
    while (run < count && running) {
        RunFrame();
        ++run;
    }
    return run;
}

// When neither variable is set, or both are empty, frames stays null and the game runs on live
// input and the live clock.
void Game::OpenFrameSource() {
    const char* record = std::getenv("TOVIK_RECORD");
    const char* replay = std::getenv("TOVIK_REPLAY");
    if (record && *record && replay && *replay)
        throw Exception("TOVIK_RECORD and TOVIK_REPLAY are both set.", "Record or replay, not both at once.");
    if (record && *record) {
        frames = std::make_unique<Recorder>(record);
        Log(std::string("Recording input to ") + record + ".\n");
    } else if (replay && *replay) {
        auto player = std::make_unique<Player>(replay);
        Log(std::string("Replaying input from ") + replay + " (" + std::to_string(player->FrameCount()) +
            " frames).\n");
        frames = std::move(player);
    }
}

// Each step leans on earlier ones: the folder gives the logs their place, the logs take the
// progress lines, ReadGameInfo supplies the title and icon for AdoptDisplay, and the managers
// exist before any script can run.
void Game::Initialize() {
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0)
        throw DeadlyException("Allegro couldn't be initialized.", allegro_error);

    absolutePath = core::ExecutableFolder();
    // The fallback asks the library for the program's name and replaces the file part with
    // nothing, which leaves the folder with its separator.
    if (absolutePath.empty()) {
        char executable[1024];
        get_executable_name(executable, sizeof executable);
        replace_filename(executable, executable, "", sizeof executable);
        absolutePath = executable;
    }

    OpenLogs();
    ReadGameInfo();
    Log(std::string("Allegro initialized (version ") + allegro_id + ").\n");
    Log("Operation system version: " + std::to_string(os_version) + "." + std::to_string(os_revision) + "\n");

    if (install_timer() != 0) throw Exception("Couldn't initialize timers.");
    Log("Timers initialized.\n");
    {
        const WindowWaker waker; // input set-up waits for the library's window thread
        if (install_mouse() < 0) throw Exception("Couldn't initialize mouse.");
        Log("Mouse initialized.\n");
        if (install_keyboard() != 0) throw Exception("Couldn't initialize keyboard.");
        Log("Keyboard initialized.\n");
        if (install_joystick(JOY_TYPE_AUTODETECT) != 0) throw Exception("Couldn't initialize joystick.");
        Log("Joystick initialized.\n");
    }
    if (install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) != 0) {
        // A machine without a sound device (Windows has no silent driver of its own) still runs
        // the game, without sound.
        if (install_sound(DIGI_NONE, MIDI_NONE, nullptr) != 0) throw Exception("Couldn't initialize sound.");
        LogToDebug("Found no sound device: the game runs without sound.\n");
    }
    Log("Sound initialized.\n");
    // Ahead of the graphics mode, so that a conflicting pair of variables stops the start before
    // the display is opened.
    OpenFrameSource();

    // The depth applies to modes set and bitmaps created afterwards, so it comes before both the
    // display and the double buffer.
    set_color_depth(desktop_color_depth());
    OpenDisplay();
    Log("Set graphics mode.\n");
    LogToDebug("Showing the game in " + display.Description() + ".\n");
    if (gfx_driver) LogToDebug(std::string("Graphics driver: ") + gfx_driver->ascii_name + ".\n");
    WatchDisplayConnection(this);
    // The library starts with no blender, and translucent sprite drawing without one crashes it;
    // a translucent blender at full strength draws opaquely.
    set_trans_blender(0, 0, 0, 255);
    set_color_conversion(COLORCONV_TOTAL);

    if (gametimer::Start() != 0) throw Exception("Couldn't initialize game timer.");
    Log("Game timer initialized.\n");

    doubleBuffer = std::make_unique<Bitmap>(Display::pictureWidth, Display::pictureHeight, 0);
    Log("Double buffer initialized.\n");
    screenBitmap = std::make_unique<Bitmap>(screen, true);
    Log("Bitmap `screen' copied to class `Bitmap'.\n");
    defaultFont = std::make_unique<Font>(absolutePath + "Content/Fonts/Font.pcx");
    Log("Default font loaded.\n");

    AdoptDisplay();
    // Asked to end by the system, the game ends as when its close button is pressed: options
    // saved, logs closed, exit code 0.
    core::CallOnEndRequest(OnCloseButton);
    // Pairs with END_OF_FUNCTION above: the library asks for both on code its timers call.
    LOCK_FUNCTION(OnSecondPassed);
    install_int(OnSecondPassed, 1000);

    CreateInputManager();
    MapMouseToPicture();
    if (frames) input->SetSource(frames.get());
    gui::SetModalInput(this);
    CreateScreenManager();
    for (auto& manager : managers)
        manager->Initialize();

    CreateScriptHost(true);
    counterFrequency = gametimer::CounterFrequency();
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--watch") watching = true;
        if (arguments[i] == "--profile" && i + 1 < arguments.size()) profileFile = arguments[i + 1];
        // The prefix is ten characters long, so "--profile=run.txt" leaves "run.txt". The last
        // such argument wins.
        if (arguments[i].rfind("--profile=", 0) == 0) profileFile = arguments[i].substr(10);
    }
    if (watching) {
        scriptWatch = std::make_unique<FileWatch>(absolutePath + "Content", ".lua");
        NoteForMaker("Watching the game's scripts: a saved script is run again.");
    }
    StartGameScript();
}

// Without --watch, an error in the script or the controls file leaves through the caller; with it,
// the error becomes a halt that a saved script can mend.
void Game::StartGameScript() {
    if (!watching) {
        RunGameScript();
        controls = LoadControls(absolutePath + "Data/Game/Controls.xml");
        return;
    }
    try {
        RunGameScript();
        controls = LoadControls(absolutePath + "Data/Game/Controls.xml");
    } catch (const std::exception& error) {
        Halt(error);
        // After Halt, which clears the flag. While it is set, ReloadScript ignores other files and
        // F5 restarts instead of resuming, because the game never finished starting.
        restartFailed = true;
    }
}

// Runs Game.lua, which must leave a global Core behind, and then Core.Initialize. A failure in
// either call is thrown as an Exception.
void Game::RunGameScript() {
    const int stackHeight = lua_gettop(luaState);
    const std::string gameScript = absolutePath + "Content/Lua/Game/Game.lua";
    if (script::LoadScriptFile(luaState, gameScript) != 0)
        throw Exception(script::ErrorText(luaState, -1), "Syntax error?");
    if (script::ProtectedCall(luaState, 0, LUA_MULTRET) != 0) ThrowScriptFailure(luaState);
    // Reading Core is unprotected on purpose: a Core that is not a table ends the process
    // through the script library's panic handler.
    lua_getglobal(luaState, "Core");
    // A Core function spelt in another case is never called; say so where the game maker looks.
    script::ReportMisspeltFunctions(luaState, -1, "", "Core", {"Initialize", "Update", "Draw"});
    lua_getfield(luaState, -1, "Initialize");
    // With the function on top, Core is at -2; its copy becomes the one argument, as in
    // Core:Initialize().
    lua_pushvalue(luaState, -2);
    if (script::ProtectedCall(luaState, 1, 0) != 0) ThrowScriptFailure(luaState);
    // Drops Core and everything Game.lua returned, which LUA_MULTRET kept.
    lua_settop(luaState, stackHeight);
}

// Sets the frame's time in seconds. A frame source is shown the live readings, and its answer is
// used in their place. At a frequency of 1,000,000,000, readings of 1,500,000,000 and then
// 1,516,000,000 give times of 1.5 and 1.516 and an elapsed time of 0.016.
void Game::ReadClock() {
    std::int64_t reading = gametimer::CounterReading();
    if (frames) {
        const FrameClock clock = frames->Clock({reading, framesPerSecond.load(), closeRequested.load()});
        reading = clock.counter;
        frameRate = clock.framesPerSecond;
        frameCloseRequested = clock.closeRequested;
    }
    const double now = static_cast<double>(reading) / static_cast<double>(counterFrequency);
    // The first pass has no previous frame: its elapsed time is 0.
    elapsedTime = clockStarted ? now - currentTime : 0.0;
    currentTime = now;
    clockStarted = true;
}

namespace {
// A players' package shows the profiler only when the game's options say AllowProfiler = true.
bool AllowsProfiler(const State* options) {
    if (!options) return false;
    const auto found = options->GetChildren().find("AllowProfiler");
    if (found == options->GetChildren().end()) return false;
    // The cast gives null for an entry of another type, so a number 1 does not count as true.
    const auto* flag = dynamic_cast<const BooleanState*>(found->second.get());
    return flag && flag->value;
}
} // namespace

// Does nothing when no profile is kept. The part must be below RunProfile::partCount, as it
// indexes the profile's arrays unchecked.
void Game::Mark(int part) {
    if (profile) profile->Mark(static_cast<RunProfile::Part>(part));
}

void Game::DrawProfileOverlay() {
    const std::vector<std::string> lines = ProfileOverlayLines(*profile, script::LastSecondFiles());
    const int lineHeight = defaultFont->Height() + 2;
    // The row count is fixed, so the box keeps its size from second to second, however many lines
    // come back.
    const int top = 16, rows = RunProfile::partCount + 2 + overlayScriptFiles;
    rectfill(doubleBuffer->Surface(), 8, top, 400, top + rows * lineHeight + 8, makecol(0, 0, 64));
    const int white = makecol(255, 255, 255);
    for (std::size_t row = 0; row < lines.size(); ++row)
        defaultFont->WriteLine(lines[row], -1, 14, static_cast<int>(FontDrawType::Left), *doubleBuffer,
                               top + 4 + static_cast<int>(row) * lineHeight, white);
}

void Game::WriteProfile() {
    if (profileFile.empty()) return;
    if (!profile) return;
    std::string text = profile->Report();
    const script::Samples samples = script::TakeSamples();
    char line[64];
    std::snprintf(line, sizeof line, "%lld samples, one every %d instructions", samples.total,
                  script::sampleInstructions);
    text += std::string("\nScript files by samples (") + line + "):\n";
    for (std::size_t i = 0; i < samples.files.size() && i < 10; ++i)
        text += "  " + std::to_string(samples.files[i].second) + "  " + samples.files[i].first + "\n";
    text += "\nScript functions by samples:\n";
    for (std::size_t i = 0; i < samples.functions.size() && i < 20; ++i)
        text += "  " + std::to_string(samples.functions[i].second) + "  " + samples.functions[i].first + "\n";
    // With the profile gone, a second call returns early and the report is written once.
    profile.reset();
    // A relative path is taken from the game folder, as every path the engine opens.
    const std::filesystem::path path = std::filesystem::path(profileFile).is_absolute()
                                           ? std::filesystem::path(profileFile)
                                           : core::PathOf(absolutePath + profileFile);
    if (std::FILE* file = std::fopen(path.string().c_str(), "wb")) {
        // Buffered bytes may fail to reach the disk only at fclose, so its result counts too. It
        // stands first in the test so that the file is closed even after a short write.
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (std::fclose(file) == 0 && written) {
            NoteForMaker("Wrote the run's profile to " + profileFile + ".");
            return;
        }
    }
    NoteForMaker("Couldn't write the run's profile to " + profileFile + ".");
}

void Game::Run() {
    running = true;
    paused = false;
    overlayAllowed = watching || !profileFile.empty() || AllowsProfiler(options.get());
    // Kept whenever the overlay may be opened, so its times are ready at once. Script sampling
    // starts here only for the report file; ToggleProfileOverlay starts it for the overlay.
    if (!profileFile.empty() || overlayAllowed) profile = std::make_unique<RunProfile>();
    if (!profileFile.empty()) script::StartSampling(luaState);
    do {
        if (watching) {
            RunWatchedPass();
            // In a do-while loop this goes on to the test of running, so a quit inside a watched
            // pass ends the loop.
            continue;
        }
        // Collection uses the time before the next tick and stops when one is pending, so garbage
        // is cleared in time otherwise spent waiting.
        CollectUntilTick();
        Mark(RunProfile::Collector);
        gametimer::WaitForTick();
        Mark(RunProfile::Waiting);
        RunFrame();
    } while (running);
    if (frames) frames->Finish(framesRun);
    // Left from the error screen: the run ends as the failure would have ended it.
    if (quitHalted && haltedBy) std::rethrow_exception(haltedBy);
}

// One pass of the loop in which script errors become a halt. While halted, only the collection and
// the game's frame are left out: ticks and script scans go on, so a saved correction is noticed.
void Game::RunWatchedPass() {
    try {
        if (!haltedBy) CollectUntilTick();
        Mark(RunProfile::Collector);
        gametimer::WaitForTick();
        Mark(RunProfile::Waiting);
        WatchScripts();
        // Tested afresh, because WatchScripts may have resumed, restarted or halted the game.
        if (haltedBy)
            RunHaltedPass();
        else
            RunFrame();
    } catch (const DeadlyException&) {
        throw; // the engine itself cannot go on: no error screen would show
    } catch (const std::exception& error) {
        Halt(error);
    }
}

namespace {
// Script errors name files by their whole paths; on the screen the game folder goes.
std::string WithoutFolder(std::string text, const std::string& folder) {
    // An empty folder would be found again at the same place for ever. With the folder
    // "/games/demo/", the text "/games/demo/Content/Lua/A.lua:3" becomes "Content/Lua/A.lua:3".
    if (folder.empty()) return text;
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
        text.erase(at, folder.size());
    return text;
}
} // namespace

// Tells the terminal as well as the debug log, and flushes so that the line shows at once even
// through a pipe.
void Game::NoteForMaker(const std::string& line) {
    if (loggy) loggy->WriteNamed(line + "\n", "Debug");
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void Game::WatchScripts() {
    // The live counter, not the frame source's clock, so scans keep to real time during a replay
    // as well. A lastScan of 0 means none was made yet.
    const std::int64_t now = gametimer::CounterReading();
    // A few scans a second: a saved file is running within a second, at the cost of a directory
    // walk and a stat per script.
    if (lastScan != 0 && now - lastScan < counterFrequency / 4) return;
    lastScan = now;
    const std::filesystem::path gameScript =
        std::filesystem::path(absolutePath + "Content/Lua/Game/Game.lua").lexically_normal();
    // RestartGame replaces the Lua state, so it waits until the loop has handled every changed
    // path.
    bool restart = false;
    for (const std::string& path : scriptWatch->Changed()) {
        if (std::filesystem::path(path).lexically_normal() == gameScript)
            restart = true;
        else
            ReloadScript(path);
    }
    if (restart) RestartGame();
}

// Puts a script's new code into the running state. On failure the old code stays, and the message
// is kept for DrawReloadError or, while halted, replaces the text on the error screen.
void Game::ReloadScript(const std::string& path) {
    if (!luaState || restartFailed) return; // only a fixed Game.lua starts the game again
    int reloaded = 0;
    const std::string error = script::ReloadScriptFile(luaState, path, reloaded);
    // Named from the game folder; the watch's paths use forward slashes on every system.
    const std::string shown = std::filesystem::path(path)
                                  .lexically_normal()
                                  .lexically_relative(core::PathOf(absolutePath).lexically_normal())
                                  .generic_string();
    if (error.empty()) {
        NoteForMaker("Reloaded " + shown + " (" + std::to_string(reloaded) + " running).");
        // Only a good reload of the file that failed takes its message down; other files leave it
        // up.
        if (reloadErrorFile == path) {
            reloadError.clear();
            reloadErrorFile.clear();
        }
        // Whichever file was saved may hold the correction, so the game tries to go on; if the
        // cause remains, the next error halts it again.
        if (haltedBy) Resume();
        return;
    }
    NoteForMaker("Couldn't reload " + shown + "; the old code runs on: " + error);
    reloadError =
        "Couldn't reload " + shown + "; the old code runs on.\n" + WithoutFolder(error, absolutePath);
    reloadErrorFile = path;
    if (haltedBy) haltText = reloadError;
}

// Call this only inside a catch block: current_exception is null elsewhere, and a non-null
// haltedBy is what marks the game as halted. Run rethrows it if the player quits from the error
// screen.
void Game::Halt(const std::exception& error) {
    haltedBy = std::current_exception();
    restartFailed = false;
    std::string traceback;
    if (const auto* engineError = dynamic_cast<const Exception*>(&error)) {
        haltText = engineError->Message() + " (" + engineError->Reason() + ")";
        traceback = engineError->Traceback();
    } else {
        haltText = error.what();
    }
    // The log and the terminal get whole paths; the text for the screen is shortened afterwards.
    NoteForMaker("Script error; the game is paused: " + haltText +
                 (traceback.empty() ? "" : "\n" + traceback));
    if (!traceback.empty()) haltText += "\n" + traceback;
    haltText = WithoutFolder(haltText, absolutePath);
}

// Nothing the failed frame already did is undone: the next pass simply begins a new frame.
void Game::Resume() {
    haltedBy = nullptr;
    clockStarted = false; // the pause is not a frame's elapsed time
    NoteForMaker("The game goes on.");
}

// Updates the input itself, since the loop over the managers in RunFrame does not run. The screens
// and Core stand still meanwhile.
void Game::RunHaltedPass() {
    input->Update(true);
    const bool closing = frames ? frameCloseRequested : closeRequested.load();
    if (closing || input->KeyDownInEitherSnapshot(KEY_ESC)) {
        quitHalted = true;
        running = false;
        return;
    }
    if (input->KeyState(KEY_F5) == ButtonState::JustPressed) {
        if (restartFailed)
            RestartGame();
        else
            Resume();
        // RestartGame may halt again on a new error, and that one is then drawn. Otherwise this
        // pass ends here and the next runs a frame.
        if (!haltedBy) return;
    }
    DrawErrorScreen();
}

// Writes down from y, leaving 8 pixels free at the right, and stops before a line would cross
// `bottom`; the rest of the text is dropped. Returns the y below the last line written, so that a
// caller can continue there.
int Game::WriteWrapped(const std::string& text, int x, int y, int bottom, int colour) {
    const int width = Display::pictureWidth - x - 8;
    const int lineHeight = defaultFont->Height() + 2;
    std::size_t start = 0;
    // A start equal to the length is let through, so empty text, or the empty piece after a final
    // newline, still takes up a line.
    while (start <= text.size() && y + lineHeight <= bottom) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t'))
            line.replace(tab, 1, "    ");
        // Each line broken at the last space that fits, or anywhere in a word too long to fit.
        do {
            // At least one character is taken from a line that has any, so the loop advances even
            // when a single character is too wide.
            std::size_t fits = line.size();
            while (fits > 1 && defaultFont->Measure(line.substr(0, fits)) > width)
                --fits;
            if (fits < line.size()) {
                // The search includes the character just past the fit. In "Hello big world" with 9
                // fitting, the space at index 9 is found, fits becomes 10 and the next line starts
                // with "world". A space at index 0 is passed over, as breaking there would write a
                // blank line.
                const std::size_t space = line.rfind(' ', fits);
                if (space != std::string::npos && space > 0) fits = space + 1;
            }
            defaultFont->WriteLine(line.substr(0, fits), -1, x, static_cast<int>(FontDrawType::Left),
                                   *doubleBuffer, y, colour);
            y += lineHeight;
            line.erase(0, fits);
        } while (!line.empty() && y + lineHeight <= bottom);
        start = end + 1;
    }
    return y;
}

void Game::DrawErrorScreen() {
    if (!screenBitmap) return;
    clear_to_color(doubleBuffer->Surface(), makecol(48, 0, 0));
    const int white = makecol(255, 255, 255);
    // Worked out first, so that a long traceback is cut above the line naming the keys. With a
    // picture 480 high and a font 14 high, the footer starts at 456 and its line ends at 472.
    const int footer = Display::pictureHeight - defaultFont->Height() - 10;
    int y = WriteWrapped("Script error: the game is paused.", 8, 8, footer, makecol(255, 200, 80)) + 6;
    WriteWrapped(haltText, 8, y, footer - 4, white);
    WriteWrapped(restartFailed ? "Save a script to reload it, F5 to start again, Escape to quit."
                               : "Save a script to reload it, F5 to go on, Escape to quit.",
                 8, footer, Display::pictureHeight, makecol(255, 200, 80));
    display.Present(doubleBuffer->Surface());
}

// The band has room for eight lines, and longer messages are cut. With a font 14 high it is 8 * 16
// + 12 = 140 pixels high.
void Game::DrawReloadError() {
    // Over the bottom of the picture, so the game that runs on stays in sight above it.
    const int top = Display::pictureHeight - 8 * (defaultFont->Height() + 2) - 12;
    rectfill(doubleBuffer->Surface(), 0, top, Display::pictureWidth - 1, Display::pictureHeight - 1,
             makecol(48, 0, 0));
    WriteWrapped(reloadError, 8, top + 6, Display::pictureHeight - 4, makecol(255, 255, 255));
}

// Replaces the managers, the options and the Lua state, while the window, the logs, the frame
// source and the double buffer live on.
void Game::RestartGame() {
    NoteForMaker("Content/Lua/Game/Game.lua changed: the game starts again in a new script state.");
    haltedBy = nullptr;
    restartFailed = false;
    reloadError.clear();
    reloadErrorFile.clear();
    // CreateScriptHost reads the options back from the file, so changes made in this run must be
    // on disk before the old ones go.
    SaveOptions();
    gui::SetModalInput(nullptr);
    // Torn down as at the end of a run: the managers in list order, then the state.
    for (auto& manager : managers) {
        if (manager.get() == input) input = nullptr;
        if (manager.get() == screeny) screeny = nullptr;
        manager.reset();
    }
    managers.clear();
    controls.reset();
    // The reference belonged to the old state's registry; at LUA_NOREF, DrawFrame makes a new box
    // in the new state.
    doubleBufferBox = LUA_NOREF;
    if (luaState) script::CloseState(luaState);
    luaState = nullptr;
    idleCollector = script::IdleCollector();
    objectRegistry.clear();
    options.reset();
    saveOptions = false;

    CreateInputManager();
    MapMouseToPicture();
    if (frames) input->SetSource(frames.get());
    gui::SetModalInput(this);
    CreateScreenManager();
    for (auto& manager : managers)
        manager->Initialize();
    // The first frame after the restart gets an elapsed time of 0, not the time the restart took.
    clockStarted = false;
    try {
        // If the options file fails to load, saveOptions is still false, so the broken file is
        // kept for the game maker to mend.
        CreateScriptHost(true);
    } catch (const std::exception& error) {
        Halt(error);
        restartFailed = true;
        return;
    }
    // Sampling is started on a given state, so the new one needs its own start, before the game's
    // script runs in it.
    if (!profileFile.empty() || overlayShown) script::StartSampling(luaState);
    StartGameScript();
}

void Game::CollectUntilTick() {
    // A finalizer that fails here fails the run as a failing Core.Update would.
    if (lua_cpcall(luaState, TOVIK_FN(CollectWhileNoTickIsPending), &idleCollector) != 0)
        ThrowScriptFailure(luaState);
}

// The clock comes first, so the handlers of one frame share the same time. The managers are
// updated before Core.Update, which thus finds this frame's input.
void Game::RunFrame() {
    ReadClock();
    for (auto& manager : managers) {
        manager->Update(true);
        // Before anything that reads input: screens' Update handlers run in the screen manager.
        if (manager.get() == input && screenBitmap) ToggleFullScreenOnAltEnter();
        Mark(manager.get() == input ? RunProfile::Input : RunProfile::Screens);
    }
    ++framesRun;

    // Quit test: the close box, or Escape in the input snapshot.
    const bool closing = frames ? frameCloseRequested : closeRequested.load();
    // The frame that sees the request is still updated and drawn to its end; only the loop around
    // it stops.
    if (closing || input->KeyDownInEitherSnapshot(KEY_ESC)) running = false;

    // Only noted here: DrawFrame saves the picture once it is complete.
    if (input->KeyState(KEY_F12) == ButtonState::JustPressed) screenshotPending = true;
    if (overlayAllowed && input->KeyState(KEY_F10) == ButtonState::JustPressed) ToggleProfileOverlay();

    script::CallScriptFunction(luaState, coreTable, "Update", true);
    Mark(RunProfile::CoreUpdate);
    DrawFrame();
    ++frameCounter;
    // Closes the samples' second in the same frame as the profile's, so both halves of the overlay
    // cover the same span.
    if (profile && profile->CountFrame()) script::CloseSecond();
}

void Game::ToggleProfileOverlay() {
    overlayShown = !overlayShown;
    // Scripts are sampled for the overlay only while it shows: hidden, it costs the frame nothing.
    if (overlayShown) {
        script::ForgetSecond();
        script::StartSampling(luaState);
        return;
    }
    // With a report file asked for, sampling goes on, as the report covers hidden stretches too.
    if (profileFile.empty()) script::StopSampling(luaState);
    // The overlay's last word stays in the log, for a maker who reads it after the run.
    const auto& files = script::LastSecondFiles();
    if (files.empty()) return;
    NoteForMaker("Profiler overlay hidden; " + ScriptShares(files));
}

// Draws in layers: the managers, then Core.Draw over them, then the engine's own messages, frame
// rate and profiler on top.
void Game::DrawFrame() {
    clear_to_color(doubleBuffer->Surface(), 0);
    for (auto& manager : managers)
        manager->Draw(*doubleBuffer);
    if (doubleBufferBox == LUA_NOREF) {
        script::PushObject(luaState, doubleBuffer.get(), true, "Bitmap");
        doubleBufferBox = luaL_ref(luaState, LUA_REGISTRYINDEX);
    }
    script::CallScriptFunction(luaState, coreTable, "Draw", true, PushDoubleBuffer, &doubleBufferBox);

    if (!screenBitmap) { // a headless game draws only into its double buffer
        Mark(RunProfile::Drawing);
        return;
    }
    if (!reloadError.empty()) DrawReloadError();
    if (gameInfo.showFrameRate) {
        char text[32];
        std::snprintf(text, sizeof text, "FPS: %d", frames ? frameRate : framesPerSecond.load());
        defaultFont->WriteLine(text, -1, doubleBuffer->Width() / 2, static_cast<int>(FontDrawType::Centered),
                               *doubleBuffer, 0, makecol(255, 255, 255));
    }
    if (overlayShown && profile) DrawProfileOverlay();
    // After the overlays, so the file shows what the window is about to show.
    if (screenshotPending) SaveScreenshot();
    Mark(RunProfile::Drawing);
    display.Present(doubleBuffer->Surface());
    Mark(RunProfile::Window);
}

void Game::SaveScreenshot() {
    // Cleared first, so a save that fails is not tried again in each following frame.
    screenshotPending = false;
    const int width = doubleBuffer->Width(), height = doubleBuffer->Height();
    const std::vector<std::uint8_t> rgb = doubleBuffer->RgbPixels();
    const std::string folder = absolutePath + "Screenshots/";
    std::error_code ignored;
    std::filesystem::create_directories(core::PathOf(folder), ignored);
    // This reason stands if all the numbers up to 9999 are taken; a failed write replaces it.
    std::string why = "no free number";
    // The first free number; a number taken meanwhile by another run is skipped.
    for (int number = 1; number <= 9999; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "Screenshot-%04d.png", number);
        if (std::filesystem::exists(core::PathOf(folder + name), ignored)) continue;
        if (media::WriteNewPng(folder + name, width, height, rgb.data(), why)) {
            NoteForMaker(std::string("Saved the screenshot Screenshots/") + name + ".");
            return;
        }
        // If the name exists now, the next number is tried. If it does not, the trouble lies
        // elsewhere, such as in the folder, and another number would not help.
        if (!std::filesystem::exists(core::PathOf(folder + name), ignored)) break;
    }
    NoteForMaker("Couldn't save a screenshot in Screenshots/: " + why);
}

void Game::OpenDisplay() {
    // The options file is read for good later in start-up, which reports a broken one; here it
    // is only asked for the display defaults.
    auto saved = State::CreateWithEngineSerializers();
    try {
        saved->LoadFromFile(absolutePath + optionsFile);
    } catch (const Exception&) {
        // With null options, the choice rests on the command line and the defaults.
        saved.reset();
    }
    display.Open(ReadDisplayChoice(arguments, saved.get(), absolutePath + optionsFile));
}

// Tells the mouse code where the picture lies in the window: at a scale of 2 and an offset of 100,
// window x 300 is picture x 100. Needed again whenever the placement changes.
void Game::MapMouseToPicture() {
    const PicturePlacement& placement = display.Placement();
    LiveDevices::MapMouse(
        {placement.scale, placement.x, placement.y, Display::pictureWidth, Display::pictureHeight});
}

// Sets again what belongs to the window, at start-up and after a switch of full screen: the
// wrapper of the library's screen, the close button, title, icon and mouse mapping.
void Game::AdoptDisplay() {
    screenBitmap = std::make_unique<Bitmap>(screen, true);
    set_close_button_callback(OnCloseButton);
    set_window_title(gameInfo.name.empty() ? "Tovik" : gameInfo.name.c_str());
    if (!iconPixels.empty()) SetWindowIcon(iconPixels, iconWidth, iconHeight);
    MapMouseToPicture();
}

// Needs the logs open. Neither a problem in the file nor an icon that fails to load stops the
// start; both are noted in the debug log.
void Game::ReadGameInfo() {
    const std::string file = absolutePath + "Content/Game.xml";
    std::string problem;
    gameInfo = LoadGameInfo(file, problem);
    if (!problem.empty()) loggy->WriteNamed(problem + "\n", "Debug");
    if (gameInfo.icon.empty()) return;
    media::Image image;
    if (!media::LoadImage(absolutePath + gameInfo.icon, image)) {
        loggy->WriteNamed(
            file + ": the icon " + gameInfo.icon + " couldn't be loaded; the window has none.\n", "Debug");
        return;
    }
    // Desktops show icons at 256 x 256 at most: a larger picture is scaled down to fit.
    constexpr int largest = 256;
    // A whole divisor, rounded up so that the longer side fits: 600 x 300 gives (600 + 255) / 256
    // = 3 and an icon of 200 x 100.
    const int scale =
        std::max({1, (image.width + largest - 1) / largest, (image.height + largest - 1) / largest});
    // A long, thin picture could shrink to nothing: 1000 x 2 has the scale 4, and its height of 2
    // / 4 = 0 is raised to 1.
    iconWidth = std::max(1, image.width / scale);
    iconHeight = std::max(1, image.height / scale);
    iconPixels.resize(static_cast<std::size_t>(iconWidth) * iconHeight * 4);
    // Copies the top left pixel of each block, four bytes a pixel, without blending: at a scale of
    // 3, icon pixel (2, 1) comes from image pixel (6, 3).
    for (int y = 0; y < iconHeight; ++y)
        for (int x = 0; x < iconWidth; ++x)
            for (int c = 0; c < 4; ++c)
                iconPixels[(static_cast<std::size_t>(y) * iconWidth + x) * 4 + c] =
                    image.rgba[(static_cast<std::size_t>(y) * scale * image.width +
                                static_cast<std::size_t>(x) * scale) *
                                   4 +
                               c];
}

void Game::ToggleFullScreenOnAltEnter() {
    const bool alt = input->KeyDownNow(KEY_ALT) || input->KeyDownNow(KEY_ALTGR);
    const bool enter = input->KeyState(KEY_ENTER) == ButtonState::JustPressed;
    const bool padEnter = input->KeyState(KEY_ENTER_PAD) == ButtonState::JustPressed;
    if (!alt || !(enter || padEnter)) return;
    // The keys are the engine's: the game never sees this Enter, not even as held.
    if (enter) input->HideKeyUntilReleased(KEY_ENTER);
    if (padEnter) input->HideKeyUntilReleased(KEY_ENTER_PAD);
    screenBitmap.reset(); // the library's screen goes with the mode
    const bool switched = display.ToggleFullScreen();
    // Needed after a failed switch too, because the screen's wrapper was dropped above.
    AdoptDisplay();
    if (!display.FullScreen()) FocusGameWindow();
    LogToDebug(switched ? "Switched to " + display.Description() + ".\n"
                        : "Couldn't switch between window and full screen; staying in " +
                              display.Description() + ".\n");
}
