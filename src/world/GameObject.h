// A game object: one actor of a stage, driven by a script file run in an environment of its
// own. The engine keeps a record of the fields it sorts, culls and finds objects by, mirrored from
// the object's script table after every call into it.
#pragma once
#include <lua.hpp>

#include <cstdint>
#include <string>

#include "core/Lifeline.h"

class Objector;

// The draw orders scripts give objects (the DrawOrder enumeration).
enum class DrawOrder : std::int32_t { First = 0, Last = 1, Normal = 2, Max = 3 };

// The fields read from the script table, with the values they take when the table leaves them nil.
struct ObjectFields {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::int32_t drawOrder = static_cast<std::int32_t>(DrawOrder::Normal);
    std::int32_t ySortValue = 0;
    bool alwaysDraw = false;
    std::int32_t team = 0;
    std::int32_t teamRank = 0;

    // Whether the object covers the point: X <= px < X + width, and the same for Y.
    bool Contains(std::int32_t px, std::int32_t py) const;
};

// Every call below that runs script code may run any script code, which may destroy this object
// (and its manager): none of them touches the object after such code unless it is still alive, and
// callers must check `lifeline` the same way before using the object again. Calls are made from
// inside a script call. A script function that fails throws Exception(its error text, "Syntax
// error?"); a file without its table, a function or mirrored field of the wrong kind throw
// Exception naming the file and the field, then Lua's words ("Crate.lua: Crate.Width: number
// expected, got table"), with "Logic error?".
class GameObject {
  public:
    // The record of an object whose environment was loaded from the script file `path` under
    // `uid`; the caller runs Initialize.
    GameObject(Objector& owner, lua_State* L, int uid, const std::string& path);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    // Frees the record only: the Destroy handler and the environment are the manager's business.
    ~GameObject();

    int Uid() const { return uid; }
    const std::string& Name() const { return name; }
    const ObjectFields& Fields() const { return fields; }
    // The manager that made the object; null when it is gone (it can go while Initialize runs).
    Objector* Owner() const { return ownerLife.Alive() ? owner : nullptr; }
    // True from the moment the object is taken out of its manager's list until it is destroyed.
    bool IsRemoved() const { return removed; }
    void MarkRemoved() { removed = true; }

    // The script calls, each followed by a synchronisation unless noted. `extra`, `argument`,
    // `target` and `camera` are absolute stack positions of the values to pass; 0 passes nothing.
    // `keys` is the stack position PushPassKeys returned for a walk over many objects, or 0.
    void Initialize(int extra);
    void Update(int keys = 0);
    void Draw(int target, int camera, int keys = 0);
    // Calls the handler named `handler` ("On" and the event's name) with the argument.
    void Fire(const char* handler, int argument, int keys = 0);
    // The Destroy handler, without a synchronisation.
    void CallDestroy();
    // Reads the mirrored fields from the script table, in order; a value of the wrong kind throws
    // with the fields before it already stored.
    void Synchronize();

    // Pushes the script table, the environment's field named after the object.
    void PushScriptTable();

    // How many synchronisations of any object have completed so far: fields change only through
    // them, so a caller that saw the count move by exactly one over a call knows the call's own
    // synchronisation was the only one.
    static std::uint64_t Synchronizations() { return synchronizations; }

    // Pushes the names every call and synchronisation looks up, for a walk to hand to each call
    // (they stay valid for as long as they stay on the stack); returns their position.
    static int PushPassKeys(lua_State* L);

    Lifeline lifeline;

  private:
    // Pushes the script table, given the stack position of the keys (see PushKeys); the values
    // it was reached through stay below it, for the caller's stack reset to take.
    void PushTable(int keys);
    // Calls the script table's function (skipped when nil) named by interned key `key`, or by
    // `function` when `key` is 0, with the values at the given stack positions after the table,
    // then synchronises when asked; returns false when the object died meanwhile.
    bool Call(int key, const char* function, int first, int second, bool synchronize, int keys = 0);
    // The synchronisation, given the stack position of the interned keys.
    void ReadFields(int keys);
    // The failures that name the script file: the table missing at `index`, a field of the
    // wrong kind at the top of the stack.
    [[noreturn]] void FailNoTable() const;
    [[noreturn]] void FailField(const char* field, const char* expected) const;
    [[noreturn]] void FailHandler(const char* handler) const;
    // Reads the integer field at the top of the stack; nil gives `fallback`.
    [[gnu::always_inline]] inline std::int32_t ReadInteger(const char* field, std::int32_t fallback) const;
    void StoreLocation();
    void ReadRaw(int table, int keys);

    Objector* owner;
    Lifeline::Watch ownerLife;
    lua_State* L;
    int uid;
    std::string path; // the script file
    std::string name;
    int nameReference; // the name as a Lua string in the registry: no hashing per lookup
    ObjectFields fields;
    bool removed = false;
    static inline std::uint64_t synchronizations = 0;
};
