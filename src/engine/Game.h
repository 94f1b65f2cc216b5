// The engine object: owns everything that lives for the whole run, starts up, runs the frame
// loop and tears down.
#pragma once
#include <lua.hpp>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/IManager.h"
#include "core/IObjectRegistry.h"
#include "core/Lifeline.h"
#include "engine/GameInfo.h"
#include "graphics/Display.h"
#include "gui/ModalLoop.h"
#include "script/IdleCollector.h"

class Bitmap;
class Controls;
class FileWatch;
class RunProfile;
class Font;
class FrameSource;
class Input;
class Loggy;
class Screeny;
class State;

inline constexpr const char* engineVersion = "0.1.50408";

class Game : public IEngineLog, public IObjectRegistry, public gui::ModalInput {
  public:
    explicit Game(std::vector<std::string> arguments);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game();

    // The start-up sequence; throws Exception or DeadlyException.
    void Initialize();
    // The frame loop; returns when a pass ends with `running` false.
    void Run();

    // A game without a display for tests and tools: the library must already be started (any
    // system driver); makes the logs under basePath, the Lua state and the script API, and sets
    // the global `Game`. Nothing is drawn and no window is needed.
    void InitializeHeadless(const std::string& basePath);

    // For a headless game: loads Content/Lua/Game/Game.lua and calls Core.Initialize as start-up
    // does (throws Exception when either fails), then loads the controls file when there is one.
    void StartGameScriptHeadless();
    // For a headless game: loads the default font (Game.Font) from the game folder; throws
    // Exception when it cannot be loaded.
    void LoadDefaultFontHeadless();
    // For a headless game: reads the options file as start-up does (throws Exception when it
    // cannot), but never writes it back.
    void LoadOptionsHeadless();
    // For a headless game: reads the devices and the clock through `source` from now on, and
    // starts the input manager afresh with it.
    void SetFrameSource(std::unique_ptr<FrameSource> source);
    FrameSource* GetFrameSource() { return frames.get(); }
    // For a headless game: runs up to `count` frames as the frame loop does (clock, managers,
    // quit test, Core.Update, Core.Draw into a memory double buffer) without waiting for the
    // timer; stops early when a frame ends the game. Returns the frames run. Throws Exception.
    int RunFrames(int count);
    // Frames run since start-up.
    int FramesRun() const { return framesRun; }
    bool IsRunning() const { return running; }

    // Writes to the engine log (index 0).
    void Log(const std::string& text) override;
    // Writes what the engine chose for this machine (the display, the sound device) to
    // Logs/Debug.log: the engine log keeps to its fixed start-up lines.
    void LogToDebug(const std::string& text);

    // For the script object.
    const std::vector<std::string>& Arguments() const { return arguments; }
    const std::string& AbsolutePath() const { return absolutePath; }
    Loggy* GetLoggy() { return loggy.get(); }
    State* Options() { return options.get(); }
    Input* GetInput() { return input; }
    Screeny* GetScreeny() { return screeny; }
    // Null until the controls file is loaded at the end of start-up.
    Controls* GetControls() { return controls.get(); }
    Font* DefaultFont() { return defaultFont.get(); }
    Bitmap* DoubleBuffer() { return doubleBuffer.get(); }
    lua_State* LuaState() { return luaState; }
    void Quit() { running = false; }
    bool IsPaused() const { return paused; }
    void SetPaused(bool value) { paused = value; }
    bool ShowMouse() const { return showMouse; }
    void SetShowMouse(bool value) { showMouse = value; }
    // The options are not written at teardown: for a run that failed.
    void DiscardOptions() { saveOptions = false; }
    // A run that failed: no script runs from now on (the teardown frees everything without
    // calling Destroy handlers) and the options are not written.
    void Fail();
    double CurrentTime() const { return currentTime; }
    double ElapsedTime() const { return elapsedTime; }
    std::map<std::string, std::string>& ObjectRegistry() { return objectRegistry; }
    const std::string* FindObjectPath(const std::string& name) const override;
    // A step of a dialog that holds the frame loop: paced by the game timer when there is a
    // window, its input read through the recording or replay when there is one.
    void Step() override;
    bool StepsRecorded() const override { return frames != nullptr; }

    Lifeline lifeline;

  private:
    void OpenLogs();
    void SaveOptions();
    // Makes the Lua state and the options (loaded from their file when `loadOptions`), then
    // publishes the script API and the global `Game`.
    void CreateScriptHost(bool loadOptions);
    void CreateInputManager();
    void CreateScreenManager();
    // Opens the recording or replay that TOVIK_RECORD or TOVIK_REPLAY names, if any.
    void OpenFrameSource();
    void RunGameScript();
    void ReadClock();
    void RunFrame();
    void DrawFrame();
    // Spends the time before the next tick on the script collector's steps.
    void CollectUntilTick();
    // Sets the graphics mode the command line or the options ask for.
    void OpenDisplay();
    // After a change of graphics mode: the screen's wrapper, the window's title and handlers,
    // and the mouse's way back to picture pixels.
    void AdoptDisplay();
    void ReadGameInfo();
    void MapMouseToPicture();
    // Alt+Enter in this frame's snapshot switches between the window and full screen.
    void ToggleFullScreenOnAltEnter();

    // Working on a game (--watch): the game's scripts are polled and changed ones run again;
    // a script error pauses the game on a screen that shows it instead of ending the run.
    void RunWatchedPass();
    void WatchScripts();
    void ReloadScript(const std::string& path);
    // Game.lua changed: the game starts again in a new script state.
    void RestartGame();
    // Starts the game script and reads the controls; with --watch a failure halts on the error
    // screen instead of propagating.
    void StartGameScript();
    // Pauses the game on the error screen; called in the handler of the failure.
    void Halt(const std::exception& error);
    void Resume();
    void RunHaltedPass();
    void DrawErrorScreen();
    void DrawReloadError();
    // Writes `text` from (x, y) wrapped to the picture's width, at most up to `bottom`; returns
    // the y below the last line written.
    int WriteWrapped(const std::string& text, int x, int y, int bottom, int colour);
    // A line for the game maker: to Logs/Debug.log and the standard output.
    void NoteForMaker(const std::string& line);
    // Saves the picture as it goes to the window, as Screenshots/Screenshot-NNNN.png.
    void SaveScreenshot();

    std::vector<std::unique_ptr<IManager>> managers;
    std::vector<std::string> arguments;
    std::string absolutePath;
    Input* input = nullptr;     // owned in `managers`
    Screeny* screeny = nullptr; // owned in `managers`
    std::unique_ptr<Loggy> loggy;
    std::map<std::string, std::string> objectRegistry;
    std::unique_ptr<Bitmap> doubleBuffer;
    std::unique_ptr<Bitmap> screenBitmap;
    Display display;
    GameInfo gameInfo;
    // The window icon's pixels (RGBA), kept to give a new window after a mode switch.
    std::vector<std::uint8_t> iconPixels;
    int iconWidth = 0, iconHeight = 0;
    std::unique_ptr<Font> defaultFont;
    std::unique_ptr<State> options;
    bool saveOptions = false; // only options loaded from their file are written back
    std::unique_ptr<Controls> controls;
    bool running = false;
    bool paused = false;
    lua_State* luaState = nullptr;
    script::IdleCollector idleCollector; // outlives luaState, which is closed in the destructor
    bool showMouse = true;
    std::int64_t counterFrequency = 0;
    double currentTime = 0;
    double elapsedTime = 0;
    bool clockStarted = false;
    int doubleBufferBox = LUA_NOREF; // registry reference of the box handed to Core.Draw
    // A recording or a replay (null: the library's devices and the clock, as usual).
    std::unique_ptr<FrameSource> frames;
    int framesRun = 0;
    bool frameCloseRequested = false; // read through `frames`
    int frameRate = 0;                // read through `frames`

    bool watching = false; // --watch
    std::unique_ptr<FileWatch> scriptWatch;
    std::int64_t lastScan = 0;
    std::string reloadError;             // the last failed reload, shown over the game until fixed
    std::string reloadErrorFile;         // the file that failed
    std::exception_ptr haltedBy;         // the script error the game is paused on, if any
    std::string haltText;                // what the error screen shows
    bool restartFailed = false;          // the game script itself failed: going on means starting again
    bool quitHalted = false;             // the player left the error screen with Escape
    bool screenshotPending = false;      // F12 in this frame's snapshot
    std::string profileFile;             // --profile FILE
    std::unique_ptr<RunProfile> profile; // while a run is profiled
    void Mark(int part);
    void WriteProfile();
    bool overlayAllowed = false; // F10: with --watch or --profile, or the option AllowProfiler
    bool overlayShown = false;
    void DrawProfileOverlay();
    void ToggleProfileOverlay();
};
