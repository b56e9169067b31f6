' Wisp.FileSystem: taking paths apart (a backslash separates folders too),
' files and folders with their members and collections, copies and moves,
' and the errors, each naming its path. The script runs in a folder of its
' own.
Set fs = CreateObject("Wisp.FileSystem")

' path -> GetFileName | GetBaseName | GetExtensionName | GetParentFolderName
For Each p In Array("a/b/c.txt", "a\b\c.txt", "c.tar.gz", "/x/y/", ".profile", "noext", "/", "a\")
  WScript.Echo "[" & p & "]", fs.GetFileName(p) & "|" & fs.GetBaseName(p) & "|" & _
    fs.GetExtensionName(p) & "|" & fs.GetParentFolderName(p)
Next
' expect: [a/b/c.txt] c.txt|c|txt|a/b
' expect: [a\b\c.txt] c.txt|c|txt|a/b
' expect: [c.tar.gz] c.tar.gz|c.tar|gz|
' expect: [/x/y/] y|y||/x
' expect: [.profile] .profile|.profile||
' expect: [noext] noext|noext||
' expect: [/] |||
' expect: [a\] a|a||

' BuildPath puts exactly one separator between; GetAbsolutePathName takes
' . and .. steps away.
WScript.Echo fs.BuildPath("a", "b.txt"), fs.BuildPath("a/", "b.txt"), fs.BuildPath("a\", "b"), fs.BuildPath("", "b")
WScript.Echo fs.GetAbsolutePathName("/x/./y/../z//w/"), fs.GetAbsolutePathName("/.."), fs.GetAbsolutePathName("\x\y")
here = fs.GetAbsolutePathName(".")
WScript.Echo fs.GetAbsolutePathName("sub\..\f.txt") = here & "/f.txt"
t = fs.GetTempName
WScript.Echo Len(t), Left(t, 4), Right(t, 4)
' expect: a/b.txt a/b.txt a/b b
' expect: /x/z/w / /x/y
' expect: -1
' expect: 13 wisp .tmp

' Writing (2), appending (8) and reading (1); the create flag; the file's
' members.
Set top = fs.CreateFolder("top")
fs.CreateFolder "top\inner"
Set w = fs.CreateTextFile("top\notes.txt")
w.WriteLine "first"
w.Write "se" & "cond"
w.WriteBlankLines 1
w.Close
Set w = fs.OpenTextFile("top/notes.txt", 8)
w.WriteLine "third"
w.Close
Set r = fs.OpenTextFile("top/notes.txt", 1)
WScript.Echo "[" & Replace(r.ReadAll, vbLf, "/") & "]"
r.Close
Set f = fs.GetFile("top\notes.txt")
WScript.Echo f.Name, f.Size, f.Path = here & "/top/notes.txt", f = f.Path, f.ParentFolder.Name
WScript.Echo TypeName(f.DateLastModified), Abs(DateDiff("s", f.DateLastModified, Now)) < 60, TypeName(f.DateCreated)
Set r = f.OpenAsTextStream(1)
WScript.Echo r.ReadLine, r.Line
r.Close
Set w = fs.OpenTextFile("top/made.txt", 2, True)
w.Write "x"
w.Close
WScript.Echo fs.FileExists("top/made.txt"), fs.FileExists("top"), fs.FolderExists("top"), fs.FolderExists("top/made.txt")
' expect: [first/second/third/]
' expect: notes.txt 19 -1 -1 top
' expect: Date -1 Date
' expect: first 2
' expect: -1 0 -1 0

' Folders: Files and SubFolders, walked in name order; Count, Item, Size.
fs.CreateTextFile("top/a.txt").Write "abc"
Set top = fs.GetFolder("top")
For Each f In top.Files
  WScript.Echo "file", f.Name, f.Size
Next
For Each sub1 In top.SubFolders
  WScript.Echo "folder", sub1.Name, sub1.ParentFolder.Name
Next
WScript.Echo top.Files.Count, top.SubFolders.Count, top.Files("a.txt").Size, top.Size, top.Name, top.IsRootFolder
WScript.Echo fs.GetFolder("/").IsRootFolder, fs.GetFolder("/").ParentFolder Is Nothing
' expect: file a.txt 3
' expect: file made.txt 1
' expect: file notes.txt 19
' expect: folder inner top
' expect: 3 1 3 23 top 0
' expect: -1 -1

' Copies and moves: into a folder, over a file, and back.
fs.CopyFile "top/a.txt", "top/inner/"
fs.CopyFile "top/a.txt", "top/b.txt"
fs.MoveFile "top/b.txt", "top\inner\c.txt"
Set f = fs.GetFile("top/made.txt")
f.Copy "top/made2.txt"
f.Move "top/inner"
WScript.Echo f.Path = here & "/top/inner/made.txt", fs.FileExists("top/made.txt")
fs.CopyFolder "top/inner", "copy"
fs.MoveFolder "copy", "top/moved"
For Each f In fs.GetFolder("top/moved").Files
  WScript.Echo f.Name
Next
fs.DeleteFile "top/made2.txt"
fs.GetFile("top/inner/c.txt").Delete
fs.DeleteFolder "top/moved"
WScript.Echo fs.FileExists("top/made2.txt"), fs.FileExists("top/inner/c.txt"), fs.FolderExists("top/moved"), fs.GetFolder("top/inner").Files.Count
' expect: -1 0
' expect: a.txt
' expect: c.txt
' expect: made.txt
' expect: 0 0 0 2

' Errors, numbered as users know them, with the path.
On Error Resume Next
Sub Check(label)
  WScript.Echo label & ":", Err.Number, Err.Description
  Err.Clear
End Sub
Set x = fs.OpenTextFile("missing.txt")
Check "read missing"
Set x = fs.OpenTextFile("nowhere\missing.txt", 2, True)
Check "folder missing"
Set x = fs.GetFile("missing.txt")
Check "GetFile"
Set x = fs.GetFolder("nowhere")
Check "GetFolder"
fs.DeleteFile "missing.txt"
Check "DeleteFile"
fs.DeleteFolder "nowhere"
Check "DeleteFolder"
Set x = fs.OpenTextFile("top", 1)
Check "folder as file"
fs.CreateFolder "top"
Check "CreateFolder"
Set x = fs.CreateTextFile("top/a.txt", False)
Check "CreateTextFile"
fs.CopyFile "top/a.txt", "top/notes.txt", False
Check "CopyFile"
fs.MoveFile "top/a.txt", "top/notes.txt"
Check "MoveFile"
fs.CopyFolder "top", "top/inner"
Check "CopyFolder into itself"
Set x = fs.OpenTextFile("top/a.txt", 3)
Check "mode 3"
Set r = fs.OpenTextFile("top/a.txt")
r.Write "no"
Check "write a reading stream"
WScript.Echo r.Read(5)
x = r.ReadLine
Check "read past the end"
Set w = fs.OpenTextFile("top/a.txt", 8)
x = w.ReadLine
Check "read a writing stream"
w.Close
w.Write "late"
Check "write after Close"
' expect: read missing: 53 File not found: missing.txt
' expect: folder missing: 76 Path not found: nowhere/missing.txt
' expect: GetFile: 53 File not found: missing.txt
' expect: GetFolder: 76 Path not found: nowhere
' expect: DeleteFile: 53 File not found: missing.txt
' expect: DeleteFolder: 76 Path not found: nowhere
' expect: folder as file: 70 Permission denied: top
' expect: CreateFolder: 58 File already exists: top
' expect: CreateTextFile: 58 File already exists: top/a.txt
' expect: CopyFile: 58 File already exists: top/notes.txt
' expect: MoveFile: 58 File already exists: top/notes.txt
' expect: CopyFolder into itself: 70 Permission denied: top/inner/top
' expect: mode 3: 5 Invalid procedure call or argument
' expect: write a reading stream: 54 Bad file mode: top/a.txt
' expect: abc
' expect: read past the end: 62 Input past end of file: top/a.txt
' expect: read a writing stream: 54 Bad file mode: top/a.txt
' expect: write after Close: 54 Bad file mode: top/a.txt
