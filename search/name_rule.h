// The name rule: which real file a name the search printed stands for.
//  1. Refused by its text alone, before anything is looked up: a device or long-form path, a
//     device's name as any part ("CON", "sub\nul.txt"), what no Windows file name holds
//     (" < > | ? * : or a control character, a part ending in a dot or a blank), an empty last
//     part.
//  2. It lands where the system would take it: joined to the directory, "." and ".." folded.
//  3. It must land in a place: the quoted directory, or a path the user wrote for the tool
//     (named_places.h). Each ".." must take back a folder that exists; a server must be a place's.
//  4. Only then is it looked up. Found as printed, in a place, it is the tool's file.
//  5. A name refused, missing or outside is read again with its backslashes as yen signs, where
//     the code page may have printed a ¥ so (932), from each folder depth it passes inside the
//     places, deepest first; a reading found wins. It is judged by 1-4 like the printed name.
//  6. At most eight look-ups a name, whatever it repeats, climbs or nests; past them it is missing.
// The name comes from the searched folder's content, not from the user, through the tool's
// conversion to its code page, which maps look-alikes onto path syntax ("＼" prints as "\" under
// 1252): a name is judged by where it lands, whatever characters made it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records.h"
#include "search/named_places.h"

// Why a printed name is not used as it stands.
enum class Refusal : uint8_t {
  kNone,
  kServer,     // a server other than the directory's or one the search words name
  kDevice,     // a device or long-form path ("\\.\...", "\\?\...", "\??\...", "CON", "NUL.txt")
  kClimb,      // ".." out of a folder that does not exist: the system folds it by the text alone
  kOutside,    // lands outside the directory and every path the search words name
  kCharacter,  // holds what no Windows file name holds, or ends in a separator
};

// The file system as naming needs it: a file's or folder's facts, false where there is none.
struct FileSystem {
  void* user;
  bool (*lookUp)(void* user, const wchar_t* path, FileFacts* facts);
};

// What a printed name may stand for in one search.
struct NameScope {
  const NamedPlaces* places;
  bool yenSigns;  // the output's backslashes may have been yen signs (code page 932)
};

struct RealFile {
  wchar_t path[kRealPathCapacity];  // as written; empty when refused, or when it does not fit
  FileFacts facts;                  // kMissingFile unless found
  bool found;
  Refusal refusal;  // kNone unless the name as printed is refused and no reading of it found a file
};

// The real file of a file part (the first `length` characters of `file`).
void FindRealFile(const NameScope& scope, const wchar_t* file, size_t length,
                  const FileSystem& files, RealFile& real);
