-- Loads the description of the script API (docs/api/*.lua) and checks its shape. Used by the
-- generator and by the API test; runs on plain Lua 5.1.
--
--   local describe = dofile("tools/apidoc/describe.lua")
--   local api = describe.load({ "docs/api/engine.lua", ... })   -- raises "FILE: problem"
--
-- The result: api.sections (one per file, in file name order: file, title, text, classes,
-- enumerations), and across all files api.classes, api.enumerations, api.globals and
-- api.gameGlobals (lists in file order) and api.classByName, api.enumerationByName.

local describe = {}

local basicTypes = {
  integer = true, number = true, string = true, boolean = true, table = true,
  ["function"] = true, ["nil"] = true, any = true, userdata = true,
}
describe.basicTypes = basicTypes

local function fail(where, message)
  error(where .. ": " .. message, 0)
end

local function isIdentifier(name)
  return type(name) == "string" and name:match("^[%a_][%w_]*$") ~= nil
end

-- Raises when `t` has keys other than the allowed ones (a misspelt key would be lost silently).
local function checkKeys(t, allowed, where)
  for key in pairs(t) do
    if not allowed[key] then
      fail(where, "unknown key `" .. tostring(key) .. "'")
    end
  end
end

local function set(list)
  local result = {}
  for _, item in ipairs(list) do result[item] = true end
  return result
end

local function checkString(value, where, what, optional)
  if value == nil and optional then return end
  if type(value) ~= "string" or value == "" then
    fail(where, what .. " must be a non-empty string")
  end
end

local function checkList(value, where, what)
  if value == nil then return {} end
  if type(value) ~= "table" then fail(where, what .. " must be a list") end
  for key in pairs(value) do
    if type(key) ~= "number" or key < 1 or key > #value or key % 1 ~= 0 then
      fail(where, what .. " must be a list (found key `" .. tostring(key) .. "')")
    end
  end
  return value
end

local function checkType(typeName, where)
  checkString(typeName, where, "a type")
end

local function checkErrors(errors, where)
  for i, text in ipairs(checkList(errors, where, "errors")) do
    checkString(text, where .. ".errors[" .. i .. "]", "an error")
  end
end

local function checkSignatures(signatures, where, required)
  if signatures == nil and not required then return end
  if signatures == nil then fail(where, "signatures are missing") end
  checkList(signatures, where, "signatures")
  if #signatures == 0 then fail(where, "signatures must have at least one entry") end
  for i, signature in ipairs(signatures) do
    local at = where .. ".signatures[" .. i .. "]"
    if type(signature) ~= "table" then fail(at, "must be a table") end
    checkKeys(signature, set { "params", "returns" }, at)
    for j, param in ipairs(checkList(signature.params, at, "params")) do
      local pat = at .. ".params[" .. j .. "]"
      if type(param) ~= "table" or #param ~= 2 then fail(pat, "must be { name, type }") end
      if not isIdentifier((param[1]:gsub("%?$", ""))) and param[1] ~= "..." then
        fail(pat, "the name must be an identifier, `...', or an identifier ending in `?'")
      end
      checkType(param[2], pat)
    end
    for j, returned in ipairs(checkList(signature.returns, at, "returns")) do
      checkType(returned, at .. ".returns[" .. j .. "]")
    end
  end
end

local function checkFunction(fn, where, signaturesRequired)
  if type(fn) ~= "table" then fail(where, "must be a table") end
  checkKeys(fn, set { "name", "summary", "signatures", "errors" }, where)
  if not isIdentifier(fn.name) then fail(where, "name must be an identifier") end
  checkString(fn.summary, where .. " (" .. fn.name .. ")", "summary")
  checkSignatures(fn.signatures, where .. " (" .. fn.name .. ")", signaturesRequired)
  checkErrors(fn.errors, where .. " (" .. fn.name .. ")")
end

-- Each name appears once within a list.
local function checkUnique(list, where, what)
  local seen = {}
  for _, item in ipairs(list) do
    if seen[item.name] then fail(where, what .. " `" .. item.name .. "' is described twice") end
    seen[item.name] = true
  end
end

local function checkClass(class, where)
  if type(class) ~= "table" then fail(where, "must be a table") end
  checkKeys(class, set { "name", "summary", "description", "sample", "properties", "statics", "methods",
                         "metamethods", "errors", "indexed" }, where)
  if not isIdentifier(class.name) then fail(where, "name must be an identifier") end
  where = where .. " (" .. class.name .. ")"
  checkString(class.summary, where, "summary")
  checkString(class.description, where, "description", true)
  checkString(class.sample, where, "sample", true)
  for i, property in ipairs(checkList(class.properties, where, "properties")) do
    local at = where .. ".properties[" .. i .. "]"
    if type(property) ~= "table" then fail(at, "must be a table") end
    checkKeys(property, set { "name", "type", "access", "summary" }, at)
    if not isIdentifier(property.name) then fail(at, "name must be an identifier") end
    checkType(property.type, at)
    if property.access ~= "r" and property.access ~= "rw" then fail(at, "access must be \"r\" or \"rw\"") end
    checkString(property.summary, at, "summary")
  end
  if class.properties and #class.properties > 0 and not class.sample then
    fail(where, "a class with properties needs a `sample', a Lua expression that makes an instance")
  end
  for i, fn in ipairs(checkList(class.statics, where, "statics")) do checkFunction(fn, where .. ".statics[" .. i .. "]", true) end
  for i, fn in ipairs(checkList(class.methods, where, "methods")) do checkFunction(fn, where .. ".methods[" .. i .. "]", true) end
  for i, fn in ipairs(checkList(class.metamethods, where, "metamethods")) do
    checkFunction(fn, where .. ".metamethods[" .. i .. "]", false)
    if not fn.name:match("^__") then fail(where .. ".metamethods[" .. i .. "]", "a metamethod's name starts with __") end
  end
  checkErrors(class.errors, where)
  if class.indexed ~= nil then
    local at = where .. ".indexed"
    if type(class.indexed) ~= "table" then fail(at, "must be a table") end
    checkKeys(class.indexed, set { "key", "type", "access", "summary" }, at)
    checkType(class.indexed.key, at)
    checkType(class.indexed.type, at)
    if class.indexed.access ~= "r" and class.indexed.access ~= "rw" then fail(at, "access must be \"r\" or \"rw\"") end
    checkString(class.indexed.summary, at, "summary")
  end
  -- Properties, methods and statics share the instance's or the class table's keys.
  local members = {}
  for _, list in ipairs { class.properties or {}, class.methods or {} } do
    for _, item in ipairs(list) do
      if members[item.name] then fail(where, "`" .. item.name .. "' is described twice") end
      members[item.name] = true
    end
  end
  checkUnique(class.statics or {}, where, "static")
  checkUnique(class.metamethods or {}, where, "metamethod")
end

local function checkEnumeration(enumeration, where)
  if type(enumeration) ~= "table" then fail(where, "must be a table") end
  checkKeys(enumeration, set { "name", "summary", "values" }, where)
  if not isIdentifier(enumeration.name) then fail(where, "name must be an identifier") end
  where = where .. " (" .. enumeration.name .. ")"
  checkString(enumeration.summary, where, "summary")
  checkList(enumeration.values, where, "values")
  if #enumeration.values == 0 then fail(where, "values must not be empty") end
  local seen = {}
  for i, value in ipairs(enumeration.values) do
    local at = where .. ".values[" .. i .. "]"
    if type(value) ~= "table" or #value ~= 2 or not isIdentifier(value[1]) or type(value[2]) ~= "number"
        or value[2] % 1 ~= 0 then
      fail(at, "must be { name, integer }")
    end
    if seen[value[1]] then fail(at, "`" .. value[1] .. "' is described twice") end
    seen[value[1]] = true
  end
end

local function checkGlobal(global, where)
  if type(global) ~= "table" then fail(where, "must be a table") end
  checkKeys(global, set { "name", "type", "summary" }, where)
  if not isIdentifier(global.name) then fail(where, "name must be an identifier") end
  checkType(global.type, where)
  checkString(global.summary, where, "summary")
end

local function checkGameGlobal(global, where)
  if type(global) ~= "table" then fail(where, "must be a table") end
  checkKeys(global, set { "name", "summary", "functions" }, where)
  if not isIdentifier(global.name) then fail(where, "name must be an identifier") end
  checkString(global.summary, where, "summary")
  for i, fn in ipairs(checkList(global.functions, where, "functions")) do
    checkFunction(fn, where .. ".functions[" .. i .. "]", true)
  end
end

-- Every type names a basic type, a described class or a described enumeration.
local function checkTypeNames(api)
  local function known(typeName, where)
    for alternative in (typeName .. "|"):gmatch("([^|]*)|") do
      local name = alternative:gsub("%?$", "")
      if not (basicTypes[name] or api.classByName[name] or api.enumerationByName[name]) then
        fail(where, "unknown type `" .. name .. "'")
      end
    end
  end
  local function functions(list, where)
    for _, fn in ipairs(list or {}) do
      for _, signature in ipairs(fn.signatures or {}) do
        for _, param in ipairs(signature.params or {}) do known(param[2], where .. "." .. fn.name) end
        for _, returned in ipairs(signature.returns or {}) do known(returned, where .. "." .. fn.name) end
      end
    end
  end
  for _, class in ipairs(api.classes) do
    local where = class.file .. ": " .. class.name
    for _, property in ipairs(class.properties or {}) do known(property.type, where .. "." .. property.name) end
    if class.indexed then
      known(class.indexed.key, where .. "[]")
      known(class.indexed.type, where .. "[]")
    end
    functions(class.statics, where)
    functions(class.methods, where)
    functions(class.metamethods, where)
  end
  for _, global in ipairs(api.globals) do known(global.type, global.file .. ": " .. global.name) end
  for _, global in ipairs(api.gameGlobals) do functions(global.functions, global.file .. ": " .. global.name) end
end

function describe.load(files)
  local sorted = {}
  for i, file in ipairs(files) do sorted[i] = file end
  table.sort(sorted, function(a, b) return a:match("[^/]*$") < b:match("[^/]*$") end)

  local api = { sections = {}, classes = {}, enumerations = {}, globals = {}, gameGlobals = {},
                classByName = {}, enumerationByName = {} }
  local owner = {} -- top-level name -> file that describes it
  local function claim(name, file)
    if owner[name] then fail(file, "`" .. name .. "' is already described in " .. owner[name]) end
    owner[name] = file
  end

  for _, file in ipairs(sorted) do
    local chunk, problem = loadfile(file)
    if not chunk then error(problem, 0) end
    local ok, content = pcall(chunk)
    if not ok then fail(file, tostring(content)) end
    if type(content) ~= "table" then fail(file, "must return a table") end
    checkKeys(content, set { "title", "text", "classes", "enumerations", "globals", "gameGlobals" }, file)
    checkString(content.title, file, "title", true)
    checkString(content.text, file, "text", true)
    local section = { file = file, title = content.title, text = content.text,
                      classes = checkList(content.classes, file, "classes"),
                      enumerations = checkList(content.enumerations, file, "enumerations") }
    table.insert(api.sections, section)
    for i, class in ipairs(section.classes) do
      checkClass(class, file .. ": classes[" .. i .. "]")
      -- A class's name is also its table's name, so it shares the globals' names.
      claim(class.name, file)
      class.file = file
      table.insert(api.classes, class)
      api.classByName[class.name] = class
    end
    for i, enumeration in ipairs(section.enumerations) do
      checkEnumeration(enumeration, file .. ": enumerations[" .. i .. "]")
      claim(enumeration.name, file)
      enumeration.file = file
      table.insert(api.enumerations, enumeration)
      api.enumerationByName[enumeration.name] = enumeration
    end
    for i, global in ipairs(checkList(content.globals, file, "globals")) do
      checkGlobal(global, file .. ": globals[" .. i .. "]")
      -- The global `Game` is an instance of the class `Game`: a global may share its class's name.
      if global.name ~= global.type then claim(global.name, file) end
      global.file = file
      table.insert(api.globals, global)
    end
    for i, global in ipairs(checkList(content.gameGlobals, file, "gameGlobals")) do
      checkGameGlobal(global, file .. ": gameGlobals[" .. i .. "]")
      claim(global.name, file)
      global.file = file
      table.insert(api.gameGlobals, global)
    end
  end
  checkTypeNames(api)
  return api
end

return describe
