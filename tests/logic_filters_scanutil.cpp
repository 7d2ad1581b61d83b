// The window-free side of the search and the filter controls: list entries, the size breakdown and
// bounds, the arrow-key arithmetic and the keys the controls react to.
#include "Scanutil.h"

#include "Filetests.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Expected texts are built with the time separator of the current format settings, so the tests
// hold whatever separator the system uses.
std::string Sep() { return FormatSettings().TimeSeparator; }

// ---- extension entries ----

struct ExtCase {
    const char* name;
    const char* entry;
};

class ExtensionEntryTable : public testing::TestWithParam<ExtCase> {};

// ExtensionEntry gives the part from the last dot on, lower-cased and with its dot; a name without
// a dot, or an empty one, gives a lone dot.
TEST_P(ExtensionEntryTable, LowerCasedWithItsDot) {
    EXPECT_EQ(GetParam().entry, ExtensionEntry(GetParam().name)) << GetParam().name;
}

// Blanks are kept as they are: "with blank. X" gives ". x", and "ends." gives a lone dot.
INSTANTIATE_TEST_SUITE_P(Names, ExtensionEntryTable,
                         testing::Values(ExtCase{"A.TXT", ".txt"}, ExtCase{"b.txt", ".txt"}, ExtCase{"c", "."},
                                         ExtCase{".bashrc", ".bashrc"},  // the only dot first: all extension
                                         ExtCase{"archive.tar.GZ", ".gz"}, ExtCase{"ends.", "."}, ExtCase{"", "."},
                                         ExtCase{"with blank. X", ". x"}));

TEST(ExtensionEntry, LowerCasesTheCodePagesAccentedLetters) {
    // Code page 1252 here: 0xC4 is A with diaeresis, 0xE4 its small letter.
    ASSERT_EQ(1252u, GetACP());
    // Lower-casing follows the ANSI code page, so the accented capital in the extension becomes
    // its small letter while the ASCII X becomes x.
    EXPECT_EQ(".\xE4x", ExtensionEntry("FILE.\xC4X"));
}

// ---- time entries ----

TEST(TimeEntryText, WritesYearMonthDayAndTimeWithTheSystemsSeparator) {
    // Zero is midnight of 1899-12-30, the origin of TDateTime; the text is year-month-day, then
    // hours, minutes and seconds with two digits each.
    EXPECT_EQ("1899-12-30 00" + Sep() + "00" + Sep() + "00", TimeEntryText(0));
    EXPECT_EQ("2021-03-04 05" + Sep() + "06" + Sep() + "08",
              TimeEntryText(EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 8, 0)));
    EXPECT_EQ("2107-12-31 23" + Sep() + "59" + Sep() + "58",
              TimeEntryText(EncodeDate(2107, 12, 31) + EncodeTime(23, 59, 58, 0)));
}

// Each value, from 0 up to a date in 2168, must read back from its text exactly. The bad texts
// include a date that does not exist, an hour of 25 and a date with no time, and each must make
// ReadTimeEntry return false.
TEST(ReadTimeEntry, ReadsBackWhatTheListShowsAndRefusesOtherTexts) {
    for (TDateTime value : {0.0, EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 8, 0), EncodeDate(1980, 1, 1),
                            EncodeDate(2168, 7, 9) + EncodeTime(12, 0, 30, 0)}) {
        TDateTime back = -1;
        ASSERT_TRUE(ReadTimeEntry(TimeEntryText(value), back)) << TimeEntryText(value);
        EXPECT_DOUBLE_EQ(value, back) << TimeEntryText(value);
    }
    for (const std::string& bad : {std::string(), std::string("garbage"), "2021-02-30 00" + Sep() + "00" + Sep() + "00",
                                   "2021-03-04 25" + Sep() + "00" + Sep() + "00", std::string("2021-03-04")}) {
        TDateTime value = 42;
        EXPECT_FALSE(ReadTimeEntry(bad, value)) << bad;
    }
}

TEST(TimeKey, IsOneExactlyWhenTheTextIsOne) {
    const TDateTime base = EncodeDate(2020, 5, 6) + EncodeTime(7, 8, 10, 0);
    // ms is one millisecond as a fraction of a day, so the offsets place values just under and
    // over one and two seconds past base, such as 999.6 and 1000.
    const double ms = 1.0 / MSecsPerDay;
    std::vector<TDateTime> values = {0, -1.25, -1.75, EncodeDate(1601, 1, 1),
                                     EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0)};
    for (double offset : {0.0, 400.0, 999.0, 999.6, 1000.0, 1999.0, 2000.0, 86399999.6})
        values.push_back(base + offset * ms);
    // For every pair, keys are equal exactly when the shown texts are, including negative values
    // such as -1.25 and -1.75 and the ends of the date range.
    for (TDateTime a : values) {
        for (TDateTime b : values) {
            EXPECT_EQ(TimeEntryText(a) == TimeEntryText(b), TimeKey(a) == TimeKey(b))
                << TimeEntryText(a) << " / " << TimeEntryText(b);
        }
    }
    // Two seconds apart, the keys differ by 2: a key counts whole seconds.
    EXPECT_EQ(2, TimeKey(base + 2.0 / SecsPerDay) - TimeKey(base));
    for (TDateTime a : values) {
        // TimeKeyText turns a key back into the same text, and keys keep the order of the texts.
        EXPECT_EQ(TimeEntryText(a), TimeKeyText(TimeKey(a))) << TimeEntryText(a);
        for (TDateTime b : values) {
            if (TimeEntryText(a) < TimeEntryText(b)) {
                EXPECT_LT(TimeKey(a), TimeKey(b));
            }
        }
    }
    // A negative key has no text and gives an empty string.
    EXPECT_EQ("", TimeKeyText(-5));
}

TEST(TwoSecondStep, FileTimesInOneStepHaveOneModificationTime) {
    // Through a whole day, in steps that are no divisor of two seconds, both sides of every step.
    FILETIME start = {};
    SYSTEMTIME st = {};
    st.wYear = 2021;
    st.wMonth = 3;
    st.wDay = 28;  // a change of summer time in many zones
    SystemTimeToFileTime(&st, &start);
    // FILETIME counts 100-nanosecond ticks; the two halves are joined into one 64-bit count so the
    // loop can step through it.
    const uint64_t first = (static_cast<uint64_t>(start.dwHighDateTime) << 32) | start.dwLowDateTime;
    uint64_t lastStep = UINT64_MAX;
    TDateTime lastTime = 0;
    int steps = 0;
    // 864000000000 ticks is 86400 seconds, one day; a step of 7770001 ticks, about 0.777 s, does
    // not divide the two-second span of 20000000 ticks, so samples fall on both sides of every
    // boundary.
    for (uint64_t t = first; t < first + 864000000000ULL; t += 7770001) {
        FILETIME ft;
        ft.dwLowDateTime = static_cast<DWORD>(t);
        ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
        const TDateTime time = FileTimeToModTime(ft);
        const uint64_t step = TwoSecondStep(ft);
        // Samples in the same two-second step must give the same modification time; each change of
        // step counts one more step.
        if (step == lastStep) {
            ASSERT_DOUBLE_EQ(lastTime, time) << t;
        } else {
            ++steps;
        }
        lastStep = step;
        lastTime = time;
    }
    // A day holds 43200 two-second steps, so more than 10000 shows the loop crossed many of them.
    EXPECT_GT(steps, 10000);
    // FILETIME takes the low half first: 20000000 ticks is exactly 2 seconds, step 1, and one tick
    // less is still step 0.
    FILETIME two = {20000000, 0}, justBelow = {19999999, 0};
    EXPECT_EQ(1u, TwoSecondStep(two));
    EXPECT_EQ(0u, TwoSecondStep(justBelow));
}

// InsertOnce returns true when it adds the value and false for a duplicate, and keeps the vector
// ascending; it is used here both with texts and with 64-bit keys.
TEST(InsertOnce, KeepsEachValueOnceInAscendingOrder) {
    std::vector<std::string> texts;
    EXPECT_TRUE(InsertOnce(texts, ".txt"));
    EXPECT_TRUE(InsertOnce(texts, "."));
    EXPECT_FALSE(InsertOnce(texts, ".txt"));
    EXPECT_TRUE(InsertOnce(texts, ".doc"));
    EXPECT_EQ((std::vector<std::string>{".", ".doc", ".txt"}), texts);

    std::vector<int64_t> keys;
    for (int64_t k : {5, -3, 5, 9, -3, 0}) InsertOnce(keys, k);
    EXPECT_EQ((std::vector<int64_t>{-3, 0, 5, 9}), keys);
}

// ---- size bounds ----

struct ValueCase {
    const char* text;
    int64_t value;
};

class SizeTextTable : public testing::TestWithParam<ValueCase> {};

// The whole text must be a decimal number within int64; anything else, including a trailing
// letter, a blank after the sign or 2^63, gives 0.
TEST_P(SizeTextTable, ReadsADecimalCountOrGivesZero) {
    EXPECT_EQ(GetParam().value, SizeTextValue(GetParam().text)) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Texts, SizeTextTable,
                         testing::Values(ValueCase{"1234567", 1234567}, ValueCase{"", 0}, ValueCase{"0", 0},
                                         ValueCase{"-5", -5}, ValueCase{"abc", 0}, ValueCase{"12a", 0},
                                         ValueCase{"9223372036854775807", LLONG_MAX},
                                         ValueCase{"9223372036854775808", 0},  // past the range: does not read
                                         ValueCase{"-9223372036854775808", LLONG_MIN}, ValueCase{"- 5", 0}));

struct BreakdownCase {
    int64_t value;
    const char* text;
};

class SizeBreakdownTable : public testing::TestWithParam<BreakdownCase> {};

// 1234567 breaks down as 1234567 / 1048576 = 1 MiB, remainder 185991; 185991 / 1024 = 181 KiB,
// remainder 647 bytes. Division truncates toward zero, so -1049601 gives -1 in each field.
TEST_P(SizeBreakdownTable, ShowsMiBKiBAndBytes) {
    EXPECT_EQ(GetParam().text, SizeBreakdownText(GetParam().value)) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values, SizeBreakdownTable,
                         testing::Values(BreakdownCase{0, "= 0M 0K 0B"}, BreakdownCase{1234567, "= 1M 181K 647B"},
                                         BreakdownCase{1023, "= 0M 0K 1023B"}, BreakdownCase{1024, "= 0M 1K 0B"},
                                         BreakdownCase{1048576, "= 1M 0K 0B"},
                                         BreakdownCase{LLONG_MAX, "= 8796093022207M 1023K 1023B"},
                                         BreakdownCase{-5, "= 0M 0K -5B"},  // remainders keep the sign
                                         BreakdownCase{-1049601, "= -1M -1K -1B"}));

// Unit names match exactly: lower-case kb and an empty unit both count as bytes.
TEST(SizeUnitFactor, KnowsTheFourUnitsAndTakesAnythingElseAsBytes) {
    EXPECT_EQ(1, SizeUnitFactor("B"));
    EXPECT_EQ(1024, SizeUnitFactor("KB"));
    EXPECT_EQ(1048576, SizeUnitFactor("MB"));
    EXPECT_EQ(1073741824, SizeUnitFactor("GB"));
    EXPECT_EQ(1, SizeUnitFactor(""));
    EXPECT_EQ(1, SizeUnitFactor("kb"));
}

TEST(SizeBound, ANegativeBoundBecomesTheOddLargeValue) {
    // SizeBound multiplies the value by the unit factor, 3 KB giving 3072; a negative result turns
    // into 0x0FFFFFFFFFFFFFFF, which is 1152921504606846975.
    EXPECT_EQ(1234567, SizeBound(1234567, 1));
    EXPECT_EQ(0, SizeBound(0, 1));
    EXPECT_EQ(3072, SizeBound(3, 1024));
    EXPECT_EQ(0x0FFFFFFFFFFFFFFFLL, SizeBound(-5, 1));
    EXPECT_EQ(1152921504606846975LL, SizeBound(-1, 1));
    // Multiplied past the range, the product wraps below zero and counts as negative.
    EXPECT_EQ(0x0FFFFFFFFFFFFFFFLL, SizeBound(LLONG_MAX, 1024));
    EXPECT_EQ(LLONG_MAX, SizeBound(LLONG_MAX, 1));
}

// ---- keys ----

struct StepCase {
    int64_t value;
    WORD key;
    TShiftState shift;
    int64_t result;
};

class StepSizeTable : public testing::TestWithParam<StepCase> {};

TEST_P(StepSizeTable, StepsByTheModifiersAndKeepsInRange) {
    const StepCase& c = GetParam();
    // The result is preset to -999 so a call that does not write it shows up.
    int64_t result = -999;
    ASSERT_TRUE(StepSizeValue(c.value, c.key, c.shift, result));
    EXPECT_EQ(c.result, result) << c.value << " key " << c.key << " shift " << c.shift;
}

// Up and Down step by 1, by 1024 with Ctrl and by 1048576 with Shift, Shift winning over Ctrl; Alt
// changes nothing. Down stops at 0, so 100 minus 1048576 gives 0, while 5000 - 1024 gives 3976. A
// value still negative after stepping up gives 0x07FFFFFFFFFFFFFF, and so does stepping up from
// LLONG_MAX.
INSTANTIATE_TEST_SUITE_P(
    Arrows, StepSizeTable,
    testing::Values(StepCase{LLONG_MAX, VK_UP, 0, 576460752303423487LL},  // past the top: not 2^63 - 1
                    StepCase{0, VK_UP, ssCtrl, 1024}, StepCase{0, VK_UP, ssShift | ssCtrl, 1048576},
                    StepCase{0, VK_UP, ssShift, 1048576}, StepCase{0, VK_DOWN, 0, 0},
                    StepCase{100, VK_DOWN, ssShift, 0}, StepCase{5, VK_DOWN, 0, 4}, StepCase{5, VK_UP, 0, 6},
                    StepCase{5000, VK_DOWN, ssCtrl, 3976}, StepCase{7, VK_UP, ssAlt, 8},
                    StepCase{-5, VK_UP, 0, 0x07FFFFFFFFFFFFFFLL},  // still negative after the step
                    StepCase{-5, VK_DOWN, 0, 0}, StepCase{LLONG_MIN, VK_DOWN, 0, 0},
                    StepCase{LLONG_MAX - 1, VK_UP, 0, LLONG_MAX}));

TEST(StepSizeValue, OtherKeysLeaveTheValue) {
    for (WORD key : {WORD(VK_LEFT), WORD(VK_RIGHT), WORD(VK_PRIOR), WORD(VK_NEXT), WORD('0'), WORD(VK_RETURN)}) {
        // For any other key StepSizeValue returns false and the result keeps its 77.
        int64_t result = 77;
        EXPECT_FALSE(StepSizeValue(5, key, ssShift, result)) << key;
        EXPECT_EQ(77, result);
    }
}

TEST(SizeKeyPasses, OnlyDigitsAndBackspace) {
    // Only the ten digits and backspace pass; signs, blanks, separators, other control characters
    // and a byte above 0x7F do not.
    for (char c = '0'; c <= '9'; ++c) EXPECT_TRUE(SizeKeyPasses(c)) << c;
    EXPECT_TRUE(SizeKeyPasses('\b'));
    for (char c : {'a', 'Z', '-', '+', ' ', '.', '/', ':', '\r', '\t', '\x1b', '\x7f', '\x03', '\x16', '\xB2'})
        EXPECT_FALSE(SizeKeyPasses(c)) << static_cast<int>(c);
}

TEST(KeyAppliesMasks, EnterAndTheSeparatorKeysOnly) {
    // Enter and the listed OEM key codes apply the masks; neighbouring OEM codes and the numeric
    // pad's divide and decimal keys do not.
    for (WORD key : {13, 186, 188, 190, 191, 220}) EXPECT_TRUE(KeyAppliesMasks(key)) << key;
    for (WORD key : {0, 8, 32, 65, 187, 189, 192, 219, 221, 222, VK_OEM_102, VK_DIVIDE, VK_DECIMAL})
        EXPECT_FALSE(KeyAppliesMasks(key)) << key;
}

}  // namespace
