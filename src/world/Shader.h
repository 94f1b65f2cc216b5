// A shader: a script file run in an environment of its own whose function `Shade` recolours the
// cells of a stage view, one call per cell, column by column.
#pragma once
#include <lua.hpp>

#include <string>

#include "core/Lifeline.h"

class StageView;

class Shader {
  public:
    // Runs the file at `path` in a new environment. From inside a script call only: a file that
    // cannot be loaded or run raises the script host's error.
    Shader(lua_State* L, const std::string& path);
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    // Releases the environment; raises nothing.
    ~Shader();

    int Reference() const { return reference; }

    // Calls the environment's `Shade` (read afresh for every cell) with a borrowed SMapTile box of
    // each view cell, column by column, top to bottom. A failing or missing `Shade` throws
    // Exception(its error text, "Syntax error?") and leaves the remaining cells as they are.
    // `Shade` may do anything, destroy this shader or the view included: the run then stops, and
    // the caller must check their lifelines before using them again.
    void Run(StageView& view);

    Lifeline lifeline;

  private:
    lua_State* L;
    int reference;
};
