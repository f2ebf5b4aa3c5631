#include "search/landed_path.h"

#include <cwchar>
#include <cwctype>
#include <iterator>

#include "common/fixed_text.h"
#include "common/path.h"

namespace {

// Without case, as the system compares names.
bool StartsWith(const wchar_t* text, size_t length, const wchar_t* prefix, size_t count) {
  if (length < count) return false;
  for (size_t i = 0; i < count; ++i)
    if (text[i] != prefix[i] &&
        towlower(static_cast<wint_t>(text[i])) != towlower(static_cast<wint_t>(prefix[i])))
      return false;
  return true;
}

// What a path stands on, as written.
struct Root {
  enum Kind : uint8_t { kRelative, kFromRoot, kDrive, kShare, kAsWritten } kind;
  PathForm form;
  bool device;     // written in the long or device form, or as the system's own "\??\"
  size_t at;       // the drive's letter, or the server's name
  size_t shareAt;  // the share's name, which ends the root
  size_t end;      // where the root ends
};

// "\\server\share" from `at` (separators before each name skipped): the share ends the root.
Root ShareFrom(const wchar_t* path, size_t at, size_t length, PathForm form, bool device) {
  Root root = {Root::kShare, form, device, SkipSeparators(path, at, length), 0, 0};
  root.shareAt = SkipSeparators(path, PartEnd(path, root.at, length), length);
  root.end = PartEnd(path, root.shareAt, length);
  return root;
}

Root RootOf(const wchar_t* path, size_t length) {
  bool twoSeparators = length >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  if (twoSeparators && length >= 3 && (path[2] == L'?' || path[2] == L'.') &&
      (length == 3 || IsSeparator(path[3]))) {
    // "\\?\" takes what follows literally; "\\.\" (and "//?/") as a plain path.
    bool literal = path[2] == L'?' && path[0] == L'\\' && path[1] == L'\\' &&
                   (length == 3 || path[3] == L'\\');
    PathForm form = literal ? PathForm::kLong : PathForm::kDevice;
    size_t after = length == 3 ? 3 : 4;
    if (StartsWith(path + after, length - after, L"UNC", 3) &&
        (length == after + 3 || IsSeparator(path[after + 3])))
      return ShareFrom(path, after + 3, length, form, true);
    if (length - after >= 2 && IsDriveLetter(path[after]) && path[after + 1] == L':')
      return {Root::kDrive, form, true, after, 0, after + 2};
    return {Root::kAsWritten, PathForm::kPlain, true, 0, 0, PartEnd(path, after, length)};
  }
  // The system's own "\??\": a name so written is refused; a directory is read from the root.
  if (length >= 3 && IsSeparator(path[0]) && path[1] == L'?' && path[2] == L'?' &&
      (length == 3 || IsSeparator(path[3])))
    return {Root::kFromRoot, PathForm::kPlain, true, 0, 0, 0};
  if (twoSeparators) return ShareFrom(path, 2, length, PathForm::kPlain, false);
  if (length >= 2 && IsDriveLetter(path[0]) && path[1] == L':')
    return {Root::kDrive, PathForm::kPlain, false, 0, 0, 2};
  if (length >= 1 && IsSeparator(path[0]))
    return {Root::kFromRoot, PathForm::kPlain, false, 0, 0, 0};
  return {Root::kRelative, PathForm::kPlain, false, 0, 0, 0};
}

// Lands the parts of `path` from `at` on.
bool LandParts(LandedPath& landed, const wchar_t* path, size_t at, size_t length) {
  for (at = SkipSeparators(path, at, length); at < length; at = SkipSeparators(path, at, length)) {
    size_t end = PartEnd(path, at, length);
    if (!LandPart(landed, path + at, end - at)) return false;
    at = end;
  }
  return true;
}

// Starts `landed` as the first `length` characters of `from`.
void StartAs(LandedPath& landed, const LandedPath& from, size_t length) {
  wmemcpy(landed.text, from.text, length);
  landed.text[length] = 0;
  landed.root = from.root;
  landed.length = length;
  landed.form = from.form;
}

bool IsRelative(const LandedPath& landed) {
  return landed.root == 1 && landed.text[0] == L'.';
}
bool IsDrive(const LandedPath& landed) {
  return landed.root == 2 && landed.text[1] == L':';
}
// A share's root: "\\" and a server that is neither "?" nor "." alone (those are written forms).
bool IsShare(const LandedPath& landed) {
  return landed.root > 2 && landed.text[0] == L'\\' && landed.text[1] == L'\\' &&
         !(IsSeparator(landed.text[3]) && (landed.text[2] == L'?' || landed.text[2] == L'.'));
}

// Writes the path, in the long form when `longForm` (false where it has none).
bool Write(const LandedPath& landed, bool longForm, wchar_t* out, size_t capacity) {
  FieldWriter writer = StartField(out, capacity);
  const wchar_t* rest = landed.text;
  bool prefixed = IsDrive(landed) || IsShare(landed);
  if (longForm && !prefixed && !(landed.text[1] == L'\\' && landed.text[2] == L'?')) {
    out[0] = 0;  // relative, from the current drive's root, or a device's own name
    return false;
  }
  if (prefixed && (longForm || landed.form != PathForm::kPlain)) {
    PutText(writer, longForm || landed.form == PathForm::kLong ? L"\\\\?\\" : L"\\\\.\\");
    if (IsShare(landed)) {
      PutText(writer, L"UNC");
      ++rest;  // "\\server" gives "UNC\server"
    }
  } else if (IsRelative(landed)) {
    rest = landed.length > 1 ? landed.text + 2 : L".";
  } else if (landed.length == 0) {
    rest = L"\\";  // the current drive's root
  }
  PutText(writer, rest);
  if (IsDrive(landed) && landed.length == 2) PutChar(writer, L'\\');  // "C:" alone is not its root
  if (writer.overflow) out[0] = 0;
  return !writer.overflow;
}

}  // namespace

RootEnd RootEndOf(const wchar_t* path, size_t length) {
  Root root = RootOf(path, length);
  return {SkipSeparators(path, root.end, length), root.device};
}

bool Land(const wchar_t* path, size_t length, LandedPath& landed) {
  Root root = RootOf(path, length);
  FieldWriter writer = StartField(landed.text);
  switch (root.kind) {
    case Root::kRelative:
      PutChar(writer, L'.');
      break;
    case Root::kFromRoot:
      break;
    case Root::kDrive:
      PutText(writer, path + root.at, 2);
      break;
    case Root::kShare:
      // A server alone, or a share without its server, is no folder a name can stand in.
      if (PartEnd(path, root.at, length) == root.at || root.end == root.shareAt)
        writer.overflow = true;
      PutText(writer, L"\\\\");
      PutText(writer, path + root.at, PartEnd(path, root.at, length) - root.at);
      PutChar(writer, L'\\');
      PutText(writer, path + root.shareAt, root.end - root.shareAt);
      break;
    case Root::kAsWritten:
      if (root.end <= 4) writer.overflow = true;  // "\\.\" and no name: no folder either
      PutText(writer, path, root.end);
      break;
  }
  landed.root = landed.length = writer.length;
  landed.form = root.form;
  if (!writer.overflow && LandParts(landed, path, root.end, length)) return true;
  landed.text[0] = 0;
  landed.root = landed.length = 0;
  return false;
}

bool LandPart(LandedPath& landed, const wchar_t* part, size_t length) {
  if (length == 0 || (length == 1 && part[0] == L'.')) return true;
  wchar_t* text = landed.text;
  if (length == 2 && part[0] == L'.' && part[1] == L'.') {
    size_t last = landed.length;  // where the last part kept starts, at its separator
    while (last > landed.root && text[last] != L'\\') --last;
    bool lastIsDots = landed.length - last == 3 && text[last + 1] == L'.' && text[last + 2] == L'.';
    if (landed.length > landed.root && !lastIsDots) {
      landed.length = last;
      text[last] = 0;
      return true;
    }
    if (!IsRelative(landed)) return true;  // nothing below the root to take back
  }
  if (landed.length + 1 + length >= std::size(landed.text)) {
    text[0] = 0;
    return false;
  }
  text[landed.length] = L'\\';
  wmemcpy(text + landed.length + 1, part, length);
  landed.length += 1 + length;
  text[landed.length] = 0;
  return true;
}

bool LandName(const LandedPath& directory, const wchar_t* name, size_t length, LandedPath& landed) {
  Root root = RootOf(name, length);
  if (root.kind == Root::kRelative || (root.kind == Root::kFromRoot && IsRelative(directory)))
    StartAs(landed, directory, directory.length);
  else if (root.kind == Root::kFromRoot)
    StartAs(landed, directory, directory.root);
  else
    return Land(name, length, landed);
  return LandParts(landed, name, 0, length);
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

bool IsSameLanding(const LandedPath& first, const LandedPath& second) {
  return first.length == second.length && first.root == second.root &&
         wmemcmp(first.text, second.text, first.length) == 0;
}

void CopyLanding(LandedPath& to, const LandedPath& from) {
  StartAs(to, from, from.length);
}

bool SameRoot(const LandedPath& first, const LandedPath& second) {
  return first.root == second.root && StartsWith(first.text, first.root, second.text, second.root);
}

bool WritePath(const LandedPath& landed, wchar_t* out, size_t capacity) {
  return Write(landed, false, out, capacity);
}

bool WriteLookUpPath(const LandedPath& landed, wchar_t* out, size_t capacity) {
  if (landed.form != PathForm::kLong && Write(landed, false, out, capacity) &&
      wcslen(out) < kPathCapacity)
    return true;
  return Write(landed, true, out, capacity);
}

bool IsReachable(const wchar_t* path) {
  return wcslen(path) < kPathCapacity || IsAbsolutePath(path);
}
