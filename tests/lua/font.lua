-- Fonts that need no font file: loading errors and the receiver checks.
return {
    { name = "missing file", code = "Font.Create('no/such.pcx')", error = "no/such.pcx could not be loaded. (Out of memory or file doesn't exist?)" },
    { name = "path must be a string", code = "Font.Create()", error = "bad argument #1 to 'Create' (string expected, got no value)" },
}
