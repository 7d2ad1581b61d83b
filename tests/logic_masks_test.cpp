// The wildcard match, the splitting of a mask text and the tests built on them.
#include "Maskmatchfile.h"
#include "Masks.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum Raw { kNoMatch, kMatch, kSeveralMasks };

// One row: a mask text and a name; what MaskMatch says of the text taken as one mask (for a text of
// one mask), whether the name passes the parsed list once lower-cased as the callers do, and the
// parsed list itself.
struct MaskCase {
    std::string text;
    std::string name;
    Raw raw;
    bool passes;
    std::vector<std::string> parsed;
};

// Names printed in failure messages.
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << "mask text \"" << c.text << "\", name \"" << c.name << "\"";
}

class MaskTable : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskTable, MatchesSplitsAndFilters) {
    const MaskCase& c = GetParam();
    if (c.raw != kSeveralMasks) {
        EXPECT_EQ(MaskMatch(c.text, c.name), c.raw == kMatch);
    }
    const std::vector<std::string> masks = ParseMaskList(c.text);
    EXPECT_EQ(masks, c.parsed);
    EXPECT_EQ(NamePassesMasks(masks, AnsiLowerCase(c.name)), c.passes);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MaskTable,
    testing::Values(
        // "." has no special meaning: *.* wants a dot.
        MaskCase{"*.*", "readme", kNoMatch, false, {"*.*"}}, MaskCase{"*.*", "a.b", kMatch, true, {"*.*"}},
        MaskCase{"*", "", kMatch, true, {"*"}}, MaskCase{"*", "any name at all.txt", kMatch, true, {"*"}},
        // The empty mask matches only the empty name, but an empty text parses to no mask at all.
        MaskCase{"", "", kMatch, false, {}}, MaskCase{"", "a", kNoMatch, false, {}},
        MaskCase{"?", "", kNoMatch, false, {"?"}}, MaskCase{"?", "a", kMatch, true, {"?"}},
        MaskCase{"?", "ab", kNoMatch, false, {"?"}},
        // ASCII letters match without regard to case; other letters only once both sides are lower-cased.
        MaskCase{"*.TXT", "a.txt", kMatch, true, {"*.txt"}}, MaskCase{"*.txt", "A.TXT", kMatch, true, {"*.txt"}},
        MaskCase{"\xC9t\xC9*", "\xE9t\xE9.txt", kNoMatch, true, {"\xE9t\xE9*"}},
        // A failed literal restarts just behind the place where it was last found.
        MaskCase{"*.txt", "a.txt.txt", kMatch, true, {"*.txt"}},
        MaskCase{"*.txt", "a.txt.doc", kNoMatch, false, {"*.txt"}}, MaskCase{"a*b*c", "axbxc", kMatch, true, {"a*b*c"}},
        MaskCase{"a*b*c", "axbx", kNoMatch, false, {"a*b*c"}}, MaskCase{"a*b*c", "abc", kMatch, true, {"a*b*c"}},
        MaskCase{"a*", "ba", kNoMatch, false, {"a*"}}, MaskCase{"*a", "ab", kNoMatch, false, {"*a"}},
        MaskCase{"**a", "ba", kMatch, true, {"**a"}},
        // A "?" right behind a star consumes again from the restart point.
        MaskCase{"*?b", "xbb", kNoMatch, false, {"*?b"}}, MaskCase{"*?b", "xyb", kMatch, true, {"*?b"}},
        MaskCase{"*?", "", kNoMatch, false, {"*?"}}, MaskCase{"*?", "x", kMatch, true, {"*?"}},
        // Splitting: separators, repeats, empty masks, blanks.
        MaskCase{"*.TXT|*.doc//*.txt", "x.doc", kSeveralMasks, true, {"*.txt", "*.doc"}},
        MaskCase{"*.TXT|*.doc//*.txt", "x.TXT", kSeveralMasks, true, {"*.txt", "*.doc"}},
        MaskCase{"*.TXT|*.doc//*.txt", "x.pdf", kSeveralMasks, false, {"*.txt", "*.doc"}},
        MaskCase{"a/b/a/c", "c", kSeveralMasks, true, {"a", "b", "c"}},
        MaskCase{"*.txt /*.doc", "a.txt", kSeveralMasks, false, {"*.txt ", "*.doc"}},
        MaskCase{"*.txt /*.doc", "a.txt ", kSeveralMasks, true, {"*.txt ", "*.doc"}},
        MaskCase{"a\\b:c|d\"e<f>g/h", "e", kSeveralMasks, true, {"a", "b", "c", "d", "e", "f", "g", "h"}},
        MaskCase{"//\\\\", "a", kSeveralMasks, false, {}}, MaskCase{" /x", " ", kSeveralMasks, true, {" ", "x"}}));

struct ExtCase {
    std::string text;
    std::string ext;
    bool covered;
};

void PrintTo(const ExtCase& c, std::ostream* os) {
    *os << "mask text \"" << c.text << "\", extension \"" << c.ext << "\"";
}

class ExtCoverTable : public testing::TestWithParam<ExtCase> {};

TEST_P(ExtCoverTable, MaskExtensionCoversListEntry) {
    EXPECT_EQ(MaskTextCoversExt(GetParam().text, GetParam().ext), GetParam().covered);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, ExtCoverTable,
                         testing::Values(ExtCase{"*.txt/*", ".txt", true}, ExtCase{"*.txt/*", ".", true},
                                         ExtCase{"*.txt/*", ".doc", false}, ExtCase{"*.txt/*", ".tx", false},
                                         ExtCase{"*.t?t", ".txt", true}, ExtCase{"*.t?t", ".tat", true},
                                         ExtCase{"*.t?t", ".tt", false}, ExtCase{"", ".txt", false},
                                         ExtCase{"", ".", false}, ExtCase{"*.*", ".txt", true},
                                         ExtCase{"*.*", ".", true}, ExtCase{"*", ".", true},
                                         ExtCase{"*", ".txt", false}, ExtCase{"*.TXT", ".txt", true},
                                         ExtCase{"a.b.c", ".c", true}, ExtCase{"a.b.c", ".b", false},
                                         ExtCase{"x/report.doc", ".doc", true}, ExtCase{"x/report.doc", ".", true}));

struct RemoveCase {
    std::string text;
    std::string mask;
    std::string result;
};

void PrintTo(const RemoveCase& c, std::ostream* os) { *os << "text \"" << c.text << "\", mask \"" << c.mask << "\""; }

class RemoveMaskTable : public testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveMaskTable, DropsTheMaskAndNormalises) {
    EXPECT_EQ(RemoveMaskFromText(GetParam().text, GetParam().mask), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, RemoveMaskTable,
                         testing::Values(RemoveCase{"*.*/*.TXT//*.doc", "*.txt", "*.*/*.doc/"},
                                         RemoveCase{"*.*", "/", "*.*/"}, RemoveCase{"", "*.txt", ""},
                                         RemoveCase{"a|b|a", "a", "b/"}, RemoveCase{"a|b|a", "b", "a/a/"},
                                         RemoveCase{"*.txt", "*.txt", ""},
                                         // The comparison is with the lower-cased mask, exactly.
                                         RemoveCase{"*.TXT", "*.TXT", "*.txt/"},
                                         RemoveCase{"a\\b:c\"d", "/", "a/b/c/d/"},
                                         RemoveCase{"*.txt /*.txt", "*.txt", "*.txt /"}));

TEST(ExtOf, FromTheLastDotOrEmpty) {
    const struct {
        const char* name;
        const char* ext;
    } cases[] = {{"a.txt", ".txt"}, {"readme", ""}, {".bashrc", ".bashrc"}, {"a.b.c", ".c"}, {"a.", "."}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(ExtOf(c.name), c.ext) << c.name;
}

}  // namespace
