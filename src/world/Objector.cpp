#include "world/Objector.h"

#include <algorithm>

#include "graphics/Bitmap.h"
#include "script/Binding.h"
#include "script/ScriptHost.h"

namespace {

// Runs `function` with `context` in protected mode; a script error comes back as an Exception.
// Nothing runs once scripts are stopped.
std::optional<Exception> RunProtected(lua_State* L, lua_CFunction function, void* context) {
    if (script::ScriptsStopped()) return std::nullopt;
    if (lua_cpcall(L, function, context) == 0) return std::nullopt;
    Exception failure(script::ErrorText(L, -1), "Syntax error?");
    lua_pop(L, 1);
    return failure;
}

struct DestroyCall {
    GameObject* object;
    std::optional<Exception> failure;
};

int CallDestroyHandler(lua_State* L) {
    auto& call = *static_cast<DestroyCall*>(lua_touserdata(L, 1));
    try {
        call.object->CallDestroy();
    } catch (const Exception& error) {
        call.failure = error;
    }
    return 0;
}

int ReleaseEnvironment(lua_State* L) {
    script::ReleaseScriptEnvironment(L, *static_cast<int*>(lua_touserdata(L, 1)));
    return 0;
}

// Destroys an object already taken out of every list: its Destroy handler, its environment,
// the record. Each step runs even when the one before failed; raises nothing.
std::optional<Exception> DestroyObject(lua_State* L, std::unique_ptr<GameObject> object) {
    int uid = object->Uid();
    DestroyCall call{object.get(), std::nullopt};
    std::optional<Exception> failure = RunProtected(L, CallDestroyHandler, &call);
    if (!failure) failure = std::move(call.failure);
    RunProtected(L, ReleaseEnvironment, &uid);
    object.reset();
    return failure;
}

int Rank(std::int32_t drawOrder) {
    switch (static_cast<DrawOrder>(drawOrder)) {
    case DrawOrder::First:
        return 0;
    case DrawOrder::Normal:
        return 1;
    case DrawOrder::Last:
        return 2;
    default:
        return 3; // any other value sorts after the Last objects
    }
}

bool Overlaps(const ObjectFields& f, const Rectangle& c) {
    return std::int64_t{c.x} < std::int64_t{f.x} + f.width &&
           std::int64_t{f.x} < std::int64_t{c.x} + c.width &&
           std::int64_t{c.y} < std::int64_t{f.y} + f.height &&
           std::int64_t{f.y} < std::int64_t{c.y} + c.height;
}

} // namespace

// A snapshot of the list for one walk. Nested walks (a handler that starts another pass) each
// get a buffer of their own; buffers keep their room between frames.
class Objector::Walk {
  public:
    explicit Walk(Objector& owner) : owner(owner), life(owner.lifeline.Watched()) {
        if (owner.walkBuffers.size() <= owner.walkDepth)
            owner.walkBuffers.push_back(std::make_unique<std::vector<Entry>>());
        entries = owner.walkBuffers[owner.walkDepth].get();
        ++owner.walkDepth;
        entries->clear();
        entries->reserve(owner.list.size());
        // From the lifelines kept beside the list: building the snapshot touches no object.
        for (std::size_t i = 0; i < owner.list.size(); ++i)
            entries->push_back(Entry{owner.list[i].get(), owner.lives[i]});
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        if (life.Alive()) --owner.walkDepth;
    }

    // The next object of the snapshot that is still listed; null at the end, or when the
    // manager is gone.
    GameObject* Next() {
        while (life.Alive() && next < entries->size()) {
            const Entry entry = (*entries)[next++];
            if (entry.life.Alive() && !entry.object->IsRemoved()) return entry.object;
        }
        return nullptr;
    }

  private:
    Objector& owner;
    Lifeline::Watch life;
    std::vector<Entry>* entries;
    std::size_t next = 0;
};

Objector::Objector(lua_State* L, const IObjectRegistry& registry, Stage* stage)
    : L(L), registry(registry), stage(stage) {}

Objector::~Objector() {
    DestroyAll();
    lua_State* const state = L;
    for (int uid : orphans)
        RunProtected(state, ReleaseEnvironment, &uid);
}

bool Objector::FindPath(const std::string& name, std::string& path) const {
    const std::string* found = registry.FindObjectPath(name);
    if (!found) return false;
    path = *found;
    return true;
}

GameObject* Objector::Add(const std::string& path, int extra) {
    if (destroying)
        throw Exception("Objects can't be added while their manager is destroyed.", "Logic error?");
    const Lifeline::Watch self = lifeline.Watched();
    lua_State* const state = L;
    ReleaseOrphans();
    if (!self.Alive()) return nullptr;
    const int uid = script::LoadScriptEnvironment(state, path);
    if (!self.Alive()) {
        script::ReleaseScriptEnvironment(state, uid);
        return nullptr;
    }
    auto object = std::make_unique<GameObject>(*this, state, uid, path);
    // A script error unwinding through Initialize leaves the environment to free at the next
    // chance (no script may run while it unwinds); a failing handler frees it at once.
    struct Pending {
        Objector* owner;
        Lifeline::Watch life;
        int uid;
        bool settled = false;
        ~Pending() {
            if (!settled && life.Alive()) owner->orphans.push_back(uid);
        }
    } pending{this, self, uid};
    try {
        object->Initialize(extra);
    } catch (const Exception&) {
        pending.settled = true;
        script::ReleaseScriptEnvironment(state, uid);
        throw;
    }
    pending.settled = true;
    if (!self.Alive()) {
        script::ReleaseScriptEnvironment(state, uid);
        return nullptr;
    }
    // Room in both first, so that the two stay in step even when memory runs out.
    if (list.size() == list.capacity()) list.reserve(list.size() * 2 + 1);
    if (lives.size() == lives.capacity()) lives.reserve(lives.size() * 2 + 1);
    lives.push_back(object->lifeline.Watched());
    list.push_back(std::move(object));
    ++version;
    return list.back().get();
}

void Objector::ReleaseOrphans() {
    const Lifeline::Watch self = lifeline.Watched();
    while (self.Alive() && !orphans.empty()) {
        const int uid = orphans.back();
        orphans.pop_back();
        script::ReleaseScriptEnvironment(L, uid);
    }
}

void Objector::Update() {
    const Lifeline::Watch self = lifeline.Watched();
    lua_State* const state = L;
    ReleaseOrphans();
    while (self.Alive() && !removals.empty()) {
        std::unique_ptr<GameObject> object = std::move(removals.back());
        removals.pop_back();
        if (auto failure = DestroyObject(state, std::move(object))) throw *failure;
    }
    if (!self.Alive()) return;
    // Each object's drawing-order key is taken right after its update, while its record is at
    // hand; they are still current at the end when the list did not change and every update saw
    // its own synchronisation and no other.
    bool keysCurrent = true;
    std::vector<SortKey> keysRead;
    {
        script::StackGuard guard(state);
        const int keys = GameObject::PushPassKeys(state);
        const std::uint64_t listVersion = version;
        // The room kept from the last pass; a pass nested in this one makes its own.
        keysRead = std::move(sortKeys);
        keysRead.clear();
        keysRead.reserve(list.size());
        Walk walk(*this);
        while (GameObject* object = walk.Next()) {
            const Lifeline::Watch life = object->lifeline.Watched();
            const std::uint64_t before = GameObject::Synchronizations();
            object->Update(keys);
            if (!self.Alive()) return;
            // Alive, the object has synchronised; one synchronisation in all means none other.
            keysCurrent = keysCurrent && version == listVersion && life.Alive() &&
                          GameObject::Synchronizations() == before + 1;
            if (keysCurrent) keysRead.push_back(SortKeyOf(*object));
        }
        keysCurrent = keysCurrent && version == listVersion && keysRead.size() == list.size();
    }
    Sort(keysCurrent ? &keysRead : nullptr);
    sortKeys = std::move(keysRead);
}

void Objector::Sort(const std::vector<SortKey>* keys) {
    const auto before = [](const std::unique_ptr<GameObject>& a, const std::unique_ptr<GameObject>& b) {
        return DrawsBefore(*a, *b);
    };
    // Most frames change little: a list still in order is left as it is.
    if (keys ? std::is_sorted(keys->begin(), keys->end()) : std::is_sorted(list.begin(), list.end(), before))
        return;
    std::sort(list.begin(), list.end(), before);
    for (std::size_t i = 0; i < list.size(); ++i)
        lives[i] = list[i]->lifeline.Watched();
    ++version;
}

bool Objector::SortKey::operator<(const SortKey& other) const {
    if (rank != other.rank) return rank < other.rank;
    if (y != other.y) return y < other.y;
    return uid < other.uid;
}

Objector::SortKey Objector::SortKeyOf(const GameObject& object) {
    const ObjectFields& fields = object.Fields();
    return SortKey{Rank(fields.drawOrder), std::int64_t{fields.y} - fields.ySortValue, object.Uid()};
}

bool Objector::DrawsBefore(const GameObject& a, const GameObject& b) {
    return SortKeyOf(a) < SortKeyOf(b);
}

void Objector::Draw(Bitmap& target, Rectangle& camera, const Lifeline& cameraOwner) {
    script::StackGuard guard(L);
    const Lifeline::Watch cameraLife = cameraOwner.Watched();
    // One box of each for the whole pass: no allocation per object.
    script::PushObject(L, &target, true, "Bitmap");
    const int targetBox = lua_gettop(L);
    script::PushBox(L, &camera, true, "Rectangle", &cameraOwner);
    const int cameraBox = lua_gettop(L);
    const int keys = GameObject::PushPassKeys(L);
    Walk walk(*this);
    while (GameObject* object = walk.Next()) {
        if (!cameraLife.Alive()) return;
        // Read at every object: an earlier object's Draw may have moved the camera.
        if (object->Fields().alwaysDraw || Overlaps(object->Fields(), camera))
            object->Draw(targetBox, cameraBox, keys);
    }
}

void Objector::Broadcast(const std::string& event, int argument) {
    BroadcastWhere(event, argument, false, 0, 0);
}

void Objector::BroadcastToTeam(const std::string& event, int argument, std::int32_t team, std::int32_t rank) {
    BroadcastWhere(event, argument, true, team, rank);
}

void Objector::BroadcastWhere(const std::string& event, int argument, bool toTeam, std::int32_t team,
                              std::int32_t rank) {
    const std::string handler = "On" + event;
    script::StackGuard guard(L);
    const int keys = GameObject::PushPassKeys(L);
    Walk walk(*this);
    while (GameObject* object = walk.Next()) {
        const ObjectFields& fields = object->Fields();
        if (!toTeam || (fields.team == team && fields.teamRank > rank))
            object->Fire(handler.c_str(), argument, keys);
    }
}

void Objector::Remove(int uid) {
    const auto found =
        std::find_if(list.begin(), list.end(), [uid](const auto& object) { return object->Uid() == uid; });
    if (found == list.end()) return;
    (*found)->MarkRemoved();
    removals.push_back(std::move(*found));
    lives.erase(lives.begin() + (found - list.begin()));
    list.erase(found);
    ++version;
}

GameObject* Objector::Get(const std::string& name, int n) const {
    int remaining = std::max(n, 1);
    for (const auto& object : list)
        if (object->Name() == name && --remaining == 0) return object.get();
    return nullptr;
}

GameObject* Objector::GetObjectAt(std::int32_t x, std::int32_t y) const {
    for (const auto& object : list)
        if (object->Fields().Contains(x, y)) return object.get();
    return nullptr;
}

void Objector::GetObjectsAt(std::int32_t x, std::int32_t y, std::vector<GameObject*>& found) const {
    for (const auto& object : list)
        if (object->Fields().Contains(x, y)) found.push_back(object.get());
}

std::optional<Exception> Objector::DestroyAll() {
    const Lifeline::Watch self = lifeline.Watched();
    lua_State* const state = L;
    std::optional<Exception> first;
    destroying = true;
    while (self.Alive() && (!list.empty() || !removals.empty())) {
        auto& from = list.empty() ? removals : list;
        std::unique_ptr<GameObject> object = std::move(from.back());
        from.pop_back();
        if (&from == &list) lives.pop_back();
        ++version;
        object->MarkRemoved();
        auto failure = DestroyObject(state, std::move(object));
        if (failure && !first) first = std::move(failure);
    }
    if (self.Alive()) destroying = false;
    return first;
}
