#include "common/real_path.h"

#include <cwchar>
#include <cwctype>
#include <iterator>

#include "common/file_line.h"
#include "common/fixed_text.h"
#include "common/path.h"

namespace {

constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr size_t kLongPrefixLength = 4;

bool IsLongForm(const wchar_t* path) {
  return wcsncmp(path, kLongPrefix, kLongPrefixLength) == 0;
}

// "\\.\": the device form, which the system resolves like a plain path and which names a drive
// ("\\.\C:\...") or a share ("\\.\UNC\server\share\...") as the long form does.
bool IsDeviceForm(const wchar_t* path) {
  return wcsncmp(path, L"\\\\.\\", kLongPrefixLength) == 0;
}

// Length of the part before the next separator.
size_t PartLength(const wchar_t* text) {
  size_t n = 0;
  while (text[n] != 0 && !IsSeparator(text[n])) ++n;
  return n;
}

// Where "\\server\share" (either separator, one or more) at the start of the text ends: right after
// the share's name. 0 when there is no server.
size_t ShareEnd(const wchar_t* text) {
  size_t at = 0;
  while (IsSeparator(text[at])) ++at;
  size_t server = PartLength(text + at);
  if (server == 0) return 0;
  at += server;
  while (IsSeparator(text[at])) ++at;
  return at + PartLength(text + at);
}

// What a root-relative name ("\x") stands on: the drive ("C:") or the share ("\\server\share") of
// the BaseDirectory, in its plain or long form. 0 when it has neither.
size_t RootLength(const wchar_t* base) {
  size_t prefix = 0;
  if (IsLongForm(base) || IsDeviceForm(base)) {
    prefix = kLongPrefixLength;
    if (wcsncmp(base + prefix, L"UNC\\", 4) == 0) {
      size_t share = ShareEnd(base + prefix + 3);
      return share != 0 ? prefix + 3 + share : 0;
    }
  }
  if (IsDriveLetter(base[prefix]) && base[prefix + 1] == L':') return prefix + 2;
  if (prefix == 0 && IsSeparator(base[0]) && IsSeparator(base[1])) return ShareEnd(base);
  return 0;
}

// Puts the file part without its "." parts ("." names the folder it stands in): ".\a.c" and
// "sub\.\b.c" give "a.c" and "sub\b.c".
void PutWithoutDots(FieldWriter& w, const wchar_t* file, size_t length) {
  for (size_t at = 0; at < length;) {
    bool partStart = at == 0 || IsSeparator(file[at - 1]);
    if (partStart && file[at] == L'.' && (at + 1 == length || IsSeparator(file[at + 1]))) {
      at += at + 1 < length ? 2 : 1;
      continue;
    }
    PutChar(w, file[at++]);
  }
}

// The plain joining, before any resolving.
void PutJoined(FieldWriter& w, const wchar_t* base, const wchar_t* file, size_t length) {
  size_t root = 0;
  if (IsAbsolutePath(file)) {
    // As it stands.
  } else if (IsSeparator(file[0]) && IsSeparator(base[0]) && !IsSeparator(base[1])) {
    // A directory from the root stands on the current drive: so does a name from the root.
  } else if (IsSeparator(file[0]) && (root = RootLength(base)) != 0) {
    PutText(w, base, root);
  } else {
    PutText(w, base);
    PutChar(w, L'\\');
  }
  PutWithoutDots(w, file, length);
}

// Puts the long form's parts after its root, resolving "." and ".." (never above the root),
// doubled separators and "/".
void PutResolved(FieldWriter& w, const wchar_t* rest) {
  const size_t root = w.length;
  while (*rest != 0) {
    while (IsSeparator(*rest)) ++rest;
    size_t length = PartLength(rest);
    if (length == 2 && rest[0] == L'.' && rest[1] == L'.') {
      while (w.length > root && w.field[w.length - 1] != L'\\') --w.length;
      if (w.length > root) --w.length;  // the separator before the part taken back
      w.field[w.length] = 0;
    } else if (length > 0 && !(length == 1 && rest[0] == L'.')) {
      PutChar(w, L'\\');
      PutText(w, rest, length);
    }
    rest += length;
  }
}

// Puts "\\?\UNC\server\share" for the text after the two separators of a share, and gives what
// follows the share.
const wchar_t* PutShareRoot(FieldWriter& w, const wchar_t* rest) {
  PutText(w, L"\\\\?\\UNC");
  for (int part = 0; part < 2; ++part) {
    while (IsSeparator(*rest)) ++rest;
    size_t length = PartLength(rest);
    PutChar(w, L'\\');
    PutText(w, rest, length);
    rest += length;
  }
  return rest;
}

}  // namespace

bool FormRealPath(const wchar_t* baseDirectory, const wchar_t* file, size_t length, wchar_t* path,
                  size_t capacity) {
  FieldWriter w = StartField(path, capacity);
  PutJoined(w, baseDirectory, file, length);
  if (!w.overflow && IsLongForm(path)) {
    // The long form takes "." and "/" literally, where a plain path has them resolved.
    wchar_t joined[kRealPathCapacity];
    CopyText(joined, path);
    if (!FormLongPath(joined, path, capacity)) return false;
  }
  if (w.overflow) path[0] = 0;
  return !w.overflow;
}

bool FormRealPath(const wchar_t* baseDirectory, const wchar_t* name, wchar_t* path,
                  size_t capacity) {
  return FormRealPath(baseDirectory, name, FirstColon(name, wcslen(name)), path, capacity);
}

bool NeedsLongForm(const wchar_t* path) {
  return wcslen(path) >= kPathCapacity;
}

bool IsReachable(const wchar_t* path) {
  return !NeedsLongForm(path) || IsAbsolutePath(path);
}

bool FormLongPath(const wchar_t* path, wchar_t* out, size_t capacity) {
  FieldWriter w = StartField(out, capacity);
  if (IsLongForm(path) || IsDeviceForm(path)) {
    const wchar_t* after = path + kLongPrefixLength;
    if (IsDriveLetter(after[0]) && after[1] == L':') {
      PutText(w, kLongPrefix);
      PutText(w, after, 2);
      PutResolved(w, after + 2);
    } else if (wcsncmp(after, L"UNC\\", 4) == 0) {
      PutResolved(w, PutShareRoot(w, after + 3));
    } else if (IsLongForm(path)) {
      PutText(w, path);  // a volume or a device: its names are not ours to resolve
    } else {
      out[0] = 0;  // a device's own name: it has no long form
      return false;
    }
  } else if (DriveColonEnd(path) != 0) {
    PutText(w, kLongPrefix);
    PutText(w, path, 2);
    PutResolved(w, path + 2);
  } else if (IsAbsolutePath(path)) {
    // The server and the share are the root: ".." never climbs above them.
    PutResolved(w, PutShareRoot(w, path + 2));
  } else {
    out[0] = 0;
    return false;
  }
  if (w.overflow) out[0] = 0;
  return !w.overflow;
}

namespace {

bool SameCharacter(wchar_t a, wchar_t b) {
  return a == b || towlower(static_cast<wint_t>(a)) == towlower(static_cast<wint_t>(b));
}

bool StartsWith(const wchar_t* text, size_t length, const wchar_t* prefix, size_t count) {
  if (length < count) return false;
  for (size_t i = 0; i < count; ++i)
    if (!SameCharacter(text[i], prefix[i])) return false;
  return true;
}

// Puts the root of the path and gives where its parts start.
size_t PutRoot(FieldWriter& w, const wchar_t* path, size_t length) {
  size_t at = 0;
  bool share = length >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  if (length >= kLongPrefixLength && (IsLongForm(path) || IsDeviceForm(path))) {
    at = kLongPrefixLength;
    share = false;
    if (StartsWith(path + at, length - at, L"UNC\\", 4)) {
      share = true;
      at += 3;  // "UNC": the server follows its backslash
    } else if (length - at >= 2 && IsDriveLetter(path[at]) && path[at + 1] == L':') {
      PutText(w, path + at, 2);
      return at + 2;
    } else {
      // A volume or a device: its first name is the root.
      size_t end = at;
      while (end < length && !IsSeparator(path[end])) ++end;
      PutText(w, path, end);
      return end;
    }
  } else if (length >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
    PutText(w, path, 2);
    return 2;
  }
  if (share) {
    PutText(w, L"\\\\");
    for (int name = 0; name < 2; ++name) {  // the server, then the share
      while (at < length && IsSeparator(path[at])) ++at;
      size_t end = at;
      while (end < length && !IsSeparator(path[end])) ++end;
      if (name == 1) PutChar(w, L'\\');
      PutText(w, path + at, end - at);
      at = end;
    }
    return at;
  }
  if (at < length && IsSeparator(path[at])) return at;  // from the root: "" is its root
  PutChar(w, L'.');
  return at;
}

}  // namespace

bool Land(const wchar_t* path, size_t length, LandedPath& landed) {
  FieldWriter w = StartField(landed.text);
  size_t at = PutRoot(w, path, length);
  landed.root = w.length;
  landed.length = w.length;
  if (w.overflow) {
    landed.text[0] = 0;
    return false;
  }
  while (at < length) {
    while (at < length && IsSeparator(path[at])) ++at;
    size_t end = at;
    while (end < length && !IsSeparator(path[end])) ++end;
    if (!LandPart(landed, path + at, end - at)) return false;
    at = end;
  }
  return true;
}

bool LandPart(LandedPath& landed, const wchar_t* part, size_t length) {
  FieldWriter w = {landed.text, std::size(landed.text), landed.length, false};
  const size_t root = landed.root;
  bool dots = length == 2 && part[0] == L'.' && part[1] == L'.';
  size_t last = w.length;  // where the last part kept starts, at its separator
  while (last > root && w.field[last] != L'\\') --last;
  bool lastIsDots = w.length - last == 3 && w.field[last + 1] == L'.' && w.field[last + 2] == L'.';
  bool relative = root == 1 && landed.text[0] == L'.';
  if (dots && w.length > root && !lastIsDots) {
    w.length = last;
    w.field[w.length] = 0;
  } else if (length > 0 && !(length == 1 && part[0] == L'.') && (!dots || relative)) {
    PutChar(w, L'\\');
    PutText(w, part, length);
  }
  landed.length = w.length;
  if (w.overflow) landed.text[0] = 0;
  return !w.overflow;
}

bool LiesWithin(const LandedPath& path, const LandedPath& folder) {
  if (path.root != folder.root || !StartsWith(path.text, path.length, folder.text, folder.length))
    return false;
  const wchar_t* rest = path.text + folder.length;
  if (*rest == 0) return true;
  // A relative path's leading ".." may reach past a relative folder's.
  return *rest == L'\\' &&
         !(rest[1] == L'.' && rest[2] == L'.' && (rest[3] == L'\\' || rest[3] == 0));
}
