// The script errors of the file objects, each naming its path.
#include <sys/stat.h>

#include <cerrno>

#include "file_system.h"

namespace files {

namespace {

const wchar_t* TextOf(WORD code) {
    switch (code) {
        case 53: return L"File not found";
        case 58: return L"File already exists";
        case 70: return L"Permission denied";
        case 76: return L"Path not found";
        default: return L"Path/File access error";
    }
}

}  // namespace

HRESULT Refused(const dispatch::Call& c, const wchar_t* source, WORD code, const std::wstring& path) {
    std::wstring text = TextOf(code);
    text += L": ";
    text += path;
    return ScriptError(c, source, code, text.c_str());
}

// A missing file whose folder is there is "File not found"; a missing
// folder on the way, or a missing folder asked for, is "Path not found".
HRESULT Failed(const dispatch::Call& c, const wchar_t* source, int error, bool folder,
               const std::wstring& path) {
    WORD code = 75;
    switch (error) {
        case ENOENT: case ENOTDIR: {
            struct stat st;
            const std::wstring parent = ParentOf(Absolute(path));
            const bool parent_there = stat(Bytes(parent).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            code = folder || !parent_there ? 76 : 53;
            break;
        }
        case EACCES: case EPERM: case EROFS: case ETXTBSY: case EISDIR: case ENOTEMPTY: case EBUSY:
            code = 70;
            break;
        case EEXIST: code = 58; break;
        default: break;
    }
    return Refused(c, source, code, path);
}

}  // namespace files
