// Date-time values: encoding, decoding, the system's records, formatting and reading back.
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct CalendarCase {
    int year, month, day, hour, min, sec, msec;
    double value;
};

// Days since 30 December 1899; a value below zero keeps its time of day as a positive fraction.
const CalendarCase kCalendar[] = {
    {1899, 12, 30, 0, 0, 0, 0, 0.0},
    {1899, 12, 31, 0, 0, 0, 0, 1.0},
    {1900, 1, 1, 0, 0, 0, 0, 2.0},
    {1900, 3, 1, 0, 0, 0, 0, 61.0},  // 1900 has no 29 February
    {1899, 12, 30, 12, 0, 0, 0, 0.5},
    {1899, 12, 30, 6, 0, 0, 0, 0.25},
    {1899, 12, 29, 6, 0, 0, 0, -1.25},
    {1970, 1, 1, 0, 0, 0, 0, 25569.0},
    {1980, 1, 1, 0, 0, 0, 0, 29221.0},
    {2000, 2, 29, 0, 0, 0, 0, 36585.0},
    {2010, 11, 2, 14, 5, 9, 0, 40484.0 + 50709.0 / 86400.0},
    {2010, 11, 2, 23, 59, 59, 999, 40484.0 + 86399999.0 / 86400000.0},
    {2168, 6, 15, 0, 0, 1, 500, 98053.0 + 1500.0 / 86400000.0},
    {9999, 12, 31, 0, 0, 0, 0, 2958465.0},
    {1, 1, 1, 0, 0, 0, 0, -693593.0},
};

TDateTime Encode(const CalendarCase& c) {
    return ComposeDateTime(EncodeDate(c.year, c.month, c.day), EncodeTime(c.hour, c.min, c.sec, c.msec));
}

// The tolerance of 1e-10 day is about 8.6 microseconds. One millisecond is 1/86400000, about
// 1.16e-8 day, so a value that is one millisecond off still fails.
TEST(WinlibDateTime, EncodeGivesDaysSinceTheEpoch) {
    for (const CalendarCase& c : kCalendar) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.min);
        EXPECT_NEAR(Encode(c), c.value, 1e-10);
    }
}

// Decodes the table's stored value rather than Encode's result, so decoding is checked on its own.
// For -1.25 the time must come out as 06:00, which is the 0.25 fraction taken as a positive
// amount.
TEST(WinlibDateTime, DecodeGivesTheFieldsBack) {
    for (const CalendarCase& c : kCalendar) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        int y, m, d, h, n, s, ms;
        DecodeDate(c.value, y, m, d);
        DecodeTime(c.value, h, n, s, ms);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
        EXPECT_EQ(h, c.hour);
        EXPECT_EQ(n, c.min);
        EXPECT_EQ(s, c.sec);
        EXPECT_EQ(ms, c.msec);
    }
}

// The years cover a span before the epoch (1899), century years that have no 29 February (1900,
// 2100), a leap century (2000), an ordinary leap year (2024) and 2107, the last year the MS-DOS
// date word below can hold.
TEST(WinlibDateTime, EveryDayOfSomeYearsRoundTrips) {
    for (int year : {1899, 1900, 1980, 2000, 2024, 2100, 2107}) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= DaysInMonth(year, month); ++day) {
                int y, m, d;
                DecodeDate(EncodeDate(year, month, day), y, m, d);
                // Packing the fields as yyyymmdd makes a failure show as one readable number, for
                // example 20000229. ASSERT stops at the first mismatch instead of reporting
                // thousands of them.
                ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day);
            }
        }
    }
}

TEST(WinlibDateTime, TimeThatRoundsToMidnightBelongsToTheNextDay) {
    // This value is 0.2 ms short of midnight. Rounded to whole milliseconds, 86399999.8 ms becomes
    // 86400000 ms, which is 00:00:00.000 on the next day. So the decoded date has to move from 2
    // to 3 November as well.
    const double almostMidnight = 40484.0 + (86400000.0 - 0.2) / 86400000.0;
    int y, m, d, h, n, s, ms;
    DecodeDate(almostMidnight, y, m, d);
    DecodeTime(almostMidnight, h, n, s, ms);
    EXPECT_EQ(d, 3);
    EXPECT_EQ(m, 11);
    // The fields are packed into one number that is 0 only when the hour, minute, second and
    // millisecond are all zero.
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 0);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", almostMidnight, TFormatSettings()), "2010-11-03 00:00:00.000");
}

TEST(WinlibDateTime, InvalidDatesAndTimesAreRefused) {
    struct DateCase {
        int y, m, d;
        bool valid;
    };
    const DateCase dates[] = {
        {2000, 2, 29, true},  {1900, 2, 29, false}, {2001, 2, 29, false}, {2004, 2, 29, true},
        {2010, 4, 31, false}, {2010, 12, 31, true}, {2010, 13, 1, false}, {2010, 0, 1, false},
        {2010, 1, 0, false},  {0, 1, 1, false},     {10000, 1, 1, false}, {9999, 12, 31, true},
    };
    for (const DateCase& c : dates) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        // -5 is a sentinel that no row encodes. A failed TryEncodeDate must leave it as it was.
        TDateTime v = -5;
        EXPECT_EQ(TryEncodeDate(c.y, c.m, c.d, v), c.valid);
        if (!c.valid) {
            EXPECT_EQ(v, -5);  // untouched
            EXPECT_THROW(EncodeDate(c.y, c.m, c.d), EConvertError);
        }
    }
    // Each time field is valid up to one below its limit: 24 hours, 60 minutes, 60 seconds, 1000
    // milliseconds. Negative fields are refused.
    TDateTime v;
    EXPECT_TRUE(TryEncodeTime(23, 59, 59, 999, v));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, v));
    EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, v));
    EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, v));
    EXPECT_FALSE(TryEncodeTime(-1, 0, 0, 0, v));
    EXPECT_THROW(EncodeTime(25, 0, 0, 0), EConvertError);
}

// DayOfWeek numbers the days from 1 for Sunday to 7 for Saturday.
TEST(WinlibDateTime, DayOfWeekCountsFromSunday) {
    EXPECT_EQ(DayOfWeek(0.0), 7);                       // 30 December 1899, a Saturday
    EXPECT_EQ(DayOfWeek(2.0), 2);                       // 1 January 1900, a Monday
    EXPECT_EQ(DayOfWeek(EncodeDate(2010, 11, 2)), 3);   // a Tuesday
    // The day comes from the value truncated toward zero, -1, which is 29 December. Flooring would
    // give -2, which is 28 December, a Thursday, and the result 5.
    EXPECT_EQ(DayOfWeek(-1.25), 6);                     // 29 December 1899, a Friday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 12, 15)), 1);  // a Sunday
}

TEST(WinlibDateTime, SystemTimeRoundTrips) {
    for (const CalendarCase& c : kCalendar) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        SYSTEMTIME st;
        DateTimeToSystemTime(c.value, st);
        EXPECT_EQ(st.wYear, c.year);
        EXPECT_EQ(st.wMonth, c.month);
        EXPECT_EQ(st.wDay, c.day);
        EXPECT_EQ(st.wHour, c.hour);
        EXPECT_EQ(st.wMinute, c.min);
        EXPECT_EQ(st.wSecond, c.sec);
        EXPECT_EQ(st.wMilliseconds, c.msec);
        // SYSTEMTIME's wDayOfWeek counts from 0 for Sunday, hence the +1.
        EXPECT_EQ(st.wDayOfWeek + 1, DayOfWeek(c.value));
        EXPECT_NEAR(SystemTimeToDateTime(st), c.value, 1e-10);
    }
    // 30 February must throw rather than roll over into March.
    SYSTEMTIME bad = {};
    bad.wYear = 2010;
    bad.wMonth = 2;
    bad.wDay = 30;
    EXPECT_THROW(SystemTimeToDateTime(bad), EConvertError);
}

TEST(WinlibDateTime, SystemTimeAgreesWithTheSystemsFileTime) {
    // The system's own conversion of a record to 100 ns units must give the same value.
    for (const CalendarCase& c : kCalendar) {
        // SystemTimeToFileTime cannot express years before 1601, the start of the FILETIME count
        // of 100 ns units, so the year-1 row is skipped.
        if (c.year < 1601) continue;
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        SYSTEMTIME st;
        DateTimeToSystemTime(c.value, st);
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
        EXPECT_NEAR(FileTimeToDateTime(ft), c.value, 1e-10);
        FILETIME back;
        ASSERT_TRUE(DateTimeToFileTime(c.value, back));
        // Both halves must match exactly, so DateTimeToFileTime has to land on the same 100 ns
        // tick as the system's conversion.
        EXPECT_EQ(back.dwHighDateTime, ft.dwHighDateTime);
        EXPECT_EQ(back.dwLowDateTime, ft.dwLowDateTime);
    }
    FILETIME zero = {0, 0};
    // A zero FILETIME is 1 January 1601, which lies 109205 days before the epoch.
    EXPECT_DOUBLE_EQ(FileTimeToDateTime(zero), -109205.0);  // 1 January 1601
    FILETIME out;
    // One day earlier than that has no FILETIME, so the conversion reports failure.
    EXPECT_FALSE(DateTimeToFileTime(-109206.0, out));
}

// Now is bracketed by two local-clock readings, which shows it reads local time and not UTC. Date
// has no fractional part, and Time stays within [0, 1).
TEST(WinlibDateTime, NowLiesBetweenTwoReadingsOfTheClock) {
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    const TDateTime now = Now();
    GetLocalTime(&after);
    EXPECT_LE(SystemTimeToDateTime(before), now);
    EXPECT_GE(SystemTimeToDateTime(after), now);
    EXPECT_EQ(Date(), std::trunc(Date()));
    EXPECT_LE(Date(), now);
    EXPECT_GE(Time(), 0.0);
    EXPECT_LT(Time(), 1.0);
}

// The date word holds years since 1980 in bits 9 to 15, the month in bits 5 to 8 and the day in
// bits 0 to 4. The time word holds the hour in bits 11 to 15, the minute in bits 5 to 10 and half
// the seconds in bits 0 to 4. So 15 gives 30 s, 29 gives 58 s, 30 gives the invalid 60 s, and year
// field 127 gives 2107.
TEST(WinlibDateTime, DosDateAndTimeWords) {
    struct DosCase {
        WORD date, time;
        bool valid;
        int y, m, d, h, n, s;
    };
    const DosCase cases[] = {
        {(30 << 9) | (11 << 5) | 2, (14 << 11) | (5 << 5) | 15, true, 2010, 11, 2, 14, 5, 30},
        {(0 << 9) | (1 << 5) | 1, 0, true, 1980, 1, 1, 0, 0, 0},
        {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, true, 2107, 12, 31, 23, 59, 58},
        {(30 << 9) | (0 << 5) | 2, 0, false, 0, 0, 0, 0, 0, 0},                          // month 0
        {(30 << 9) | (2 << 5) | 30, 0, false, 0, 0, 0, 0, 0, 0},                         // 30 February
        {(30 << 9) | (1 << 5) | 1, (0 << 11) | (0 << 5) | 30, false, 0, 0, 0, 0, 0, 0},  // 60 seconds
        {(30 << 9) | (1 << 5) | 1, (24 << 11), false, 0, 0, 0, 0, 0, 0},                 // hour 24
    };
    for (const DosCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "date word " << c.date << ", time word " << c.time);
        TDateTime v = 0;
        ASSERT_EQ(DosDateTimeToDateTime(c.date, c.time, v), c.valid);
        // The value is compared only on success. What a refused word pair leaves in v is not
        // checked.
        if (!c.valid) continue;
        // The milliseconds are always .000 because the DOS form has no sub-second part.
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", v, TFormatSettings()),
                  Fmt("%04d-%02d-%02d %02d:%02d:%02d.000", c.y, c.m, c.d, c.h, c.n, c.s));
    }
}

// The input is a UTC FILETIME. The result is local time at the DOS two-second resolution,
// truncated: 10:15:31.700 gives 10:15:30, where rounding would give 10:15:32.
TEST(WinlibDateTime, FileTimeToLocalTimeDropsTheOddSecond) {
    SYSTEMTIME local = {};
    local.wYear = 2010;
    local.wMonth = 1;
    local.wDay = 15;
    local.wHour = 10;
    local.wMinute = 15;
    local.wSecond = 31;
    local.wMilliseconds = 700;
    FILETIME localFt, utc;
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localFt));
    // Deriving the UTC input from a local time keeps the expected local result independent of the
    // machine's time zone.
    ASSERT_TRUE(LocalFileTimeToFileTime(&localFt, &utc));
    TDateTime v = 0;
    ASSERT_TRUE(FileTimeToLocalDosTime(utc, v));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", v, TFormatSettings()), "2010-01-15 10:15:30.000");

    // Before 1980 the MS-DOS form has no room.
    local.wYear = 1979;
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localFt));
    ASSERT_TRUE(LocalFileTimeToFileTime(&localFt, &utc));
    // 1979 is below the 1980 base year of the DOS date word.
    EXPECT_FALSE(FileTimeToLocalDosTime(utc, v));
}

// Settings that differ from every default, so that each field shows where it came from.
TFormatSettings OddSettings() {
    TFormatSettings fs;
    fs.DateSeparator = ".";
    fs.TimeSeparator = "-";
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.LongDateFormat = "dddd d mmmm yyyy";
    fs.ShortTimeFormat = "hh:nn";
    fs.LongTimeFormat = "hh:nn:ss";
    fs.TimeAMString = "vorm";
    fs.TimePMString = "nachm";
    return fs;
}

TEST(WinlibDateTime, FormatDateTimeFields) {
    // The morning value's fields below 10 show padding. "h:n:s.z" prints 1-2-3.4, while the
    // doubled letters print 01-02-03.004.
    const TDateTime afternoon = EncodeDate(2010, 11, 2) + EncodeTime(14, 5, 9, 42);
    const TDateTime morning = EncodeDate(2005, 3, 7) + EncodeTime(1, 2, 3, 4);
    const TDateTime midnight = EncodeDate(2005, 3, 7);
    const TDateTime noon = EncodeDate(2005, 3, 7) + EncodeTime(12, 0, 0, 0);
    struct FormatCase {
        const char* format;
        TDateTime value;
        const char* expected;
    };
    // Format letters ignore case. ':' becomes TimeSeparator and '/' becomes DateSeparator, while
    // '-' and '_' are copied as they are. ddddd and dddddd use ShortDateFormat and LongDateFormat,
    // and t and tt use ShortTimeFormat and LongTimeFormat. c leaves out the time when the hours,
    // minutes and seconds are zero. am/pm and a/p keep their written case and show hour 0 as 12,
    // while ampm takes TimeAMString and TimePMString. Quoted text and unknown characters are
    // copied.
    const FormatCase cases[] = {
        {"YYYY-MM-DD HH:NN:SS", afternoon, "2010-11-02 14-05-09"},
        {"yyyy-mm-dd hh:nn:ss", afternoon, "2010-11-02 14-05-09"},
        {"YYYY_MM_DD_HH_NN_SS", afternoon, "2010_11_02_14_05_09"},
        {"YYYY-MM-DD HH:NN:SS", 0.0, "1899-12-30 00-00-00"},
        {"yyyy", EncodeDate(5, 1, 1), "0005"},
        {"yy", EncodeDate(2005, 1, 1), "05"},
        {"d/m/yy", morning, "7.3.05"},
        {"dd/mm/yyyy", morning, "07.03.2005"},
        {"h:n:s.z", morning, "1-2-3.4"},
        {"hh:nn:ss.zzz", morning, "01-02-03.004"},
        {"ddd dddd mmm mmmm", afternoon, "Tue Tuesday Nov November"},
        {"ddddd", afternoon, "02.11.2010"},
        {"dddddd", afternoon, "Tuesday 2 November 2010"},
        {"t", afternoon, "14-05"},
        {"tt", afternoon, "14-05-09"},
        {"c", afternoon, "02.11.2010 14-05-09"},
        {"c", midnight, "07.03.2005"},
        {"c", midnight + EncodeTime(0, 0, 0, 500), "07.03.2005"},  // milliseconds alone do not count
        {"c", midnight + EncodeTime(0, 0, 1, 0), "07.03.2005 00-00-01"},
        {"h:nn am/pm", afternoon, "2-05 pm"},
        {"h:nn AM/PM", morning, "1-02 AM"},
        {"h AM/PM", midnight, "12 AM"},
        {"h a/p", noon, "12 p"},
        {"hh ampm", afternoon, "02 nachm"},
        {"h ampm", morning, "1 vorm"},
        {"\"Day\" d 'of' mmmm", afternoon, "Day 2 of November"},
        {"'h:n/s'", afternoon, "h:n/s"},
        {"x[yyyy]", afternoon, "x[2010]"},
        {"", afternoon, ""},
        {"yyyy", -1.25, "1899"},
        {"dd hh:nn", -1.25, "29 06-00"},
    };
    const TFormatSettings fs = OddSettings();
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTime(c.format, c.value, fs), c.expected);
    }
}

// With the odd settings the result is ShortDateFormat, a blank and LongTimeFormat. At midnight
// only the date is written.
TEST(WinlibDateTime, DateTimeToStrIsTheShortDateAndLongTime) {
    const TFormatSettings fs = OddSettings();
    EXPECT_EQ(DateTimeToStr(EncodeDate(2010, 11, 2) + EncodeTime(14, 5, 9, 0), fs), "02.11.2010 14-05-09");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2010, 11, 2), fs), "02.11.2010");
}

// Locale pictures are rewritten as FormatDateTime formats. MM becomes mm, mm (minutes) becomes nn,
// H becomes h, tt becomes ampm and gg is dropped. Each literal run is wrapped in double quotes,
// and '' becomes one apostrophe. Quoted text that itself holds a double quote stays in single
// quotes, as the last case shows.
TEST(WinlibDateTime, LocalePicturesAreRewritten) {
    struct PictureCase {
        const char* picture;
        const char* format;
    };
    const PictureCase cases[] = {
        {"M/d/yyyy", "m\"/\"d\"/\"yyyy"},
        {"h:mm:ss tt", "h\":\"nn\":\"ss\" \"ampm"},
        {"HH:mm:ss", "hh\":\"nn\":\"ss"},
        {"dd.MM.yyyy", "dd\".\"mm\".\"yyyy"},
        {"dddd, MMMM d, yyyy", "dddd\", \"mmmm\" \"d\", \"yyyy"},
        {"d 'de' MMMM 'de' yyyy", "d\" de \"mmmm\" de \"yyyy"},
        {"'o''clock' H", "\"o'clock \"h"},
        {"yy-M-d", "yy\"-\"m\"-\"d"},
        {"gg yyyy", "\" \"yyyy"},
        {"H'\"h\"'mm", "h'\"h\"'nn"},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(LocalePictureToFormat(c.picture), c.format);
    }
    // The literal characters stay literal even where they are FormatDateTime letters or separators.
    const TDateTime v = EncodeDate(2010, 11, 2) + EncodeTime(14, 5, 9, 0);
    const TFormatSettings fs = OddSettings();
    // Because the quoted '/' and ':' stay literal, the odd separators "." and "-" do not appear.
    // In the second case 'at' is copied even though a and t are format letters, h gives the
    // 12-hour value 2 and tt gives "nachm".
    EXPECT_EQ(FormatDateTime(LocalePictureToFormat("dd/MM/yyyy H:mm"), v, fs), "02/11/2010 14:05");
    EXPECT_EQ(FormatDateTime(LocalePictureToFormat("'at' h:mm tt"), v, fs), "at 2:05 nachm");
}

// The user's own format, as the system writes it, must be what DateTimeToStr gives.
TEST(WinlibDateTime, DateTimeToStrMatchesTheSystemsOwnFormatting) {
    // The expected text comes from the system's own GetDateFormatA and GetTimeFormatA for the
    // user's locale. The values include an early morning hour and noon, so the locale's 12- or
    // 24-hour and padding rules are exercised.
    const TDateTime values[] = {
        EncodeDate(2010, 11, 2) + EncodeTime(14, 5, 9, 0),
        EncodeDate(2005, 3, 7) + EncodeTime(1, 2, 3, 0),
        EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0),
        EncodeDate(2024, 1, 5) + EncodeTime(12, 0, 30, 0),
    };
    for (TDateTime v : values) {
        SYSTEMTIME st;
        DateTimeToSystemTime(v, st);
        char date[128], time[128];
        ASSERT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, sizeof date), 0);
        ASSERT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, sizeof time), 0);
        EXPECT_EQ(DateTimeToStr(v), std::string(date) + " " + time);
        EXPECT_EQ(DateToStr(v), date);
        EXPECT_EQ(TimeToStr(v), time);
    }
    SYSTEMTIME st;
    DateTimeToSystemTime(EncodeDate(2010, 11, 2), st);
    char date[128];
    ASSERT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, sizeof date), 0);
    // At midnight DateTimeToStr gives the short date alone, with no time.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2010, 11, 2)), date);
}

TEST(WinlibDateTime, SeparatorsComeFromTheLocale) {
    char sep[16];
    ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, sep, sizeof sep), 0);
    // The default settings take their separators from the user's locale.
    EXPECT_EQ(FormatSettings().TimeSeparator, sep);
    ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, sep, sizeof sep), 0);
    EXPECT_EQ(FormatSettings().DateSeparator, sep);
    const TDateTime v = EncodeDate(2010, 11, 2) + EncodeTime(14, 5, 9, 0);
    const std::string t = FormatSettings().TimeSeparator;
    // Without settings, ':' becomes the locale's time separator, while '-' and the blank stay
    // literal.
    EXPECT_EQ(FormatDateTime("YYYY-MM-DD HH:NN:SS", v), "2010-11-02 14" + t + "05" + t + "09");
}

TEST(WinlibDateTime, ReadingBackWhatWasWritten) {
    const char* const format = "YYYY-MM-DD HH:NN:SS";
    const TFormatSettings fs = OddSettings();  // time separator "-"
    for (const CalendarCase& c : kCalendar) {
        // The format has no milliseconds, so rows that carry them cannot read back exactly.
        if (c.msec != 0) continue;
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        const std::string text = FormatDateTime(format, c.value, fs);
        // 12345 is a sentinel, so a parse that writes nothing cannot pass by chance. The rows also
        // include year 1 ("0001") and the negative -1.25.
        TDateTime back = 12345;
        ASSERT_TRUE(TryStrToDateTimeFmt(format, text, back, fs)) << text;
        EXPECT_NEAR(back, c.value, 1e-9);
    }
    TDateTime v = 0;
    ASSERT_TRUE(TryStrToDateTimeFmt("yyyy-mm-dd hh:nn:ss.zzz", "2010-11-02 14-05-09.042", v, fs));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", v, fs), "2010-11-02 14-05-09.042");
}

TEST(WinlibDateTime, ReadingRefusesWhatDoesNotMatch) {
    const TFormatSettings fs = OddSettings();  // time separator "-"
    const char* const bad[] = {
        "",
        "abc",
        "2010-11-02 14-05",      // too short
        "2010-11-02 14-05-09x",  // something after the end
        "2010-11-02 14:05:09",   // the wrong time separator
        "2010-13-02 14-05-09",   // month 13
        "2010-02-30 14-05-09",   // 30 February
        "2010-11-02 24-00-00",   // hour 24
        "2010-11-02 14-60-00",   // minute 60
        " 2010-11-02 14-05-09",  // a leading blank
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // A refused text must leave v at 7.
        TDateTime v = 7;
        EXPECT_FALSE(TryStrToDateTimeFmt("YYYY-MM-DD HH:NN:SS", text, v, fs));
        EXPECT_EQ(v, 7);
    }
}

}  // namespace
