// Text routines: numbers, trimming, case, comparison, formatting, and the exception texts.
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// IntToStr takes 64-bit values. 5368709120 lies beyond 32 bits, and LLONG_MIN has no positive
// counterpart, yet both must print in full with their sign; UIntToStr covers the unsigned top
// value.
TEST(WinlibText, IntToStr) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-1), "-1");
    EXPECT_EQ(IntToStr(5368709120LL), "5368709120");
    EXPECT_EQ(IntToStr(LLONG_MAX), "9223372036854775807");
    EXPECT_EQ(IntToStr(LLONG_MIN), "-9223372036854775808");
    EXPECT_EQ(UIntToStr(ULLONG_MAX), "18446744073709551615");
}

// Each row is checked against all three parsers. On a valid row, TryStrToInt64 and StrToInt64 give
// the value. On an invalid row, TryStrToInt64 returns false, StrToInt64Def gives the default -5
// and StrToInt64 throws EConvertError. Blanks and tabs around the digits, one sign and leading
// zeros are accepted. Hex prefixes, fractions, inner blanks and a doubled sign are rejected. One
// past either end of the 64-bit range is rejected, not wrapped.
TEST(WinlibText, StrToInt64ReadsDecimalNumbersOnly) {
    struct NumberCase {
        const char* text;
        bool valid;
        long long value;
    };
    const NumberCase cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-42", true, -42},
        {"+7", true, 7},
        {"007", true, 7},
        {"  12\t", true, 12},
        {"9223372036854775807", true, LLONG_MAX},
        {"-9223372036854775808", true, LLONG_MIN},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
        {"0x10", false, 0},
        {"$10", false, 0},
        {"1.5", false, 0},
        {"--1", false, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The sentinel 99 shows that a failed TryStrToInt64 leaves its output untouched.
        long long v = 99;
        EXPECT_EQ(TryStrToInt64(c.text, v), c.valid);
        EXPECT_EQ(StrToInt64Def(c.text, -5), c.valid ? c.value : -5);
        if (c.valid) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(StrToInt64(c.text), c.value);
        } else {
            EXPECT_EQ(v, 99);
            EXPECT_THROW(StrToInt64(c.text), EConvertError);
        }
    }
}

// The 32-bit forms reject 2147483648, one past INT_MAX, instead of cutting it down. The error text
// quotes the input in single quotes.
TEST(WinlibText, StrToIntKeepsTo32Bits) {
    EXPECT_EQ(StrToIntDef("2147483647", 0), INT_MAX);
    EXPECT_EQ(StrToIntDef("-2147483648", 0), INT_MIN);
    EXPECT_EQ(StrToIntDef("2147483648", -1), -1);
    EXPECT_EQ(StrToIntDef("x", 3), 3);
    try {
        StrToInt("abc");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
}

// Spaces, tabs, CR and LF go from the ends only; the inner blank of "a b" stays, and text made
// only of blanks becomes empty.
TEST(WinlibText, TrimRemovesBlanksAndControlCharacters) {
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim(" \r\n "), "");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim("\xE9 "), "\xE9");  // a letter above 127 is no blank
}

// These routines change only A to Z and a to z. Bytes above 127 pass through unchanged, so
// SameText tells \xC0 from \xE0. CompareText ignores case, which puts "apple" before "BANANA".
TEST(WinlibText, AsciiCaseLeavesOtherBytes) {
    EXPECT_EQ(LowerCase("AbC.TXT \xC0\xC9"), "abc.txt \xC0\xC9");
    EXPECT_EQ(UpperCase("abc.txt \xE0\xE9"), "ABC.TXT \xE0\xE9");
    EXPECT_TRUE(SameText("Readme.TXT", "README.txt"));
    EXPECT_FALSE(SameText("a", "ab"));
    EXPECT_FALSE(SameText("\xC0", "\xE0"));
    EXPECT_LT(CompareText("apple", "BANANA"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    EXPECT_EQ(CompareText("Ab", "aB"), 0);
}

// Unlike the ASCII routines, the Ansi forms fold accented letters as well. They do not strip
// accents, so \xC9 still differs from a plain E.
TEST(WinlibText, AnsiCaseCoversTheCodePagesLetters) {
    if (GetACP() != 1252) GTEST_SKIP() << "the accented letters below are those of code page 1252";
    EXPECT_EQ(AnsiLowerCase("\xC0\xC9Z.TXT"), "\xE0\xE9z.txt");
    EXPECT_EQ(AnsiUpperCase("\xE0\xE9z.txt"), "\xC0\xC9Z.TXT");
    EXPECT_TRUE(AnsiSameText("\xC9t\xC9", "\xE9T\xE9"));
    EXPECT_FALSE(AnsiSameText("\xC9", "E"));
}

// AnsiCompareStr heeds case and AnsiCompareText does not. A prefix sorts before the longer text,
// and two empty texts are equal.
TEST(WinlibText, AnsiComparison) {
    EXPECT_EQ(AnsiCompareText("Hello", "hELLO"), 0);
    EXPECT_LT(AnsiCompareText("a", "B"), 0);
    EXPECT_GT(AnsiCompareText("b", "A"), 0);
    EXPECT_NE(AnsiCompareStr("Hello", "hello"), 0);
    EXPECT_EQ(AnsiCompareStr("same", "same"), 0);
    EXPECT_LT(AnsiCompareText("abc", "abcd"), 0);
    EXPECT_EQ(AnsiCompareText("", ""), 0);
    EXPECT_EQ(AnsiLowerCase(""), "");
}

// Fmt takes printf-style formats with 64-bit %lld. The 5000-character argument checks that the
// result is not cut to a fixed buffer size.
TEST(WinlibText, FmtFormatsIntoAString) {
    EXPECT_EQ(Fmt("%s-%d-%lld", "a", 7, 5368709120LL), "a-7-5368709120");
    EXPECT_EQ(Fmt("%04d", 5), "0005");
    EXPECT_EQ(Fmt("%s", ""), "");
    const std::string longText(5000, 'x');
    EXPECT_EQ(Fmt("<%s>", longText.c_str()), "<" + longText + ">");
}

// what() and Message() carry the same text: a fixed phrase followed by the path as given, blanks
// included.
TEST(WinlibText, FileErrorTextsNameThePath) {
    EXPECT_STREQ(EFOpenError("C:\\a b\\NameFilter.dat").what(), "Cannot open file C:\\a b\\NameFilter.dat");
    EXPECT_EQ(EFCreateError("C:\\x\\HistoryPath.dat").Message(), "Cannot create file C:\\x\\HistoryPath.dat");
    // Both are the library's exceptions, caught where Exception is.
    try {
        throw EFCreateError("p");
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot create file p");
    }
}

}  // namespace
