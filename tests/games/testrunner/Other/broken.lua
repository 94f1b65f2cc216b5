describe("a file that does not load"
