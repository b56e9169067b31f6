// Deleting, copying and moving files and folders.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "file_system.h"

namespace files {

namespace {

// Carries out the file and folder operations the scripting objects share: deleting, copying and
// moving, each checking its paths before any system call and turning failures into script errors
// through Refused and Failed. Destination settles where a copy or move lands, and RemoveTree and
// CopyTree walk folders depth first through NamesIn, stopping at the first errno. Moves try rename
// first and, only when it reports a different file system, copy with CopyBytes or CopyTree and
// then remove the source. IsFile and IsFolder use stat, so they follow symbolic links.
bool Stat(const std::wstring& path, struct stat* st) { return stat(Bytes(path).c_str(), st) == 0; }

// Where a copy or a move of `from` lands.
std::wstring Destination(const std::wstring& from, const std::wstring& to) {
    // A trailing separator or an existing folder means "inside it": from "/a/x.txt" to "/tmp/"
    // gives "/tmp/x.txt", while "/tmp/y.txt", not a folder, is kept as it stands.
    if ((!to.empty() && to.back() == L'/') || IsFolder(to)) return Joined(to, LastName(from));
    return to;
}

// The names inside a folder, "." and ".." left out.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened yields no names, so the caller meets the failure at its next
    // call on that folder.
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// 0 or the errno of the first failure.
int RemoveTree(const std::string& path) {
    struct stat st;
    // lstat, not stat: a symbolic link is unlinked itself and what it points to is left alone.
    if (lstat(path.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) {
        // Contents go first because rmdir takes only an empty folder; the first failure stops the
        // walk and leaves the rest in place.
        for (const std::string& name : NamesIn(path))
            if (int e = RemoveTree(path + "/" + name)) return e;
        return rmdir(path.c_str()) == 0 ? 0 : errno;
    }
    return unlink(path.c_str()) == 0 ? 0 : errno;
}

int CopyTree(const std::string& from, const std::string& to, bool overwrite) {
    struct stat st;
    // stat follows links, so a link in the source is copied as the file or folder it points to.
    if (stat(from.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        // This EEXIST is what CopyFolderTo turns into error 58.
        if (!overwrite && access(to.c_str(), F_OK) == 0) return EEXIST;
        return CopyBytes(from, to);
    }
    // A folder already at the destination is not an error, so the copy merges into it; new folders
    // take the source's permission bits.
    if (mkdir(to.c_str(), st.st_mode & 07777) != 0 && errno != EEXIST) return errno;
    for (const std::string& name : NamesIn(from))
        if (int e = CopyTree(from + "/" + name, to + "/" + name, overwrite)) return e;
    return 0;
}

}  // namespace

bool IsFile(const std::wstring& path) {
    struct stat st;
    return Stat(path, &st) && !S_ISDIR(st.st_mode);
}

bool IsFolder(const std::wstring& path) {
    struct stat st;
    return Stat(path, &st) && S_ISDIR(st.st_mode);
}

// The seconds are read in the local time zone before tm_double makes the Date value.
_variant_t DateOf(long long seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm local;
    localtime_r(&t, &local);
    _variant_t date;
    date.vt = VT_DATE;
    date.date = tm_double(local);
    return date;
}

HRESULT DeleteFileAt(const dispatch::Call& c, const wchar_t* source, const std::wstring& path) {
    // A folder named where a file is wanted counts as 53, file not found.
    if (IsFolder(path)) return Refused(c, source, 53, path);
    if (unlink(Bytes(path).c_str()) != 0) return Failed(c, source, errno, false, path);
    return S_OK;
}

HRESULT DeleteFolderAt(const dispatch::Call& c, const wchar_t* source, const std::wstring& path) {
    if (!IsFolder(path)) return Refused(c, source, 76, path);
    if (int e = RemoveTree(Bytes(path))) return Failed(c, source, e, true, path);
    return S_OK;
}

HRESULT CopyFileTo(const dispatch::Call& c, const wchar_t* source, const std::wstring& from,
                   const std::wstring& to, bool overwrite) {
    if (!IsFile(from)) return Failed(c, source, ENOENT, false, from);
    const std::wstring target = Destination(from, to);
    if (IsFolder(target)) return Refused(c, source, 70, target);
    // Absolute compares textual forms, so "a/../x" onto "x" counts as the same file and is refused
    // with 70.
    if (Absolute(target) == Absolute(from)) return Refused(c, source, 70, target);
    // With overwrite false an existing file refuses with 58; with it true CopyBytes truncates the
    // target.
    if (!overwrite && IsFile(target)) return Refused(c, source, 58, target);
    if (int e = CopyBytes(Bytes(from), Bytes(target))) return Failed(c, source, e, false, target);
    return S_OK;
}

// A move never replaces what is at its destination.
HRESULT MoveFileTo(const dispatch::Call& c, const wchar_t* source, const std::wstring& from,
                   const std::wstring& to) {
    if (!IsFile(from)) return Failed(c, source, ENOENT, false, from);
    const std::wstring target = Destination(from, to);
    struct stat st;
    // Anything already at the target, file or folder, refuses the move with 58.
    if (Stat(target, &st)) return Refused(c, source, 58, target);
    if (rename(Bytes(from).c_str(), Bytes(target).c_str()) == 0) return S_OK;
    // EXDEV means the paths lie on different file systems, where rename cannot work; then the
    // bytes are copied and the source unlinked.
    if (errno != EXDEV) return Failed(c, source, errno, false, target);
    if (int e = CopyBytes(Bytes(from), Bytes(target))) return Failed(c, source, e, false, target);
    unlink(Bytes(from).c_str());
    return S_OK;
}

HRESULT CopyFolderTo(const dispatch::Call& c, const wchar_t* source, const std::wstring& from,
                     const std::wstring& to, bool overwrite) {
    if (!IsFolder(from)) return Refused(c, source, 76, from);
    const std::wstring target = Destination(from, to);
    const std::wstring a = Absolute(from), b = Absolute(target);
    // A folder copied into itself would never end.
    if (b == a || b.compare(0, a.size() + 1, a + L"/") == 0) return Refused(c, source, 70, target);
    if (IsFile(target)) return Refused(c, source, 58, target);
    if (int e = CopyTree(Bytes(from), Bytes(target), overwrite))
        return e == EEXIST ? Refused(c, source, 58, target) : Failed(c, source, e, true, target);
    return S_OK;
}

HRESULT MoveFolderTo(const dispatch::Call& c, const wchar_t* source, const std::wstring& from,
                     const std::wstring& to) {
    if (!IsFolder(from)) return Refused(c, source, 76, from);
    const std::wstring target = Destination(from, to);
    const std::wstring a = Absolute(from), b = Absolute(target);
    // Only a move into the folder's own inside is refused here; a move onto itself is caught by
    // the existence check that follows.
    if (b.compare(0, a.size() + 1, a + L"/") == 0) return Refused(c, source, 70, target);
    struct stat st;
    if (Stat(target, &st)) return Refused(c, source, 58, target);
    if (rename(Bytes(from).c_str(), Bytes(target).c_str()) == 0) return S_OK;
    if (errno != EXDEV) return Failed(c, source, errno, true, target);
    // overwrite false cannot clash with existing files, as the target was just found absent.
    if (int e = CopyTree(Bytes(from), Bytes(target), false)) return Failed(c, source, e, true, target);
    RemoveTree(Bytes(from));
    return S_OK;
}

}  // namespace files
