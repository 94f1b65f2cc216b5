// The description of the script API (docs/api/*.lua) against the API a running engine registers,
// both ways: everything registered is described, everything described is there, and every
// described property reads (and writes, where writable) on a live instance with the described
// type.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "ScriptFixture.h"
#include "TempFolder.h"
#include "script/Enumerations.h"

namespace {

// The type is kept as the raw "A|B?" text and taken apart only by HasType. writable becomes true
// for the access "rw" alone, so a missing or different access counts as read-only.
struct Property {
    std::string name, type;
    bool writable = false;
};

// sample is a Lua expression that yields an instance, run with "return " put before it, while file
// serves only to name the source in failure messages. A method named in the wrong set is reported,
// as the sets are compared separately.
struct ClassDescription {
    std::string file, sample;
    std::vector<Property> properties;
    std::set<std::string> statics, methods, metamethods;
};

// Everything here is a plain C++ copy, so it outlives the Lua state it was read from.
struct Description {
    std::map<std::string, ClassDescription> classes;
    std::map<std::string, std::map<std::string, lua_Integer>> enumerations;
    std::map<std::string, std::string> globals; // name -> class
    std::set<std::string> gameGlobals;
};

// Keys of a class metatable that belong to the runtime rather than to the script API.
const std::set<std::string> runtimeKeys = {"__index", "__newindex", "__gc", "__name"};

// A missing field, or one that is neither string nor number, gives an empty string. The text is
// copied before the pop, because Lua may free a string that is no longer on the stack. The stack
// is left as it was found.
std::string StringField(lua_State* L, int table, const char* key) {
    lua_getfield(L, table, key);
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return value;
}

// Calls `visit` for every element of the list in field `key` of the table at `table`, with the
// element on top of the stack.
template <class Visit> void ForEach(lua_State* L, int table, const char* key, Visit visit) {
    // A field that is absent or not a table is visited zero times, so optional lists need no check
    // by the caller.
    lua_getfield(L, table, key);
    if (lua_istable(L, -1)) {
        const int count = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, -1, i);
            // The visitor gets an absolute index, which stays right while it pushes values of its
            // own. It must leave the stack as it found it: the pop below has to remove the element
            // and bring the list back to the top for the next lua_rawgeti.
            visit(lua_gettop(L));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// Only the folder itself is read, not its subfolders. A folder that does not exist makes the
// iterator throw.
std::vector<std::string> DescriptionFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(TOVIK_API_DESCRIPTION))
        if (entry.path().extension() == ".lua") files.push_back(entry.path().string());
    // The order of a directory iterator is unspecified; sorting hands the loader the same list on
    // every run.
    std::sort(files.begin(), files.end());
    return files;
}

// Loads the description through the same loader the generator uses, which checks its shape.
Description LoadDescription() {
    // The description is read in a Lua state of its own, apart from the engine's, and copied out.
    // A loader or a description that fails is reported here and yields an empty Description, which
    // the tests then meet as one without classes.
    Description description;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dofile(L, TOVIK_API_LOADER) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_close(L);
        return description;
    }
    // The loader script leaves a table on the stack. Its load function is pushed first and the
    // list of files second, the order lua_pcall expects for a function and its one argument.
    lua_getfield(L, -1, "load");
    lua_newtable(L);
    int index = 0;
    for (const std::string& file : DescriptionFiles()) {
        lua_pushstring(L, file.c_str());
        lua_rawseti(L, -2, ++index);
    }
    if (lua_pcall(L, 1, 1, 0) != 0) {
        ADD_FAILURE() << "the description does not load: " << lua_tostring(L, -1);
        lua_close(L);
        return description;
    }
    const int api = lua_gettop(L);
    ForEach(L, api, "classes", [&](int at) {
        // Classes are keyed by name, so two entries with the same name end up in one: their
        // properties and sets add up, while file and sample come from the later one.
        ClassDescription& c = description.classes[StringField(L, at, "name")];
        c.file = StringField(L, at, "file");
        c.sample = StringField(L, at, "sample");
        ForEach(L, at, "properties", [&](int p) {
            c.properties.push_back(
                {StringField(L, p, "name"), StringField(L, p, "type"), StringField(L, p, "access") == "rw"});
        });
        ForEach(L, at, "statics", [&](int f) { c.statics.insert(StringField(L, f, "name")); });
        ForEach(L, at, "methods", [&](int f) { c.methods.insert(StringField(L, f, "name")); });
        ForEach(L, at, "metamethods", [&](int f) { c.metamethods.insert(StringField(L, f, "name")); });
    });
    ForEach(L, api, "enumerations", [&](int at) {
        auto& values = description.enumerations[StringField(L, at, "name")];
        // Each value is a pair {name, number}. With both pushed, the name lies at -2 and the
        // number at -1, and both are popped to keep to ForEach's rule for visitors.
        ForEach(L, at, "values", [&](int pair) {
            lua_rawgeti(L, pair, 1);
            lua_rawgeti(L, pair, 2);
            values[lua_tostring(L, -2)] = lua_tointeger(L, -1);
            lua_pop(L, 2);
        });
    });
    ForEach(L, api, "globals",
            [&](int at) { description.globals[StringField(L, at, "name")] = StringField(L, at, "type"); });
    ForEach(L, api, "gameGlobals",
            [&](int at) { description.gameGlobals.insert(StringField(L, at, "name")); });
    lua_close(L);
    return description;
}

// The string keys of the table at `index`, with the type of each value.
std::map<std::string, int> Keys(lua_State* L, int index) {
    // index must be absolute or a pseudo-index such as LUA_GLOBALSINDEX, since the key pushed for
    // lua_next would shift a relative one.
    std::map<std::string, int> keys;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        // The key's type is tested before lua_tostring, which would turn a number key into a
        // string in place and confuse the next lua_next. Keys that are not strings are skipped.
        if (lua_type(L, -2) == LUA_TSTRING) keys[lua_tostring(L, -2)] = lua_type(L, -1);
        lua_pop(L, 1);
    }
    return keys;
}

// The globals a state has with nothing but the standard libraries the engine opens.
std::set<std::string> StandardGlobals() {
    // A fresh state is filled by the engine's own function for opening libraries, so
    // ReadRegistered can subtract exactly those names from the globals of the running engine.
    lua_State* L = luaL_newstate();
    script::OpenStandardLibraries(L);
    std::set<std::string> names;
    for (const auto& [name, type] : Keys(L, LUA_GLOBALSINDEX))
        names.insert(name);
    lua_close(L);
    return names;
}

// The class name of a value: its metatable's __name, or empty.
std::string ClassOf(lua_State* L, int index) {
    // lua_getmetatable pushes nothing when there is no metatable, so this early return needs no
    // pop; the normal path removes both the name and the metatable.
    if (!lua_getmetatable(L, index)) return "";
    lua_getfield(L, -1, "__name");
    std::string name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 2);
    return name;
}

// What a running engine registers.
struct Registered {
    // Class name -> metatable keys (runtime keys left out).
    std::map<std::string, std::map<std::string, int>> metatables;
    // Globals beyond the standard libraries, with the value on the stack when visited.
    std::set<std::string> globals;
};

Registered ReadRegistered(lua_State* L) {
    Registered registered;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        // A class metatable is recognised by being stored in the registry under the same string as
        // its own __name; other registry entries are passed over. The type test comes first so
        // that lua_tostring never converts a key that lua_next still needs.
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1) &&
            StringField(L, lua_gettop(L), "__name") == lua_tostring(L, -2)) {
            auto keys = Keys(L, lua_gettop(L));
            for (const std::string& key : runtimeKeys)
                keys.erase(key);
            registered.metatables[lua_tostring(L, -2)] = keys;
        }
        // Only the value is popped, as lua_next continues from the key.
        lua_pop(L, 1);
    }
    const std::set<std::string> standard = StandardGlobals();
    for (const auto& [name, type] : Keys(L, LUA_GLOBALSINDEX))
        if (!standard.count(name)) registered.globals.insert(name);
    return registered;
}

class ApiDescription : public ScriptFixture {
  protected:
    // Both sides are read anew for each test, before its body runs. Globals that a test sets
    // later, such as SampleFiles, therefore do not appear in registered.
    void SetUp() override {
        ScriptFixture::SetUp();
        description = LoadDescription();
        registered = ReadRegistered(L);
    }

    // Pushes global `name`.
    int Global(const std::string& name) {
        // A global that does not exist is pushed as nil, so the caller pops one value in every
        // case.
        lua_getglobal(L, name.c_str());
        return lua_gettop(L);
    }

    // Whether the value at `index` has the described type ("A|B", a trailing "?" allows nil).
    bool HasType(int index, const std::string& type) {
        // The alternatives are tried from left to right and the first match wins. For
        // "integer|number" the value 2.5 fails the first, as its floor is 2, and matches the
        // second by its Lua type name. An empty type has no alternatives and matches nothing.
        std::stringstream alternatives(type);
        std::string alternative;
        while (std::getline(alternatives, alternative, '|')) {
            // The "?" belongs to the alternative it ends: nil against "Bitmap|string?" fails for
            // Bitmap and is accepted at "string?".
            if (!alternative.empty() && alternative.back() == '?') {
                if (lua_isnil(L, index)) return true;
                alternative.pop_back();
            }
            const int actual = lua_type(L, index);
            if (alternative == "any") return true;
            // An enumeration accepts only whole numbers that are among its described values,
            // whereas "integer" accepts a whole number without that lookup.
            if (alternative == "integer" || description.enumerations.count(alternative)) {
                if (actual != LUA_TNUMBER) continue;
                const lua_Number value = lua_tonumber(L, index);
                if (value != std::floor(value)) continue;
                if (alternative == "integer") return true;
                for (const auto& [name, number] : description.enumerations[alternative])
                    if (number == value) return true;
                continue;
            }
            if (alternative == "number" || alternative == "string" || alternative == "boolean" ||
                alternative == "table" || alternative == "function" || alternative == "nil" ||
                alternative == "userdata") {
                if (alternative == lua_typename(L, actual)) return true;
                continue;
            }
            // What remains is taken as a class name and compared exactly with the metatable's
            // __name.
            if (actual == LUA_TUSERDATA && ClassOf(L, index) == alternative) return true;
        }
        return false;
    }

    Description description;
    Registered registered;
};

TEST_F(ApiDescription, EverythingRegisteredIsDescribed) {
    // An empty description means that loading failed; stopping here avoids one more failure for
    // every registered class.
    ASSERT_FALSE(description.classes.empty());
    for (const auto& [name, keys] : registered.metatables) {
        const auto found = description.classes.find(name);
        if (found == description.classes.end()) {
            ADD_FAILURE() << "class " << name << " is registered but not described in docs/api/";
            continue;
        }
        for (const auto& [key, type] : keys) {
            // A leading "__" decides which set must hold the key: "__eq" is looked up among the
            // metamethods, "Update" among the methods.
            const bool isMetamethod = key.rfind("__", 0) == 0;
            const auto& described = isMetamethod ? found->second.metamethods : found->second.methods;
            EXPECT_TRUE(described.count(key))
                << (isMetamethod ? "metamethod " : "method ") << name << (isMetamethod ? "." : ":") << key
                << " is registered but not described in " << found->second.file;
        }
    }
    for (const std::string& name : registered.globals) {
        const int value = Global(name);
        // A global has to fit one of three forms: a userdata of the described class, a table named
        // like a class, or a table named like an enumeration. Anything else, a bare function for
        // instance, is a failure.
        if (lua_type(L, value) == LUA_TUSERDATA) {
            const auto global = description.globals.find(name);
            if (global == description.globals.end())
                ADD_FAILURE() << "global object " << name << " is not described";
            else
                EXPECT_EQ(ClassOf(L, value), global->second) << "the class of global " << name;
        } else if (lua_istable(L, value) && description.classes.count(name)) {
            for (const auto& [key, type] : Keys(L, value))
                EXPECT_TRUE(description.classes[name].statics.count(key))
                    << "static " << name << "." << key << " is registered but not described";
        } else if (lua_istable(L, value) && description.enumerations.count(name)) {
            for (const auto& [key, type] : Keys(L, value)) {
                EXPECT_TRUE(description.enumerations[name].count(key))
                    << "enumeration value " << name << "." << key << " is registered but not described";
            }
        } else {
            ADD_FAILURE() << "global " << name << " (" << luaL_typename(L, value)
                          << ") is registered but not described as a class, enumeration or object";
        }
        lua_pop(L, 1);
    }
}

TEST_F(ApiDescription, EverythingDescribedIsRegistered) {
    for (const auto& [name, c] : description.classes) {
        SCOPED_TRACE("class " + name + " of " + c.file);
        // A class described with statics alone has no instances and may do without a metatable.
        const bool hasInstances = !c.methods.empty() || !c.metamethods.empty() || !c.properties.empty();
        const auto metatable = registered.metatables.find(name);
        if (hasInstances && metatable == registered.metatables.end())
            ADD_FAILURE() << "described with methods or properties, but no such class is registered";
        if (metatable != registered.metatables.end()) {
            for (const std::string& method : c.methods) {
                const auto key = metatable->second.find(method);
                EXPECT_TRUE(key != metatable->second.end() && key->second == LUA_TFUNCTION)
                    << "method " << method << " is not registered";
            }
            // For metamethods only presence is checked, while methods and statics must also be
            // functions.
            for (const std::string& metamethod : c.metamethods)
                EXPECT_TRUE(metatable->second.count(metamethod))
                    << "metamethod " << metamethod << " is not registered";
        }
        // The global is pushed even when no statics are described, so that the pop at the end of
        // the loop is right on every path.
        const int statics = Global(name);
        if (!c.statics.empty()) {
            if (!lua_istable(L, statics)) {
                ADD_FAILURE() << "described with statics, but there is no global table " << name;
            } else {
                const auto keys = Keys(L, statics);
                for (const std::string& function : c.statics) {
                    const auto key = keys.find(function);
                    EXPECT_TRUE(key != keys.end() && key->second == LUA_TFUNCTION)
                        << "static " << function << " is not registered";
                }
            }
        }
        lua_pop(L, 1);
    }
    for (const auto& [name, values] : description.enumerations) {
        const int table = Global(name);
        if (!lua_istable(L, table)) {
            ADD_FAILURE() << "enumeration " << name << " is described but not registered";
        } else {
            for (const auto& [key, value] : values) {
                lua_getfield(L, table, key.c_str());
                // The type is compared strictly, so a string such as "3" does not pass for the
                // number 3.
                EXPECT_TRUE(lua_type(L, -1) == LUA_TNUMBER && lua_tointeger(L, -1) == value)
                    << name << "." << key << " is described as " << value << " but registered as "
                    << (lua_isnumber(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1));
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    for (const auto& [name, type] : description.globals) {
        const int value = Global(name);
        // A missing global is nil, whose class is empty, and so differs from the described class
        // name.
        EXPECT_EQ(ClassOf(L, value), type) << "global object " << name;
        lua_pop(L, 1);
    }
    // Tables the game defines are not the engine's to register.
    for (const std::string& name : description.gameGlobals)
        EXPECT_FALSE(registered.globals.count(name)) << name << " is described as defined by the game";
}

TEST_F(ApiDescription, PropertiesReadAndWriteAsDescribed) {
    // Files the samples may use: the font, a stage of one tile whose shader keeps the last cell
    // it was given in SampleFiles.cell, and a registered object script `Blank`.
    TempFolder folder;
    // The temporary stream is closed at the end of the statement, so the script is complete on
    // disk before anything loads it.
    std::ofstream(folder / "Blank.lua")
        << "Blank = {} function Blank.Initialize(self, box) self.Box = box end";
    std::ofstream(folder / "Plain.lua")
        << "local sheet = TileSheet.Create() sheet:Add(TileSheetTile.Create()) "
           "Plain = { Map = Map.Create(3, 2), TileSheet = sheet, Shaders = { SampleFiles.shader }, "
           "TileWidth = 2, TileHeight = 2, CameraWidth = 2, CameraHeight = 2 } "
           "function Plain.Initialize(self, stage) end";
    std::ofstream(folder / "Keep.lua") << "function Shade(cell) SampleFiles.cell = cell end";
    lua_newtable(L);
    lua_pushstring(L, TOVIK_FONT_PCX);
    lua_setfield(L, -2, "font");
    lua_pushstring(L, (folder / "Plain.lua").c_str());
    lua_setfield(L, -2, "stage");
    lua_pushstring(L, (folder / "Keep.lua").c_str());
    lua_setfield(L, -2, "shader");
    lua_setglobal(L, "SampleFiles");
    // The contract of a game script, which stage and object scripts need.
    ASSERT_EQ(luaL_dostring(L, "Tovik = {} Utilities = {} function Utilities.DuplicateGlobalTable() "
                               "local t = {} for k, v in pairs(_G) do t[k] = v end return t end"),
              0);
    const std::string registerBlank = "Game:RegisterObject('" + (folder / "Blank.lua") + "', 'Blank')";
    ASSERT_EQ(luaL_dostring(L, registerBlank.c_str()), 0) << lua_tostring(L, -1);

    for (const auto& [name, c] : description.classes) {
        // Without properties there is nothing to read, so such a class needs no sample.
        if (c.properties.empty()) continue;
        SCOPED_TRACE("class " + name + " of " + c.file + ", sample " + c.sample);
        const std::string code = "return " + c.sample;
        // A chunk that does not compile and one that fails while running both leave a single
        // message, so one pop clears either.
        if (luaL_loadbuffer(L, code.data(), code.size(), "=sample") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            ADD_FAILURE() << "the sample fails: " << lua_tostring(L, -1);
            lua_pop(L, 1);
            continue;
        }
        const int object = lua_gettop(L);
        ASSERT_EQ(ClassOf(L, object), name) << "the sample makes no " << name;
        for (const Property& property : c.properties) {
            // The access runs as a Lua chunk under lua_pcall, so an error raised by a property
            // becomes a test failure; raised directly from C++ outside a protected call, it would
            // end in Lua's panic function.
            luaL_loadstring(L, "local object, key = ... return object[key]");
            lua_pushvalue(L, object);
            lua_pushstring(L, property.name.c_str());
            if (lua_pcall(L, 2, 1, 0) != 0) {
                ADD_FAILURE() << "reading " << property.name << " fails: " << lua_tostring(L, -1);
                lua_pop(L, 1);
                continue;
            }
            const int value = lua_gettop(L);
            EXPECT_TRUE(HasType(value, property.type))
                << property.name << " reads as a " << luaL_typename(L, value)
                << (lua_isuserdata(L, value) ? " " + ClassOf(L, value) : std::string()) << ", described as "
                << property.type;
            // Writing back what was read: fine when writable, an error when read-only.
            luaL_loadstring(L, "local object, key, value = ... object[key] = value");
            // The call consumes its arguments, so copies are pushed and the originals stay at
            // object and value. All properties of a class share one instance, and what one write
            // changes is seen by the later reads.
            lua_pushvalue(L, object);
            lua_pushstring(L, property.name.c_str());
            lua_pushvalue(L, value);
            const bool failed = lua_pcall(L, 3, 0, 0) != 0;
            if (property.writable)
                EXPECT_FALSE(failed) << "writing " << property.name << " fails: " << lua_tostring(L, -1);
            else
                EXPECT_TRUE(failed) << property.name << " is described read-only but can be written";
            // A failed write leaves its message above the value and a successful one leaves
            // nothing; cutting the stack back to the object covers both.
            lua_settop(L, object);
        }
        lua_settop(L, object - 1);
    }
}

} // namespace
