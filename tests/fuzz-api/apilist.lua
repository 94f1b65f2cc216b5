-- Writes the list of script classes, their members and the enumerations, taken from the API
-- description, as a Lua table file the API fuzzer loads:
--   lua5.1 tests/fuzz-api/apilist.lua OUTPUT docs/api/*.lua
local root = arg[0]:match("^(.*)/tests/fuzz%-api/[^/]*$") or "."
local describe = dofile(root .. "/tools/apidoc/describe.lua")
local output = arg[1]
local files = {}
for i = 2, #arg do files[#files + 1] = arg[i] end
local api = describe.load(files)

local out = {}
local function emit(text) out[#out + 1] = text end

local function functions(list)
  local parts = {}
  for _, fn in ipairs(list or {}) do
    local signatures = {}
    for _, signature in ipairs(fn.signatures or {}) do
      local params = {}
      for _, param in ipairs(signature.params or {}) do
        local optional = param[1]:match("%?$") and "?" or ""
        params[#params + 1] = string.format("%q", param[2] .. optional)
      end
      signatures[#signatures + 1] = "{ " .. table.concat(params, ", ") .. " }"
    end
    parts[#parts + 1] = string.format("{ name = %q, signatures = { %s } }", fn.name, table.concat(signatures, ", "))
  end
  return "{ " .. table.concat(parts, ",\n      ") .. " }"
end

emit("-- Generated from docs/api/*.lua by tests/fuzz-api/apilist.lua; do not edit.")
emit("return {")
emit("  classes = {")
for _, class in ipairs(api.classes) do
  emit(string.format("    { name = %q, sample = %s,", class.name, class.sample and string.format("%q", class.sample) or "nil"))
  local properties = {}
  for _, property in ipairs(class.properties or {}) do
    properties[#properties + 1] = string.format("{ name = %q, type = %q, writable = %s }", property.name,
      property.type, tostring(property.access == "rw"))
  end
  emit("      properties = { " .. table.concat(properties, ", ") .. " },")
  emit("      statics = " .. functions(class.statics) .. ",")
  emit("      methods = " .. functions(class.methods) .. ",")
  local metamethods = {}
  for _, fn in ipairs(class.metamethods or {}) do metamethods[#metamethods + 1] = string.format("%q", fn.name) end
  emit("      metamethods = { " .. table.concat(metamethods, ", ") .. " },")
  if class.indexed then
    emit(string.format("      indexed = { key = %q, type = %q, writable = %s },", class.indexed.key,
      class.indexed.type, tostring(class.indexed.access == "rw")))
  end
  emit("    },")
end
emit("  },")
emit("  enumerations = {")
for _, enumeration in ipairs(api.enumerations) do
  local values = {}
  for _, value in ipairs(enumeration.values) do values[#values + 1] = string.format("%q", value[1]) end
  emit(string.format("    { name = %q, values = { %s } },", enumeration.name, table.concat(values, ", ")))
end
emit("  },")
emit("  globals = {")
for _, global in ipairs(api.globals) do emit(string.format("    { name = %q, type = %q },", global.name, global.type)) end
emit("  },")
emit("}")

local file = assert(io.open(output, "w"))
file:write(table.concat(out, "\n"), "\n")
file:close()
