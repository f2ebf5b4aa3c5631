// The real file of an entry, for the listing, executing an entry and the host's copy alike: the
// BaseDirectory, a backslash and the entry's file part, or that file part alone when it is an
// absolute path. Such a path may pass the system's 260-character limit; where it is absolute, the
// system still reaches it through its long form.
#pragma once

#include <cstddef>

#include "common/records.h"

// The real path of a file part (the first `length` characters of `file`): the BaseDirectory, a
// backslash and the file part; the file part alone when it is absolute; the BaseDirectory's drive
// ("C:") or share ("\\server\share") and the file part when this begins with one separator and
// the BaseDirectory has either. Under a BaseDirectory in the long form ("\\?\...") the "." and
// ".." parts, "/" and doubled separators are resolved, as the system would in a plain path. False,
// and an empty field, when it does not fit.
bool FormRealPath(const wchar_t* baseDirectory, const wchar_t* file, size_t length, wchar_t* path,
                  size_t capacity);

// The real path of an entry name: the file part ends at the name's first colon (the whole name
// when it has none).
bool FormRealPath(const wchar_t* baseDirectory, const wchar_t* name, wchar_t* path,
                  size_t capacity);

template <size_t N>
bool FormRealPath(const wchar_t* baseDirectory, const wchar_t* name, wchar_t (&path)[N]) {
  return FormRealPath(baseDirectory, name, path, N);
}

// Whether the path passes the system's 260-character limit: only its long form reaches it then.
bool NeedsLongForm(const wchar_t* path);

// Whether the system can reach the path: within its limit, or absolute (a drive or a UNC share),
// so that its long form reaches it.
bool IsReachable(const wchar_t* path);

// The long form of an absolute path ("\\?\C:\..." or "\\?\UNC\server\share\..."), which passes the
// 260-character limit but takes every character literally: its "." and ".." parts are resolved
// first, "/" becomes "\" and doubled separators are dropped, also in a path already in that form
// on a drive or a share (any other, such as a volume's name, is kept as it stands). False, and an
// empty field, for a relative path or one that does not fit.
bool FormLongPath(const wchar_t* path, wchar_t* out, size_t capacity);

// Where a path lands once the system has read it: its root, then its parts joined by single
// backslashes, "." dropped and each ".." taking back the part before it. The root is the drive
// ("C:"), the share ("\\server\share"), "" for a path from the current drive's root, or "." for a
// relative path, which keeps the ".." it cannot take back; no ".." climbs above any other root. The
// long and device forms of a drive or share path land where the plain path does.
struct LandedPath {
  wchar_t text[kRealPathCapacity];
  size_t root;    // characters of `text` that are the root
  size_t length;  // characters of `text`
};

// False, and an empty path, when it does not fit.
bool Land(const wchar_t* path, size_t length, LandedPath& landed);

// Lands one more part of a path (a name, "." or ".."): what Land does for each.
bool LandPart(LandedPath& landed, const wchar_t* part, size_t length);

// Whether the path lands in the folder or is the folder itself: the same root, and the folder's
// parts the first of the path's (without case, as the system compares names).
bool LiesWithin(const LandedPath& path, const LandedPath& folder);
