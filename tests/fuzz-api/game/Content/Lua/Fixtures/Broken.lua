Broken = { this is not Lua
