// File and Folder objects, and the Files and SubFolders collections of a
// folder. A file or folder object holds an absolute path and looks at the
// disk at every call; a collection holds the names found when it was made,
// in the order of their names.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "file_system.h"

namespace files {

namespace {

// Numbered from 1, these are shared by the File, Folder and collection tables. Path and Item take
// DISPID_VALUE instead, which makes them the default member of their objects.
enum : DISPID {
    DISPID_NAME = 1,
    DISPID_SIZE,
    DISPID_DATELASTMODIFIED,
    DISPID_DATECREATED,
    DISPID_PARENTFOLDER,
    DISPID_DELETE,
    DISPID_COPY,
    DISPID_MOVE,
    DISPID_OPENASTEXTSTREAM,
    DISPID_FILES,
    DISPID_SUBFOLDERS,
    DISPID_ISROOTFOLDER,
    DISPID_COUNT,
};

// Seconds of the last change, and of the birth when the file system keeps
// it (else the last change: nothing is made after it changed).
bool Times(const std::wstring& path, long long* modified, long long* created) {
    // Both times are requested, but only stx_mask shows whether a birth time came back. That is
    // why the fallback tests the mask. A path that cannot be examined gives false, which date
    // turns into the item's "gone" error.
    struct statx sx;
    if (statx(AT_FDCWD, Bytes(path).c_str(), 0, STATX_MTIME | STATX_BTIME, &sx) != 0) return false;
    *modified = sx.stx_mtime.tv_sec;
    *created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    return true;
}

// Sums bytes over a tree. A non-folder gives its own st_size, a folder gives the total of
// everything below it, and an entry lstat cannot read counts as 0. A folder holding files of 10
// and 20 bytes and a subfolder with one 5-byte file gives 35.
long long TreeSize(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return 0;
    // lstat does not follow links, so a link is counted as itself and a link back to a parent
    // folder cannot recurse forever.
    if (!S_ISDIR(st.st_mode)) return st.st_size;
    long long total = 0;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // Skipping "." and ".." keeps the recursion from revisiting the same folder or
            // climbing upward.
            if (name != "." && name != "..") total += TreeSize(path + "/" + name);
        }
        closedir(d);
    }
    return total;
}

// What File and Folder share: where they are and what the disk says of it.
template <class T, bool kFolder>
class Item : public Guarded<T> {
public:
    // The path is made absolute once, so a later change of working directory does not change what
    // the object names. Only move changes m_path afterwards.
    explicit Item(const std::wstring& path) : m_path(Absolute(path)) {}

protected:
    const wchar_t* source() const { return kFolder ? L"Folder" : L"File"; }
    // The script error when the item is gone from the disk.
    HRESULT gone(const dispatch::Call& c) { return Refused(c, source(), kFolder ? 76 : 53, m_path); }

public:
    HRESULT path(const dispatch::Call& c) {
        c.give(_variant_t(m_path.c_str()));
        return S_OK;
    }
    HRESULT name(const dispatch::Call& c) {
        c.give(_variant_t(LastName(m_path).c_str()));
        return S_OK;
    }
    HRESULT size(const dispatch::Call& c) {
        // Each kind checks for its own kind, so a File whose path has become a folder reports File
        // not found (53).
        if (kFolder ? !IsFolder(m_path) : !IsFile(m_path)) return gone(c);
        c.give(_variant_t(TreeSize(Bytes(m_path))));
        return S_OK;
    }
    HRESULT date_last_modified(const dispatch::Call& c) { return date(c, false); }
    HRESULT date_created(const dispatch::Call& c) { return date(c, true); }
    // Nothing above the root.
    HRESULT parent_folder(const dispatch::Call& c) {
        const std::wstring parent = ParentOf(m_path);
        // An empty parent gives the script Nothing, not an error.
        if (parent.empty()) {
            c.give(_variant_t(static_cast<IDispatch*>(nullptr)));
            return S_OK;
        }
        // Each read makes a new Folder object, so two reads give two distinct objects.
        c.give_object(NewFolder(parent));
        return S_OK;
    }
    HRESULT remove(const dispatch::Call& c) {
        return kFolder ? DeleteFolderAt(c, source(), m_path) : DeleteFileAt(c, source(), m_path);
    }
    HRESULT copy(const dispatch::Call& c) {
        std::wstring to;
        // Overwrite defaults to true when the second argument is left out. Copying onto an
        // existing target then replaces it.
        bool overwrite = true;
        HRESULT hr = Text(c, 1, &to);
        if (SUCCEEDED(hr)) hr = Truth(c, 2, true, &overwrite);
        if (FAILED(hr)) return hr;
        to = Slashed(to.c_str());
        return kFolder ? CopyFolderTo(c, source(), m_path, to, overwrite)
                       : CopyFileTo(c, source(), m_path, to, overwrite);
    }
    // The object follows what it names to its new place.
    HRESULT move(const dispatch::Call& c) {
        std::wstring to;
        HRESULT hr = Text(c, 1, &to);
        if (FAILED(hr)) return hr;
        to = Slashed(to.c_str());
        // The destination counts as a folder to move into when it ends in a slash or already is a
        // folder. Moving /a/b.txt to "/tmp/" or to an existing /tmp gives /tmp/b.txt, while
        // "/tmp/c.txt" renames the item to c.txt.
        const bool into = (!to.empty() && to.back() == L'/') || IsFolder(to);
        const std::wstring target = into ? Joined(to, LastName(m_path)) : to;
        hr = kFolder ? MoveFolderTo(c, source(), m_path, target) : MoveFileTo(c, source(), m_path, target);
        // m_path changes only after the move succeeds, so a failed move leaves the object naming
        // its old place.
        if (SUCCEEDED(hr)) m_path = Absolute(target);
        return hr;
    }

protected:
    // Both dates come from one Times call. DateCreated takes the birth time, which falls back to
    // the modification time when the file system does not keep one.
    HRESULT date(const dispatch::Call& c, bool created) {
        long long modified = 0, born = 0;
        if (!Times(m_path, &modified, &born)) return gone(c);
        c.give(DateOf(created ? born : modified));
        return S_OK;
    }

    std::wstring m_path;
};

class File : public Item<File, false> {
public:
    using Item::Item;
    static const dispatch::Table<File>& members();

    HRESULT open_as_text_stream(const dispatch::Call& c) {
        long long mode = 1;
        // The mode defaults to 1 and is passed on to OpenText, which decides what it means.
        // Arguments are read before the file is checked, so a bad mode is reported even when the
        // file is gone.
        HRESULT hr = Number(c, 1, 1, &mode);
        if (FAILED(hr)) return hr;
        if (!IsFile(m_path)) return gone(c);
        return OpenText(c, L"File", m_path, mode, false, true);
    }
};

// The names of one kind (files, or folders) inside a folder.
std::vector<std::wstring> NamesIn(const std::wstring& folder, bool folders) {
    // A folder that cannot be opened gives an empty list. Entries that stat cannot read are
    // skipped. Because stat follows links, a link to a folder is listed as a folder.
    std::vector<std::wstring> names;
    const std::string base = Bytes(folder);
    if (DIR* d = opendir(base.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            if (stat((base + "/" + name).c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode) == folders) names.push_back(Wide(name.c_str()));
        }
        closedir(d);
    }
    // Sorting by wide-character value is case-sensitive, so "B.txt" comes before "a.txt".
    std::sort(names.begin(), names.end());
    return names;
}

// Hands out a File or Folder object per name, in order.
class ItemEnum : public dispatch::Enumerator<> {
public:
    ItemEnum(std::wstring folder, std::vector<std::wstring> names, bool folders)
        : m_folder(std::move(folder)), m_names(std::move(names)), m_folders(folders) {}
    // Fills at most celt slots, each with a new object, and keeps m_i across calls. With three
    // names and celt 2, the first call returns S_OK with 2 and the second S_FALSE with 1.
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override {
        ULONG n = 0;
        for (; n < celt && m_i < m_names.size(); ++n, ++m_i) {
            const std::wstring path = Joined(m_folder, m_names[m_i]);
            rgVar[n].vt = VT_DISPATCH;
            rgVar[n].pdispVal = m_folders ? NewFolder(path) : NewFile(path);
        }
        if (pCeltFetched) *pCeltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }

private:
    std::wstring m_folder;
    std::vector<std::wstring> m_names;
    bool m_folders;
    size_t m_i = 0;
};

// Files or SubFolders: Count, Item(name) and For Each.
class ItemList : public Guarded<ItemList> {
public:
    // The names are read once here, so the collection is a snapshot: files added to the folder
    // later are neither counted nor found.
    ItemList(const std::wstring& folder, bool folders)
        : m_folder(folder), m_names(NamesIn(folder, folders)), m_folders(folders) {}
    static const dispatch::Table<ItemList>& members();

    HRESULT count(const dispatch::Call& c) {
        c.give(_variant_t(static_cast<long long>(m_names.size())));
        return S_OK;
    }
    // By name, as it was found (letter case counts).
    HRESULT item(const dispatch::Call& c) {
        std::wstring name;
        HRESULT hr = Text(c, 1, &name);
        if (FAILED(hr)) return hr;
        // The path is built before the lookup so that the not-found error can name it.
        const std::wstring path = Joined(m_folder, Slashed(name.c_str()));
        // The lookup compares exactly against the snapshot, so "A.TXT" does not find "a.txt".
        if (std::find(m_names.begin(), m_names.end(), name) == m_names.end())
            return Refused(c, m_folders ? L"Folders" : L"Files", m_folders ? 76 : 53, path);
        c.give_object(m_folders ? NewFolder(path) : NewFile(path));
        return S_OK;
    }
    HRESULT enumerate(const dispatch::Call& c) {
        // The enumerator gets its own copy of the names. When the caller gave no result slot, it
        // is released at once.
        IEnumVARIANT* e = new ItemEnum(m_folder, m_names, m_folders);
        if (!c.result) {
            e->Release();
            return S_OK;
        }
        c.result->vt = VT_UNKNOWN;
        c.result->punkVal = e;
        return S_OK;
    }

private:
    std::wstring m_folder;
    std::vector<std::wstring> m_names;
    bool m_folders;
};

class Folder : public Item<Folder, true> {
public:
    using Item::Item;
    static const dispatch::Table<Folder>& members();

    HRESULT files(const dispatch::Call& c) { return list(c, false); }
    HRESULT sub_folders(const dispatch::Call& c) { return list(c, true); }
    HRESULT is_root_folder(const dispatch::Call& c) {
        // Only a path that is exactly "/" is the root.
        c.give(_variant_t(m_path == L"/"));
        return S_OK;
    }

private:
    // Files(name) and SubFolders(name) read one item at once.
    HRESULT list(const dispatch::Call& c, bool folders) {
        if (!IsFolder(m_path)) return gone(c);
        // A new collection on every call lists the folder as it is now.
        ItemList* items = new ItemList(m_path, folders);
        if (c.count() == 0) {
            c.give_object(items);
            return S_OK;
        }
        // With an argument, the call goes to the collection's default member, Item, with the
        // caller's parameters, result and error. Files("a.txt") therefore gives a File or error
        // 53. The collection is released afterwards because the script never holds it.
        HRESULT hr = items->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                   c.params, c.result, c.error, nullptr);
        items->Release();
        return hr;
    }
};

}  // namespace

const dispatch::Table<File>& File::members() {
    using dispatch::kAny;
    using dispatch::takes;
    // Path is the default member, so a File used as a plain value reads as its path.
    static const dispatch::Table<File> table = {
        dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, L"File",
        {{L"Path", DISPID_VALUE, &File::path, {}},
         {L"Name", DISPID_NAME, &File::name, {}},
         {L"Size", DISPID_SIZE, &File::size, {}},
         {L"DateLastModified", DISPID_DATELASTMODIFIED, &File::date_last_modified, {}},
         {L"DateCreated", DISPID_DATECREATED, &File::date_created, {}},
         {L"ParentFolder", DISPID_PARENTFOLDER, &File::parent_folder, {}},
         {L"Delete", DISPID_DELETE, &File::remove, {}},
         {L"Copy", DISPID_COPY, &File::copy, takes(kAny)},
         {L"Move", DISPID_MOVE, &File::move, takes(kAny)},
         {L"OpenAsTextStream", DISPID_OPENASTEXTSTREAM, &File::open_as_text_stream, {}}}};
    return table;
}

const dispatch::Table<Folder>& Folder::members() {
    using dispatch::kAny;
    using dispatch::takes;
    // Folder shares the File members apart from OpenAsTextStream and adds Files, SubFolders and
    // IsRootFolder.
    static const dispatch::Table<Folder> table = {
        dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, L"Folder",
        {{L"Path", DISPID_VALUE, &Folder::path, {}},
         {L"Name", DISPID_NAME, &Folder::name, {}},
         {L"Size", DISPID_SIZE, &Folder::size, {}},
         {L"DateLastModified", DISPID_DATELASTMODIFIED, &Folder::date_last_modified, {}},
         {L"DateCreated", DISPID_DATECREATED, &Folder::date_created, {}},
         {L"ParentFolder", DISPID_PARENTFOLDER, &Folder::parent_folder, {}},
         {L"Delete", DISPID_DELETE, &Folder::remove, {}},
         {L"Copy", DISPID_COPY, &Folder::copy, takes(kAny)},
         {L"Move", DISPID_MOVE, &Folder::move, takes(kAny)},
         {L"Files", DISPID_FILES, &Folder::files, {}},
         {L"SubFolders", DISPID_SUBFOLDERS, &Folder::sub_folders, {}},
         {L"IsRootFolder", DISPID_ISROOTFOLDER, &Folder::is_root_folder, {}}}};
    return table;
}

const dispatch::Table<ItemList>& ItemList::members() {
    using dispatch::kAny;
    using dispatch::takes;
    // One table serves both Files and SubFolders. "Files" is its table-level source, while item
    // names "Folders" itself for a missing subfolder.
    static const dispatch::Table<ItemList> table = {
        dispatch::notice(SourceBaseName(__FILE__), __LINE__), DISP_E_MEMBERNOTFOUND, L"Files",
        {{L"Item", DISPID_VALUE, &ItemList::item, takes(kAny)},
         {L"Count", DISPID_COUNT, &ItemList::count, {}},
         {nullptr, DISPID_NEWENUM, &ItemList::enumerate, {}}}};
    return table;
}

// These make the objects handed out by parent_folder, ItemEnum, ItemList and list, each from a
// path made absolute at construction.
IDispatch* NewFile(const std::wstring& path) { return new File(path); }
IDispatch* NewFolder(const std::wstring& path) { return new Folder(path); }

}  // namespace files
