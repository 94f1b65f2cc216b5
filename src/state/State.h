// State trees: named persistent values whose leaves are numbers, strings and booleans and whose
// inner nodes are tables. The root of a tree is a State, which owns the serializers that make
// the tree's nodes. Nothing here knows Lua; the script side lives in StateScript.cpp.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Lifeline.h"

class DataFile;
class ISerializer;

class IStateObject {
  public:
    explicit IStateObject(std::string typeName) : typeName(std::move(typeName)) {}
    IStateObject(const IStateObject&) = delete;
    IStateObject& operator=(const IStateObject&) = delete;
    virtual ~IStateObject() = default;

    // The node's value in the forms of the state file.
    virtual void WriteTo(DataFile& file) const = 0;
    virtual void ReadFrom(DataFile& file) = 0;
    // Makes a serializer known to the node; leaves ignore it.
    virtual void AddSerializer(ISerializer* /*serializer*/, const std::string& /*typeName*/) {}

    // The type tag: also the name of the serializer that makes such nodes and the tag in files.
    const std::string typeName;
};

class NumberState : public IStateObject {
  public:
    NumberState() : IStateObject("Number") {}
    void WriteTo(DataFile& file) const override;
    void ReadFrom(DataFile& file) override;
    double value = 0;
};

class StringState : public IStateObject {
  public:
    StringState() : IStateObject("String") {}
    void WriteTo(DataFile& file) const override;
    void ReadFrom(DataFile& file) override;
    std::string value;
};

class BooleanState : public IStateObject {
  public:
    BooleanState() : IStateObject("Boolean") {}
    void WriteTo(DataFile& file) const override;
    void ReadFrom(DataFile& file) override;
    bool value = false;
};

class STable : public IStateObject {
  public:
    using Children = std::map<std::string, std::unique_ptr<IStateObject>>;
    using Serializers = std::map<std::string, ISerializer*>;

    STable() : IStateObject("Table") {}
    ~STable() override;

    // Writes the entries in key order, then the end tag. Trees of any depth are walked without
    // recursion, so neither a deep file nor a deep tree built by a script can exhaust the stack.
    void WriteTo(DataFile& file) const override;
    // Reads entries up to the end tag, adding to (and replacing) the children already held.
    // Throws "Invalid ID: <tag>" or "Invalid table." ("Invalid file?"); children read before a
    // failure stay.
    void ReadFrom(DataFile& file) override;
    // Registers the serializer here and in every table node below, at every depth.
    void AddSerializer(ISerializer* serializer, const std::string& typeName) override;

    // The child under `key`; Exception("Invalid index, `key'.", "Logic error?") when none.
    IStateObject* GetChild(const std::string& key) const;
    // A new empty node made by the serializer registered under `typeName` that already knows
    // every serializer of this table; null when no such serializer exists.
    std::unique_ptr<IStateObject> MakeNode(const std::string& typeName) const;
    // Stores `node` under `key`. A table it replaces is kept while anything holds it or a table
    // inside it (see holders), so script views of it stay valid, and freed once nothing does (at
    // once, or at a later SetChild on this table); a replaced leaf has no views and goes at once.
    void SetChild(const std::string& key, std::unique_ptr<IStateObject> node);

    const Children& GetChildren() const { return children; }
    const Serializers& GetSerializers() const;
    bool HasSerializer(const std::string& typeName) const;

    static constexpr const char* headerTag = "Table";
    static constexpr const char* endTag = "EndTable";

    // How many outside references (script views) hold this node; whoever takes one adds one and
    // takes it away when done. A replaced table is kept while it or any table inside it is held.
    mutable std::uint32_t holders = 0;

  private:
    // True when this node or any table below it (children and kept replaced ones) is held.
    bool SubtreeHeld() const;
    // Frees the kept replaced tables that nothing holds any more.
    void PruneReplaced();

    Children children;
    // The same map for every table made inside the tree (copied on the first change to one of
    // them); the serializers themselves are owned by the tree's State.
    std::shared_ptr<Serializers> serializers;
    std::vector<std::unique_ptr<IStateObject>> replaced;
    std::size_t pruneAt = 8; // the kept count at which the next SetChild looks for free ones
};

class State : public STable {
  public:
    State() = default;
    ~State() override;

    // A tree with the engine's four serializers, registered as "Number", "String", "Table" and
    // "Boolean" in that order.
    static std::unique_ptr<State> CreateWithEngineSerializers();

    // Takes ownership of the serializer and registers it under `typeName` in the whole tree.
    // The State keeps every serializer it was given until it dies, also one registered again
    // under another name or replaced by a later one.
    void AdoptSerializer(std::unique_ptr<ISerializer> serializer, const std::string& typeName);

    // The state file: the header tag, the root's entries, the end tag. A save that cannot be
    // completed throws and leaves the old file as it was.
    void SaveToFile(const std::string& path) const;
    // Throws "Invalid file." ("No header `Table'") for a wrong header, and the errors of ReadFrom.
    void LoadFromFile(const std::string& path);

    // Guards the script boxes of this State and of every table node inside it.
    Lifeline lifeline;

  private:
    std::vector<std::unique_ptr<ISerializer>> ownedSerializers;
};
