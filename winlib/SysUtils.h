// System utilities of the class library: exceptions, date-time values, text, path and file routines.
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Exceptions

// The class library's exception: a message and nothing else.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A text that does not read as the number or date-time asked for, or a date or time out of range.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Errors of reading and writing whole files (string lists).
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// "Cannot open file <path>": the file is missing or cannot be opened for reading.
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& path);
};

// "Cannot create file <path>": the file cannot be created or truncated for writing.
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& path);
};

// The file opened but reading it failed part way.
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// The file was created but writing it failed part way (a full disk, for instance).
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// ---------------------------------------------------------------------------------------------------
// Date-time values

// Date-time value: days since 30 December 1899; the fraction is the time of day.
// For values below zero the whole part is the day and the absolute fraction its time of day,
// so -1.25 is 29 December 1899 at 06:00.
using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = HoursPerDay * 60;
constexpr int SecsPerDay = MinsPerDay * 60;
constexpr int MSecsPerDay = SecsPerDay * 1000;

// Current local date and time (with milliseconds), today at midnight, and the time of day alone.
TDateTime Now();
TDateTime Date();
TDateTime Time();

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Years 1 to 9999; the Try forms return false for a date or time that does not exist, the others
// raise EConvertError.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
// A date plus a time of day, following the rule for values below zero.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// The time of day is rounded to the nearest millisecond; a value that rounds up to midnight
// belongs to the next day.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// Conversions with the system's records. No time-zone change happens in any of them.
TDateTime SystemTimeToDateTime(const SYSTEMTIME& st);  // raises EConvertError for a bad record
void DateTimeToSystemTime(TDateTime value, SYSTEMTIME& st);
TDateTime FileTimeToDateTime(const FILETIME& ft);        // 100 ns units, cut to milliseconds
bool DateTimeToFileTime(TDateTime value, FILETIME& ft);  // false before 1 January 1601

// MS-DOS date and time words (2-second resolution, years 1980 to 2107). False when the words do
// not hold a real date and time.
bool DosDateTimeToDateTime(WORD dosDate, WORD dosTime, TDateTime& result);
// A file's last-write time as a directory listing gives it (UTC) to local time at 2-second
// resolution: the system's local-time conversion, then the MS-DOS form (odd seconds go down),
// then decoded. False when the time does not fit the MS-DOS form.
bool FileTimeToLocalDosTime(const FILETIME& utc, TDateTime& result);

// How dates and times are written. The format texts use FormatDateTime's own letters.
struct TFormatSettings {
    std::string DateSeparator = "/";
    std::string TimeSeparator = ":";
    std::string ShortDateFormat = "m/d/yyyy";
    std::string LongDateFormat = "dddd, mmmm d, yyyy";
    std::string ShortTimeFormat = "h:nn ampm";
    std::string LongTimeFormat = "h:nn:ss ampm";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::string ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
    std::string ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};  // Sunday first
    std::string LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
};

// The settings of a locale, read with GetLocaleInfoA; a value the system does not give keeps the
// default above.
TFormatSettings LocaleFormatSettings(LCID locale = LOCALE_USER_DEFAULT);
// The user's settings, read once on first use.
const TFormatSettings& FormatSettings();

// A date or time picture of the system's locale data ("M/d/yyyy", "h:mm:ss tt") rewritten in
// FormatDateTime's letters, every other character kept as a literal.
std::string LocalePictureToFormat(const std::string& picture);

// Writes a date-time value by a format. Letters are not case-sensitive:
//   yy / yyyy      year, two or four digits
//   m / mm         month; mmm / mmmm its short / long name
//   d / dd         day; ddd / dddd the day's short / long name; ddddd short date; dddddd long date
//   h / hh         hour (0-23, or 1-12 when an am/pm marker is present)
//   n / nn         minute       s / ss   second      z / zzz  millisecond
//   am/pm  a/p  ampm   morning / afternoon marker (the last with the locale's texts)
//   t / tt         short / long time format
//   c              short date format, then a blank and the long time format unless the hour,
//                  minute and second are all 0
//   /  :           the date separator, the time separator
//   "..." '...'    literal text
// Every other character stands for itself.
std::string FormatDateTime(const std::string& format, TDateTime value);
std::string FormatDateTime(const std::string& format, TDateTime value, const TFormatSettings& settings);

// The system's date and time format: FormatDateTime("c").
std::string DateTimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings);
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);

// Reads a text written by FormatDateTime with a format of numeric fields (y, m, d, h, n, s, z, the
// two separators and literals). The whole text must match; false otherwise or for a date or time
// that does not exist.
bool TryStrToDateTimeFmt(const std::string& format, const std::string& text, TDateTime& result);
bool TryStrToDateTimeFmt(const std::string& format, const std::string& text, TDateTime& result,
                         const TFormatSettings& settings);

// ---------------------------------------------------------------------------------------------------
// Text

std::string IntToStr(long long value);
std::string UIntToStr(unsigned long long value);

// Decimal numbers with an optional sign; blanks before and after are allowed, anything else is not.
// A number out of range does not read.
bool TryStrToInt64(const std::string& text, long long& result);
long long StrToInt64(const std::string& text);  // raises EConvertError
long long StrToInt64Def(const std::string& text, long long fallback);
bool TryStrToInt(const std::string& text, int& result);
int StrToInt(const std::string& text);  // raises EConvertError
int StrToIntDef(const std::string& text, int fallback);

// Removes the characters up to and including the blank (control characters too) at both ends.
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);

// ASCII letters only.
std::string LowerCase(const std::string& s);
std::string UpperCase(const std::string& s);
bool SameText(const std::string& a, const std::string& b);
int CompareText(const std::string& a, const std::string& b);

// The system's case mapping and comparison for its 8-bit code page.
std::string AnsiLowerCase(const std::string& s);
std::string AnsiUpperCase(const std::string& s);
int AnsiCompareStr(const std::string& a, const std::string& b);   // <0, 0, >0
int AnsiCompareText(const std::string& a, const std::string& b);  // ignoring case
bool AnsiSameText(const std::string& a, const std::string& b);

// printf-style formatting into a string.
std::string Fmt(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));

// ---------------------------------------------------------------------------------------------------
// Paths and files (backslash and colon end a folder part)

bool FileExists(const std::string& path);       // a file, not a folder
bool DirectoryExists(const std::string& path);  // anything with the folder attribute
// Creates a folder and every missing folder above it; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
bool CreateDir(const std::string& path);
bool RemoveDir(const std::string& path);

std::string ExtractFilePath(const std::string& path);   // up to and including the last '\' or ':'
std::string ExtractFileDir(const std::string& path);    // the same without a trailing '\' (a root keeps it)
std::string ExtractFileName(const std::string& path);   // after the last '\' or ':'
std::string ExtractFileExt(const std::string& path);    // from the last '.' of the name, or empty
std::string ExtractFileDrive(const std::string& path);  // "C:" or "\\server\share", or empty
std::string ChangeFileExt(const std::string& path, const std::string& ext);
std::string IncludeTrailingBackslash(const std::string& path);
std::string ExcludeTrailingBackslash(const std::string& path);
std::string ExpandFileName(const std::string& path);  // full path by the current folder
std::string GetCurrentDir();

// The system's message for an error code, with the line break and blanks at its end removed;
// empty when the system has none.
std::string SysErrorMessage(DWORD code);
// The same, unchanged: the line break that ends most messages stays.
std::string SysErrorMessageRaw(DWORD code);

// ---------------------------------------------------------------------------------------------------
// Command line

// Splits a command line into its words: blanks (and other characters up to the blank) separate
// words, double quotes group a word with blanks in it and are removed. The first word is the
// program as it was started.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
// Number of arguments after the program.
int ParamCount();
// 0: the full path of the running executable; 1..ParamCount(): the arguments; otherwise empty.
std::string ParamStr(int index);
// The full path of the running executable.
std::string ApplicationExeName();
