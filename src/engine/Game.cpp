#include "engine/Game.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "core/Exception.h"
#include "core/GameTimer.h"
#include "core/Loggy.h"
#include "core/Platform.h"
#include "engine/DisplayOptions.h"
#include "engine/DisplayWatch.h"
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
#include "sound/Sample.h"
#include "state/State.h"
#include "world/Registration.h"

namespace {
// Touched by the library's window and timer threads, read by the main thread.
std::atomic<bool> closeRequested{false};
std::atomic<int> frameCounter{0};
std::atomic<int> framesPerSecond{0};

void OnCloseButton() {
    closeRequested = true;
}

void OnSecondPassed() {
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

[[noreturn]] void ThrowScriptFailure(lua_State* L) {
    Exception error(script::ErrorText(L, -1), "Syntax error?");
    error.SetTraceback(script::LastTraceback());
    throw error;
}

const char* const optionsFile = "Data/Game/Options.state";

int CollectWhileNoTickIsPending(lua_State* L) {
    auto* collector = static_cast<script::IdleCollector*>(lua_touserdata(L, 1));
    collector->Run(L, [] { return gametimer::PendingTicks() > 0; });
    return 0;
}
} // namespace

Game::Game(std::vector<std::string> arguments) : arguments(std::move(arguments)) {}

Game::~Game() {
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
    media::SetReporter(nullptr);
    loggy.reset();
    SaveOptions();
    options.reset();
    objectRegistry.clear();
    absolutePath.clear();
    arguments.clear();
}

const std::string* Game::FindObjectPath(const std::string& name) const {
    const auto found = objectRegistry.find(name);
    return found == objectRegistry.end() ? nullptr : &found->second;
}

void Game::Fail() {
    DiscardOptions();
    script::StopScripts();
}

void Game::Step() {
    if (!frames) return;
    if (screenBitmap) gametimer::WaitForTick();
    frames->DialogStep();
}

void Game::Log(const std::string& text) {
    if (loggy) loggy->Write(text, 0);
}

void Game::LogToDebug(const std::string& text) {
    if (loggy) loggy->WriteNamed(text, "Debug");
}

void Game::SaveOptions() {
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

void Game::CreateInputManager() {
    auto manager = std::make_unique<Input>(*this);
    input = manager.get();
    managers.push_back(std::move(manager));
}

void Game::CreateScreenManager() {
    auto manager = std::make_unique<Screeny>(*this, *input, luaState);
    screeny = manager.get();
    managers.push_back(std::move(manager));
}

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
    if (std::filesystem::exists(core::PathOf(controlsFile))) controls = LoadControls(controlsFile);
}

void Game::LoadDefaultFontHeadless() {
    defaultFont = std::make_unique<Font>(absolutePath + "Content/Fonts/Font.pcx");
}

void Game::LoadOptionsHeadless() {
    options->LoadFromFile(absolutePath + optionsFile);
}

void Game::SetFrameSource(std::unique_ptr<FrameSource> source) {
    input->SetSource(source.get());
    frames = std::move(source);
    input->Initialize();
}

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

void Game::Initialize() {
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0)
        throw DeadlyException("Allegro couldn't be initialized.", allegro_error);

    absolutePath = core::ExecutableFolder();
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
    OpenFrameSource();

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
    RunGameScript();

    controls = LoadControls(absolutePath + "Data/Game/Controls.xml");
    counterFrequency = gametimer::CounterFrequency();
}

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
    lua_pushvalue(luaState, -2);
    if (script::ProtectedCall(luaState, 1, 0) != 0) ThrowScriptFailure(luaState);
    lua_settop(luaState, stackHeight);
}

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

void Game::Run() {
    running = true;
    paused = false;
    do {
        CollectUntilTick();
        gametimer::WaitForTick();
        RunFrame();
    } while (running);
    if (frames) frames->Finish(framesRun);
}

void Game::CollectUntilTick() {
    // A finalizer that fails here fails the run as a failing Core.Update would.
    if (lua_cpcall(luaState, TOVIK_FN(CollectWhileNoTickIsPending), &idleCollector) != 0)
        ThrowScriptFailure(luaState);
}

void Game::RunFrame() {
    ReadClock();
    for (auto& manager : managers) {
        manager->Update(true);
        // Before anything that reads input: screens' Update handlers run in the screen manager.
        if (manager.get() == input && screenBitmap) ToggleFullScreenOnAltEnter();
    }
    ++framesRun;

    // Quit test: the close box, or Escape in the input snapshot.
    const bool closing = frames ? frameCloseRequested : closeRequested.load();
    if (closing || input->KeyDownInEitherSnapshot(KEY_ESC)) running = false;

    script::CallScriptFunction(luaState, coreTable, "Update", true);
    DrawFrame();
    ++frameCounter;
}

void Game::DrawFrame() {
    clear_to_color(doubleBuffer->Surface(), 0);
    for (auto& manager : managers)
        manager->Draw(*doubleBuffer);
    if (doubleBufferBox == LUA_NOREF) {
        script::PushObject(luaState, doubleBuffer.get(), true, "Bitmap");
        doubleBufferBox = luaL_ref(luaState, LUA_REGISTRYINDEX);
    }
    script::CallScriptFunction(luaState, coreTable, "Draw", true, PushDoubleBuffer, &doubleBufferBox);

    if (!screenBitmap) return; // a headless game draws only into its double buffer
    if (gameInfo.showFrameRate) {
        char text[32];
        std::snprintf(text, sizeof text, "FPS: %d", frames ? frameRate : framesPerSecond.load());
        defaultFont->WriteLine(text, -1, doubleBuffer->Width() / 2, static_cast<int>(FontDrawType::Centered),
                               *doubleBuffer, 0, makecol(255, 255, 255));
    }
    display.Present(doubleBuffer->Surface());
}

void Game::OpenDisplay() {
    // The options file is read for good later in start-up, which reports a broken one; here it
    // is only asked for the display defaults.
    auto saved = State::CreateWithEngineSerializers();
    try {
        saved->LoadFromFile(absolutePath + optionsFile);
    } catch (const Exception&) {
        saved.reset();
    }
    display.Open(ReadDisplayChoice(arguments, saved.get(), absolutePath + optionsFile));
}

void Game::MapMouseToPicture() {
    const PicturePlacement& placement = display.Placement();
    LiveDevices::MapMouse(
        {placement.scale, placement.x, placement.y, Display::pictureWidth, Display::pictureHeight});
}

void Game::AdoptDisplay() {
    screenBitmap = std::make_unique<Bitmap>(screen, true);
    set_close_button_callback(OnCloseButton);
    set_window_title(gameInfo.name.empty() ? "Tovik" : gameInfo.name.c_str());
    if (!iconPixels.empty()) SetWindowIcon(iconPixels, iconWidth, iconHeight);
    MapMouseToPicture();
}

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
    const int scale =
        std::max({1, (image.width + largest - 1) / largest, (image.height + largest - 1) / largest});
    iconWidth = std::max(1, image.width / scale);
    iconHeight = std::max(1, image.height / scale);
    iconPixels.resize(static_cast<std::size_t>(iconWidth) * iconHeight * 4);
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
    AdoptDisplay();
    if (!display.FullScreen()) FocusGameWindow();
    LogToDebug(switched ? "Switched to " + display.Description() + ".\n"
                        : "Couldn't switch between window and full screen; staying in " +
                              display.Description() + ".\n");
}
