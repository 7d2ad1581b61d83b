// TStringList: an ordered list of 8-bit text lines, optionally kept sorted, with a pointer per line,
// read from and written to plain text files.
#pragma once

#include "SysUtils.h"

#include <string>
#include <vector>

// An index out of range, an insert into a sorted list, or a refused duplicate.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// What Add does on a sorted list with a line that is already there.
enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    TStringList() = default;

    int Count() const { return static_cast<int>(strings_.size()); }
    bool Empty() const { return strings_.empty(); }

    // Raise EStringListError for an index out of range.
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    void Put(int index, const std::string& s);  // not on a sorted list
    void* Objects(int index) const;
    void PutObject(int index, void* object);

    // Returns the index the line got. On a sorted list the line goes to its place (after the lines
    // that compare equal to it); a duplicate is then handled by Duplicates (dupIgnore returns the
    // index of the line that is already there).
    int Add(const std::string& s);
    int AddObject(const std::string& s, void* object);
    void AddStrings(const TStringList& other);
    // Index 0..Count(); not on a sorted list.
    void Insert(int index, const std::string& s);
    void InsertObject(int index, const std::string& s, void* object);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);  // not on a sorted list

    int IndexOf(const std::string& s) const;      // exact, byte for byte; -1 when missing
    int IndexOfText(const std::string& s) const;  // ignoring case (the system's comparison)
    // On a sorted list: binary search; true when found, index = where s is or would go.
    bool Find(const std::string& s, int& index) const;

    // A sorted list keeps its lines in the system's text order, ignoring case unless CaseSensitive.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);
    void Sort();

    // Every line followed by CR LF.
    std::string Text() const;
    // Replaces the lines: CR LF, a lone CR or a lone LF ends a line; text after the last line
    // break is a line of its own. Empty lines are kept.
    void SetText(const std::string& text);

    // Reads a file as SetText does; raises EFOpenError when it cannot be opened (missing included).
    void LoadFromFile(const std::string& path);
    // Writes Text() to the file, replacing it only after the whole text is written (to the file's name
    // with ".tmp" added, then moved over it); raises EFCreateError when it cannot be created or
    // replaced and EWriteError when a write fails. On failure the old file is as it was and no
    // temporary file is left.
    void SaveToFile(const std::string& path) const;

    std::vector<std::string>::const_iterator begin() const { return strings_.begin(); }
    std::vector<std::string>::const_iterator end() const { return strings_.end(); }

private:
    void CheckIndex(int index) const;
    void CheckUnsorted() const;
    int Compare(const std::string& a, const std::string& b) const;
    void InsertAt(int index, const std::string& s, void* object);

    std::vector<std::string> strings_;
    std::vector<void*> objects_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = dupIgnore;
};
