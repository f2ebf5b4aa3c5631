// Which real file a name the search printed stands for. The name comes from the searched folder's
// content, not from the user: a file may be named so that its printed name reaches outside the
// folder or onto a server. Code page 932 has no yen sign, and a tool printing in it writes the ¥
// of a file's name as a backslash, so "x¥..¥..¥a.txt" prints as "x\..\..\a.txt" and
// "¥¥host¥share¥a.txt" as "\\host\share\a.txt". Such a name is never looked up, opened or handed
// to the host as printed; where a backslash may stand for a ¥, the name is read back with it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records.h"

// Why a printed name is not used as it stands.
enum class Refusal : uint8_t {
  kNone,
  kServer,  // a server other than the directory's share or a share the command line names
  kDevice,  // a device or long-form path ("\\.\...", "\\?\...", "\??\...")
  kClimb,   // ".." out of a folder that does not exist: the system folds it by the text alone
};

// The file system as naming needs it: a file's or folder's facts, false where there is none.
struct FileSystem {
  void* user;
  bool (*lookUp)(void* user, const wchar_t* path, FileFacts* facts);
};

// What the user named: the quoted directory, the command line (a share it names is the user's
// own), and whether the output's backslashes may have been yen signs (code page 932).
struct NameScope {
  const wchar_t* baseDirectory;
  const wchar_t* commandLine;
  bool yenSigns;
};

struct RealFile {
  wchar_t path[kRealPathCapacity];  // empty when refused, or when the path does not fit
  FileFacts facts;                  // kMissingFile unless found
  bool found;
  Refusal refusal;  // kNone unless the name as printed is refused and no reading of it found a file
};

// The real file of a file part (the first `length` characters of `file`). The name as printed is
// looked up unless refused; it leaves the directory when it starts from the root, names a share,
// or climbs above the directory. A name refused, missing or leaving the directory is then read
// with its backslashes as yen signs (where the scope says they may be), folder by folder inside
// the directory; a file found so wins. A name found as printed inside the directory costs one
// look-up; any other a few, never one per combination of backslashes.
void FindRealFile(const NameScope& scope, const wchar_t* file, size_t length,
                  const FileSystem& files, RealFile& real);

// A path's facts, through its long form where it passes the system's limit.
bool LookUpPath(const FileSystem& files, const wchar_t* path, FileFacts& facts);
