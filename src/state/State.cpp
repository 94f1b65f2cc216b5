#include "state/State.h"

#include <algorithm>

#include "core/DataFile.h"
#include "core/Exception.h"
#include "state/Serializer.h"

void NumberState::WriteTo(DataFile& file) const {
    file.WriteDouble(value);
}
void NumberState::ReadFrom(DataFile& file) {
    value = file.ReadDouble();
}

void StringState::WriteTo(DataFile& file) const {
    file.WriteString(value);
}
void StringState::ReadFrom(DataFile& file) {
    value = file.ReadString();
}

void BooleanState::WriteTo(DataFile& file) const {
    file.WriteByte(value ? 1 : 0);
}
// A byte read past the end is all one bits, so a truncated boolean reads as true.
void BooleanState::ReadFrom(DataFile& file) {
    value = file.ReadByte() != 0;
}

STable::~STable() {
    // Takes the subtree apart one node at a time: a tree of any depth is freed without recursion.
    std::vector<std::unique_ptr<IStateObject>> pending;
    auto detach = [&pending](STable& table) {
        for (auto& entry : table.children)
            pending.push_back(std::move(entry.second));
        table.children.clear();
        for (auto& node : table.replaced)
            pending.push_back(std::move(node));
        table.replaced.clear();
    };
    detach(*this);
    while (!pending.empty()) {
        std::unique_ptr<IStateObject> node = std::move(pending.back());
        pending.pop_back();
        if (auto* table = dynamic_cast<STable*>(node.get())) detach(*table);
    }
}

void STable::AddSerializer(ISerializer* serializer, const std::string& typeName) {
    // Tables that shared one map before share one updated map afterwards; a map is never changed
    // in place, since tables outside this subtree may hold it too.
    std::map<const Serializers*, std::shared_ptr<Serializers>> updated;
    std::vector<STable*> tables{this};
    while (!tables.empty()) {
        STable* table = tables.back();
        tables.pop_back();
        std::shared_ptr<Serializers>& map = updated[table->serializers.get()];
        if (!map) {
            map = table->serializers ? std::make_shared<Serializers>(*table->serializers)
                                     : std::make_shared<Serializers>();
            (*map)[typeName] = serializer;
        }
        table->serializers = map;
        for (auto& entry : table->children) {
            if (auto* child = dynamic_cast<STable*>(entry.second.get()))
                tables.push_back(child);
            else
                entry.second->AddSerializer(serializer, typeName);
        }
    }
}

IStateObject* STable::GetChild(const std::string& key) const {
    auto found = children.find(key);
    if (found == children.end()) throw Exception("Invalid index, `" + key + "'.", "Logic error?");
    return found->second.get();
}

const STable::Serializers& STable::GetSerializers() const {
    static const Serializers none;
    return serializers ? *serializers : none;
}

bool STable::HasSerializer(const std::string& typeName) const {
    return serializers && serializers->count(typeName) != 0;
}

std::unique_ptr<IStateObject> STable::MakeNode(const std::string& typeName) const {
    const Serializers& known = GetSerializers();
    auto found = known.find(typeName);
    if (found == known.end()) return nullptr;
    std::unique_ptr<IStateObject> node = found->second->Create();
    if (auto* table = dynamic_cast<STable*>(node.get()); table && !table->serializers)
        table->serializers = serializers; // learns them all at once, sharing this table's map
    else
        for (const auto& [name, serializer] : known)
            node->AddSerializer(serializer, name);
    return node;
}

void STable::SetChild(const std::string& key, std::unique_ptr<IStateObject> node) {
    // Files hold their keys in ascending order, so the end is the right place nearly always.
    auto slot = children.try_emplace(children.end(), key);
    std::unique_ptr<IStateObject> old = std::move(slot->second);
    slot->second = std::move(node);
    if (auto* table = dynamic_cast<STable*>(old.get()); table && table->SubtreeHeld())
        replaced.push_back(std::move(old));
    old.reset(); // a leaf, or a table nothing holds: freed now (without recursion, see ~STable)
    // Looking through the kept ones costs their size: only when their number has doubled.
    if (replaced.size() >= pruneAt) {
        PruneReplaced();
        pruneAt = std::max<std::size_t>(8, 2 * replaced.size());
    }
}

bool STable::SubtreeHeld() const {
    std::vector<const STable*> tables{this};
    while (!tables.empty()) {
        const STable* table = tables.back();
        tables.pop_back();
        if (table->holders > 0) return true;
        for (const auto& entry : table->children)
            if (auto* child = dynamic_cast<const STable*>(entry.second.get())) tables.push_back(child);
        for (const auto& kept : table->replaced)
            tables.push_back(static_cast<const STable*>(kept.get()));
    }
    return false;
}

void STable::PruneReplaced() {
    std::erase_if(replaced, [](const std::unique_ptr<IStateObject>& kept) {
        return !static_cast<const STable*>(kept.get())->SubtreeHeld();
    });
}

void STable::WriteTo(DataFile& file) const {
    struct Frame {
        const STable* table;
        Children::const_iterator next;
    };
    std::vector<Frame> stack{{this, children.begin()}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.table->children.end()) {
            file.WriteString(endTag);
            stack.pop_back();
            if (!stack.empty()) file.WriteString((stack.back().next++)->first); // the finished table's key
            continue;
        }
        const auto& [key, child] = *frame.next;
        file.WriteString(child->typeName);
        if (auto* table = dynamic_cast<const STable*>(child.get())) {
            stack.push_back({table, table->children.begin()});
            continue;
        }
        child->WriteTo(file);
        file.WriteString(key);
        ++frame.next;
    }
}

void STable::ReadFrom(DataFile& file) {
    // One frame per table being read. A frame whose `pending` is set waits for that child table
    // (the frame above it) to end; the child is stored under the key that follows its end tag.
    struct Frame {
        STable* table;
        std::string tag;
        std::unique_ptr<IStateObject> pending;
    };
    std::vector<Frame> stack;
    stack.push_back({this, {}, nullptr});
    bool entering = true;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        STable& table = *frame.table;
        bool leave;
        if (entering) {
            leave = file.AtEnd();
        } else { // the pending child table has just read its end tag
            table.SetChild(file.ReadString(), std::move(frame.pending));
            leave = file.AtEnd();
        }
        entering = false;
        while (!leave && frame.tag != endTag) {
            frame.tag = file.ReadString();
            if (frame.tag == endTag) {
                leave = file.AtEnd();
                continue;
            }
            std::unique_ptr<IStateObject> node = table.MakeNode(frame.tag);
            if (!node) throw Exception("Invalid ID: " + frame.tag, "Invalid file?");
            if (auto* child = dynamic_cast<STable*>(node.get())) {
                frame.pending = std::move(node);
                stack.push_back({child, {}, nullptr}); // `frame` is not used after this
                entering = true;
                break;
            }
            node->ReadFrom(file);
            table.SetChild(file.ReadString(), std::move(node));
            leave = file.AtEnd();
        }
        if (entering) continue;
        if (stack.back().tag != endTag) throw Exception("Invalid table.", "Invalid file?");
        stack.pop_back();
    }
}

State::~State() = default;

std::unique_ptr<State> State::CreateWithEngineSerializers() {
    auto state = std::make_unique<State>();
    state->AdoptSerializer(std::make_unique<NumberSerializer>(), "Number");
    state->AdoptSerializer(std::make_unique<StringSerializer>(), "String");
    state->AdoptSerializer(std::make_unique<TableSerializer>(), "Table");
    state->AdoptSerializer(std::make_unique<BooleanSerializer>(), "Boolean");
    return state;
}

void State::AdoptSerializer(std::unique_ptr<ISerializer> serializer, const std::string& typeName) {
    ISerializer* shared = serializer.get();
    ownedSerializers.push_back(std::move(serializer));
    AddSerializer(shared, typeName);
}

void State::SaveToFile(const std::string& path) const {
    DataFile file(path, DataFile::Write);
    file.WriteString(headerTag);
    WriteTo(file);
    file.Close();
}

void State::LoadFromFile(const std::string& path) {
    DataFile file(path, DataFile::Read);
    if (file.ReadString() != headerTag) throw Exception("Invalid file.", "No header `Table'");
    ReadFrom(file);
    file.Close();
}
