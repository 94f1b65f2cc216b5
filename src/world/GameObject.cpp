#include "world/GameObject.h"

#include "core/Exception.h"
#include "script/Binding.h"
#include "script/Geometry.h"
#include "script/ScriptHost.h"
#include "world/Objector.h"

namespace {

constexpr const char* gameObjectClass = "GameObject";

using script::StackGuard;

// The keys every call and synchronisation looks up, kept as Lua strings in one registry table so
// a lookup pushes a string instead of hashing a C string each time.
enum Key : int {
    tovikKey = 1,
    initializeKey,
    updateKey,
    drawKey,
    destroyKey,
    locationKey,
    widthKey,
    heightKey,
    drawOrderKey,
    ySortValueKey,
    alwaysDrawKey,
    teamKey,
    teamRankKey,
    keyCount
};
const char* const keyNames[keyCount] = {nullptr,      "Tovik",      "Initialize", "Update",  "Draw",
                                        "Destroy",    "Location",   "Width",      "Height",  "DrawOrder",
                                        "YSortValue", "AlwaysDraw", "Team",       "TeamRank"};
const char keysTag = 0; // its address is the table's key in the registry

// Pushes the table of keys, making it on first use (or again, if a script replaced it through
// the debug library), and then every key after it: key k sits at the returned position + k, so a
// lookup copies a stack slot instead of reading the table.
int PushKeys(lua_State* L, int last = keyCount - 1) {
    // The keys, and the ordinary room of a call for the work done above them.
    luaL_checkstack(L, keyCount + LUA_MINSTACK, "too many nested calls");
    lua_pushlightuserdata(L, const_cast<char*>(&keysTag));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, keyCount, 0);
        for (int key = 1; key < keyCount; ++key) {
            lua_pushstring(L, keyNames[key]);
            lua_rawseti(L, -2, key);
        }
        lua_pushlightuserdata(L, const_cast<char*>(&keysTag));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    const int keys = lua_gettop(L);
    for (int key = 1; key <= last; ++key)
        lua_rawgeti(L, keys, key);
    return keys;
}

// Pushes key `key` of the keys at `keys`.
void PushKey(lua_State* L, int keys, int key) {
    lua_pushvalue(L, keys + key);
}

// Pushes table[key] the ordinary way (metamethods included).
void GetKey(lua_State* L, int table, int keys, int key) {
    PushKey(L, keys, key);
    lua_gettable(L, table);
}

// True for a value a call can be made on: a function, or a value whose metatable has __call.
bool Callable(lua_State* L, int index) {
    if (lua_isfunction(L, index)) return true;
    if (!luaL_getmetafield(L, index, "__call")) return false; // read raw: runs no script
    lua_pop(L, 1);
    return true;
}

} // namespace

bool ObjectFields::Contains(std::int32_t px, std::int32_t py) const {
    // In 64 bits: an object near the largest coordinates still ends where its size says.
    return x <= px && std::int64_t{px} < std::int64_t{x} + width && y <= py &&
           std::int64_t{py} < std::int64_t{y} + height;
}

GameObject::GameObject(Objector& owner, lua_State* L, int uid, const std::string& path)
    : owner(&owner), ownerLife(owner.lifeline.Watched()), L(L), uid(uid), path(path),
      name(script::ScriptNameFromPath(path)) {
    lua_pushlstring(L, this->name.data(), this->name.size());
    nameReference = luaL_ref(L, LUA_REGISTRYINDEX);
}

GameObject::~GameObject() {
    // Only plain table writes: nothing here can run a script or fail.
    luaL_unref(L, LUA_REGISTRYINDEX, nameReference);
}

void GameObject::PushTable(int keys) {
    const Lifeline::Watch self = lifeline.Watched();
    // Tovik is read the ordinary way, which may run a script: the record is checked afterwards.
    PushKey(L, keys, tovikKey);
    lua_gettable(L, LUA_GLOBALSINDEX);
    if (!self.Alive()) {
        lua_pushnil(L);
        return;
    }
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, uid);
    } else {
        // A Tovik that is not a table fails as any such index does.
        lua_pushinteger(L, uid);
        lua_gettable(L, -2);
    }
    // Tovik and the environment stay below the table: the callers' stack resets take them.
    lua_rawgeti(L, LUA_REGISTRYINDEX, nameReference);
    lua_gettable(L, -2);
}

void GameObject::PushScriptTable() {
    const int top = lua_gettop(L);
    PushTable(PushKeys(L, tovikKey));
    lua_replace(L, top + 1);
    lua_settop(L, top + 1);
}

int GameObject::PushPassKeys(lua_State* L) {
    return PushKeys(L);
}

bool GameObject::Call(int key, const char* function, int first, int second, bool synchronize, int keys) {
    const Lifeline::Watch self = lifeline.Watched();
    StackGuard guard(L);
    if (keys == 0) keys = PushKeys(L);
    const int base = lua_gettop(L); // the keys pushed here stay for the synchronisation
    PushTable(keys);
    if (!self.Alive()) return false;
    const int table = lua_gettop(L);
    if (lua_type(L, table) != LUA_TTABLE) FailNoTable();
    if (key != 0)
        GetKey(L, table, keys, key);
    else
        lua_getfield(L, table, function);
    if (!lua_isnil(L, -1)) {
        if (!Callable(L, -1)) {
            if (!self.Alive()) return false; // the read may have run a metamethod
            FailHandler(key != 0 ? keyNames[key] : function);
        }
        lua_pushvalue(L, table);
        int arguments = 1;
        for (const int position : {first, second}) {
            if (position == 0) break;
            lua_pushvalue(L, position);
            ++arguments;
        }
        if (script::ProtectedCall(L, arguments, 0) != 0) script::ThrowCallFailure(L, guard.top);
    }
    if (!self.Alive()) return false;
    // The synchronisation fetches the table afresh: the call may have replaced it.
    lua_settop(L, base);
    if (synchronize) ReadFields(keys);
    return true;
}

void GameObject::Initialize(int extra) {
    const Lifeline::Watch self = lifeline.Watched();
    StackGuard guard(L);
    script::ReportMisspeltCallbacks(L, uid, path, name, {"Initialize", "Update", "Draw", "Destroy"});
    script::PushObject(L, this, true, gameObjectClass);
    const int box = lua_gettop(L);
    if (self.Alive()) Call(initializeKey, nullptr, box, extra, true);
}

void GameObject::Update(int keys) {
    Call(updateKey, nullptr, 0, 0, true, keys);
}

void GameObject::Draw(int target, int camera, int keys) {
    Call(drawKey, nullptr, target, camera, true, keys);
}

void GameObject::Fire(const char* handler, int argument, int keys) {
    Call(0, handler, argument, 0, true, keys);
}

void GameObject::CallDestroy() {
    Call(destroyKey, nullptr, 0, 0, false);
}

void GameObject::Synchronize() {
    StackGuard guard(L);
    ReadFields(PushKeys(L));
}

namespace {

struct IntegerField {
    int key;
    std::int32_t ObjectFields::*field;
    std::int32_t fallback;
};
constexpr IntegerField sizes[] = {{widthKey, &ObjectFields::width, 1},
                                  {heightKey, &ObjectFields::height, 1},
                                  {drawOrderKey, &ObjectFields::drawOrder, 2},
                                  {ySortValueKey, &ObjectFields::ySortValue, 0}};
constexpr IntegerField teams[] = {{teamKey, &ObjectFields::team, 0},
                                  {teamRankKey, &ObjectFields::teamRank, 0}};

// Reads the integer at the top of the stack into `value`, which nil leaves as it is; false when
// the value is not a number. Inline: every synchronisation reads six of them.
[[gnu::always_inline]] inline bool ReadIntegerAtTop(lua_State* L, std::int32_t& value) {
    if (lua_isnil(L, -1)) return true;
    const lua_Integer read = lua_tointeger(L, -1);
    if (read == 0 && !lua_isnumber(L, -1)) return false;
    value = static_cast<std::int32_t>(read);
    return true;
}

} // namespace

void GameObject::FailNoTable() const {
    throw Exception(script::NoTableText(path, name, luaL_typename(L, -1)),
                    "An object file defines the table named like the file, Name.lua a table Name?");
}

void GameObject::FailField(const char* field, const char* expected) const {
    script::ThrowFieldError(L, -1, path, name, field, expected);
}

void GameObject::FailHandler(const char* handler) const {
    throw Exception(script::CallText(path, name, handler, luaL_typename(L, -1)), "Logic error?");
}

inline std::int32_t GameObject::ReadInteger(const char* field, std::int32_t fallback) const {
    std::int32_t value = fallback;
    if (!ReadIntegerAtTop(L, value)) FailField(field, "number");
    return value;
}

// Stores the location read at the top of the stack (nil: the origin).
void GameObject::StoreLocation() {
    if (lua_isnil(L, -1)) {
        fields.x = 0;
        fields.y = 0;
        return;
    }
    const script::Box* box = script::ToBox(L, -1, "Point");
    if (!box) FailField("Location", "Point");
    if (script::IsStale(box)) script::CheckBox<Point>(L, -1, "Point"); // raises the null error
    const Point location = *static_cast<const Point*>(box->object);
    fields.x = location.x;
    fields.y = location.y;
}

// The synchronisation of a script table without a metatable: its reads run no script and
// allocate nothing, so the record cannot go while they run and needs no checks between them.
void GameObject::ReadRaw(int table, int keys) {
    // With room for all nine values they stay until one reset at the end.
    const bool keep = lua_checkstack(L, 9) != 0;
    const auto read = [&](int key) {
        PushKey(L, keys, key);
        lua_rawget(L, table);
    };
    const auto done = [&] {
        if (!keep) lua_pop(L, 1);
    };
    read(locationKey);
    StoreLocation();
    done();
    for (const auto& entry : sizes) {
        read(entry.key);
        fields.*entry.field = ReadInteger(keyNames[entry.key], entry.fallback);
        done();
    }
    read(alwaysDrawKey);
    fields.alwaysDraw = lua_toboolean(L, -1) != 0;
    done();
    for (const auto& entry : teams) {
        read(entry.key);
        fields.*entry.field = ReadInteger(keyNames[entry.key], entry.fallback);
        done();
    }
    lua_settop(L, table);
}

void GameObject::ReadFields(int keys) {
    const Lifeline::Watch self = lifeline.Watched();
    PushTable(keys);
    if (!self.Alive()) return;
    const int table = lua_gettop(L);
    if (lua_type(L, table) != LUA_TTABLE) FailNoTable();
    if (!lua_getmetatable(L, table)) {
        ReadRaw(table, keys);
        ++synchronizations;
        return;
    }
    lua_pop(L, 1);
    // Each read may run a metamethod, and so any script: the record is checked after each one.
    GetKey(L, table, keys, locationKey);
    if (!self.Alive()) return;
    StoreLocation();
    for (const auto& entry : sizes) {
        lua_settop(L, table);
        GetKey(L, table, keys, entry.key);
        if (!self.Alive()) return;
        fields.*entry.field = ReadInteger(keyNames[entry.key], entry.fallback);
    }
    lua_settop(L, table);
    GetKey(L, table, keys, alwaysDrawKey);
    if (!self.Alive()) return;
    fields.alwaysDraw = lua_toboolean(L, -1) != 0;
    for (const auto& entry : teams) {
        lua_settop(L, table);
        GetKey(L, table, keys, entry.key);
        if (!self.Alive()) return;
        fields.*entry.field = ReadInteger(keyNames[entry.key], entry.fallback);
    }
    ++synchronizations;
}
