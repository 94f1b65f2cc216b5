// The script class `Sample`.
#include <memory>
#include <string>

#include "script/Binding.h"
#include "sound/Registration.h"
#include "sound/Sample.h"

namespace {

// The one name used to check, push, collect and register these objects; the calls must agree on
// it.
constexpr const char* sampleClass = "Sample";

const Sample& Self(lua_State* L) {
    return *script::CheckBox<Sample>(L, 1, sampleClass);
}

// One argument or none: a file. Two or more: rate, length, duration, wave, offset, amplitude and
// the table of segment frequencies.
int Create(lua_State* L) {
    std::unique_ptr<Sample> sample;
    if (lua_gettop(L) <= 1) {
        const std::string path = script::CheckString(L, 1);
        sample = Sample::Load(path);
        if (!sample) luaL_error(L, "file couldn't be found or something");
    } else {
        // The vector inside is alive while the checks below can raise script errors, so freeing it
        // depends on those errors unwinding the C++ stack.
        ToneSequence tones;
        tones.rate = luaL_checkinteger(L, 1);
        tones.length = luaL_checkinteger(L, 2);
        tones.duration = luaL_checkinteger(L, 3);
        tones.wave = luaL_checkinteger(L, 4);
        tones.offset = luaL_checkinteger(L, 5);
        tones.amplitude = luaL_checkinteger(L, 6);
        if (lua_type(L, 7) != LUA_TTABLE) luaL_error(L, "expected argument #7 to be a table!");
        lua_settop(L, 7);
        lua_pushnil(L);
        // Each value becomes one segment whatever its key, so {440, x = 880} makes two. They are
        // taken in lua_next's traversal order, which Lua does not specify. Popping only the value
        // leaves the key for the next step.
        while (lua_next(L, 7) != 0) {
            tones.frequencies.push_back(luaL_checknumber(L, -1));
            lua_pop(L, 1);
        }
        sample = Sample::Synthesize(tones);
    }
    // `sample` stays the owner until the push has returned, so an error raised there still deletes
    // it; release() then leaves the object to Lua.
    script::PushObject(L, sample.get(), false, sampleClass);
    sample.release();
    return 1;
}

// Volume, pan, frequency and the loop flag. The three numbers are checked last to first.
struct PlayArguments {
    int volume, pan, frequency;
    bool loop;
};

PlayArguments ReadPlayArguments(lua_State* L) {
    PlayArguments arguments{};
    arguments.frequency = script::CheckInt(L, 4);
    arguments.pan = script::CheckInt(L, 3);
    arguments.volume = script::CheckInt(L, 2);
    // Lua truth applies: a missing argument, nil or false plays once, while 0 counts as true and
    // loops.
    arguments.loop = lua_toboolean(L, 5) != 0;
    return arguments;
}

int Play(lua_State* L) {
    // Checks the receiver ahead of the numbers, so a wrong receiver is the error reported first.
    // It is fetched again for the call instead of being held while the arguments are read.
    Self(L);
    const PlayArguments a = ReadPlayArguments(L);
    // A negative voice goes back to the script as an ordinary result, not as an error.
    lua_pushinteger(L, Self(L).Play(a.volume, a.pan, a.frequency, a.loop));
    return 1;
}

int Adjust(lua_State* L) {
    Self(L);
    const PlayArguments a = ReadPlayArguments(L);
    Self(L).Adjust(a.volume, a.pan, a.frequency, a.loop);
    return 0;
}

int Stop(lua_State* L) {
    Self(L).Stop();
    return 0;
}

int SaveToFile(lua_State* L) {
    Self(L);
    const std::string path = script::CheckString(L, 2);
    Self(L).SaveToFile(path); // a failure is the stream's error, in the description form
    return 0;
}

int Collect(lua_State* L) {
    return script::CollectBox<Sample>(L, sampleClass);
}

} // namespace

// Methods act on a sample passed as argument 1, while Create is a static, so its own arguments
// start at 1. Each list must end with the null pair.
void script::RegisterSampleClass(lua_State* L) {
    const luaL_Reg methods[] = {{"__gc", TOVIK_FN(Collect)},
                                {"__index", TOVIK_FN(script::MethodIndex)},
                                {"Play", TOVIK_FN(Play)},
                                {"Stop", TOVIK_FN(Stop)},
                                {"Adjust", TOVIK_FN(Adjust)},
                                {"SaveToFile", TOVIK_FN(SaveToFile)},
                                {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"Create", TOVIK_FN(Create)}, {nullptr, nullptr}};
    RegisterClass(L, sampleClass, methods, statics);
}
