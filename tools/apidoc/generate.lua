-- Generates the script API reference (api.md), the editor stub for the Lua language server
-- (tovik.d.lua) and the luacheck standard (tovik.luacheckrc) from the description.
--
--   lua5.1 tools/apidoc/generate.lua OUTPUT_FOLDER docs/api/*.lua
--
-- The output depends only on the description: the files are committed, and a test regenerates
-- them and compares.

local here = arg[0]:match("^(.*)/[^/]*$") or "."
local describe = dofile(here .. "/describe.lua")

local output = arg[1]
local files = {}
for i = 2, #arg do files[#files + 1] = arg[i] end
if not output or #files == 0 then
  io.stderr:write("usage: lua5.1 generate.lua OUTPUT_FOLDER DESCRIPTION.lua...\n")
  os.exit(2)
end

local ok, api = pcall(describe.load, files)
if not ok then
  io.stderr:write("api description: " .. tostring(api) .. "\n")
  os.exit(1)
end

local notice = "Generated from docs/api/*.lua by `make docs`: edit those files, not this one."

local function write(name, text)
  local file = assert(io.open(output .. "/" .. name, "w"))
  file:write(text)
  file:close()
end

-- A list of strings that becomes a file.
local function Lines()
  local lines = {}
  return lines, function(...)
    for _, piece in ipairs { ... } do lines[#lines + 1] = piece end
  end
end

local function paramName(param) return (param[1]:gsub("%?$", "")) end
local function isOptional(param) return param[1]:match("%?$") ~= nil end

-- The global through which a class's instance is usually reached, for method examples.
local function receiver(class)
  for _, global in ipairs(api.globals) do
    if global.type == class.name then return global.name end
  end
  return class.name:sub(1, 1):lower() .. class.name:sub(2)
end

-- Markdown -----------------------------------------------------------------------------------

local function mdCall(prefix, fn, signature)
  local params = {}
  for i, param in ipairs(signature.params or {}) do params[i] = param[1] end
  local text = "`" .. prefix .. fn.name .. "(" .. table.concat(params, ", ") .. ")`"
  local returns = signature.returns or {}
  if #returns > 0 then text = text .. " → " .. table.concat(returns, ", ") end
  return text
end

local function mdEscape(text) return (text:gsub("|", "\\|"):gsub("\n", " ")) end

local function mdFunctions(add, heading, prefix, list)
  if not list or #list == 0 then return end
  add("", "**" .. heading .. "**", "")
  for _, fn in ipairs(list) do
    local calls = {}
    for _, signature in ipairs(fn.signatures or {}) do calls[#calls + 1] = mdCall(prefix, fn, signature) end
    if #calls == 0 then calls[1] = "`" .. fn.name .. "`" end
    add("- " .. table.concat(calls, "<br>") .. ": " .. fn.summary)
    if fn.errors and #fn.errors > 0 then add("  Errors: " .. table.concat(fn.errors, "; ") .. ".") end
  end
end

local function mdTypes(text) return (text:gsub("|", " or ")) end

local function markdown()
  local lines, add = Lines()
  add("# Script API", "", "<!-- " .. notice .. " -->", "")
  add("Objects are made with the static `Create` of their class and used with method calls",
      "(`rectangle:Collision(other)`). Reading or writing a key a class does not have is an error.",
      "An error raised by the engine inside a call can be caught with `pcall`. In the calls below an",
      "optional argument's name ends in `?`, and `A or B` types accept either. The errors listed are the",
      "script errors worth knowing, as `pcall` returns them after the position prefix; engine errors",
      "read \"message (reason)\" or \"message\\nreason\". Using an object whose engine object is gone",
      "is the error \"at position 1 in stack: expected valid CLASS, got null\".", "")
  add("Game scripts can be checked with luacheck and the generated standard `docs/tovik.luacheckrc`;",
      "editors that use the Lua language server read the stub file `docs/tovik.d.lua`.", "")
  add("## Contents", "")
  for _, section in ipairs(api.sections) do
    local names = {}
    for _, class in ipairs(section.classes) do names[#names + 1] = "[" .. class.name .. "](#" .. class.name:lower() .. ")" end
    for _, enumeration in ipairs(section.enumerations) do
      names[#names + 1] = "[" .. enumeration.name .. "](#" .. enumeration.name:lower() .. ")"
    end
    if #names > 0 then add("- " .. table.concat(names, ", ")) end
  end
  for _, section in ipairs(api.sections) do
    add("")
    if section.title then add("## " .. section.title, "") end
    if section.text then add(section.text, "") end
    for _, global in ipairs(api.globals) do
      if global.file == section.file then add("- `" .. global.name .. "` (" .. global.type .. "): " .. global.summary) end
    end
    for _, global in ipairs(api.gameGlobals) do
      if global.file == section.file then
        add("- `" .. global.name .. "`: " .. global.summary)
        for _, fn in ipairs(global.functions or {}) do
          for _, signature in ipairs(fn.signatures) do
            add("  - " .. mdCall(global.name .. ".", fn, signature) .. ": " .. fn.summary)
          end
        end
      end
    end
    for _, class in ipairs(section.classes) do
      add("", "## " .. class.name, "", class.summary)
      if class.description then add("", class.description) end
      if (class.properties and #class.properties > 0) or class.indexed then
        add("", "| Property | Type | Access | |", "|---|---|---|---|")
        for _, property in ipairs(class.properties or {}) do
          add("| `" .. property.name .. "` | " .. mdEscape(mdTypes(property.type)) .. " | "
              .. (property.access == "rw" and "read, write" or "read") .. " | " .. mdEscape(property.summary) .. " |")
        end
        if class.indexed then
          local indexed = class.indexed
          add("| `[" .. indexed.key .. "]` | " .. mdEscape(mdTypes(indexed.type)) .. " | "
              .. (indexed.access == "rw" and "read, write" or "read") .. " | " .. mdEscape(indexed.summary) .. " |")
        end
      end
      mdFunctions(add, "Statics", class.name .. ".", class.statics)
      mdFunctions(add, "Methods", receiver(class) .. ":", class.methods)
      mdFunctions(add, "Metamethods", "", class.metamethods)
      if class.errors and #class.errors > 0 then add("", "Errors: " .. table.concat(class.errors, "; ") .. ".") end
    end
    for _, enumeration in ipairs(section.enumerations) do
      local values = {}
      for i, value in ipairs(enumeration.values) do values[i] = "`" .. value[1] .. "` " .. value[2] end
      add("", "## " .. enumeration.name, "", enumeration.summary, "", table.concat(values, ", "))
    end
  end
  add("")
  return table.concat(lines, "\n")
end

-- Language server stub ----------------------------------------------------------------------

local function stubComment(add, text)
  for line in (text .. "\n"):gmatch("([^\n]*)\n") do add("---" .. line) end
end

local function stubType(typeName) return typeName end

local function stubSignature(signature)
  local params = {}
  for i, param in ipairs(signature.params or {}) do
    params[i] = paramName(param) .. (isOptional(param) and "?" or "") .. ": " .. stubType(param[2])
  end
  local text = "fun(" .. table.concat(params, ", ") .. ")"
  if signature.returns and #signature.returns > 0 then text = text .. ": " .. table.concat(signature.returns, ", ") end
  return text
end

local function stubFunction(add, owner, separator, fn, selfType)
  add("")
  stubComment(add, fn.summary)
  for _, text in ipairs(fn.errors or {}) do add("---Error: " .. text) end
  local first = fn.signatures[1]
  local names = {}
  for i, param in ipairs(first.params or {}) do
    names[i] = paramName(param)
    add("---@param " .. paramName(param) .. (isOptional(param) and "?" or "") .. " " .. stubType(param[2]))
  end
  for _, returned in ipairs(first.returns or {}) do add("---@return " .. stubType(returned)) end
  for i = 2, #fn.signatures do
    local signature = fn.signatures[i]
    if selfType then
      -- An overload of a method spells out the receiver.
      local withSelf = { params = { { "self", selfType } }, returns = signature.returns }
      for _, param in ipairs(signature.params or {}) do withSelf.params[#withSelf.params + 1] = param end
      signature = withSelf
    end
    add("---@overload " .. stubSignature(signature))
  end
  add("function " .. owner .. separator .. fn.name .. "(" .. table.concat(names, ", ") .. ") end")
end

local operators = { __add = "add", __sub = "sub", __mul = "mul", __div = "div", __mod = "mod", __pow = "pow",
                    __unm = "unm", __concat = "concat", __len = "len" }

local function stub()
  local lines, add = Lines()
  add("---@meta", "-- The Tovik script API for the Lua language server. " .. notice)
  for _, class in ipairs(api.classes) do
    local hasTable = class.statics and #class.statics > 0
    add("")
    if not hasTable then add("do") end
    stubComment(add, class.summary)
    add("---@class " .. class.name)
    for _, property in ipairs(class.properties or {}) do
      add("---@field " .. property.name .. " " .. stubType(property.type) .. " "
          .. (property.access == "r" and "(read-only) " or "") .. property.summary)
    end
    if class.indexed then
      add("---@field [" .. class.indexed.key .. "] " .. class.indexed.type .. " " .. class.indexed.summary)
    end
    for _, metamethod in ipairs(class.metamethods or {}) do
      local operator = operators[metamethod.name]
      local signature = metamethod.signatures and metamethod.signatures[1]
      if operator and signature and signature.returns and #signature.returns == 1 then
        local operand = signature.params and signature.params[1] and "(" .. signature.params[1][2] .. ")" or ""
        add("---@operator " .. operator .. operand .. ": " .. signature.returns[1])
      end
    end
    add((hasTable and "" or "local ") .. class.name .. " = {}")
    for _, fn in ipairs(class.statics or {}) do stubFunction(add, class.name, ".", fn) end
    for _, fn in ipairs(class.methods or {}) do stubFunction(add, class.name, ":", fn, class.name) end
    if not hasTable then add("end") end
  end
  for _, global in ipairs(api.globals) do
    add("")
    stubComment(add, global.summary)
    add("---@type " .. global.type, global.name .. " = nil")
  end
  for _, global in ipairs(api.gameGlobals) do
    add("")
    stubComment(add, global.summary)
    add(global.name .. " = {}")
    for _, fn in ipairs(global.functions or {}) do stubFunction(add, global.name, ".", fn) end
  end
  for _, enumeration in ipairs(api.enumerations) do
    add("")
    stubComment(add, enumeration.summary)
    add("---@enum " .. enumeration.name, enumeration.name .. " = {")
    for _, value in ipairs(enumeration.values) do add("    " .. value[1] .. " = " .. value[2] .. ",") end
    add("}")
  end
  add("")
  return table.concat(lines, "\n")
end

-- Luacheck standard ------------------------------------------------------------------------

-- The fields of an instance: properties and methods, and the members of class-typed properties
-- as far as `depth` levels down. Classes with keys of their own accept any field.
local function instanceFields(class, depth)
  local definition = { fields = {} }
  if class.indexed then
    definition.other_fields = true
    if class.indexed.access == "rw" then definition.read_only = false end
  end
  for _, fn in ipairs(class.methods or {}) do definition.fields[fn.name] = {} end
  for _, property in ipairs(class.properties or {}) do
    local field
    local target = api.classByName[(property.type:gsub("%?$", ""))]
    if target and depth > 0 then
      field = instanceFields(target, depth - 1)
    elseif target or property.type:find("|") or property.type == "any" or property.type == "table" then
      field = { other_fields = true }
    else
      field = {}
    end
    if property.access == "rw" then field.read_only = false end
    definition.fields[property.name] = field
  end
  return definition
end

local function serialize(add, value, indent)
  local keys = {}
  for key in pairs(value) do keys[#keys + 1] = key end
  table.sort(keys)
  if #keys == 0 then return "{}" end
  local inner = indent .. "  "
  local parts = { "{" }
  for _, key in ipairs(keys) do
    local item = value[key]
    local text
    if type(item) == "table" then text = serialize(add, item, inner)
    else text = tostring(item) end
    local name = key:match("^[%a_][%w_]*$") and key or ("[%q]"):format(key)
    parts[#parts + 1] = inner .. name .. " = " .. text .. ","
  end
  parts[#parts + 1] = indent .. "}"
  return table.concat(parts, "\n")
end

local function luacheckrc()
  local readGlobals, globals = {}, {}
  for _, class in ipairs(api.classes) do
    if class.statics and #class.statics > 0 then
      local definition = { fields = {} }
      for _, fn in ipairs(class.statics) do definition.fields[fn.name] = {} end
      readGlobals[class.name] = definition
    end
  end
  for _, global in ipairs(api.globals) do
    local class = api.classByName[global.type]
    readGlobals[global.name] = class and instanceFields(class, 2) or { other_fields = true }
  end
  for _, enumeration in ipairs(api.enumerations) do
    local definition = { fields = {} }
    for _, value in ipairs(enumeration.values) do definition.fields[value[1]] = {} end
    readGlobals[enumeration.name] = definition
  end
  for _, global in ipairs(api.gameGlobals) do
    globals[global.name] = { other_fields = true, read_only = false }
  end
  local lines, add = Lines()
  add("-- The luacheck standard of Tovik's script API. " .. notice,
      "-- Use: luacheck --config docs/tovik.luacheckrc Content/Lua (from a game's folder, with the path",
      "-- to this file), or copy this file to the game's folder as .luacheckrc.",
      "stds.tovik = " .. serialize(add, { read_globals = readGlobals, globals = globals }, ""),
      "-- Lua 5.1 as the engine opens it: every standard library but io.",
      "std = \"lua51+tovik\"",
      "not_globals = { \"io\" }",
      "-- The engine hands `core` to every Core function; most do not need it; nor do many callbacks their `self`.",
      "ignore = { \"212/core\", \"212/self\" }",
      "-- A game's tests (Tests/*.lua, run by tovik-test) also see the test runner's functions.",
      "stds[\"tovik-test\"] = { read_globals = { describe = {}, it = {}, expect = {},",
      "  Frames = { fields = { Run = {}, Pixel = {}, Save = {}, Compare = {} } },",
      "  Replay = { fields = { Run = {} } } } }",
      "files[\"Tests/\"] = { std = \"+tovik-test\" }",
      "files[\"**/Tests/\"] = { std = \"+tovik-test\" }",
      "")
  return table.concat(lines, "\n")
end

write("api.md", markdown())
write("tovik.d.lua", stub())
write("tovik.luacheckrc", luacheckrc())
