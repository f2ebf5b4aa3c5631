// Which real file a name the search printed stands for. The name comes from the searched folder's
// content, not from the user, and reaches sarvik through the tool's conversion to its code page,
// which maps look-alikes onto path syntax: "＼" and "∖" print as "\" under 1252, "₩" under 949,
// and code page 932 has no yen sign at all, so "x¥..¥a.txt" prints as "x\..\a.txt". A name is
// therefore judged by where it lands, whatever characters made it: inside the quoted directory or
// a path the search words name, and a name a Windows file can have. Where a backslash may stand
// for a ¥, the name is read back with it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records.h"

// Why a printed name is not used as it stands.
enum class Refusal : uint8_t {
  kNone,
  kServer,     // a server other than the directory's or one the search words name
  kDevice,     // a device or long-form path ("\\.\...", "\\?\...", "\??\...", "CON", "NUL.txt")
  kClimb,      // ".." out of a folder that does not exist: the system folds it by the text alone
  kOutside,    // lands outside the directory and every path the search words name
  kCharacter,  // holds what no Windows file name holds: " < > | ? * a control character, or a
               // part ending in a dot or a blank
};

// The file system as naming needs it: a file's or folder's facts, false where there is none.
struct FileSystem {
  void* user;
  bool (*lookUp)(void* user, const wchar_t* path, FileFacts* facts);
};

// What the user named: the quoted directory, the command line as run and where the search words
// start in it, and whether the output's backslashes may have been yen signs (code page 932). On
// the command line the first word is the program and the first word after it that is no option
// is the tool's pattern, unless an option gave it ("-e", "--regexp", "-f", "--file", "/C:",
// "/G:"); of the words after the pattern, those among the search words that are no options name
// places the user searches. The program's own words (GrepCommand's) name none.
struct NameScope {
  const wchar_t* baseDirectory;
  const wchar_t* commandLine;
  const wchar_t* searchWords;  // within commandLine
  bool yenSigns;
};

struct RealFile {
  wchar_t path[kRealPathCapacity];  // empty when refused, or when the path does not fit
  FileFacts facts;                  // kMissingFile unless found
  bool found;
  Refusal refusal;  // kNone unless the name as printed is refused and no reading of it found a file
};

// The real file of a file part (the first `length` characters of `file`). The name as printed is
// looked up unless refused; found, in the directory or a named place, it is the tool's file. A
// name refused or missing is then read with its backslashes as yen signs (where the scope says
// they may be) from each folder depth it passes, deepest first; a file found so wins. A plain name
// found as printed costs one look-up; any other a few, one per folder it passes or takes back,
// and never more than eight.
void FindRealFile(const NameScope& scope, const wchar_t* file, size_t length,
                  const FileSystem& files, RealFile& real);

// A path's facts, through its long form where it passes the system's limit.
bool LookUpPath(const FileSystem& files, const wchar_t* path, FileFacts& facts);
