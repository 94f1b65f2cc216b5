-- docs/api/files.lua
return {
  classes = {
    {
      name = "ForEach",
      sample = "ForEach.Create('*')",
      summary = "A directory search: lists the entries matching a wildcard path, filtered by file attributes. Every search adds to the same results.",
      properties = {
        { name = "RequiredNone", type = "boolean", access = "rw", summary = "Always false; writes are ignored." },
        { name = "IgnoredNone", type = "boolean", access = "rw", summary = "Always false; writes are ignored." },
        { name = "RequiredReadOnly", type = "boolean", access = "rw", summary = "Only read-only entries are listed." },
        { name = "IgnoredReadOnly", type = "boolean", access = "rw", summary = "Read-only entries are left out." },
        { name = "RequiredHidden", type = "boolean", access = "rw", summary = "Only hidden entries (names starting with a dot) are listed." },
        { name = "IgnoredHidden", type = "boolean", access = "rw", summary = "Hidden entries are left out." },
        { name = "RequiredDirectories", type = "boolean", access = "rw", summary = "Only folders are listed (the parent entry \"..\" among them)." },
        { name = "IgnoredDirectories", type = "boolean", access = "rw", summary = "Folders are left out." },
      },
      statics = {
        { name = "Create", summary = "A search for a wildcard path such as \"Data/*.xml\": in the last part, * stands for any run of characters and ? for any one, everything else for itself with case counting; \"*.*\" means \"*\". No attributes required or ignored.",
          signatures = { { params = { { "pattern", "string" } }, returns = { "ForEach" } } } },
      },
      methods = {
        { name = "Search", summary = "Lists the matching entries and returns a new sequence of every path found by every search on this object so far, this one's last. Paths keep the pattern's folder part. A missing folder adds nothing.",
          signatures = { { params = {}, returns = { "table" } } } },
      },
    },
  },
  enumerations = {},
}
