// Wildcard match of one file name against one mask.
#pragma once

#include <string>

// True when `name` matches `mask`. "*" stands for any run of characters (the empty run too), "?" for
// exactly one character, every other character for itself; ASCII letters compare without regard to
// case, other bytes exactly. The matcher keeps two restart points and no backtracking stack, so a "?"
// right after a "*" can miss a name that a full wildcard match would take ("*?b" misses "xbb").
bool MaskMatch(const char* mask, const char* name);
bool MaskMatch(const std::string& mask, const std::string& name);
