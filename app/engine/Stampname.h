// Free names that dodge an existing one, and the system's text for an error code.
#pragma once

#include "SysUtils.h"

#include <windows.h>

#include <string>

// The stamp written into names: "YYYY_MM_DD_HH_NN_SS" (24-hour clock).
std::string FormatNameStamp(TDateTime when);

// A free path beside `path`: its folder (up to the last "\"), its name without extension, the tag,
// the stamp of `now`, then "_(1)", "_(2)" and so on while a file of that name exists, then the
// extension (from the last "." of the last component). Only a file counts as taken; a folder does not.
// Tags in use: "_Copied_At_", "_Renamed_At_", "_New_Copied_At_", "_Old_Saved_At_".
std::string MakeStampedName(const std::string& path, const std::string& tag, TDateTime now);

// The system's message for an error code, as it stands (a closing line break stays), or
// " Sorry, cannot find this error info. " when the system has none.
std::string LastErrorText(DWORD code);
// The same for the calling thread's last error, which is read before anything else.
std::string LastErrorText();
