-- The Loggy script object's argument forms and its refusals (the files are checked in C++).
return {
    { name = "one-argument form", code = "Game.Loggy:Write('x') return true", expect = true },
    { name = "index form", code = "Game.Loggy:Write(1, 'x') return true", expect = true },
    { name = "named form", code = "Game.Loggy:Write('Debug', 'x') return true", expect = true },
    { name = "unknown index", code = "Game.Loggy:Write(3, 'x')", error = "no log at index 3" },
    { name = "negative index", code = "Game.Loggy:Write(-1, 'x')", error = "no log at index -1" },
    { name = "unknown name", code = "Game.Loggy:Write('Nope', 'x')", error = "no log named Nope" },
    { name = "missing text", code = "Game.Loggy:Write()", error = "bad argument #1 to 'Write' (string expected, got no value)" },
    { name = "missing text after index", code = "Game.Loggy:Write(0)", error = "bad argument #2 to 'Write' (string expected, got no value)" },
    { name = "table text", code = "Game.Loggy:Write({})", error = "bad argument #1 to 'Write' (string expected, got table)" },
    { name = "unknown key", code = "return Game.Loggy.Foo", error = "Foo is an invalid index" },
    { name = "dot call", code = "Game.Loggy.Write('x')", error = "bad argument #1 to 'Write' (Loggy expected, got string)" },
}
