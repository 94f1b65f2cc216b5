// tovik-test: runs a game's own Lua tests without a window. Each test file gets a fresh engine
// with the whole script API (memory bitmaps, no display, no devices), the game's Game.lua loaded
// and Core.Initialize run as start-up does, and the functions describe, it and expect; Frames.Run
// and Replay.Run step the game's frame loop.
//
//   tovik-test [--folder DIR] [--no-game-script] [FILE...]
//
// With no files, every Tests/*.lua of the game folder (default: the current folder) runs, in
// name order; a file named is looked for in the game folder first, then in the current folder.
// Each file runs in a stand-in of the game folder whose Data/ is a fresh copy, so what tests save
// never touches the game's own files. Prints each failure with its file and line, then
// "N passed, N failed"; exits with 0 when all passed, 1 when any failed, 2 when it could not run
// at all (a wrong option, a missing folder or test file).
#include <allegro.h>
#include <lua.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Platform.h"
#include "engine/Game.h"
#include "graphics/Bitmap.h"
#include "input/Replay.h"
#include "media/Media.h"
#include "script/Binding.h"
#include "script/ScriptHost.h"

extern const char* const harnessSource;

namespace {

namespace fs = std::filesystem;

Game* current = nullptr; // the engine of the file that runs now
bool inFrames = false;   // frames are being run: running more from inside them is refused
bool gameQuit = false;   // the game of the file that runs now has ended its run
bool framesRan = false;  // frames have run (or begun to) in the file that runs now

std::string ShownError(const Exception& error) {
    return error.Message();
}

// Runs `count` frames with the given source, or the current one when null; restores quiet
// frames afterwards when a source was given.
int StepFrames(lua_State* L, std::unique_ptr<FrameSource> source, int count, bool whole) {
    if (inFrames) luaL_error(L, "%s", "frames can't be run from inside a frame");
    std::string failure;
    int run = 0;
    inFrames = true;
    if (count > 0) framesRan = true;
    Player* player = dynamic_cast<Player*>(source.get());
    // Quiet frames after a replay go on from its clock: the game's time never goes back.
    const auto quietAfterReplay = [&player] {
        return std::make_unique<QuietFrames>(player ? player->NextQuietCounter() : 0);
    };
    try {
        const bool replaying = source != nullptr;
        if (replaying) current->SetFrameSource(std::move(source));
        run = current->RunFrames(count);
        gameQuit = run < count || !current->IsRunning();
        // A whole replay must end the game on its last frame, as the recorded run did.
        if (whole && player) {
            if (current->IsRunning())
                player->Clock({}); // throws: the replay ran out with the game still running
            player->Finish(player->FramesPlayed());
        }
        if (replaying) current->SetFrameSource(quietAfterReplay());
    } catch (const Exception& error) {
        failure = ShownError(error);
        if (player) current->SetFrameSource(quietAfterReplay());
    }
    inFrames = false;
    if (!failure.empty()) {
        // The message as it is: a script error in a frame already says where it was raised.
        lua_pushlstring(L, failure.data(), failure.size());
        lua_error(L);
    }
    return run;
}

// Frames.Run(count): `count` frames with no input; the frames run (fewer when the game quit, none
// once it has).
int FramesRun(lua_State* L) {
    const auto count = static_cast<int>(std::clamp<lua_Integer>(luaL_checkinteger(L, 1), 0, 1'000'000));
    // A game that quit stays ended, as the real frame loop does.
    if (gameQuit) {
        std::printf("     (Frames.Run: no frames run, the game has already quit)\n");
        lua_pushinteger(L, 0);
        return 1;
    }
    lua_pushinteger(L, StepFrames(L, nullptr, count, false));
    return 1;
}

// Replay.Run(path [, count]): the recording's frames (the first `count` of them when given;
// a path is taken from the game folder unless absolute); the frames run. A recording starts
// where the recorded run did, at the game's start: it is refused once frames have run in the
// file, which would have it play over another state with its clock going back.
int ReplayRun(lua_State* L) {
    std::string path = luaL_checkstring(L, 1);
    const bool whole = lua_isnoneornil(L, 2);
    const lua_Integer wanted = whole ? 0 : luaL_checkinteger(L, 2);
    if (framesRan)
        luaL_error(L,
                   "Replay.Run(\"%s\"): frames have already run in this test file, and a recording "
                   "plays from the game's start; give each replay a test file of its own, with "
                   "Frames.Run only after it",
                   path.c_str());
    if (!fs::path(path).is_absolute()) path = current->AbsolutePath() + path;
    std::unique_ptr<Player> player;
    std::string failure;
    try {
        player = std::make_unique<Player>(path);
    } catch (const Exception& error) {
        failure = ShownError(error);
    }
    if (!player) luaL_error(L, "%s", failure.c_str());
    const int count =
        whole ? player->FrameCount() : static_cast<int>(std::clamp<lua_Integer>(wanted, 0, 1'000'000));
    lua_pushinteger(L, StepFrames(L, std::move(player), count, whole));
    return 1;
}

// The last frame's picture; a script error before the first frame.
const Bitmap& Frame(lua_State* L) {
    const Bitmap* frame = current->DoubleBuffer();
    if (!frame || current->FramesRun() == 0)
        luaL_error(L, "%s", "no frame has been drawn yet: run Frames.Run first");
    return *frame;
}

std::string FromGameFolder(const std::string& path) {
    return fs::path(path).is_absolute() ? path : current->AbsolutePath() + path;
}

// Frames.Pixel(x, y): the red, green and blue of the last frame's pixel.
int FramesPixel(lua_State* L) {
    const lua_Integer x = luaL_checkinteger(L, 1), y = luaL_checkinteger(L, 2);
    const Bitmap& frame = Frame(L);
    if (x < 0 || y < 0 || x >= frame.Width() || y >= frame.Height())
        luaL_error(L, "(%d, %d) is outside the %d x %d frame",
                   static_cast<int>(std::clamp<lua_Integer>(x, -1, 1 << 30)),
                   static_cast<int>(std::clamp<lua_Integer>(y, -1, 1 << 30)), frame.Width(), frame.Height());
    BITMAP* surface = frame.Surface();
    const int colour = getpixel(surface, static_cast<int>(x), static_cast<int>(y));
    const int depth = bitmap_color_depth(surface);
    lua_pushinteger(L, getr_depth(depth, colour));
    lua_pushinteger(L, getg_depth(depth, colour));
    lua_pushinteger(L, getb_depth(depth, colour));
    return 3;
}

// Frames.Save(path): the last frame as a new PNG file (a relative path from the game folder).
int FramesSave(lua_State* L) {
    const std::string given = luaL_checkstring(L, 1);
    const Bitmap& frame = Frame(L);
    std::string why;
    if (!media::WriteNewPng(FromGameFolder(given), frame.Width(), frame.Height(), frame.RgbPixels().data(),
                            why))
        luaL_error(L, "%s: couldn't save the frame: %s", given.c_str(), why.c_str());
    return 0;
}

// Frames.Compare(path [, tolerance]): true when every channel of every pixel of the last frame is
// within `tolerance` (0: equal) of the image file's; otherwise a script error naming the first
// differing pixel, row by row from the top left.
int FramesCompare(lua_State* L) {
    const std::string given = luaL_checkstring(L, 1);
    const std::string path = FromGameFolder(given);
    const lua_Integer tolerance = luaL_optinteger(L, 2, 0);
    if (tolerance < 0 || tolerance > 255) luaL_error(L, "%s", "the tolerance must be 0 to 255");
    const Bitmap& frame = Frame(L);
    std::string failure;
    {
        media::Image image;
        if (!media::LoadImage(path, image)) {
            failure = given + " couldn't be read as an image";
        } else if (image.width != frame.Width() || image.height != frame.Height()) {
            failure = given + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                      ", the frame " + std::to_string(frame.Width()) + " x " + std::to_string(frame.Height());
        } else {
            const std::vector<std::uint8_t> rgb = frame.RgbPixels();
            for (std::size_t pixel = 0; pixel < rgb.size() / 3 && failure.empty(); ++pixel) {
                const std::uint8_t* ours = &rgb[pixel * 3];
                const std::uint8_t* theirs = &image.rgba[pixel * 4];
                for (int channel = 0; channel < 3; ++channel)
                    if (std::abs(int{ours[channel]} - int{theirs[channel]}) > tolerance) {
                        char text[160];
                        std::snprintf(text, sizeof text,
                                      "the frame differs at (%d, %d): (%d, %d, %d), the file (%d, %d, %d)",
                                      static_cast<int>(pixel % frame.Width()),
                                      static_cast<int>(pixel / frame.Width()), ours[0], ours[1], ours[2],
                                      theirs[0], theirs[1], theirs[2]);
                        failure = given + ": " + text;
                        break;
                    }
            }
        }
    }
    if (!failure.empty()) {
        luaL_where(L, 1); // the test's line, as a failed expect names it
        lua_pushlstring(L, failure.data(), failure.size());
        lua_concat(L, 2);
        lua_error(L);
    }
    lua_pushboolean(L, 1);
    return 1;
}

void RegisterTable(lua_State* L, const char* name, std::initializer_list<luaL_Reg> functions) {
    lua_newtable(L);
    for (const luaL_Reg& function : functions) {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, -2, function.name);
    }
    lua_setglobal(L, name);
}

struct Totals {
    int passed = 0;
    int failed = 0;
};

void Fail(Totals& totals, const std::string& where, const std::string& message) {
    ++totals.failed;
    std::printf("FAIL %s\n     %s\n", where.c_str(), message.c_str());
}

// The name a file is shown by: relative to the game folder when inside it.
std::string ShownName(const fs::path& file, const fs::path& folder) {
    const fs::path relative = file.lexically_relative(folder);
    if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
    return file.generic_string();
}

// A temporary stand-in of the game folder for one test file: its own copy of Data/, the game's
// Logs/ and every other entry linked to the game's, so the engine finds everything where it
// looks and writes nothing into the game's Data/. Removed (links, not their targets) when done.
class StandIn {
  public:
    explicit StandIn(const fs::path& game) {
        const std::string made = core::MakeTemporaryFolder("tovik-test.");
        if (made.empty()) throw Exception("A temporary folder couldn't be made.", std::strerror(errno));
        root = fs::u8path(made);
        for (const auto& entry : fs::directory_iterator(game)) {
            const fs::path target = root / entry.path().filename();
            if (entry.path().filename() == "Data" && entry.is_directory())
                fs::copy(entry.path(), target, fs::copy_options::recursive);
            else
#ifdef _WIN32
                // Links need a privilege on Windows: there the stand-in holds copies, so what a
                // test writes outside Data/ (its logs too) goes when the stand-in does.
                fs::copy(entry.path(), target, fs::copy_options::recursive);
#else
                fs::create_symlink(entry.path(), target);
#endif
        }
        if (!fs::exists(root / "Data")) fs::create_directory(root / "Data");
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;
    ~StandIn() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string Folder() const {
        return root.string() + "/";
    }

  private:
    fs::path root;
};

void RunFile(const fs::path& file, const std::string& gameFolder, bool loadGameScript, Totals& totals) {
    const std::string name = ShownName(file, gameFolder);
    std::unique_ptr<StandIn> standIn;
    try {
        standIn = std::make_unique<StandIn>(gameFolder);
    } catch (const std::exception& error) {
        Fail(totals, name, std::string("the game folder couldn't be copied: ") + error.what());
        return;
    }
    const std::string folder = standIn->Folder();
    gameQuit = false;
    framesRan = false;
    Game game({folder + "tovik"});
    try {
        game.InitializeHeadless(folder);
    } catch (const Exception& error) {
        Fail(totals, name, "the engine couldn't start: " + error.Message() + " (" + error.Reason() + ")");
        return;
    }
    current = &game;
    game.SetFrameSource(std::make_unique<QuietFrames>());
    try {
        if (fs::exists(folder + "Content/Fonts/Font.pcx")) game.LoadDefaultFontHeadless();
        if (fs::exists(folder + "Data/Game/Options.state")) game.LoadOptionsHeadless();
    } catch (const Exception& error) {
        Fail(totals, name,
             "the game folder couldn't be read: " + error.Message() + " (" + error.Reason() + ")");
        current = nullptr;
        return;
    }
    lua_State* L = game.LuaState();
    RegisterTable(L, "Frames",
                  {{"Run", TOVIK_FN(FramesRun)},
                   {"Pixel", TOVIK_FN(FramesPixel)},
                   {"Save", TOVIK_FN(FramesSave)},
                   {"Compare", TOVIK_FN(FramesCompare)}});
    RegisterTable(L, "Replay", {{"Run", TOVIK_FN(ReplayRun)}});

    if (loadGameScript) {
        try {
            game.StartGameScriptHeadless();
        } catch (const Exception& error) {
            Fail(totals, name, "the game script failed: " + error.Message());
            current = nullptr;
            return;
        }
    }

    const int top = lua_gettop(L);
    if (luaL_loadstring(L, harnessSource) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        Fail(totals, name, std::string("the test functions couldn't be loaded: ") + lua_tostring(L, -1));
        lua_settop(L, top);
        current = nullptr;
        return;
    }
    const std::string chunkName = "@" + name;
    std::string contents;
    if (std::FILE* stream = std::fopen(file.string().c_str(), "rb")) {
        char buffer[4096];
        std::size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
            contents.append(buffer, read);
        std::fclose(stream);
    } else {
        Fail(totals, name, "the test file couldn't be read");
        lua_settop(L, top);
        current = nullptr;
        return;
    }
    if (luaL_loadbuffer(L, contents.data(), contents.size(), chunkName.c_str()) != 0) {
        Fail(totals, name, std::string("the test file couldn't be loaded: ") + lua_tostring(L, -1));
    } else {
        lua_pushlstring(L, name.data(), name.size());
        std::fflush(stdout);
        if (lua_pcall(L, 2, 2, 0) != 0) {
            Fail(totals, name, std::string("the tests stopped: ") + script::ErrorText(L, -1));
        } else {
            totals.passed += static_cast<int>(lua_tointeger(L, -2));
            totals.failed += static_cast<int>(lua_tointeger(L, -1));
        }
    }
    std::fflush(stdout);
    lua_settop(L, top);
    current = nullptr;
}

int Usage() {
    std::printf("Usage: tovik-test [--folder DIR] [--no-game-script] [FILE...]\n"
                "Runs a game's Lua tests without a window: the given files, or every Tests/*.lua\n"
                "of the game folder (default: the current folder).\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string folderArgument = ".";
    bool loadGameScript = true;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--folder" && i + 1 < argc) {
            folderArgument = argv[++i];
        } else if (argument == "--no-game-script") {
            loadGameScript = false;
        } else if (argument == "--help" || argument == "-h") {
            Usage();
            return 0;
        } else if (!argument.empty() && argument[0] == '-') {
            std::printf("Unknown option %s.\n", argument.c_str());
            return Usage();
        } else {
            files.emplace_back(argument);
        }
    }

    std::error_code error;
    const fs::path folderPath = fs::canonical(folderArgument, error);
    if (error || !fs::is_directory(folderPath)) {
        std::printf("The game folder %s doesn't exist.\n", folderArgument.c_str());
        return 2;
    }
    const std::string folder = folderPath.string() + "/";
    for (fs::path& file : files) {
        const fs::path inGame = (folderPath / file).lexically_normal();
        if (file.is_relative() && fs::is_regular_file(inGame, error)) {
            file = inGame;
        } else if (fs::is_regular_file(file, error)) {
            file = fs::absolute(file).lexically_normal();
        } else {
            std::printf("The test file %s doesn't exist (looked for in %s and in the current folder).\n",
                        file.string().c_str(), folder.c_str());
            return 2;
        }
    }
    if (files.empty()) {
        const fs::path tests = folderPath / "Tests";
        if (fs::is_directory(tests, error))
            for (const auto& entry : fs::directory_iterator(tests, error))
                if (entry.is_regular_file() && entry.path().extension() == ".lua")
                    files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            std::printf("No test files: %sTests/ holds no .lua file.\n", folder.c_str());
            return 2;
        }
    }
    fs::create_directories(folderPath / "Logs", error);
    if (error) {
        std::printf("The log folder %sLogs couldn't be made: %s\n", folder.c_str(), error.message().c_str());
        return 2;
    }

    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::printf("The graphics library couldn't be started.\n");
        return 2;
    }
    set_color_depth(32);
    set_trans_blender(0, 0, 0, 255);

    Totals totals;
    for (const fs::path& file : files)
        RunFile(file, folder, loadGameScript, totals);
    std::printf("%d passed, %d failed\n", totals.passed, totals.failed);
    return totals.failed == 0 ? 0 : 1;
}
END_OF_MAIN()
