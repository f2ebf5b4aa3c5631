#include "common/real_file.h"

#include <cwchar>
#include <cwctype>
#include <iterator>

#include "common/fixed_text.h"
#include "common/path.h"
#include "common/real_path.h"

namespace {

constexpr uint32_t kDirectoryAttribute = 0x10;  // FILE_ATTRIBUTE_DIRECTORY
constexpr wchar_t kYen = 0x00A5;

bool IsDots(const wchar_t* part, size_t length, size_t dots) {
  if (length != dots) return false;
  for (size_t i = 0; i < length; ++i)
    if (part[i] != L'.') return false;
  return true;
}

// Where the part starting at `at` ends: at the next separator, or at `length`.
size_t PartEnd(const wchar_t* text, size_t at, size_t length) {
  while (at < length && !IsSeparator(text[at])) ++at;
  return at;
}

// "\\.\" and "\\?\" (either separator, or the name ending there) and "\??\": the system takes
// what follows to a device, or literally.
bool IsDevicePath(const wchar_t* text, size_t length) {
  if (length >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]))
    return PartEnd(text, 2, length) == 3 && (text[2] == L'.' || text[2] == L'?');
  return length >= 3 && IsSeparator(text[0]) && text[1] == L'?' && text[2] == L'?' &&
         (length == 3 || IsSeparator(text[3]));
}

// A server and its share, as a UNC name gives them after its two separators.
struct Share {
  const wchar_t* server;
  size_t serverLength;
  const wchar_t* name;
  size_t nameLength;
  size_t end;  // where the share's name ends
};

// A name in a UNC path ends at a separator, or at one of `stops` (a command line's quote, and
// its blank unless the path was quoted).
size_t NameLength(const wchar_t* text, size_t length, const wchar_t* stops) {
  size_t n = 0;
  while (n < length && text[n] != 0 && !IsSeparator(text[n]) && wcschr(stops, text[n]) == nullptr)
    ++n;
  return n;
}

// The share of the text after a UNC name's two separators.
Share ShareAt(const wchar_t* text, size_t length, const wchar_t* stops = L"") {
  Share share = {text, NameLength(text, length, stops), nullptr, 0, 0};
  size_t at = share.serverLength;
  if (at < length && IsSeparator(text[at])) {
    share.name = text + at + 1;
    share.nameLength = NameLength(share.name, length - at - 1, stops);
    at += 1 + share.nameLength;
  }
  share.end = at;
  return share;
}

bool SameText(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
  if (aLength != bLength) return false;
  for (size_t i = 0; i < aLength; ++i)
    if (towlower(static_cast<wint_t>(a[i])) != towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

bool SameShare(const Share& a, const Share& b) {
  return a.nameLength > 0 && SameText(a.server, a.serverLength, b.server, b.serverLength) &&
         SameText(a.name, a.nameLength, b.name, b.nameLength);
}

// The share the quoted directory stands on: "\\server\share\...", or its long or device form
// ("\\?\UNC\server\share\...", "\\.\UNC\server\share\..."). False when it stands on none.
bool BaseShare(const wchar_t* base, Share& share) {
  size_t length = wcslen(base);
  if (length > 8 &&
      (wcsncmp(base, L"\\\\?\\UNC\\", 8) == 0 || wcsncmp(base, L"\\\\.\\UNC\\", 8) == 0)) {
    share = ShareAt(base + 8, length - 8);
    return true;
  }
  if (length < 2 || !IsSeparator(base[0]) || !IsSeparator(base[1]) || IsDevicePath(base, length))
    return false;
  share = ShareAt(base + 2, length - 2);
  return true;
}

// Whether the command line names the share: the user's search may reach a server of its own.
bool NamesShare(const wchar_t* commandLine, const Share& share) {
  if (commandLine == nullptr) return false;
  size_t length = wcslen(commandLine);
  for (size_t i = 0; i + 1 < length; ++i) {
    if (!IsSeparator(commandLine[i]) || !IsSeparator(commandLine[i + 1]) ||
        (i > 0 && IsSeparator(commandLine[i - 1])))
      continue;
    const wchar_t* stops = i > 0 && commandLine[i - 1] == L'"' ? L"\"" : L"\" \t";
    if (SameShare(share, ShareAt(commandLine + i + 2, length - i - 2, stops))) return true;
  }
  return false;
}

// Refuses a device path and a server the user did not name; tells where the name's parts below
// its root start, and whether the name leaves the directory by its root.
Refusal RefusalByText(const NameScope& scope, const wchar_t* file, size_t length, size_t& start,
                      bool& leaves) {
  start = 0;
  if (IsDevicePath(file, length)) return Refusal::kDevice;
  if (length >= 3 && DriveColonEnd(file) != 0) {
    start = 2;  // the user's own search printed it: a file name cannot hold a drive's colon
    return Refusal::kNone;
  }
  if (length >= 2 && IsSeparator(file[0]) && IsSeparator(file[1])) {
    leaves = true;
    Share named = ShareAt(file + 2, length - 2);
    start = 2 + named.end;
    Share base;
    bool onBase = BaseShare(scope.baseDirectory, base) && SameShare(named, base);
    return onBase || NamesShare(scope.commandLine, named) ? Refusal::kNone : Refusal::kServer;
  }
  if (length >= 1 && IsSeparator(file[0])) {
    leaves = true;
    start = 1;
  }
  return Refusal::kNone;
}

// Whether the name's first `end` characters, below the directory, name a folder.
bool IsFolder(const NameScope& scope, const wchar_t* file, size_t end, const FileSystem& files) {
  wchar_t path[kRealPathCapacity];
  FileFacts facts;
  return FormRealPath(scope.baseDirectory, file, end, path, std::size(path)) &&
         LookUpPath(files, path, facts) && (facts.attributes & kDirectoryAttribute) != 0;
}

// Each ".." must take back a folder that exists: the system folds "x\.." away by the text alone,
// so "x\..\..\a" would reach above the directory through a folder that is not there. A ".." with
// nothing to take back climbs above the directory.
Refusal RefusalOfClimbs(const NameScope& scope, const wchar_t* file, size_t length, size_t start,
                        const FileSystem& files, bool& leaves) {
  // From the first dot on: most names have one only, before their extension.
  const wchar_t* dot = start < length ? wmemchr(file + start, L'.', length - start) : nullptr;
  size_t dots = dot != nullptr ? static_cast<size_t>(dot - file) : length;
  while (dots + 1 < length && !(file[dots] == L'.' && file[dots + 1] == L'.')) ++dots;
  if (dots + 1 >= length) return Refusal::kNone;  // no "..": nothing climbs
  size_t ends[kPathCapacity];                     // where each part not yet taken back ends
  size_t depth = 0;
  for (size_t at = start; at < length; ++at) {
    size_t end = PartEnd(file, at, length);
    if (IsDots(file + at, end - at, 2)) {
      if (depth == 0)
        leaves = true;
      else if (!IsFolder(scope, file, ends[--depth], files))
        return Refusal::kClimb;
    } else if (end > at && !IsDots(file + at, end - at, 1)) {
      ends[depth++] = end;
    }
    at = end;
  }
  return Refusal::kNone;
}

// A part a folder inside the directory can have: no separator, no "." or "..".
bool IsPlainName(const wchar_t* part, size_t length) {
  return length > 0 && wmemchr(part, L'/', length) == nullptr && !IsDots(part, length, 1) &&
         !IsDots(part, length, 2);
}

// The name with yen signs, below the folders it names inside the directory: each backslash
// after a folder that exists stays a separator, every later one is a ¥. Found only inside the
// directory: its slashes (which no file name holds) must not climb or start from the root.
bool FindYenReading(const NameScope& scope, const wchar_t* file, size_t length,
                    const FileSystem& files, RealFile& real) {
  if (length >= 3 && DriveColonEnd(file) != 0) return false;
  size_t folders = 0;
  for (;;) {
    const wchar_t* backslash = wmemchr(file + folders, L'\\', length - folders);
    if (backslash == nullptr) return false;  // the rest holds no ¥: it is the name as printed
    size_t end = static_cast<size_t>(backslash - file);
    if (!IsPlainName(file + folders, end - folders) || !IsFolder(scope, file, end, files)) break;
    folders = end + 1;
  }
  if (file[folders] == L'/') return false;
  for (size_t at = folders; at < length; ++at)
    if (wcschr(L":*?\"<>|", file[at]) != nullptr) return false;  // no file name holds them
  for (size_t at = folders; at <= length;) {  // the rest's parts, between its slashes
    size_t end = at;
    while (end < length && file[end] != L'/') ++end;
    if (IsDots(file + at, end - at, 2)) return false;
    at = end + 1;
  }
  wchar_t name[kPathCapacity];
  FieldWriter w = StartField(name);
  PutText(w, file, folders);
  for (size_t at = folders; at < length; ++at) PutChar(w, file[at] == L'\\' ? kYen : file[at]);
  wchar_t path[kRealPathCapacity];
  FileFacts facts;
  if (w.overflow || !FormRealPath(scope.baseDirectory, name, w.length, path, std::size(path)) ||
      !LookUpPath(files, path, facts))
    return false;
  CopyText(real.path, path);
  real.facts = facts;
  real.found = true;
  real.refusal = Refusal::kNone;
  return true;
}

}  // namespace

bool LookUpPath(const FileSystem& files, const wchar_t* path, FileFacts& facts) {
  if (!NeedsLongForm(path)) return files.lookUp(files.user, path, &facts);
  wchar_t longForm[kRealPathCapacity];
  return FormLongPath(path, longForm, std::size(longForm)) &&
         files.lookUp(files.user, longForm, &facts);
}

void FindRealFile(const NameScope& scope, const wchar_t* file, size_t length,
                  const FileSystem& files, RealFile& real) {
  real.path[0] = 0;
  real.facts = kMissingFile;
  real.found = false;
  size_t start = 0;
  bool leaves = false;
  Refusal refusal = RefusalByText(scope, file, length, start, leaves);
  if (refusal == Refusal::kNone &&
      FormRealPath(scope.baseDirectory, file, length, real.path, std::size(real.path))) {
    refusal = RefusalOfClimbs(scope, file, length, start, files, leaves);
    if (refusal == Refusal::kNone) real.found = LookUpPath(files, real.path, real.facts);
  }
  if ((refusal != Refusal::kNone || !real.found || leaves) && scope.yenSigns &&
      FindYenReading(scope, file, length, files, real))
    return;
  if (refusal != Refusal::kNone) real.path[0] = 0;
  real.refusal = refusal;
}
