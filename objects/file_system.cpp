// Wisp.FileSystem: asking after files and folders, making, deleting, copying
// and moving them, opening text files, and taking paths apart.
#include <sys/stat.h>

#include <cerrno>
#include <random>

#include "file_system.h"

using namespace files;

namespace {

// Implements the scripting FileSystem object: each script member is a row in a dispatch table
// binding its name and DISPID to a method. Every method reads its arguments in order with path_of,
// Number or Truth, stops at the first that fails and returns that error, then hands the work to
// the helpers declared in file_system.h or gives back a text or an object. Paths go through
// Slashed first, so backslashes act as separators in every member. The object has no fields; only
// GetTempName keeps a generator, one per thread.
enum : DISPID {
    // DISPIDs count up from 1 in the order the table lists the members.
    DISPID_FILEEXISTS = 1,
    DISPID_FOLDEREXISTS,
    DISPID_GETFILE,
    DISPID_GETFOLDER,
    DISPID_CREATEFOLDER,
    DISPID_DELETEFILE,
    DISPID_DELETEFOLDER,
    DISPID_COPYFILE,
    DISPID_MOVEFILE,
    DISPID_COPYFOLDER,
    DISPID_MOVEFOLDER,
    DISPID_OPENTEXTFILE,
    DISPID_CREATETEXTFILE,
    DISPID_BUILDPATH,
    DISPID_GETABSOLUTEPATHNAME,
    DISPID_GETBASENAME,
    DISPID_GETEXTENSIONNAME,
    DISPID_GETFILENAME,
    DISPID_GETPARENTFOLDERNAME,
    DISPID_GETTEMPNAME,
};

// The source named in every script error this object raises.
const wchar_t kSource[] = L"FileSystem";

class FileSystem : public Guarded<FileSystem> {
public:
    // The name, DISPID, method and argument row of each member, which the dispatch layer looks
    // calls up in.
    static const dispatch::Table<FileSystem>& members();

private:
    // Argument n as a path, its backslashes made separators.
    HRESULT path_of(const dispatch::Call& c, UINT n, std::wstring* out) {
        HRESULT hr = Text(c, n, out);
        // Converted only on success, so on failure out is left as Text set it.
        if (SUCCEEDED(hr)) *out = Slashed(out->c_str());
        return hr;
    }
    HRESULT give_text(const dispatch::Call& c, const std::wstring& text) {
        c.give(_variant_t(text.c_str()));
        return S_OK;
    }

    HRESULT file_exists(const dispatch::Call& c);
    HRESULT folder_exists(const dispatch::Call& c);
    HRESULT get_file(const dispatch::Call& c);
    HRESULT get_folder(const dispatch::Call& c);
    HRESULT create_folder(const dispatch::Call& c);
    HRESULT delete_file(const dispatch::Call& c);
    HRESULT delete_folder(const dispatch::Call& c);
    HRESULT copy_file(const dispatch::Call& c);
    HRESULT move_file(const dispatch::Call& c);
    HRESULT copy_folder(const dispatch::Call& c);
    HRESULT move_folder(const dispatch::Call& c);
    HRESULT open_text_file(const dispatch::Call& c);
    HRESULT create_text_file(const dispatch::Call& c);
    HRESULT build_path(const dispatch::Call& c);
    HRESULT get_absolute_path_name(const dispatch::Call& c);
    HRESULT get_base_name(const dispatch::Call& c);
    HRESULT get_extension_name(const dispatch::Call& c);
    HRESULT get_file_name(const dispatch::Call& c);
    HRESULT get_parent_folder_name(const dispatch::Call& c);
    HRESULT get_temp_name(const dispatch::Call& c);
};

// The last name's part after its last '.', or "" (a name that starts
// with its only '.' has no extension).
std::wstring::size_type DotOf(const std::wstring& name) {
    std::wstring::size_type dot = name.rfind(L'.');
    // "a.tar.gz" gives 5, its last dot, while ".profile" gives npos through the dot == 0 rule.
    return dot == 0 ? std::wstring::npos : dot;
}

}  // namespace

const dispatch::Table<FileSystem>& FileSystem::members() {
    using dispatch::kAny;
    using dispatch::takes;
    // A function-local static is built once, on the first call, and then shared by every object
    // and thread.
    static const dispatch::Table<FileSystem> table = {
        dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, kSource,
        {{L"FileExists", DISPID_FILEEXISTS, &FileSystem::file_exists, takes(kAny)},
         {L"FolderExists", DISPID_FOLDEREXISTS, &FileSystem::folder_exists, takes(kAny)},
         {L"GetFile", DISPID_GETFILE, &FileSystem::get_file, takes(kAny)},
         {L"GetFolder", DISPID_GETFOLDER, &FileSystem::get_folder, takes(kAny)},
         {L"CreateFolder", DISPID_CREATEFOLDER, &FileSystem::create_folder, takes(kAny)},
         {L"DeleteFile", DISPID_DELETEFILE, &FileSystem::delete_file, takes(kAny)},
         {L"DeleteFolder", DISPID_DELETEFOLDER, &FileSystem::delete_folder, takes(kAny)},
         {L"CopyFile", DISPID_COPYFILE, &FileSystem::copy_file, takes(kAny, kAny)},
         {L"MoveFile", DISPID_MOVEFILE, &FileSystem::move_file, takes(kAny, kAny)},
         {L"CopyFolder", DISPID_COPYFOLDER, &FileSystem::copy_folder, takes(kAny, kAny)},
         {L"MoveFolder", DISPID_MOVEFOLDER, &FileSystem::move_folder, takes(kAny, kAny)},
         {L"OpenTextFile", DISPID_OPENTEXTFILE, &FileSystem::open_text_file, takes(kAny)},
         {L"CreateTextFile", DISPID_CREATETEXTFILE, &FileSystem::create_text_file, takes(kAny)},
         {L"BuildPath", DISPID_BUILDPATH, &FileSystem::build_path, takes(kAny, kAny)},
         {L"GetAbsolutePathName", DISPID_GETABSOLUTEPATHNAME, &FileSystem::get_absolute_path_name, takes(kAny)},
         {L"GetBaseName", DISPID_GETBASENAME, &FileSystem::get_base_name, takes(kAny)},
         {L"GetExtensionName", DISPID_GETEXTENSIONNAME, &FileSystem::get_extension_name, takes(kAny)},
         {L"GetFileName", DISPID_GETFILENAME, &FileSystem::get_file_name, takes(kAny)},
         {L"GetParentFolderName", DISPID_GETPARENTFOLDERNAME, &FileSystem::get_parent_folder_name, takes(kAny)},
         {L"GetTempName", DISPID_GETTEMPNAME, &FileSystem::get_temp_name, {}}}};
    return table;
}

IDispatch* NewFileSystem() { return new FileSystem(); }

HRESULT FileSystem::file_exists(const dispatch::Call& c) {
    std::wstring path;
    HRESULT hr = path_of(c, 1, &path);
    if (FAILED(hr)) return hr;
    c.give(_variant_t(IsFile(path)));
    return S_OK;
}

HRESULT FileSystem::folder_exists(const dispatch::Call& c) {
    std::wstring path;
    HRESULT hr = path_of(c, 1, &path);
    if (FAILED(hr)) return hr;
    c.give(_variant_t(IsFolder(path)));
    return S_OK;
}

HRESULT FileSystem::get_file(const dispatch::Call& c) {
    std::wstring path;
    HRESULT hr = path_of(c, 1, &path);
    if (FAILED(hr)) return hr;
    // A folder at the path is refused too, with 53, as IsFile wants a non-folder.
    if (!IsFile(path)) return Refused(c, kSource, 53, path);
    c.give_object(NewFile(path));
    return S_OK;
}

HRESULT FileSystem::get_folder(const dispatch::Call& c) {
    std::wstring path;
    HRESULT hr = path_of(c, 1, &path);
    if (FAILED(hr)) return hr;
    if (!IsFolder(path)) return Refused(c, kSource, 76, path);
    c.give_object(NewFolder(path));
    return S_OK;
}

// One folder, inside one that is there.
HRESULT FileSystem::create_folder(const dispatch::Call& c) {
    std::wstring path;
    HRESULT hr = path_of(c, 1, &path);
    if (FAILED(hr)) return hr;
    // mkdir makes a single folder, so a missing parent or an existing entry fails and Failed maps
    // the errno as a folder error; 0777 is narrowed by the process umask.
    if (mkdir(Bytes(path).c_str(), 0777) != 0) return Failed(c, kSource, errno, true, path);
    c.give_object(NewFolder(path));
    return S_OK;
}

HRESULT FileSystem::delete_file(const dispatch::Call& c) {
    std::wstring path;
    HRESULT hr = path_of(c, 1, &path);
    return FAILED(hr) ? hr : DeleteFileAt(c, kSource, path);
}

HRESULT FileSystem::delete_folder(const dispatch::Call& c) {
    std::wstring path;
    HRESULT hr = path_of(c, 1, &path);
    return FAILED(hr) ? hr : DeleteFolderAt(c, kSource, path);
}

HRESULT FileSystem::copy_file(const dispatch::Call& c) {
    std::wstring from, to;
    // CopyFile's overwrite defaults to true when the third argument is missing.
    bool overwrite = true;
    HRESULT hr = path_of(c, 1, &from);
    if (SUCCEEDED(hr)) hr = path_of(c, 2, &to);
    // Each step runs only if the one before succeeded, so the first failing argument's error is
    // what returns.
    if (SUCCEEDED(hr)) hr = Truth(c, 3, true, &overwrite);
    return FAILED(hr) ? hr : CopyFileTo(c, kSource, from, to, overwrite);
}

HRESULT FileSystem::move_file(const dispatch::Call& c) {
    std::wstring from, to;
    HRESULT hr = path_of(c, 1, &from);
    if (SUCCEEDED(hr)) hr = path_of(c, 2, &to);
    // MoveFile takes no overwrite argument; MoveFileTo refuses any occupied target.
    return FAILED(hr) ? hr : MoveFileTo(c, kSource, from, to);
}

HRESULT FileSystem::copy_folder(const dispatch::Call& c) {
    std::wstring from, to;
    bool overwrite = true;
    HRESULT hr = path_of(c, 1, &from);
    if (SUCCEEDED(hr)) hr = path_of(c, 2, &to);
    if (SUCCEEDED(hr)) hr = Truth(c, 3, true, &overwrite);
    return FAILED(hr) ? hr : CopyFolderTo(c, kSource, from, to, overwrite);
}

HRESULT FileSystem::move_folder(const dispatch::Call& c) {
    std::wstring from, to;
    HRESULT hr = path_of(c, 1, &from);
    if (SUCCEEDED(hr)) hr = path_of(c, 2, &to);
    return FAILED(hr) ? hr : MoveFolderTo(c, kSource, from, to);
}

// OpenTextFile(path, mode = 1, create = False, format): the text is UTF-8
// whatever format says.
HRESULT FileSystem::open_text_file(const dispatch::Call& c) {
    std::wstring path;
    long long mode = 1;
    bool create = false;
    HRESULT hr = path_of(c, 1, &path);
    // A mode other than 1, 2 or 8 is rejected by OpenText with error 5.
    if (SUCCEEDED(hr)) hr = Number(c, 2, 1, &mode);
    if (SUCCEEDED(hr)) hr = Truth(c, 3, false, &create);
    // overwrite is passed as true so create never adds O_EXCL; an existing file is emptied only in
    // mode 2.
    return FAILED(hr) ? hr : OpenText(c, kSource, path, mode, create, true);
}

// CreateTextFile(path, overwrite = True): a new, empty file to write.
HRESULT FileSystem::create_text_file(const dispatch::Call& c) {
    std::wstring path;
    bool overwrite = true;
    HRESULT hr = path_of(c, 1, &path);
    if (SUCCEEDED(hr)) hr = Truth(c, 2, true, &overwrite);
    // Mode 2 with create makes or truncates the file; overwrite false instead fails on one that
    // exists.
    return FAILED(hr) ? hr : OpenText(c, kSource, path, 2, true, overwrite);
}

HRESULT FileSystem::build_path(const dispatch::Call& c) {
    std::wstring folder, name;
    HRESULT hr = path_of(c, 1, &folder);
    if (SUCCEEDED(hr)) hr = path_of(c, 2, &name);
    // Example: "dir\sub" and "a.txt" give "dir/sub/a.txt", path_of having turned the backslash
    // into '/'.
    return FAILED(hr) ? hr : give_text(c, Joined(folder, name));
}

HRESULT FileSystem::get_absolute_path_name(const dispatch::Call& c) {
    std::wstring path;
    HRESULT hr = path_of(c, 1, &path);
    // Only the current folder comes from the system; ".." is resolved as text, so after a symbolic
    // link it drops the link's name rather than going to the target's parent.
    return FAILED(hr) ? hr : give_text(c, Absolute(path));
}

HRESULT FileSystem::get_base_name(const dispatch::Call& c) {
    std::wstring path;
    HRESULT hr = path_of(c, 1, &path);
    if (FAILED(hr)) return hr;
    const std::wstring name = LastName(path);
    // Example: "/x/archive.tar.gz" gives "archive.tar"; with no extension, substr keeps the whole
    // name.
    return give_text(c, name.substr(0, DotOf(name)));
}

HRESULT FileSystem::get_extension_name(const dispatch::Call& c) {
    std::wstring path;
    HRESULT hr = path_of(c, 1, &path);
    if (FAILED(hr)) return hr;
    const std::wstring name = LastName(path);
    const auto dot = DotOf(name);
    // Example: "/x/archive.tar.gz" gives "gz", and "name." gives "", its dot found but nothing
    // after it.
    return give_text(c, dot == std::wstring::npos ? L"" : name.substr(dot + 1));
}

HRESULT FileSystem::get_file_name(const dispatch::Call& c) {
    std::wstring path;
    HRESULT hr = path_of(c, 1, &path);
    // Trailing separators are ignored: "/x/y/" gives "y", and "/" gives "".
    return FAILED(hr) ? hr : give_text(c, LastName(path));
}

HRESULT FileSystem::get_parent_folder_name(const dispatch::Call& c) {
    std::wstring path;
    HRESULT hr = path_of(c, 1, &path);
    // A bare name with no separator has no parent and gives "".
    return FAILED(hr) ? hr : give_text(c, ParentOf(path));
}

// A name nothing uses yet is likely, not promised: "wisp" and five random
// hexadecimal digits, ".tmp".
HRESULT FileSystem::get_temp_name(const dispatch::Call& c) {
    // Each thread seeds its own generator once, from random_device, so threads share no generator
    // state.
    static thread_local std::mt19937 random{std::random_device{}()};
    wchar_t name[16];
    // Masking to 20 bits keeps the value within five hex digits, so the name is always 13
    // characters and fits the 16-wide buffer with its terminator; 0x3A7 gives "wisp003A7.tmp".
    swprintf(name, 16, L"wisp%05X.tmp", static_cast<unsigned>(random() & 0xFFFFF));
    return give_text(c, name);
}
