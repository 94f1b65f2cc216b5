// Serializers: the factories a state tree uses to make a node of each kind, found by type name.
#pragma once
#include <memory>

#include "state/State.h"

class ISerializer {
  public:
    virtual ~ISerializer() = default;
    // A new, empty node of the serializer's kind.
    virtual std::unique_ptr<IStateObject> Create() const = 0;
};

class NumberSerializer : public ISerializer {
  public:
    std::unique_ptr<IStateObject> Create() const override { return std::make_unique<NumberState>(); }
};

class StringSerializer : public ISerializer {
  public:
    std::unique_ptr<IStateObject> Create() const override { return std::make_unique<StringState>(); }
};

class BooleanSerializer : public ISerializer {
  public:
    std::unique_ptr<IStateObject> Create() const override { return std::make_unique<BooleanState>(); }
};

class TableSerializer : public ISerializer {
  public:
    std::unique_ptr<IStateObject> Create() const override { return std::make_unique<STable>(); }
};
