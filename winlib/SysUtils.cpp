// System utilities of the class library: exceptions, date-time values, text, path and file routines.
#include "SysUtils.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>

// ---------------------------------------------------------------------------------------------------
// Exceptions

EFOpenError::EFOpenError(const std::string& path) : EStreamError("Cannot open file " + path) {}

EFCreateError::EFCreateError(const std::string& path) : EStreamError("Cannot create file " + path) {}

// ---------------------------------------------------------------------------------------------------
// Date-time values

namespace {

// Day 0 of TDateTime (30 December 1899) counted from 1 January 1970, and from 1 January 1601.
constexpr long long kUnixDayOfZero = -25569;
constexpr long long kDaysFrom1601 = 109205;
constexpr long long kMsPerDay = MSecsPerDay;

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long y, int m, int d) {
    // Counts years from 1 March, so that a leap day falls at the end of the counted year. January
    // and February go to the year before. The era is a 400-year block of 146097 days. Example: 1
    // January 1970 gives y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Reverses DaysFromCivil. The added 719468 moves day 0 back to 1 March of year 0, and the rest
// splits the count into 400-year eras, years, then months counted from March. Day 0 gives
// 1970-01-01.
void CivilFromDays(long long z, long long& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// The day number and the milliseconds of the day of a value.
void SplitDateTime(TDateTime value, long long& day, long long& ms) {
    // Far beyond any real date; keeps the integer conversions defined.
    if (!std::isfinite(value) || std::fabs(value) > 1e9) {
        // Out-of-range and non-finite values decode as day 0 at midnight, which is 30 December
        // 1899.
        day = 0;
        ms = 0;
        return;
    }
    // A negative value keeps its time of day as a magnitude after the day. Example: -1.25 gives
    // day -1 and ms 21600000 (06:00), not day -2 plus three quarters of a day.
    const double whole = std::trunc(value);
    day = static_cast<long long>(whole);
    ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
    // Rounding can yield a whole day, as with a value just below 1.0. The carry then moves one day
    // away from zero, so ms stays in 0..kMsPerDay-1.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += value < 0 ? -1 : 1;
    }
}

// Inverse of SplitDateTime. For a negative day the time of day is subtracted, so (-1, 21600000)
// gives -1.25.
TDateTime JoinDayAndMs(long long day, long long ms) {
    const double time = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

}  // namespace

TDateTime Now() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return SystemTimeToDateTime(st);
}

// Truncation toward zero gives today at midnight, since Now is never negative for a real clock.
TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
    const TDateTime now = Now();
    return now - std::trunc(now);
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) { return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    // Rejects any date the calendar does not have, such as 29 February of a common year, and any
    // year outside 1..9999. The result is left untouched on failure.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    // Moves the origin from 1 January 1970 to 30 December 1899. Example: 1899-12-30 gives -25569 -
    // (-25569) = 0, and 1900-01-01 gives 2.
    result = static_cast<double>(DaysFromCivil(year, month, day) - kUnixDayOfZero);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result)) throw EConvertError("Invalid argument to date encode");
    return result;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
    // Hour 24 and a leap second of 60 are refused. A time is always a fraction in [0, 1).
    if (hour < 0 || hour >= HoursPerDay || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
    const long long ms = ((hour * 60LL + min) * 60 + sec) * 1000 + msec;
    result = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime result;
    if (!TryEncodeTime(hour, min, sec, msec, result)) throw EConvertError("Invalid argument to time encode");
    return result;
}

// Keeps the day of date and the time of day of time. Both are taken as magnitudes, in the same
// signed layout that SplitDateTime reads back.
TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    const double day = std::trunc(date);
    const double tod = std::fabs(time - std::trunc(time));
    return day >= 0 ? day + tod : day - tod;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    long long dayNumber, ms;
    SplitDateTime(value, dayNumber, ms);
    long long y;
    // DaysFromCivil counts from 1970, so the day number is shifted back by the same offset used in
    // TryEncodeDate.
    CivilFromDays(dayNumber + kUnixDayOfZero, y, month, day);
    year = static_cast<int>(y);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
    long long dayNumber, ms;
    SplitDateTime(value, dayNumber, ms);
    // ms is below one day after SplitDateTime, so hour stays in 0..23.
    msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    sec = static_cast<int>(ms % 60);
    ms /= 60;
    min = static_cast<int>(ms % 60);
    hour = static_cast<int>(ms / 60);
}

int DayOfWeek(TDateTime value) {
    long long dayNumber, ms;
    SplitDateTime(value, dayNumber, ms);
    // Day 0 was a Saturday.
    long long w = (dayNumber + 6) % 7;
    // C++ `%` keeps the sign of a negative day number. Adding 7 keeps the result in 0..6, which
    // gives 1 for Sunday through 7 for Saturday.
    if (w < 0) w += 7;
    return static_cast<int>(w) + 1;
}

TDateTime SystemTimeToDateTime(const SYSTEMTIME& st) {
    // EncodeDate throws EConvertError for a SYSTEMTIME the calendar does not have, for example a
    // zeroed one with month 0.
    const TDateTime date = EncodeDate(st.wYear, st.wMonth, st.wDay);
    const TDateTime time = EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    // Combines the parts the same way JoinDayAndMs does, so that dates before 1899-12-30 keep the
    // signed layout.
    return date >= 0 ? date + time : date - time;
}

void DateTimeToSystemTime(TDateTime value, SYSTEMTIME& st) {
    int y, m, d, h, n, s, ms;
    DecodeDate(value, y, m, d);
    DecodeTime(value, h, n, s, ms);
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    // DayOfWeek counts 1 = Sunday, while the SYSTEMTIME field counts 0 = Sunday.
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(value) - 1);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(n);
    st.wSecond = static_cast<WORD>(s);
    st.wMilliseconds = static_cast<WORD>(ms);
}

TDateTime FileTimeToDateTime(const FILETIME& ft) {
    // A FILETIME counts 100-nanosecond ticks since 1 January 1601. Dividing by 10000 gives
    // milliseconds, so finer ticks are dropped.
    const unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const unsigned long long ms = ticks / 10000;
    // Whole days since 1601, moved to the TDateTime origin 109205 days later. Times before 30
    // December 1899 give a negative day.
    const long long day = static_cast<long long>(ms / kMsPerDay) - kDaysFrom1601;
    return JoinDayAndMs(day, static_cast<long long>(ms % kMsPerDay));
}

bool DateTimeToFileTime(TDateTime value, FILETIME& ft) {
    long long day, ms;
    SplitDateTime(value, day, ms);
    // A FILETIME cannot hold a moment before 1601, so ft is left untouched and false is returned.
    if (day + kDaysFrom1601 < 0) return false;
    const unsigned long long ticks =
        (static_cast<unsigned long long>(day + kDaysFrom1601) * kMsPerDay + static_cast<unsigned long long>(ms)) *
        10000ULL;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFULL);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return true;
}

bool DosDateTimeToDateTime(WORD dosDate, WORD dosTime, TDateTime& result) {
    TDateTime date, time;
    // DOS packed date: bits 9-15 are years since 1980, bits 5-8 the month and bits 0-4 the day. A
    // zero date has month 0 and fails here.
    if (!TryEncodeDate(1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F, date)) return false;
    // DOS packed time: bits 11-15 hold the hour, bits 5-10 the minutes and bits 0-4 the seconds
    // halved. The result therefore has a 2-second resolution.
    if (!TryEncodeTime(dosTime >> 11, (dosTime >> 5) & 0x3F, (dosTime & 0x1F) * 2, 0, time)) return false;
    result = date + time;
    return true;
}

// Converts UTC to local time first, then passes through the DOS format. Seconds are rounded down
// to even values, and any failure of the system calls returns false.
bool FileTimeToLocalDosTime(const FILETIME& utc, TDateTime& result) {
    FILETIME local;
    WORD dosDate = 0, dosTime = 0;
    if (!FileTimeToLocalFileTime(&utc, &local)) return false;
    if (!FileTimeToDosDateTime(&local, &dosDate, &dosTime)) return false;
    return DosDateTimeToDateTime(dosDate, dosTime, result);
}

// ---------------------------------------------------------------------------------------------------
// Locale settings

namespace {

// Leaves out untouched when the locale has no value for type or the call fails. Callers use this
// to keep their defaults.
bool ReadLocaleText(LCID locale, LCTYPE type, std::string& out) {
    char buffer[256];
    const int n = GetLocaleInfoA(locale, type, buffer, sizeof buffer);
    if (n <= 1) return false;  // failure, or only the terminating zero
    out.assign(buffer, static_cast<size_t>(n - 1));
    return true;
}

// Wraps pending plain text in double quotes, or in single quotes when the text itself holds a
// double quote. The quotes stop FormatInto from reading its letters as fields.
void FlushLiteral(std::string& literal, std::string& out) {
    if (literal.empty()) return;
    const char quote = literal.find('"') == std::string::npos ? '"' : '\'';
    out += quote;
    out += literal;
    out += quote;
    literal.clear();
}

}  // namespace

// Turns a system locale picture into this library's format letters. Month M becomes m, minute m
// becomes n, t becomes ampm, and separators and other text become quoted literals. Example:
// "dd/MM/yyyy" gives dd"/"mm"/"yyyy.
std::string LocalePictureToFormat(const std::string& picture) {
    std::string out, literal;
    size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        if (c == '\'') {
            // Quoted text; two quotes inside stand for one.
            ++i;
            while (i < picture.size()) {
                if (picture[i] == '\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                        literal += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += picture[i++];
            }
            continue;
        }
        // Fields are read as runs of one repeated letter, so "MMM" is one field of length 3.
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        std::string field;
        switch (c) {
            case 'd':
                // Runs longer than four are cut to four, the longest day or month form FormatInto
                // knows.
                field.assign(run > 4 ? 4 : run, 'd');
                break;
            case 'M':
                field.assign(run > 4 ? 4 : run, 'm');
                break;
            case 'y':
                // One or two y give a two-digit year, and three or more give four digits.
                field = run <= 2 ? "yy" : "yyyy";
                break;
            case 'h':
            case 'H':
                // The 12- or 24-hour choice is not kept in the h letter. FormatInto makes it from
                // the presence of ampm, which t produces.
                field = run == 1 ? "h" : "hh";
                break;
            case 'm':
                field = run == 1 ? "n" : "nn";
                break;
            case 's':
                field = run == 1 ? "s" : "ss";
                break;
            case 't':
                field = "ampm";
                break;
            case 'g':
                // The era gives an empty field, but the pending literal is still flushed before
                // it.
                break;  // era: not written
            default:
                // Characters that are not fields collect into the literal, so neighbouring
                // separators and spaces become one quoted piece.
                literal.append(run, c);
                i += run;
                continue;
        }
        FlushLiteral(literal, out);
        out += field;
        i += run;
    }
    FlushLiteral(literal, out);
    return out;
}

// Each setting is replaced only when the locale supplies it. Otherwise it keeps the value a fresh
// TFormatSettings starts with.
TFormatSettings LocaleFormatSettings(LCID locale) {
    TFormatSettings fs;
    std::string text;
    if (ReadLocaleText(locale, LOCALE_SDATE, text)) fs.DateSeparator = text;
    if (ReadLocaleText(locale, LOCALE_STIME, text)) fs.TimeSeparator = text;
    if (ReadLocaleText(locale, LOCALE_SSHORTDATE, text)) fs.ShortDateFormat = LocalePictureToFormat(text);
    if (ReadLocaleText(locale, LOCALE_SLONGDATE, text)) fs.LongDateFormat = LocalePictureToFormat(text);
    if (ReadLocaleText(locale, LOCALE_STIMEFORMAT, text)) fs.LongTimeFormat = LocalePictureToFormat(text);
    // Without a short time picture, the short time format copies the long one read just above.
    if (ReadLocaleText(locale, LOCALE_SSHORTTIME, text))
        fs.ShortTimeFormat = LocalePictureToFormat(text);
    else
        fs.ShortTimeFormat = fs.LongTimeFormat;
    if (ReadLocaleText(locale, LOCALE_S1159, text)) fs.TimeAMString = text;
    if (ReadLocaleText(locale, LOCALE_S2359, text)) fs.TimePMString = text;
    for (int i = 0; i < 12; ++i) {
        if (ReadLocaleText(locale, LOCALE_SABBREVMONTHNAME1 + i, text)) fs.ShortMonthNames[i] = text;
        if (ReadLocaleText(locale, LOCALE_SMONTHNAME1 + i, text)) fs.LongMonthNames[i] = text;
    }
    // The locale data counts days from Monday; the settings from Sunday.
    for (int i = 0; i < 7; ++i) {
        // Example: Monday (i 0) goes to slot 1 and Sunday (i 6) to slot 0. This matches
        // FormatInto's index of dayOfWeek - 1, where 1 is Sunday.
        const int slot = (i + 1) % 7;
        if (ReadLocaleText(locale, LOCALE_SABBREVDAYNAME1 + i, text)) fs.ShortDayNames[slot] = text;
        if (ReadLocaleText(locale, LOCALE_SDAYNAME1 + i, text)) fs.LongDayNames[slot] = text;
    }
    return fs;
}

const TFormatSettings& FormatSettings() {
    // Read once, on the first call, from the user's locale. Later changes to the system settings
    // are not picked up while the program runs.
    static const TFormatSettings settings = LocaleFormatSettings(LOCALE_USER_DEFAULT);
    return settings;
}

// ---------------------------------------------------------------------------------------------------
// FormatDateTime

namespace {

// ASCII only. Bytes outside A-Z, including those of 128 and above, are returned unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only s is lowered, so word must be given in lower case.
bool StartsWithNoCase(const std::string& s, size_t pos, const char* word) {
    for (size_t k = 0; word[k]; ++k)
        if (pos + k >= s.size() || Lower(s[pos + k]) != word[k]) return false;
    return true;
}

// The number of times the letter at pos repeats (case-insensitive).
size_t RunLength(const std::string& s, size_t pos) {
    const char c = Lower(s[pos]);
    size_t n = 1;
    while (pos + n < s.size() && Lower(s[pos + n]) == c) ++n;
    return n;
}

// The %0* width is a minimum. Example: 7 with 2 digits gives "07", and year 12345 with 4 digits
// stays "12345".
void AppendNumber(std::string& out, long long value, int digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", digits, value);
    out += buffer;
}

// True when the format has a morning / afternoon marker outside quotes: the hour then counts 1-12.
bool HasAmPm(const std::string& format) {
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '"' || c == '\'') {
            const size_t end = format.find(c, i + 1);
            // An unclosed quote makes the rest of the format literal, as FormatInto also treats
            // it, so no marker is found there.
            if (end == std::string::npos) return false;
            i = end;
        } else if (StartsWithNoCase(format, i, "am/pm") || StartsWithNoCase(format, i, "a/p") ||
                   StartsWithNoCase(format, i, "ampm")) {
            return true;
        }
    }
    return false;
}

// Decoded fields of one value. Month is 1..12, hour 0..23 and dayOfWeek 1 (Sunday) to 7.
struct DateTimeParts {
    long long year;
    int month, day, hour, min, sec, msec, dayOfWeek;
};

// Appends the text of format to out. Quoted text is copied as written. '/' and ':' become the
// locale separators. Runs of y m d h n s z t become fields, and c, ddddd and t expand other
// formats of the settings recursively.
void FormatInto(std::string& out, const std::string& format, const DateTimeParts& p, const TFormatSettings& fs,
                int depth) {
    // Nested formats go down at most three levels. Beyond that nothing is written, so a cycle
    // between settings cannot recurse without end.
    if (depth > 3) return;  // a locale format that refers to itself
    // Decided once for the whole format, so an am/pm marker anywhere also changes an h that comes
    // before it.
    const bool twelveHour = HasAmPm(format);
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const char lc = Lower(c);
        // An unclosed quote runs to the end of the format. i then passes the end and the loop
        // stops.
        if (c == '"' || c == '\'') {
            size_t end = format.find(c, i + 1);
            if (end == std::string::npos) end = format.size();
            out.append(format, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == '/') {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        if (c == ':') {
            out += fs.TimeSeparator;
            ++i;
            continue;
        }
        // Markers are tried longest first. A lone a that starts none of them is copied as it is.
        if (lc == 'a') {
            const bool pm = p.hour >= 12;
            const bool upper = c == 'A';
            if (StartsWithNoCase(format, i, "am/pm")) {
                out += upper ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
                i += 5;
            } else if (StartsWithNoCase(format, i, "a/p")) {
                out += upper ? (pm ? "P" : "A") : (pm ? "p" : "a");
                i += 3;
            } else if (StartsWithNoCase(format, i, "ampm")) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        // The time is added only when hours, minutes or seconds are not zero. Milliseconds alone
        // do not count, so midnight prints as the date only.
        if (lc == 'c') {
            FormatInto(out, fs.ShortDateFormat, p, fs, depth + 1);
            // Example: with short date "dd/mm/yyyy", long time "hh:nn:ss" and 14:05 on 2 March
            // 2024, c gives "02/03/2024 14:05:00", using the locale separators.
            if (p.hour != 0 || p.min != 0 || p.sec != 0) {
                out += ' ';
                FormatInto(out, fs.LongTimeFormat, p, fs, depth + 1);
            }
            ++i;
            continue;
        }
        // Any letter outside these field letters, and any other character, is written unchanged. m
        // always means the month here, and minutes are n.
        if (lc != 'y' && lc != 'm' && lc != 'd' && lc != 'h' && lc != 'n' && lc != 's' && lc != 'z' && lc != 't') {
            out += c;
            ++i;
            continue;
        }
        const size_t run = RunLength(format, i);
        switch (lc) {
            case 'y':
                // p.year % 100 keeps the last two digits, so 2024 gives "24".
                if (run <= 2)
                    AppendNumber(out, p.year % 100, 2);
                else
                    AppendNumber(out, p.year, 4);
                break;
            case 'm':
                if (run == 1)
                    AppendNumber(out, p.month, 1);
                else if (run == 2)
                    AppendNumber(out, p.month, 2);
                else if (run == 3)
                    out += fs.ShortMonthNames[p.month - 1];
                else
                    out += fs.LongMonthNames[p.month - 1];
                break;
            case 'd':
                if (run == 1)
                    AppendNumber(out, p.day, 1);
                else if (run == 2)
                    AppendNumber(out, p.day, 2);
                else if (run == 3)
                    out += fs.ShortDayNames[p.dayOfWeek - 1];
                else if (run == 4)
                    out += fs.LongDayNames[p.dayOfWeek - 1];
                else if (run == 5)
                    FormatInto(out, fs.ShortDateFormat, p, fs, depth + 1);
                else
                    FormatInto(out, fs.LongDateFormat, p, fs, depth + 1);
                break;
            case 'h': {
                int hour = p.hour;
                if (twelveHour) {
                    hour %= 12;
                    if (hour == 0) hour = 12;
                }
                // On a 12-hour format hour 0 shows as 12 and 13 shows as 1.
                AppendNumber(out, hour, run == 1 ? 1 : 2);
                break;
            }
            case 'n':
                AppendNumber(out, p.min, run == 1 ? 1 : 2);
                break;
            case 's':
                AppendNumber(out, p.sec, run == 1 ? 1 : 2);
                break;
            case 'z':
                // One or two z print the milliseconds with no padding, and three or more pad to
                // three digits.
                AppendNumber(out, p.msec, run >= 3 ? 3 : 1);
                break;
            case 't':
                // t alone uses the short time format, and tt or longer uses the long one.
                FormatInto(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, depth + 1);
                break;
        }
        // Longer runs than a field knows are taken as one field ("yyyyyy" is a four-digit year).
        i += run;
    }
}

}  // namespace

std::string FormatDateTime(const std::string& format, TDateTime value, const TFormatSettings& settings) {
    long long dayNumber, ms;
    SplitDateTime(value, dayNumber, ms);
    DateTimeParts p;
    CivilFromDays(dayNumber + kUnixDayOfZero, p.year, p.month, p.day);
    p.msec = static_cast<int>(ms % 1000);
    p.sec = static_cast<int>((ms / 1000) % 60);
    p.min = static_cast<int>((ms / 60000) % 60);
    // ms is below one day after SplitDateTime, so the hour is 0..23 and the month and day names
    // indexed by FormatInto stay in range.
    p.hour = static_cast<int>(ms / 3600000);
    // Splits the value again inside DayOfWeek, so the weekday always matches the day decoded
    // above.
    p.dayOfWeek = DayOfWeek(value);
    std::string out;
    FormatInto(out, format, p, settings, 0);
    return out;
}

// Uses the settings read from the user's locale on first use.
std::string FormatDateTime(const std::string& format, TDateTime value) {
    return FormatDateTime(format, value, FormatSettings());
}

// The c format: short date, plus the long time when the value is not at midnight.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime("c", value, settings);
}

std::string DateTimeToStr(TDateTime value) { return DateTimeToStr(value, FormatSettings()); }

// ddddd expands to the short date format of the user's locale.
std::string DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }

// tt expands to the long time format of the user's locale.
std::string TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }

// ---------------------------------------------------------------------------------------------------
// Reading date-time texts

namespace {

// Reads up to maxDigits digits, so "5" and "05" both fit a two-digit field. pos moves past what
// was read, and the call fails only when no digit is there.
bool ReadDigits(const std::string& text, size_t& pos, size_t maxDigits, int& value) {
    size_t n = 0;
    value = 0;
    while (n < maxDigits && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++n;
    }
    return n > 0;
}

// Exact, case-sensitive match at pos. pos moves only on a match.
bool MatchLiteral(const std::string& text, size_t& pos, const std::string& literal) {
    if (text.compare(pos, literal.size(), literal) != 0) return false;
    pos += literal.size();
    return true;
}

}  // namespace

// Reads text against a format of the same letters FormatDateTime uses, numeric fields only. Quoted
// text, separators and every other character must appear exactly. Names, am/pm and c are not
// understood. Example: "yyyy-mm-dd hh:nn" accepts "2024-03-05 14:30".
bool TryStrToDateTimeFmt(const std::string& format, const std::string& text, TDateTime& result,
                         const TFormatSettings& settings) {
    // A field missing from the format keeps these values: the date of day 0 and midnight.
    int year = 1899, month = 12, day = 30, hour = 0, min = 0, sec = 0, msec = 0;
    bool twoDigitYear = false;
    size_t pos = 0;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const char lc = Lower(c);
        if (c == '"' || c == '\'') {
            size_t end = format.find(c, i + 1);
            if (end == std::string::npos) end = format.size();
            // Quoted text of the format must appear in text exactly as written.
            if (!MatchLiteral(text, pos, format.substr(i + 1, end - i - 1))) return false;
            i = end + 1;
            continue;
        }
        if (c == '/' || c == ':') {
            if (!MatchLiteral(text, pos, c == '/' ? settings.DateSeparator : settings.TimeSeparator)) return false;
            ++i;
            continue;
        }
        if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 'n' || lc == 's' || lc == 'z') {
            const size_t run = RunLength(format, i);
            bool ok = true;
            switch (lc) {
                case 'y':
                    // One or two y read two digits, and three or more read up to four.
                    twoDigitYear = run <= 2;
                    ok = ReadDigits(text, pos, twoDigitYear ? 2 : 4, year);
                    break;
                case 'm':
                    // A run of three or more m or d (a name) cannot be read and fails.
                    ok = run <= 2 && ReadDigits(text, pos, 2, month);
                    break;
                case 'd':
                    ok = run <= 2 && ReadDigits(text, pos, 2, day);
                    break;
                case 'h':
                    ok = ReadDigits(text, pos, 2, hour);
                    break;
                case 'n':
                    ok = ReadDigits(text, pos, 2, min);
                    break;
                case 's':
                    ok = ReadDigits(text, pos, 2, sec);
                    break;
                case 'z':
                    ok = ReadDigits(text, pos, 3, msec);
                    break;
            }
            if (!ok) return false;
            i += run;
            continue;
        }
        // Any other character stands for itself.
        if (pos >= text.size() || text[pos] != c) return false;
        ++pos;
        ++i;
    }
    // Trailing text after the last field fails the whole read, so "05x" does not match "dd".
    if (pos != text.size()) return false;
    // Two-digit years always land in 2000..2099, so "99" means 2099.
    if (twoDigitYear) year += 2000;
    TDateTime date, time;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time)) return false;
    // Combines the parts in the same signed layout as SystemTimeToDateTime. result is written only
    // on success.
    result = date >= 0 ? date + time : date - time;
    return true;
}

bool TryStrToDateTimeFmt(const std::string& format, const std::string& text, TDateTime& result) {
    return TryStrToDateTimeFmt(format, text, result, FormatSettings());
}

// ---------------------------------------------------------------------------------------------------
// Text

std::string IntToStr(long long value) { return std::to_string(value); }

// Decimal digits, no separators, no sign.
std::string UIntToStr(unsigned long long value) { return std::to_string(value); }

// Accepts optional blanks (any byte up to space), an optional sign, at least one digit and
// optional trailing blanks. Anything else, such as "1 2", "0x10" or a lone "-", fails without
// writing result.
bool TryStrToInt64(const std::string& text, long long& result) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A sign must be followed directly by a digit, so "- 5" fails.
    if (i >= n || text[i] < '0' || text[i] > '9') return false;
    // Gathered as a negative number, whose range reaches one further than the positive one.
    long long value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Refuses the digit when value * 10 - digit would fall below LLONG_MIN. Text too long for
        // 64 bits fails instead of wrapping.
        if (value < (LLONG_MIN + digit) / 10) return false;
        value = value * 10 - digit;
    }
    while (i < n && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    if (i != n) return false;
    if (!negative) {
        // The one value with no positive counterpart. "9223372036854775808" is refused, while
        // "-9223372036854775808" gives LLONG_MIN.
        if (value == LLONG_MIN) return false;
        value = -value;
    }
    result = value;
    return true;
}

long long StrToInt64(const std::string& text) {
    long long value;
    if (!TryStrToInt64(text, value)) throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

long long StrToInt64Def(const std::string& text, long long fallback) {
    long long value;
    return TryStrToInt64(text, value) ? value : fallback;
}

bool TryStrToInt(const std::string& text, int& result) {
    long long value;
    // Out-of-range text such as "3000000000" fails here, after reading as a valid 64-bit value.
    if (!TryStrToInt64(text, value) || value < INT_MIN || value > INT_MAX) return false;
    result = static_cast<int>(value);
    return true;
}

int StrToInt(const std::string& text) {
    int value;
    if (!TryStrToInt(text, value)) throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

int StrToIntDef(const std::string& text, int fallback) {
    int value;
    return TryStrToInt(text, value) ? value : fallback;
}

namespace {

// Bytes 0..32 are blank: space and control characters, including tab, CR and LF. Bytes of 128 and
// above are not.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// All-blank or empty text gives an empty string.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string TrimLeft(const std::string& s) {
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return s.substr(b);
}

std::string TrimRight(const std::string& s) {
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1])) --e;
    return s.substr(0, e);
}

// ASCII letters only. Other bytes of the code page are left as they are; AnsiLowerCase converts
// those.
std::string LowerCase(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string UpperCase(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// ASCII case-insensitive, comparing bytes as unsigned. A shorter text that is a prefix of the
// other sorts first. The result is only -1, 0 or 1.
int CompareText(const std::string& a, const std::string& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(Lower(a[i]));
        const unsigned char cb = static_cast<unsigned char>(Lower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Unequal lengths answer false without comparing the bytes.
bool SameText(const std::string& a, const std::string& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// Uses the system's conversion for the current code page, so letters beyond ASCII change too.
std::string AnsiLowerCase(const std::string& s) {
    std::string r = s;
    if (!r.empty()) CharLowerBuffA(&r[0], static_cast<DWORD>(r.size()));
    return r;
}

std::string AnsiUpperCase(const std::string& s) {
    std::string r = s;
    if (!r.empty()) CharUpperBuffA(&r[0], static_cast<DWORD>(r.size()));
    return r;
}

namespace {

// Uses the user's locale text order, not byte order, so the result can differ from CompareText or
// std::string::compare.
int CompareAnsi(DWORD flags, const std::string& a, const std::string& b) {
    const int r = CompareStringA(LOCALE_USER_DEFAULT, flags, a.data(), static_cast<int>(a.size()), b.data(),
                                 static_cast<int>(b.size()));
    // CompareStringA returns CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN (1, 2, 3), so
    // subtracting CSTR_EQUAL gives -1, 0 or 1. A result of 0 means failure.
    if (r != 0) return r - CSTR_EQUAL;
    // The system could not compare (it should not happen): fall back to the bytes.
    const std::string x = (flags & NORM_IGNORECASE) ? LowerCase(a) : a;
    const std::string y = (flags & NORM_IGNORECASE) ? LowerCase(b) : b;
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int AnsiCompareStr(const std::string& a, const std::string& b) { return CompareAnsi(0, a, b); }

int AnsiCompareText(const std::string& a, const std::string& b) { return CompareAnsi(NORM_IGNORECASE, a, b); }

bool AnsiSameText(const std::string& a, const std::string& b) { return AnsiCompareText(a, b) == 0; }

// printf-style formatting into a std::string of exactly the needed length. A format that yields
// nothing, or an encoding error, gives an empty string.
std::string Fmt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf call uses up its argument list, so it works on a copy. The original is
    // kept for the real pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // One extra byte for the terminating zero vsnprintf writes. It is cut off again right
        // after.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[0], out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Paths and files

namespace {

// Only backslash and colon end a folder part. A forward slash is part of the name.
bool IsPathDelimiter(char c) { return c == '\\' || c == ':'; }

// Index just after the folder part: after the last '\' or ':', or 0.
size_t NameStart(const std::string& path) {
    // Example: "C:\dir\a.txt" gives 7 and "C:a.txt" gives 2.
    for (size_t i = path.size(); i > 0; --i)
        if (IsPathDelimiter(path[i - 1])) return i;
    return 0;
}

// Index of the extension's dot, or npos.
size_t ExtStart(const std::string& path) {
    const size_t name = NameStart(path);
    const size_t dot = path.rfind('.');
    // A dot inside the folder part is not an extension. "C:\my.dir\file" has none, while ".cfg" is
    // all extension.
    return dot != std::string::npos && dot >= name ? dot : std::string::npos;
}

}  // namespace

// An empty path answers false without asking the system. A directory is never reported as a file.
bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    const DWORD attr = GetFileAttributesA(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
    if (path.empty()) return false;
    const DWORD attr = GetFileAttributesA(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDir(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

bool RemoveDir(const std::string& path) { return RemoveDirectoryA(path.c_str()) != 0; }

// Creates every missing folder of path, parents first, by recursing on the folder part. Example:
// "C:\a\b\" strips to "C:\a\b", recurses on "C:\a\", creates "C:\a" once "C:\" exists, then
// creates "C:\a\b".
bool ForceDirectories(const std::string& path) {
    const std::string dir = ExcludeTrailingBackslash(path);
    if (dir.empty()) return false;
    if (DirectoryExists(dir)) return true;
    const std::string parent = ExtractFilePath(dir);
    // A drive ("C:"), a bare name or a root: nothing above to create.
    if (dir.size() < 3 || parent.empty() || parent == dir) return CreateDir(dir);
    if (!DirectoryExists(parent) && !ForceDirectories(parent)) return false;  // an existing parent, a root too, stays
    // If creation fails but the folder now exists, as when it was created meanwhile, the call
    // still counts as success.
    return CreateDir(dir) || DirectoryExists(dir);
}

// Keeps the trailing delimiter: "C:\dir\a.txt" gives "C:\dir\".
std::string ExtractFilePath(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string ExtractFileDir(const std::string& path) {
    size_t n = NameStart(path);
    // Drops the trailing backslash unless it follows a delimiter or is the only character.
    // "C:\dir\a.txt" gives "C:\dir", while "C:\a.txt" keeps "C:\".
    if (n > 0 && path[n - 1] == '\\' && n > 1 && !IsPathDelimiter(path[n - 2])) --n;
    return path.substr(0, n);
}

// The part after the last backslash or colon. It is empty when the path ends in one.
std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }

// Includes the dot: "a.tar.gz" gives ".gz". A name with no dot gives an empty string.
std::string ExtractFileExt(const std::string& path) {
    const size_t dot = ExtStart(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string ExtractFileDrive(const std::string& path) {
    // "C:\x" gives "C:", and a UNC path "\\server\share\dir" gives "\\server\share".
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        // \\server\share: up to, not including, the backslash after the share.
        size_t slash = path.find('\\', 2);
        // Without a backslash after the server, or after the share, the whole path is the drive
        // part.
        if (slash == std::string::npos) return path;
        slash = path.find('\\', slash + 1);
        return slash == std::string::npos ? path : path.substr(0, slash);
    }
    return std::string();
}

// ext replaces the old extension, dot included, or is appended when there is none. Example:
// ("a.txt", ".bak") gives "a.bak".
std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    const size_t dot = ExtStart(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

// An empty path becomes a single backslash.
std::string IncludeTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path;
    return path + '\\';
}

// Removes at most one backslash, so "C:\" becomes "C:".
std::string ExcludeTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path.substr(0, path.size() - 1);
    return path;
}

// Resolves path against the current folder and drive. When the system call fails, path is returned
// unchanged.
std::string ExpandFileName(const std::string& path) {
    if (path.empty()) return std::string();
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        char* filePart = nullptr;
        const DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), &buffer[0], &filePart);
        if (n == 0) return path;
        // When the result fits, n is its length without the terminating zero. Otherwise n is the
        // size needed, including the zero, and the buffer is grown to it and the call repeated.
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(n + 1);
    }
}

std::string GetCurrentDir() {
    // With no buffer, the call returns the size needed, including the terminating zero.
    const DWORD need = GetCurrentDirectoryA(0, nullptr);
    if (need == 0) return std::string();
    std::string buffer(need, '\0');
    const DWORD n = GetCurrentDirectoryA(need, &buffer[0]);
    // A successful second call returns the length without the zero, which is less than need. If
    // the folder changed to a longer one in between, n is not less than need and an empty string
    // is returned.
    buffer.resize(n < need ? n : 0);
    return buffer;
}

std::string SysErrorMessageRaw(DWORD code) {
    char* text = nullptr;
    // The system allocates the message buffer and stores its address in text, which is why a
    // pointer to the pointer is passed. It is released with LocalFree. Language 0 lets the system
    // choose.
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result;
    // An unknown code gives an empty string.
    if (n != 0 && text != nullptr) result.assign(text, n);
    if (text != nullptr) LocalFree(text);
    return result;
}

// System messages usually end in a line break, and TrimRight removes it along with any trailing
// blanks.
std::string SysErrorMessage(DWORD code) { return TrimRight(SysErrorMessageRaw(code)); }

// ---------------------------------------------------------------------------------------------------
// Command line

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    // Words are split at blanks. A double quote toggles a mode in which blanks belong to the word,
    // and the quotes themselves are dropped. Backslashes are ordinary characters. Example: prog "a
    // b"c "" gives prog, "a bc" and an empty word.
    std::vector<std::string> words;
    size_t i = 0;
    const size_t n = commandLine.size();
    for (;;) {
        while (i < n && IsBlank(commandLine[i])) ++i;
        if (i >= n) break;
        std::string word;
        bool quoted = false;
        // A quote may start a word, so "" alone yields an empty word rather than being skipped.
        while (i < n && (quoted || !IsBlank(commandLine[i]))) {
            if (commandLine[i] == '"')
                quoted = !quoted;
            else
                word += commandLine[i];
            ++i;
        }
        words.push_back(word);
    }
    return words;
}

int ParamCount() {
    const std::vector<std::string> words = SplitCommandLine(GetCommandLineA());
    // The first word is the program, so it is not counted. An empty command line gives 0.
    return words.empty() ? 0 : static_cast<int>(words.size()) - 1;
}

std::string ParamStr(int index) {
    // Index 0 comes from the module's file name, not from the command line, so it is a full path.
    // Other indexes split the command line again on each call.
    if (index == 0) return ApplicationExeName();
    if (index < 0) return std::string();
    const std::vector<std::string> words = SplitCommandLine(GetCommandLineA());
    return static_cast<size_t>(index) < words.size() ? words[static_cast<size_t>(index)] : std::string();
}

std::string ApplicationExeName() {
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::string();
        // A name that filled the buffer may have been cut off, so the buffer is doubled and the
        // call repeated. Failure gives an empty string.
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}
