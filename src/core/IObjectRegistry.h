// The registry of object scripts: names under which scripts register the path of an object
// script, so object managers can create objects by name. The engine keeps it; managers get it
// through their constructor.
#pragma once
#include <string>

class IObjectRegistry {
  public:
    virtual ~IObjectRegistry() = default;
    // The script path registered under `name`, or null. The pointer is good until the registry
    // next changes, which a script can do: copy it before running scripts.
    virtual const std::string* FindObjectPath(const std::string& name) const = 0;
};
