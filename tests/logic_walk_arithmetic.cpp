// The walk's arithmetic and names without a window: the unit of the overall bar, the estimate and
// its texts, the percentage, the names of folder sources and of copies onto themselves, and the text
// side of the destination-inside-source test.
#include "Masks.h"
#include "SysUtils.h"
#include "Walkutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

namespace {

// The table puts the unit at 1 below 1024 bytes, including zero and negative counts. From 1024 up
// to one below 1048576 it is 1024, then 1048576 up to one below 1073741824. From 1073741824 upward
// it is 10485760, even at INT64_MAX. Every boundary is tested both at its value and one below it.
TEST(ProgressUnit, StepsAtEachPowerOfTheTable) {
    struct Case {
        int64_t found, unit;
    } cases[] = {
        {-5, 1},
        {0, 1},
        {1023, 1},
        {1024, 1024},
        {1048575, 1024},
        {1048576, 1048576},
        {1073741823, 1048576},
        {1073741824, 10485760},
        {INT64_MAX, 10485760},
    };
    // Streaming c.found into the message names the row that failed.
    for (const Case& c : cases) EXPECT_EQ(c.unit, ProgressUnitFor(c.found)) << c.found;
}

// Arguments as the cases use them: elapsed ms, bytes found, bytes met, files found, files met.
// First case: 10000×4000/1000 = 40000, minus 10000 elapsed is 30000, plus 50 ms for each of the
// 10−3 files left. Third case: 5000×100/200 − 5000 = −2500, then −50 for the extra file.
TEST(RemainingEstimate, FollowsTheFormulaWithTruncatingDivisions) {
    // 10 s for 1000 of 4000 bytes: 40 s in all, 30 s to go, and 50 ms for each of 7 files to come.
    EXPECT_EQ(30000 + 7 * 50, RemainingMilliseconds(10000, 4000, 1000, 10, 3));
    // 1 ms x 10 / 3 truncates to 3.
    EXPECT_EQ(3 - 1, RemainingMilliseconds(1, 10, 3, 5, 5));
    // More met than the search found: below zero.
    EXPECT_LT(RemainingMilliseconds(5000, 100, 200, 1, 2), 0);
}

// elapsed × found is about 1.08e7 × 4.4e12, near 2^65, so the estimate is only right if that
// product never wraps. The expected value is elapsed × found / (found/2) − elapsed = elapsed, with
// 2 ms of slack for rounding.
TEST(RemainingEstimate, DoesNotOverflowOnTerabytesAndHours) {
    // 4 TiB found, half of it done after 3 hours: the product leaves 64 bits, the answer is 3 hours.
    const int64_t found = 4LL << 40;
    const uint32_t elapsed = 3u * 3600u * 1000u;
    const int64_t estimate = RemainingMilliseconds(elapsed, found, found / 2, 100, 100);
    EXPECT_NEAR(static_cast<double>(elapsed), static_cast<double>(estimate), 2.0);
    // The whole 32-bit clock on the largest total stays a large positive number.
    EXPECT_GT(RemainingMilliseconds(UINT32_MAX, INT64_MAX, 1, 0, 0), 0);
}

// Rounding is to the nearest second, halves up: 186500 ms rounds to 187 s (3m7s) and 186499 ms to
// 186 s. 59999 ms rounds to 60 s and reads 1m0s, not 0m60s. Minutes are not folded into hours, so
// 3600000 reads 60m0s, and any negative estimate reads 0m0s.
TEST(RemainingEstimate, TextRoundsToTheSecondAndReadsZeroBelowZero) {
    struct Case {
        int64_t ms;
        const char* text;
    } cases[] = {
        {187000, "Time Remaining 3m7s"}, {186500, "Time Remaining 3m7s"},   {186499, "Time Remaining 3m6s"},
        {0, "Time Remaining 0m0s"},      {59999, "Time Remaining 1m0s"},    {-1, "Time Remaining 0m0s"},
        {-90000, "Time Remaining 0m0s"}, {3600000, "Time Remaining 60m0s"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, RemainingTimeText(c.ms)) << c.ms;
}

// Seconds are truncated, not rounded: 12999 ms gives 12. UINT32_MAX ms is 4294967.295 s, which
// gives 4294967. The trailing blank belongs to the expected text.
TEST(ElapsedText, CountsWholeSecondsWithATrailingBlank) {
    EXPECT_EQ("Spending 0s ", SpendingText(999));
    EXPECT_EQ("Spending 12s ", SpendingText(12999));
    EXPECT_EQ("Spending 4294967s ", SpendingText(UINT32_MAX));
}

// The percentage truncates: 1 of 3 gives 33. INT64_MAX/3 × 100 would not fit in 64 bits, yet the
// answer must still be 33. A total of zero gives 0 rather than a division by zero.
TEST(Percentage, TruncatesAndSurvivesHugeCounts) {
    EXPECT_EQ(0, PercentOf(1, 1000));
    EXPECT_EQ(33, PercentOf(1, 3));
    EXPECT_EQ(100, PercentOf(500, 500));
    EXPECT_EQ(33, PercentOf(INT64_MAX / 3, INT64_MAX));
    EXPECT_EQ(0, PercentOf(5, 0));
}

// A 64-bit value is narrowed to the bar's int range: negatives become 0 and 2^40 becomes INT_MAX.
TEST(BarValues, AreClampedToTheBarsRange) {
    EXPECT_EQ(0, ClampToBar(-7));
    EXPECT_EQ(12345, ClampToBar(12345));
    EXPECT_EQ(INT_MAX, ClampToBar(1LL << 40));
}

// Only a bare drive such as "E:" gets the "Driver_" name. Other paths give their last component,
// for a UNC path its share.
TEST(SourceFolderNames, DriveRootsBecomeDriverNames) {
    EXPECT_EQ("Driver_E", SourceFolderName("E:"));
    EXPECT_EQ("photos", SourceFolderName("D:\\a\\photos"));
    EXPECT_EQ("share", SourceFolderName("\\\\server\\share"));
}

// Candidates go in order "Copy of X", then "Copy (1) of X", "Copy (2) of X" and on; the first one
// isTaken rejects is returned. With the plain, (1) and (2) names taken, the answer is (3).
TEST(CopyNames, CountUpWhileTheNameIsTaken) {
    std::set<std::string> taken;
    // The lambda holds `taken` by reference, so names inserted later are seen by the following
    // calls.
    const auto isTaken = [&](const std::string& n) { return taken.count(n) != 0; };
    EXPECT_EQ("Copy of report.txt", FreeCopyName("report.txt", isTaken));
    taken.insert("Copy of report.txt");
    EXPECT_EQ("Copy (1) of report.txt", FreeCopyName("report.txt", isTaken));
    taken.insert("Copy (1) of report.txt");
    taken.insert("Copy (2) of report.txt");
    EXPECT_EQ("Copy (3) of report.txt", FreeCopyName("report.txt", isTaken));
}

// IsSameOrInside(path, folder) holds when path equals folder, ignoring case, or goes on past it
// with a backslash. "C:\Database" fails because the folder "C:\Data" ends in mid-component. A
// parent is not inside its child, and an empty folder contains nothing.
TEST(PathText, CompareWithoutLetterCaseAndOnlyAtComponentEnds) {
    EXPECT_TRUE(SamePathText(L"C:\\Data\\X", L"c:\\data\\x"));
    EXPECT_FALSE(SamePathText(L"C:\\Data\\X", L"C:\\Data\\Xy"));
    EXPECT_TRUE(IsSameOrInside(L"C:\\Data\\X\\y", L"c:\\data"));
    EXPECT_TRUE(IsSameOrInside(L"C:\\Data", L"C:\\DATA"));
    EXPECT_FALSE(IsSameOrInside(L"C:\\Database", L"C:\\Data"));
    EXPECT_FALSE(IsSameOrInside(L"C:\\Data", L"C:\\Data\\X"));
    EXPECT_FALSE(IsSameOrInside(L"C:\\Data", L""));
}

// On paths that do not exist, a trailing backslash on either side is ignored, and a bare drive
// contains everything on that drive. An empty destination or one on another drive is never inside.
TEST(DestinationInsideSource, ByTheTextInAnyLetterCase) {
    // Paths that do not exist: only the text decides.
    struct Case {
        const char* source;
        const char* destination;
        bool inside;
    } cases[] = {
        {"Q:\\nowhere\\src", "Q:\\nowhere\\src", true},
        {"Q:\\nowhere\\src\\", "Q:\\nowhere\\src", true},
        {"Q:\\nowhere\\src", "Q:\\nowhere\\src\\", true},
        {"Q:\\nowhere\\src", "Q:\\nowhere\\src\\sub\\deeper", true},
        {"Q:\\nowhere\\src", "q:\\NOWHERE\\Src\\sub", true},
        {"Q:\\nowhere\\src", "Q:\\NOWHERE\\SRC", true},
        {"Q:", "Q:\\anything\\at\\all", true},
        {"Q:\\nowhere\\src", "Q:\\nowhere\\srcs", false},
        {"Q:\\nowhere\\src", "Q:\\nowhere", false},
        {"Q:\\nowhere\\src", "", false},
        {"Q:\\nowhere\\src", "R:\\nowhere\\src2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, DestinationWithinSource(c.source, c.destination)) << c.source << " / " << c.destination;
}

// Pure ASCII round-trips in any code page, so that check runs before the skip. Under a UTF-8 code
// page every name converts, so the look-alike checks cannot apply. In code page 1252, é becomes
// the single byte 0xE9.
TEST(ExactNames, LookAlikesAreToldFromNamesTheCodePageHolds) {
    std::string narrow;
    EXPECT_TRUE(NarrowExactly(L"O.txt", narrow));
    EXPECT_EQ("O.txt", narrow);
    if (GetACP() == CP_UTF8) GTEST_SKIP() << "a UTF-8 code page holds every name";
    EXPECT_FALSE(NarrowExactly(L"\x03A9.txt", narrow));  // Greek capital omega
    EXPECT_FALSE(NarrowExactly(L"\x65E5\x672C.txt", narrow));
    if (GetACP() == 1252) {
        EXPECT_TRUE(NarrowExactly(L"caf\x00E9", narrow));
        EXPECT_EQ("caf\xE9", narrow);
    }
}

// As the table shows, trailing dots and spaces make a name fail, while a leading space does not.
// Wildcards, ':', '"', '<', '>', '|' and control characters fail too. Device names fail in any
// case and with any extension, even "prn.tar.gz" and "nul .txt". com0, com10, bare "lpt" and names
// that only contain a device name pass, ".." passes, and the empty name fails.
TEST(ExactNames, NamesThePathParserChangesOrTakesForADeviceDoNotReachThemselves) {
    struct Case {
        const wchar_t* name;
        bool reaches;
    };
    const Case cases[] = {
        {L"a.txt", true},       {L".git", true},      {L"..", true},         {L"a..b", true},
        {L"foo.", false},       {L"foo ", false},     {L"a.txt. ", false},   {L" lead.txt", true},
        {L"q?.txt", false},     {L"a*b", false},      {L"a:b.txt", false},   {L"a\"b", false},
        {L"a<b", false},        {L"a>b", false},      {L"a|b", false},       {L"tab\tname", false},
        {L"nul", false},        {L"NUL.txt", false},  {L"con", false},       {L"Aux.log", false},
        {L"prn.tar.gz", false}, {L"com1", false},     {L"LPT9.doc", false},  {L"nul .txt", false},
        {L"conin$", false},     {L"com0", true},      {L"com10", true},      {L"nullify.txt", true},
        {L"icon", true},        {L"console.txt", true}, {L"lpt", true},      {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.reaches, NameReachesItself(c.name)) << testing::PrintToString(std::wstring(c.name));
}

// Each character the code page lacks reads as '|', and a surrogate pair counts as one character.
// So only wildcards can match it: "?" and "*" do, while a literal letter or "*o*" does not.
TEST(ExactNames, TheFiltersSeeOnlyWildcardsMatchACharacterTheCodePageLacks) {
    EXPECT_EQ("O.txt", FilterSpelling(L"O.txt"));
    if (GetACP() == CP_UTF8) GTEST_SKIP() << "a UTF-8 code page holds every name";
    EXPECT_EQ("|.txt", FilterSpelling(L"\x03A9.txt"));
    EXPECT_EQ("a|b|.txt", FilterSpelling(L"a\x03A9"
                                         L"b\xD83D\xDE00.txt"))
        << "a character of two units is one";
    struct Case {
        const char* mask;
        bool matches;
    };
    for (const Case& c :
         {Case{"o.txt", false}, Case{"?.txt", true}, Case{"*.txt", true}, Case{"*o*", false}, Case{"*", true}}) {
        SCOPED_TRACE(c.mask);
        // The masks see the lowercased filter spelling, as the walk's filter does, so "o.txt"
        // fails only because the omega reads as '|', not because of letter case.
        EXPECT_EQ(c.matches, NamePassesMasks({c.mask}, AnsiLowerCase(FilterSpelling(L"\x03A9.txt"))));
    }
}

}  // namespace
