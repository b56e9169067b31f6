// Wisp.FileSystem and what it hands out: File and Folder objects, the Files
// and SubFolders collections of a folder, and text streams over files.
//
// Paths are the system's own: '/' separates folders, and so does '\', so
// that a script written as folder & "\name.txt" works here too (a file
// whose name holds a backslash cannot be reached). A path that is not
// absolute is taken from the current folder.
//
// Failures are script errors numbered as the language numbers them, the
// path named in the description: 53 "File not found", 76 "Path not found",
// 70 "Permission denied", 58 "File already exists"; text streams add 54
// "Bad file mode" and 62 "Input past end of file".
#pragma once

#include <string>

#include "text_stream.h"
#include "wispobjects.h"

namespace files {

// ---- Paths (paths.cpp) ----

// The path with every '\' turned into '/'.
std::wstring Slashed(const wchar_t* path);
// Absolute, without "." and ".." steps, repeated or trailing separators.
std::wstring Absolute(const std::wstring& path);
// The last name of a path ("" for "/"), trailing separators ignored.
std::wstring LastName(const std::wstring& path);
// Everything before the last name, without its trailing separator.
std::wstring ParentOf(const std::wstring& path);
// folder and name joined by exactly one separator.
std::wstring Joined(const std::wstring& folder, const std::wstring& name);
std::string Bytes(const std::wstring& path);  // UTF-8, for the system calls
std::wstring Wide(const char* bytes);

// ---- Errors (file_errors.cpp) ----

// The script error of a failed system call on a path (errno).
HRESULT Failed(const dispatch::Call& c, const wchar_t* source, int error, bool folder,
               const std::wstring& path);
// One of the numbered errors, naming the path.
HRESULT Refused(const dispatch::Call& c, const wchar_t* source, WORD code,
                const std::wstring& path);

// ---- Objects (file_items.cpp, file_streams.cpp) ----

IDispatch* NewFile(const std::wstring& path);
IDispatch* NewFolder(const std::wstring& path);
// A text stream over an open file descriptor, which it then owns: reading
// when `reading`, else writing (to a pipe when `pipe`); its errors name
// `name` when it is not empty.
IDispatch* NewFileStream(int fd, bool reading, bool pipe, const std::wstring& name);

// Opens a file as OpenTextFile does: mode 1 read, 2 write (emptied first),
// 8 append; `create` makes a missing file. The stream or a script error.
HRESULT OpenText(const dispatch::Call& c, const wchar_t* source, const std::wstring& path,
                 long long mode, bool create, bool overwrite);

// Copies a file's bytes and its permission bits; moves fall back to it
// across file systems. 0 or the errno of the failure.
int CopyBytes(const std::string& from, const std::string& to);

// ---- What both the FileSystem object and File and Folder do (file_operations.cpp) ----

// A destination that is a folder, or ends with a separator, means the
// name of the source inside it.
HRESULT DeleteFileAt(const dispatch::Call& c, const wchar_t* source, const std::wstring& path);
// The folder and everything in it.
HRESULT DeleteFolderAt(const dispatch::Call& c, const wchar_t* source, const std::wstring& path);
HRESULT CopyFileTo(const dispatch::Call& c, const wchar_t* source, const std::wstring& from,
                   const std::wstring& to, bool overwrite);
HRESULT MoveFileTo(const dispatch::Call& c, const wchar_t* source, const std::wstring& from,
                   const std::wstring& to);
HRESULT CopyFolderTo(const dispatch::Call& c, const wchar_t* source, const std::wstring& from,
                     const std::wstring& to, bool overwrite);
HRESULT MoveFolderTo(const dispatch::Call& c, const wchar_t* source, const std::wstring& from,
                     const std::wstring& to);
bool IsFile(const std::wstring& path);    // a file that is no folder
bool IsFolder(const std::wstring& path);
// A date of the system's clock as the language's Date.
_variant_t DateOf(long long seconds);

// A value as a whole number or a truth value, with a default for a missing
// argument.
HRESULT Number(const dispatch::Call& c, UINT n, long long fallback, long long* out);
HRESULT Truth(const dispatch::Call& c, UINT n, bool fallback, bool* out);
HRESULT Text(const dispatch::Call& c, UINT n, std::wstring* out);

}  // namespace files
