-- docs/api/objects.lua: game objects and the object manager.
return {
  classes = {
    {
      name = "GameObject",
      sample = "(function() SampleFiles.keep = Stage.Create(State.Create(), SampleFiles.stage) return SampleFiles.keep.Objector:Add('Blank').Box end)()",
      summary = "The engine's record of a game object, given to the object's Initialize; valid until the object is destroyed, then every use fails as a null object.",
      properties = {
        { name = "Uid", type = "integer", access = "r", summary = "The object's identity: the reference of its environment in the Tovik table." },
        { name = "Name", type = "string", access = "r", summary = "The script file's name without folders and extension; the name of the object's script table." },
        { name = "Objector", type = "Objector", access = "r", summary = "The object manager that holds the object." },
        { name = "Stage", type = "Stage|nil", access = "r", summary = "The stage that owns the object manager; nil for a manager without a stage." },
      },
      methods = {
        { name = "Remove", summary = "Takes the object out of its manager's list: it is no longer updated, drawn, found or sent events, and is destroyed (its Destroy handler runs) at the start of the next update pass. Removing twice is harmless.",
          signatures = { { params = {}, returns = {} } },
          errors = { "\"at position 1 in stack: expected valid GameObject, got null\"" } },
        { name = "Synchronize", summary = "Reads the mirrored fields from the script table now: Location (a Point, default 0, 0), Width and Height (default 1), DrawOrder (default DrawOrder.Normal), YSortValue (0), AlwaysDraw (false), Team (0), TeamRank (0). The engine also does this after every call into the object.",
          signatures = { { params = {}, returns = {} } },
          errors = { "\"<file>: <Name>.<Field>: number expected, got <type>\\nLogic error?\" (\"Point expected, got <type>\" for Location), the file named from the game folder; the fields before it are already stored", "\"<file> defines no table <Name>: attempt to index a <type> value\\n...\" when the table is gone" } },
      },
      metamethods = { { name = "__call", summary = "object() does the same as object:Remove()." } },
    },
    {
      name = "Objector",
      summary = "A stage's object manager: creates objects by registered name, updates them and sorts them into drawing order, draws those in view, sends them events and finds them. Objects go out as their script tables.",
      methods = {
        { name = "Add", summary = "Creates an object from the script path registered under name with Game:RegisterObject, runs its Initialize with its GameObject and, when given, the extra argument (nil included), and appends it to the list. Returns the object's script table.",
          signatures = {
            { params = { { "name", "string" } }, returns = { "table" } },
            { params = { { "name", "string" }, { "extra", "any" } }, returns = { "table" } },
          },
          errors = { "\"%s is not a registered object\"", "a failing Initialize: its error text and \"Syntax error?\" on the next line; nothing is added", "the script host's error for a file that cannot be loaded or run", "\"<file> defines no table <Name>: attempt to index a <type> value\\nAn object file defines the table named like the file, Name.lua a table Name?\"", "\"<file>: <Name>.<Handler>: attempt to call a <type> value\\nLogic error?\" for a handler, and the errors of Synchronize; nothing is added" } },
        { name = "Get", summary = "The n-th object (from 1; n of 1 or less means the first) in list order whose name is exactly name, or nil.",
          signatures = {
            { params = { { "name", "string" } }, returns = { "table|nil" } },
            { params = { { "name", "string" }, { "n", "integer" } }, returns = { "table|nil" } },
          } },
        { name = "Broadcast", summary = "Calls the handler On followed by event (exactly as given) on every listed object in list order, with the argument when one is given. Objects added meanwhile wait for the next broadcast; objects removed meanwhile are skipped. A failing handler ends the broadcast there.",
          signatures = {
            { params = { { "event", "string" } }, returns = {} },
            { params = { { "event", "string" }, { "argument", "any" } }, returns = {} },
          },
          errors = { "a failing handler: its error text and \"Syntax error?\" on the next line", "\"<file>: <Name>.On<event>: attempt to call a <type> value\\nLogic error?\"" } },
        { name = "BroadcastToTeam", summary = "Like Broadcast, always passing argument, to the objects whose Team is team and whose TeamRank is greater than rank (-1 when not given).",
          signatures = {
            { params = { { "event", "string" }, { "argument", "any" }, { "team", "integer" } }, returns = {} },
            { params = { { "event", "string" }, { "argument", "any" }, { "team", "integer" }, { "rank", "integer" } }, returns = {} },
          },
          errors = { "a failing handler: its error text and \"Syntax error?\" on the next line", "\"<file>: <Name>.On<event>: attempt to call a <type> value\\nLogic error?\"" } },
        { name = "GetObjectAtXY", summary = "The first object in list order that covers the point (X <= x < X + Width, Y <= y < Y + Height), or nil.",
          signatures = { { params = { { "point", "Point" } }, returns = { "table|nil" } } } },
        { name = "GetObjectsAtXY", summary = "A new table of every object covering the point, in list order, at keys 1, 2, 3 ...; empty when there is none.",
          signatures = { { params = { { "point", "Point" } }, returns = { "table" } } } },
      },
    },
  },
  enumerations = {},
}
