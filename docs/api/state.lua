-- Persistent trees of named values.
return {
  title = "Persistent state",
  classes = {
    {
      name = "State",
      summary = "A tree of named values kept in the engine's state file format.",
      description = [[
Leaves are numbers, strings (up to their first zero byte) and booleans; inner nodes are tables.
`state.Key = value` stores a child, replacing an earlier one; a table value becomes a table node
and may hold booleans, numbers and strings under string keys, but no further table: build deeper
trees one level at a time (`s.a = {}`, then `s.a.b = {}`). `state.Key` reads a child; a child
table comes back as an `STable`.]],
      sample = "State.Create()",
      indexed = { key = "string", type = "number|string|boolean|STable", access = "rw",
                  summary = "The children: reading gives a leaf's value or a view of a table node; writing stores a copy." },
      statics = {
        { name = "Create", summary = "An empty state, or the state loaded from the file at `path`.",
          signatures = {
            { params = {}, returns = { "State" } },
            { params = { { "path", "string" } }, returns = { "State" } },
          },
          errors = { "\"Invalid file.\\nNo header `Table'\" (and others) for a file that cannot be loaded" } },
        { name = "ToTable", summary = "A new Lua table with the children of a state or view (child tables as views).",
          signatures = { { params = { { "state", "State|STable" } }, returns = { "table" } } },
          errors = { "\"state expected\"" } },
      },
      methods = {
        { name = "SaveToFile", summary = "Writes the tree; the previous file stays as it was when the save cannot be completed.",
          signatures = { { params = { { "path", "string" } }, returns = {} } },
          errors = { "\"PATH couldn't be written.\"" } },
      },
      errors = {
        "\"Invalid index, `Key'.\\nLogic error?\" when reading a missing child",
        "\"No recursion allowed.\\nUh-oh.\" when a stored table holds a table",
      },
    },
    {
      name = "STable",
      summary = "A view of a table node inside a State, read and written like the State itself.",
      description = [[
A view does not keep its tree alive: once its `State` is collected, using the view is an error.]],
      sample = "(function() Game.Options.Sample = {} return Game.Options.Sample end)()",
      indexed = { key = "string", type = "number|string|boolean|STable", access = "rw",
                  summary = "The children of the node, as for a State." },
      errors = { "\"at position 1 in stack: expected valid STable, got null\" once its State is gone" },
    },
  },
}
