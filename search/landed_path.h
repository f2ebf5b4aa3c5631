// Where a path lands once the system has read it: its root, then its parts joined by single
// backslashes, "." dropped and each ".." taking back the part before it. The one reading of a
// path's root and the one folding of "." and ".." that judging a printed name and looking it up
// share: what is judged is what is asked for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/path.h"
#include "common/records.h"

// How the path was written, and is written again: the long form ("\\?\") takes every character
// literally, the device form ("\\.\") is read as a plain path.
enum class PathForm : uint8_t { kPlain, kDevice, kLong };

// The root is the drive ("C:"), the share ("\\server\share"), a long-form volume or device as
// written ("\\?\Volume{...}"), "" for a path from the current drive's root, or "." for a relative
// path, which keeps the ".." it cannot take back; no ".." climbs above any other root.
struct LandedPath {
  wchar_t text[kRealPathCapacity];
  size_t root;    // characters of `text` that are the root
  size_t length;  // characters of `text`
  PathForm form;
};

// Where the separators from `at` end, and where the part from `at` ends (at a separator or at
// `length`): either separator, as the system reads them.
inline size_t SkipSeparators(const wchar_t* text, size_t at, size_t length) {
  while (at < length && IsSeparator(text[at])) ++at;
  return at;
}
inline size_t PartEnd(const wchar_t* text, size_t at, size_t length) {
  while (at < length && !IsSeparator(text[at])) ++at;
  return at;
}

// Where the parts of a path begin: after its root and the separators that follow it. A name
// written in the long or device form ("\\?\", "\\.\", "\??\", with either separator) is `device`.
struct RootEnd {
  size_t parts;
  bool device;
};
RootEnd RootEndOf(const wchar_t* path, size_t length);

// False, and an empty path, when it does not fit, or when its root is a server without a share
// or a device form without a name ("\\.\").
bool Land(const wchar_t* path, size_t length, LandedPath& landed);

// Lands one more part of a path (a name, "." or ".."): what Land does for each.
bool LandPart(LandedPath& landed, const wchar_t* part, size_t length);

// Where a name printed by the search lands under the directory: an absolute name (a drive and a
// separator, or a share) alone; one from a separator on the directory's drive or share (below a
// relative directory, under it); any other under the directory.
bool LandName(const LandedPath& directory, const wchar_t* name, size_t length, LandedPath& landed);

// Whether the path lands in the folder or is the folder itself: the same root, and the folder's
// parts the first of the path's (without case, as the system compares names).
bool LiesWithin(const LandedPath& path, const LandedPath& folder);

bool SameRoot(const LandedPath& first, const LandedPath& second);

// Whether the two landed as the same text (case counts: as asked for).
bool IsSameLanding(const LandedPath& first, const LandedPath& second);

// Copies what `from` holds, no more.
void CopyLanding(LandedPath& to, const LandedPath& from);

// The path written in its form: "C:\w\a.c", "\\.\C:\w\a.c", "\\?\UNC\srv\s\a.c", "\a.c", and a
// relative one without its "." root ("..\a.c"). False, and an empty field, when it does not fit.
bool WritePath(const LandedPath& landed, wchar_t* out, size_t capacity);

// The path to ask the system for: as written, or its long form where it passes the system's
// 260-character limit. False where that limit is passed and there is no long form (a relative
// path, or one from the current drive's root).
bool WriteLookUpPath(const LandedPath& landed, wchar_t* out, size_t capacity);

// Whether the system can reach the written path: within its limit, or absolute, so that its long
// form reaches it.
bool IsReachable(const wchar_t* path);
