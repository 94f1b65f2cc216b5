// The object manager: the game objects of one stage, in the one order used to update, draw,
// message and search them.
#pragma once
#include <lua.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/IObjectRegistry.h"
#include "core/Lifeline.h"
#include "script/Geometry.h"
#include "world/GameObject.h"

class Bitmap;
class Stage;

// Lists and walks. The list holds the live objects; Remove moves an object to the removal list,
// whose objects are destroyed at the start of the next update pass. Every walk (update, draw,
// broadcast) covers the objects listed when it began that are still listed when their turn
// comes: objects removed meanwhile are skipped, objects added meanwhile wait for the next walk.
// A handler may do anything, a nested walk or the manager's destruction included: no walk then
// touches a destroyed object or a destroyed manager.
//
// Everything that runs scripts is called from inside a script call (a binding): failed lookups
// and field checks raise script errors there, and failing script functions throw Exception.
class Objector {
  public:
    // `stage` is the owner reported to scripts (null when there is none); `registry` maps object
    // names to script paths and must outlive the manager.
    Objector(lua_State* L, const IObjectRegistry& registry, Stage* stage = nullptr);
    Objector(const Objector&) = delete;
    Objector& operator=(const Objector&) = delete;
    // Destroys every object still held (see DestroyAll); failures of Destroy handlers are dropped.
    ~Objector();

    // The path registered under `name`, copied; empty when there is none.
    bool FindPath(const std::string& name, std::string& path) const;

    // Creates an object from the script at `path`, passing the value at stack position `extra`
    // (0: none) to its Initialize, and appends it to the list. A failure leaves nothing behind.
    // Returns null when the manager itself was destroyed by the scripts that ran.
    GameObject* Add(const std::string& path, int extra);

    // The update pass: destroy the removal list, last removed first; update every listed object;
    // sort the list into drawing order. A failing handler ends the pass where it happened.
    void Update();

    // The draw pass: every listed object that overlaps the camera, or is always drawn, receives
    // its Draw with borrowed boxes of `target` and of `camera` (whose box is guarded by
    // `cameraOwner`; a script may change the camera through it, later objects see the change).
    void Draw(Bitmap& target, Rectangle& camera, const Lifeline& cameraOwner);

    // Calls handler "On" + event on every listed object, or on members of `team` whose rank is
    // above `rank`; `argument` is the stack position of the value to pass (0: none).
    void Broadcast(const std::string& event, int argument);
    void BroadcastToTeam(const std::string& event, int argument, std::int32_t team, std::int32_t rank);

    // Moves the first listed object with this uid to the removal list; nothing when there is none.
    void Remove(int uid);

    // Searches in list order; they run no scripts.
    GameObject* Get(const std::string& name, int n) const;
    GameObject* GetObjectAt(std::int32_t x, std::int32_t y) const;
    void GetObjectsAt(std::int32_t x, std::int32_t y, std::vector<GameObject*>& found) const;

    // Destroys every object: the list last first, then the removal list last first. Every object
    // is destroyed even when handlers fail; returns the first failure. Raises nothing, so a
    // destructor may call it. Objects cannot be added meanwhile.
    std::optional<Exception> DestroyAll();

    // The objects in list order, and the removal list (for the stage and for tests).
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return list; }
    const std::vector<std::unique_ptr<GameObject>>& Removals() const { return removals; }
    Stage* GetStage() const { return stage; }

    // The drawing order: First, then Normal, then Last, then any other value; within one class by
    // Y minus the y-sort value, then by uid. A strict weak ordering for every value.
    static bool DrawsBefore(const GameObject& a, const GameObject& b);

    Lifeline lifeline;

  private:
    struct Entry {
        GameObject* object;
        Lifeline::Watch life;
    };
    // An object's place in the drawing order, DrawsBefore's three comparisons in one value.
    struct SortKey {
        int rank;
        std::int64_t y;
        int uid;
        bool operator<(const SortKey& other) const;
    };
    static SortKey SortKeyOf(const GameObject& object);
    class Walk;

    // Calls the handler on every listed object, or on the members of a team above a rank.
    void BroadcastWhere(const std::string& event, int argument, bool toTeam, std::int32_t team,
                        std::int32_t rank);
    // Puts the list in drawing order. `keys` holds every listed object's key in list order when
    // the caller knows them to be current (read during the pass just ended), or is null.
    void Sort(const std::vector<SortKey>* keys);
    // Frees the environments of objects whose creation failed with a script error.
    void ReleaseOrphans();

    lua_State* L;
    const IObjectRegistry& registry;
    Stage* stage;
    std::vector<std::unique_ptr<GameObject>> list;
    // The lifeline of each object of `list`, at the same place: a walk snapshots the list from
    // here without reaching into every object's memory.
    std::vector<Lifeline::Watch> lives;
    // Bumped by every change to the list: adding, removing, reordering.
    std::uint64_t version = 0;
    // The update pass's drawing-order keys, kept between frames for their room.
    std::vector<SortKey> sortKeys;
    std::vector<std::unique_ptr<GameObject>> removals;
    // One snapshot buffer per depth of nested walks, kept between frames.
    std::vector<std::unique_ptr<std::vector<Entry>>> walkBuffers;
    std::size_t walkDepth = 0;
    std::vector<int> orphans;
    bool destroying = false;
};
