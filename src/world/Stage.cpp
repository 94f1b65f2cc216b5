/*
 * Builds a stage from the table its script defines and drives it frame by frame. Create loads the
 * script, calls Initialize, lets Synchronize copy the table's fields into members, and only then
 * makes the view and the animated map that Update and Draw need. Drawing goes from map cells
 * through the shaders to the target, then on to the script and the objects. Since a script call
 * can delete the stage, methods hold a lifeline watch and a local copy of the Lua state, and test
 * the watch before using members again.
 */
#include "world/Stage.h"

#include <stdexcept>

#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "script/Binding.h"
#include "script/PointScript.h"
#include "script/ScriptHost.h"
#include "state/State.h"
#include "world/AnimatedMap.h"
#include "world/Map.h"
#include "world/Objector.h"
#include "world/Shader.h"
#include "world/StageView.h"
#include "world/TileArt.h"
#include "world/TileSheet.h"

namespace {

constexpr const char* stageClass = "Stage";

// Runs under lua_cpcall, which passes the address of the reference as its only argument, so a Lua
// error raised by the release becomes a status code and does not leave the destructor.
int ReleaseEnvironment(lua_State* L) {
    script::ReleaseScriptEnvironment(L, *static_cast<int*>(lua_touserdata(L, 1)));
    return 0;
}

[[noreturn]] void FailDestroyed() {
    throw Exception("The stage was destroyed by its own scripts.", "Logic error?");
}

// The values a call passes after the script table: `count` values from stack position `first`.
struct Arguments {
    int first;
    int count;
};

int PushArguments(lua_State* L, void* context) {
    const auto& arguments = *static_cast<const Arguments*>(context);
    for (int i = 0; i < arguments.count; ++i)
        lua_pushvalue(L, arguments.first + i);
    return arguments.count;
}

// The object of the box at the top of the stack, which must be a live box of `className`, and
// whether the box already belonged to the engine.
template <class T> T* TakeFromTop(lua_State* L, const char* className, bool& borrowed) {
    script::Box* box = script::CheckBoxRaw(L, -1, className);
    if (script::IsStale(box))
        luaL_error(L, "at position %d in stack: expected valid %s, got null", -1, className);
    borrowed = box->borrowed;
    return static_cast<T*>(box->object);
}

// Marks the box at the top of the stack as the engine's: its collector no longer frees the object.
void Borrow(lua_State* L, const char* className) {
    script::Adopt(script::CheckBoxRaw(L, -1, className));
}

} // namespace

Stage::Stage(lua_State* L, const IObjectRegistry& registry)
    : L(L), objector(std::make_unique<Objector>(L, registry, this)) {}

Stage::~Stage() {
    // Set before the first call that can run a script, as the bindings refuse a stage that is
    // dying.
    dying = true;
    lua_State* const state = L;
    if (reference != LUA_NOREF && !script::ScriptsStopped() &&
        lua_cpcall(state, ReleaseEnvironment, &reference) != 0)
        lua_pop(state, 1);
    // The objects' Destroy handlers run here; the stage refuses every call meanwhile.
    if (objector) objector->DestroyAll();
    objector.reset();
    while (!shaders.empty())
        shaders.pop_back();
    map.reset();
    view.reset();
    animated.reset();
    sheet.reset();
    tileArt.reset();
    if (tileImageReference != LUA_NOREF) luaL_unref(state, LUA_REGISTRYINDEX, tileImageReference);
    if (stateReference != LUA_NOREF) luaL_unref(state, LUA_REGISTRYINDEX, stateReference);
}

// Takes over imageReference. The old art is destroyed before its reference is dropped, and when
// the same Bitmap is given again the new reference already holds the box by then.
void Stage::SetTileArt(std::unique_ptr<TileArt> art, int imageReference) {
    tileArt = std::move(art);
    if (tileImageReference != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, tileImageReference);
    tileImageReference = imageReference;
}

// The registry reference keeps the box, not the State in it, so the raw pointer counts only while
// its watch is alive.
State* Stage::GetState() const {
    return state && stateLife.Alive() ? state : nullptr;
}

void Stage::Create(int statePosition, const std::string& path) {
    const Lifeline::Watch self = lifeline.Watched();
    script::StackGuard guard(L);
    state = script::CheckBox<State>(L, statePosition, "State");
    stateLife = state->lifeline.Watched();
    lua_pushvalue(L, statePosition);
    stateReference = luaL_ref(L, LUA_REGISTRYINDEX);

    reference = script::LoadScriptEnvironment(L, path);
    name = script::ScriptNameFromPath(path);
    this->path = path;
    if (!PushScriptTable()) FailDestroyed();
    if (!lua_istable(L, -1))
        throw Exception(script::NoTableText(path, name, luaL_typename(L, -1)),
                        "A stage file defines the table named like the file, Name.lua a table Name?");
    lua_pop(L, 1);
    script::ReportMisspeltCallbacks(L, reference, path, name, {"Initialize", "Update", "Draw"});
    script::PushObject(L, this, true, stageClass);
    if (!CallScript("Initialize", false, 1)) FailDestroyed();
    // After Initialize, so that fields it sets in the table count, and before the view, whose size
    // is the camera size read here.
    Synchronize();
    if (!self.Alive()) FailDestroyed();
    view = std::make_unique<StageView>(camera.width, camera.height);
    animated = std::make_unique<AnimatedMap>(*map, sheet);
}

// On success leaves one value, whatever the environment holds under the name, so callers check
// that it is a table. On failure the stack may hold leftovers, which the callers' StackGuard
// clears.
bool Stage::PushScriptTable() {
    const Lifeline::Watch self = lifeline.Watched();
    lua_State* const state = L;
    script::PushEnvironment(state, reference);
    if (!self.Alive()) return false;
    lua_getfield(state, -1, name.c_str());
    lua_remove(state, -2);
    return self.Alive();
}

bool Stage::CallScript(const char* function, bool optional, int arguments) {
    const Lifeline::Watch self = lifeline.Watched();
    if (!self.Alive()) return false;
    lua_State* const state = L;
    script::StackGuard guard(state);
    guard.top -= arguments; // the arguments go with the call
    // Copied: the call may destroy the stage and its name with it.
    const std::string table = name;
    // With 7 values on the stack and 2 arguments, first is 6, so positions 6 and 7 are passed, and
    // the guard cuts the stack back to 5.
    Arguments values{lua_gettop(state) - arguments + 1, arguments};
    script::CallScriptFunction(state, {script::ScriptTarget::Kind::ScriptTable, reference, table.c_str()},
                               function, optional, PushArguments, &values);
    return self.Alive();
}

void Stage::Synchronize() {
    const Lifeline::Watch self = lifeline.Watched();
    lua_State* const state = L;
    script::StackGuard guard(state);
    if (!PushScriptTable()) FailDestroyed();
    const int table = lua_gettop(state);
    if (!lua_istable(state, table))
        throw Exception(script::ShownPath(path) + " no longer has its table " + name + ".", "Logic error?");
    // Reading a field may run a metamethod, and so any script.
    const auto field = [&](const char* key) {
        // Cutting back to the table drops the previous field's values, so the new one is at the
        // top and the stack stays small.
        lua_settop(state, table);
        lua_getfield(state, table, key);
        if (!self.Alive()) FailDestroyed();
    };

    field("Map");
    if (lua_type(state, -1) == LUA_TSTRING) {
        map = Map::Load(script::CheckString(state, -1));
    } else {
        bool borrowed = false;
        Map* given = TakeFromTop<Map>(state, "Map", borrowed);
        // After the first run the table may still hold the box taken then, now borrowed and with
        // the same pointer. Resetting the unique_ptr to the object it owns would delete the map in
        // use, so this case changes nothing.
        if (given != map.get()) {
            if (borrowed) throw Exception("The map belongs to another stage.", "Logic error?");
            // From here the stage alone frees the map; without this the box's collector would free
            // it as well.
            Borrow(state, "Map");
            map.reset(given);
        }
    }

    field("Shaders");
    if (!lua_isnil(state, -1)) {
        if (lua_type(state, -1) != LUA_TTABLE)
            throw Exception("Expect me to index a non-table?", "Logic error?");
        const int list = lua_gettop(state);
        for (int i = 1;; ++i) {
            lua_settop(state, list);
            // Raw access runs no metamethod, and the first nil ends the list: of entries 1, 2 and
            // 4, only 1 and 2 are loaded.
            lua_rawgeti(state, list, i);
            if (lua_isnil(state, -1)) break;
            const std::string path = script::CheckString(state, -1);
            auto shader = std::make_unique<Shader>(state, path);
            if (!self.Alive()) {
                // Destroyed before the throw, as releasing its environment may run scripts and
                // should not do so while an exception unwinds.
                shader.reset();
                FailDestroyed();
            }
            shaders.push_back(std::move(shader));
        }
    }

    field("TileSheet");
    if (lua_type(state, -1) == LUA_TSTRING) {
        sheet = TileSheet::Load(script::CheckString(state, -1));
    } else {
        bool borrowed = false;
        TileSheet* given = TakeFromTop<TileSheet>(state, "TileSheet", borrowed);
        // The animated map may still show a sheet the stage has since replaced. If the script goes
        // back from sheet B to that sheet A, the existing shared pointer is reused; a second,
        // separate shared_ptr to A would delete it twice.
        if (animated && given == &animated->Sheet()) {
            sheet = animated->SharedSheet();
        } else if (given != sheet.get()) {
            if (borrowed) throw Exception("The tile sheet belongs to another stage.", "Logic error?");
            Borrow(state, "TileSheet");
            sheet.reset(given);
        }
    }

    // The tile art: a path the stage loads, or a Bitmap it keeps; none when nil.
    field("TileImage");
    if (lua_isnil(state, -1)) {
        SetTileArt(nullptr, LUA_NOREF);
    } else if (lua_type(state, -1) == LUA_TSTRING) {
        SetTileArt(std::make_unique<TileArt>(script::CheckString(state, -1)), LUA_NOREF);
    } else {
        const script::Box* box = script::ToBox(state, -1, "Bitmap");
        if (!box || script::IsStale(box))
            script::ThrowFieldError(state, -1, path, name, "TileImage", "string or Bitmap");
        auto art = std::make_unique<TileArt>(*static_cast<const Bitmap*>(box->object));
        lua_pushvalue(state, -1);
        const int imageReference = luaL_ref(state, LUA_REGISTRYINDEX);
        // luaL_ref can allocate and so start a collection whose finalizers destroy the stage; the
        // new reference then has no owner and is dropped here.
        if (!self.Alive()) {
            luaL_unref(state, LUA_REGISTRYINDEX, imageReference);
            FailDestroyed();
        }
        SetTileArt(std::move(art), imageReference);
    }

    // A field that must be a number, named with the file and table when it is not.
    const auto number = [&](const char* key) {
        field(key);
        if (!lua_isnumber(state, -1)) script::ThrowFieldError(state, -1, path, name, key, "number");
        return script::CheckInt(state, -1);
    };
    tileWidth = number("TileWidth");
    tileHeight = number("TileHeight");
    camera.width = number("CameraWidth");
    if (camera.width < 1) throw Exception("Width is less than one.", "Logic error?");
    camera.height = number("CameraHeight");
    if (camera.height < 1) throw Exception("Height is less than one.", "Logic error?");
}

// Initialize already has a box of the stage while view and animated are still null, so a call to
// Update or Draw from there must end here.
void Stage::RequireBuilt() const {
    if (!view || !animated)
        throw Exception("The stage can't be updated or drawn before it is created.", "Logic error?");
}

void Stage::Update(double elapsed) {
    RequireBuilt();
    lua_State* const state = L;
    script::StackGuard guard(state);
    animated->Advance(elapsed);
    lua_pushnumber(state, elapsed);
    // A script without Update counts as success, so the objects are still updated; false means the
    // stage is gone and objector with it.
    if (!CallScript("Update", true, 1)) return;
    objector->Update();
}

void Stage::Draw(Bitmap& target, std::int32_t x, std::int32_t y) {
    RequireBuilt();
    const Lifeline::Watch self = lifeline.Watched();
    const Lifeline::Watch targetLife = target.lifeline.Watched();
    lua_State* const state = L;
    script::StackGuard guard(state);
    view->Fill(*animated, camera.x, camera.y);

    // The shaders listed now, in order; one removed meanwhile is skipped, one added waits.
    std::vector<std::pair<Shader*, Lifeline::Watch>> listed;
    listed.reserve(shaders.size());
    for (const auto& shader : shaders)
        listed.emplace_back(shader.get(), shader->lifeline.Watched());
    for (const auto& [shader, life] : listed) {
        if (!self.Alive()) return;
        if (life.Alive()) shader->Run(*view);
    }
    // The last shader may have destroyed the stage or the target, and the loop tests the stage
    // only before a run.
    if (!self.Alive() || !targetLife.Alive()) return;
    view->Draw(target, x, y, tileWidth, tileHeight, tileArt.get());

    script::PushObject(state, &target, true, "Bitmap");
    script::PushPoint(state, Point{x, y});
    if (!CallScript("Draw", true, 2) || !targetLife.Alive()) return;
    objector->Draw(target, camera, lifeline);
}

void Stage::AddShader(const std::string& path) {
    const Lifeline::Watch self = lifeline.Watched();
    auto shader = std::make_unique<Shader>(L, path);
    if (self.Alive()) shaders.push_back(std::move(shader));
}

void Stage::RemoveShader(std::int64_t index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= shaders.size())
        throw std::out_of_range("invalid vector<T> subscript");
    // Taken out of the list before it is destroyed, so scripts run by its release find the list
    // without it.
    std::unique_ptr<Shader> removed = std::move(shaders[static_cast<std::size_t>(index)]);
    shaders.erase(shaders.begin() + index);
    removed.reset(); // releasing the environment may run scripts: the stage is not touched after
}

// Nothing ties the camera to the map: cells outside it are filled black. wrapping::Add stands in
// place of plain signed addition, whose overflow is undefined.
void Stage::MoveCamera(std::int32_t dx, std::int32_t dy) {
    camera.x = wrapping::Add(camera.x, dx);
    camera.y = wrapping::Add(camera.y, dy);
}

void Stage::SetCameraXY(std::int32_t x, std::int32_t y) {
    camera.x = x;
    camera.y = y;
}
