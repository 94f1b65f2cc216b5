// A stage: one playing field. A tile map drawn through a camera, shaders that recolour the
// visible cells, and an object manager full of game objects, all driven by a stage script run in
// an environment of its own.
#pragma once
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/IObjectRegistry.h"
#include "core/Lifeline.h"
#include "script/Geometry.h"

class AnimatedMap;
class Bitmap;
class Map;
class Objector;
class Shader;
class StageView;
class State;
class TileArt;
class TileSheet;

// Everything that runs scripts is called from inside a script call (a binding): failed lookups and
// checks raise script errors, failing script functions throw Exception. Any script may destroy the
// stage (a box's collector can be called by hand): no operation touches the stage after that.
class Stage {
  public:
    // Steps of creation before the script runs: camera 0, 0, 0, 0, and the object manager, whose
    // objects find their scripts through `registry` (which must outlive the stage).
    Stage(lua_State* L, const IObjectRegistry& registry);
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    // Releases the environment, destroys the objects (running their Destroy handlers), the shaders
    // last first, then the map, the view, the animated map and the tile sheet. Raises nothing.
    ~Stage();

    // The rest of creation: runs the stage script at `path` in a new environment, calls its
    // Initialize with a borrowed box of the stage, synchronises, and builds the view and the
    // animated map. `state` is the stack position of the State box the stage hands back to
    // scripts; the stage keeps that box alive.
    void Create(int state, const std::string& path);

    // Reads Map, Shaders, TileSheet, TileImage (optional: a path or a Bitmap), TileWidth,
    // TileHeight, CameraWidth and CameraHeight from the script table. A map or tile sheet replaced here is
    // destroyed unless the animated map still shows it; shaders listed are appended to the list.
    void Synchronize();

    // Advances the animated map, calls the script's Update, runs the objects' update pass.
    void Update(double elapsed);
    // Fills the view at the camera, runs the shaders in order, draws the cells at (x, y), calls the
    // script's Draw, runs the objects' draw pass.
    void Draw(Bitmap& target, std::int32_t x, std::int32_t y);

    // Appends a shader made from the script at `path`.
    void AddShader(const std::string& path);
    // Removes and destroys shader `index` (from 0); Exception("invalid vector<T> subscript") when
    // there is none.
    void RemoveShader(std::int64_t index);
    std::size_t ShaderCount() const { return shaders.size(); }

    void MoveCamera(std::int32_t dx, std::int32_t dy);
    void SetCameraXY(std::int32_t x, std::int32_t y);

    const Rectangle& Camera() const { return camera; }
    std::int32_t TileWidth() const { return tileWidth; }
    std::int32_t TileHeight() const { return tileHeight; }
    // Null until the first synchronisation.
    Map* GetMap() const { return map.get(); }
    const TileSheet* GetTileSheet() const { return sheet.get(); }
    Objector& GetObjector() const { return *objector; }
    // The State given at creation; null when it is gone.
    State* GetState() const;
    const std::string& Name() const { return name; }
    // True once destruction has begun: the stage takes no more calls.
    bool Dying() const { return dying; }

    Lifeline lifeline;

  private:
    // Calls function `function` of the script table with the table and `arguments` values from the
    // stack top (popped); skipped when `optional` and nil. Returns false when the stage died.
    bool CallScript(const char* function, bool optional, int arguments);
    // Pushes the script table. Returns false when the stage died meanwhile.
    bool PushScriptTable();
    // Replaces the tile art (null for none) and the reference that keeps its bitmap.
    void SetTileArt(std::unique_ptr<TileArt> art, int imageReference);
    // Throws when the view and the animated map are not built yet.
    void RequireBuilt() const;

    lua_State* L;
    std::unique_ptr<Objector> objector;
    std::unique_ptr<Map> map;
    std::shared_ptr<TileSheet> sheet;
    std::unique_ptr<StageView> view;
    std::unique_ptr<AnimatedMap> animated;
    std::vector<std::unique_ptr<Shader>> shaders;
    std::unique_ptr<TileArt> tileArt;
    int tileImageReference = LUA_NOREF; // the Bitmap box given as TileImage, kept alive
    int reference = LUA_NOREF;
    int stateReference = LUA_NOREF;
    State* state = nullptr;
    Lifeline::Watch stateLife{};
    std::string name;
    std::string path; // the script file
    Rectangle camera;
    std::int32_t tileWidth = 0;
    std::int32_t tileHeight = 0;
    bool dying = false;
};
