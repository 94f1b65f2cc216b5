// A directory search: the entries matching a wildcard path, filtered by file attributes, listed
// by the library. Every search adds its paths to the same list of results.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Lifeline.h"

// Whether `name` matches `pattern`, where '*' stands for any run of bytes and '?' for any one
// byte, every other byte for itself (case counts): the library's rules for directory searches.
// Takes at most (name + 1) x (pattern + 1) steps, the count of which goes to `steps` if given.
bool MatchWildcard(std::string_view name, std::string_view pattern, std::size_t* steps = nullptr);

class ForEach {
  public:
    // The library's file attributes (FA_RDONLY, FA_HIDDEN, FA_DIREC).
    enum Attribute : std::uint32_t { ReadOnly = 1, Hidden = 2, Directory = 16 };

    explicit ForEach(std::string pattern) : pattern(std::move(pattern)) {}

    // Appends the path of every entry that has all the required attributes and none of the
    // ignored ones (the pattern's folder part followed by the entry's name). Returns how many
    // were added; a pattern that matches nothing or a missing folder adds none.
    std::size_t Search();

    bool Requires(Attribute attribute) const { return (required & attribute) != 0; }
    bool Ignores(Attribute attribute) const { return (ignored & attribute) != 0; }
    void SetRequired(Attribute attribute, bool on) { Set(required, attribute, on); }
    void SetIgnored(Attribute attribute, bool on) { Set(ignored, attribute, on); }

    const std::string& Pattern() const { return pattern; }
    // Every path found so far, in the order found; never emptied.
    const std::vector<std::string>& Results() const { return results; }

    Lifeline lifeline;

  private:
    static void Set(std::uint32_t& set, Attribute attribute, bool on) {
        set = on ? (set | attribute) : (set & ~static_cast<std::uint32_t>(attribute));
    }

    std::string pattern;
    std::uint32_t required = 0;
    std::uint32_t ignored = 0;
    std::vector<std::string> results;
};
