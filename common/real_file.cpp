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

bool SameText(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
  if (aLength != bLength) return false;
  for (size_t i = 0; i < aLength; ++i)
    if (towlower(static_cast<wint_t>(a[i])) != towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

// "\\.\" and "\\?\" (either separator, or the name ending there) and "\??\": the system takes
// what follows to a device, or literally.
bool IsDevicePath(const wchar_t* text, size_t length) {
  if (length >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]))
    return PartEnd(text, 2, length) == 3 && (text[2] == L'.' || text[2] == L'?');
  return length >= 3 && IsSeparator(text[0]) && text[1] == L'?' && text[2] == L'?' &&
         (length == 3 || IsSeparator(text[3]));
}

// A DOS device's name, which the system opens in any folder and with any extension: "CON",
// "nul.txt", "COM1.log" (the superscript digits count as digits there).
bool IsDeviceName(const wchar_t* part, size_t length) {
  size_t stem = 0;
  while (stem < length && part[stem] != L'.') ++stem;
  while (stem > 0 && part[stem - 1] == L' ') --stem;
  if (stem != 3 && stem != 4 && stem != 6 && stem != 7) return false;
  // Every device's name starts with one of these letters (most parts are let go here).
  wchar_t first = part[0] < 0x80 ? static_cast<wchar_t>(part[0] | 0x20)
                                 : static_cast<wchar_t>(towlower(static_cast<wint_t>(part[0])));
  if (first != L'a' && first != L'c' && first != L'l' && first != L'n' && first != L'p')
    return false;
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
    if (SameText(part, stem, device, wcslen(device))) return true;
  if (stem != 4 || !(SameText(part, 3, L"COM", 3) || SameText(part, 3, L"LPT", 3))) return false;
  wchar_t digit = part[3];
  return (digit >= L'1' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
}

// What no Windows file name holds (a colon past a drive's included).
bool IsForbidden(wchar_t c) {
  switch (c) {
    case L'"': case L'<': case L'>': case L'|': case L'?': case L'*': case L':':
      return true;
    default:
      return c < 0x20;
  }
}

// Refuses by the text alone, before anything is looked up: a device or long-form path, a device's
// name as any part, and what no Windows file name holds (so no part of a real path can end the
// quotes an entry's command puts around it). `plain` when the name is relative and every part a
// name (no "." or ".."): such a name lands below the directory as printed.
Refusal RefusalOfText(const wchar_t* file, size_t length, bool& plain) {
  plain = false;
  if (IsDevicePath(file, length)) return Refusal::kDevice;
  size_t drive = length >= 3 ? DriveColonEnd(file) : 0;
  bool device = false, dots = false;
  // One pass: each character, and each part as its end is reached.
  for (size_t at = drive, end = drive; end <= length; ++end) {
    if (end < length && !IsSeparator(file[end])) {
      if (IsForbidden(file[end])) return Refusal::kCharacter;
      continue;
    }
    size_t n = end - at;
    if (IsDots(file + at, n, 1) || IsDots(file + at, n, 2)) {
      dots = true;
    } else if (n > 0) {
      // The system drops a part's last dots and blanks: such a name stands for another.
      if (file[end - 1] == L'.' || file[end - 1] == L' ') return Refusal::kCharacter;
      device = device || IsDeviceName(file + at, n);
    }
    at = end + 1;
  }
  if (device) return Refusal::kDevice;
  // A name whose last part is empty names a folder, no file; and its closing backslash would
  // escape the quote an entry's command puts after it.
  if (length == 0 || IsSeparator(file[length - 1])) return Refusal::kCharacter;
  plain = drive == 0 && !IsSeparator(file[0]) && !dots;
  return Refusal::kNone;
}

Refusal RefusalOfText(const wchar_t* file, size_t length) {
  bool plain;
  return RefusalOfText(file, length, plain);
}

// Where the name's parts below its root start: after a drive, a server and its share, or the
// separator of a name from the root.
size_t PartsStart(const wchar_t* file, size_t length) {
  if (length >= 3 && DriveColonEnd(file) != 0) return 3;
  if (length >= 2 && IsSeparator(file[0]) && IsSeparator(file[1])) {
    size_t at = 2;
    for (int name = 0; name < 2; ++name) {
      while (at < length && IsSeparator(file[at])) ++at;
      at = PartEnd(file, at, length);
    }
    return at;
  }
  return length >= 1 && IsSeparator(file[0]) ? 1 : 0;
}

// The next word of the search words from `at`: blanks part words outside double quotes, which
// belong to no word. False after the last.
bool NextWord(const wchar_t* words, size_t& at, wchar_t (&word)[kPathCapacity], size_t& length) {
  while (words[at] == L' ' || words[at] == L'\t') ++at;
  if (words[at] == 0) return false;
  FieldWriter w = StartField(word);
  for (bool quoted = false; words[at] != 0 && (quoted || (words[at] != L' ' && words[at] != L'\t'));
       ++at) {
    if (words[at] == L'"')
      quoted = !quoted;
    else
      PutChar(w, words[at]);
  }
  length = w.overflow ? 0 : w.length;  // too long to name a place a name fits in
  return true;
}

// An option of grep's or ripgrep's ("-i", "--glob=x") or of findstr's ("/N", "/C:text").
bool IsOption(const wchar_t* word, size_t length) {
  if (length == 0) return false;
  return word[0] == L'-' ||
         (word[0] == L'/' && length >= 2 && word[1] != L'/' && (length == 2 || word[2] == L':'));
}

// Whether the option gives the tool its pattern, so that no other word is the pattern;
// `valueFollows` when the pattern is the next word ("-e PATTERN", "--file FILE").
bool GivesPattern(const wchar_t* word, size_t length, bool& valueFollows) {
  valueFollows = false;
  if (length >= 3 && word[0] == L'/' && word[2] == L':')
    return wcschr(L"CcGg", word[1]) != nullptr;  // findstr's /C:text and /G:file
  for (const wchar_t* option : {L"--regexp", L"--file"}) {
    size_t n = wcslen(option);
    if (length >= n && wcsncmp(word, option, n) == 0 && (length == n || word[n] == L'=')) {
      valueFollows = length == n;
      return true;
    }
  }
  if (length >= 2 && word[0] == L'-' && (word[1] == L'e' || word[1] == L'f')) {
    valueFollows = length == 2;
    return true;
  }
  return false;
}

// The length of the place a search word names, 0 when it names none: an option names no place,
// and a last part with a wildcard ("..\lib\*.c") stands for the files of its folder.
size_t PlaceInWord(const wchar_t* word, size_t length) {
  if (IsOption(word, length)) return 0;
  size_t partStart = length;
  while (partStart > 0 && !IsSeparator(word[partStart - 1])) --partStart;
  if (wcscspn(word + partStart, L"*?") < length - partStart) return partStart;
  return length;
}

bool SameRoot(const LandedPath& a, const LandedPath& b) {
  return a.root == b.root && SameText(a.text, a.root, b.text, b.root);
}

// Calls `visit` with where each place the search words name lands, until it returns false: the
// words after the program and the tool's pattern, among the search words (see NameScope).
template <class Visit>
void ForEachNamedPlace(const NameScope& scope, Visit visit) {
  if (scope.commandLine == nullptr || scope.searchWords == nullptr) return;
  const size_t wordsAt = static_cast<size_t>(scope.searchWords - scope.commandLine);
  wchar_t word[kPathCapacity];
  size_t length = 0;
  bool program = true, pattern = false, patternNext = false;
  for (size_t at = 0; NextWord(scope.commandLine, at, word, length);) {
    bool option = IsOption(word, length), follows = false;
    if (program || patternNext) {
      program = patternNext = false;
      continue;
    }
    if (option && GivesPattern(word, length, follows)) {
      pattern = true;
      patternNext = follows;
      continue;
    }
    if (!option && !pattern) {
      pattern = true;  // the first word that is no option: what the tool searches for
      continue;
    }
    if (at <= wordsAt) continue;  // the program's own words
    size_t place = PlaceInWord(word, length);
    wchar_t path[kRealPathCapacity];
    LandedPath landed;
    if (place > 0 && FormRealPath(scope.baseDirectory, word, place, path, std::size(path)) &&
        Land(path, wcslen(path), landed) && !visit(landed))
      return;
  }
}

// Where a path lands among the places a name may stand for.
enum class Where : uint8_t { kDirectory, kNamedPlace, kOutside };

// Where the path lands; `knownRoot` whether a place stands on its root (its drive or share).
Where WhereLands(const NameScope& scope, const LandedPath& base, const LandedPath& path,
                 bool* knownRoot = nullptr) {
  if (LiesWithin(path, base)) return Where::kDirectory;
  bool named = false;
  bool root = SameRoot(path, base);
  ForEachNamedPlace(scope, [&](const LandedPath& place) {
    named = LiesWithin(path, place);
    root = root || SameRoot(path, place);
    return !named;
  });
  if (knownRoot != nullptr) *knownRoot = root;
  return named ? Where::kNamedPlace : Where::kOutside;
}

// Whether a place lies within the path: the path is the directory, a named place, or a folder
// above one of them.
bool HoldsAPlace(const NameScope& scope, const LandedPath& base, const LandedPath& path) {
  bool holds = LiesWithin(base, path);
  if (!holds)
    ForEachNamedPlace(scope,
                      [&](const LandedPath& place) { return !(holds = LiesWithin(place, path)); });
  return holds;
}

// The folders a name passes or takes back, each looked up once for the name, however often it
// comes back to one.
struct Folders {
  Folders(const NameScope& nameScope, const FileSystem& fileSystem)
      : scope(nameScope), files(fileSystem) {}
  const NameScope& scope;
  const FileSystem& files;
  // Where the directory lands, once a name needs it: a plain name does not.
  const LandedPath& Base() {
    if (!baseLanded && !Land(scope.baseDirectory, wcslen(scope.baseDirectory), base))
      base.text[0] = 0;
    baseLanded = true;
    return base;
  }
  LandedPath base;
  bool baseLanded = false;
  LandedPath known[4];  // where each folder landed: the path asked for
  bool exists[4];
  size_t count = 0;
  size_t next = 0;  // the entry the next folder replaces once all are used
};

// Whether the folder where `landed` lands exists.
bool IsFolderAt(Folders& folders, const LandedPath& landed) {
  for (size_t i = 0; i < folders.count; ++i)
    if (wcscmp(folders.known[i].text, landed.text) == 0) return folders.exists[i];
  // A relative path is asked for without the mark of its root.
  bool relative = landed.root == 1 && landed.text[0] == L'.' && landed.length > 1;
  FileFacts facts;
  bool exists = LookUpPath(folders.files, landed.text + (relative ? 2 : 0), facts) &&
                (facts.attributes & kDirectoryAttribute);
  size_t slot = folders.count < std::size(folders.known) ? folders.count++ : folders.next++;
  folders.next %= std::size(folders.known);
  folders.known[slot] = landed;
  folders.exists[slot] = exists;
  return exists;
}

// Each ".." must take back a folder that exists: the system folds "x\.." away by the text alone,
// so "x¥..¥a" printed in code page 932 would stand for another file through a folder that is not
// there. A ".." with nothing below the root to take back is left to where the name lands.
Refusal RefusalOfClimbs(Folders& folders, const wchar_t* file, size_t length) {
  size_t start = PartsStart(file, length);
  // From the first dot on: most names have one only, before their extension.
  const wchar_t* dot = start < length ? wmemchr(file + start, L'.', length - start) : nullptr;
  size_t dots = dot != nullptr ? static_cast<size_t>(dot - file) : length;
  while (dots + 1 < length && !(file[dots] == L'.' && file[dots + 1] == L'.')) ++dots;
  if (dots + 1 >= length) return Refusal::kNone;  // no "..": nothing climbs
  // Where the name has landed so far, part by part from its root: a ".." takes back the folder
  // it stands in.
  wchar_t root[kRealPathCapacity];
  LandedPath landed;
  if (!FormRealPath(folders.scope.baseDirectory, file, start, root, std::size(root)) ||
      !Land(root, wcslen(root), landed))
    return Refusal::kNone;
  size_t depth = 0;  // the name's own parts not yet taken back
  for (size_t at = start; at < length; ++at) {
    size_t end = PartEnd(file, at, length);
    if (IsDots(file + at, end - at, 2)) {
      if (depth > 0 && !IsFolderAt(folders, landed)) return Refusal::kClimb;
      depth -= depth > 0 ? 1 : 0;
    } else if (end > at && !IsDots(file + at, end - at, 1)) {
      ++depth;
    }
    if (!LandPart(landed, file + at, end - at)) return Refusal::kNone;
    at = end;
  }
  return Refusal::kNone;
}

// Judges a reading of the name and looks it up: refused by its text, landing outside the places
// or climbing out of a folder that is not there, it is never looked up.
Refusal Judge(Folders& folders, const wchar_t* file, size_t length, RealFile& real, Where& where) {
  bool plain = false;
  Refusal refusal = RefusalOfText(file, length, plain);
  if (refusal != Refusal::kNone) return refusal;
  const wchar_t* base = folders.scope.baseDirectory;
  // A directory on a drive, from the root or relative keeps its root whatever parts follow; one
  // from two separators may not (under "\\server" alone a name's first part is the share; the
  // long form takes "/" literally), nor the root alone (it and the joining backslash would make
  // a server's two): names below those are landed as any other.
  bool keepsItsRoot = base[0] != 0 && !(IsSeparator(base[0]) && IsSeparator(base[1])) &&
                      !(IsSeparator(base[0]) && base[1] == 0);
  if (plain && keepsItsRoot) {
    // Below the directory as printed: joined, with nothing to fold or judge.
    FieldWriter w = StartField(real.path);
    PutText(w, base);
    PutChar(w, L'\\');
    PutText(w, file, length);
    if (w.overflow) {
      real.path[0] = 0;
      return Refusal::kNone;  // too long to reach: missing
    }
    where = Where::kDirectory;
    real.found = w.length < kPathCapacity
                     ? folders.files.lookUp(folders.files.user, real.path, &real.facts)
                     : LookUpPath(folders.files, real.path, real.facts);
    return Refusal::kNone;
  }
  if (!FormRealPath(folders.scope.baseDirectory, file, length, real.path, std::size(real.path)))
    return Refusal::kNone;  // too long to reach: missing
  LandedPath landed;
  bool knownRoot = false;
  if (!Land(real.path, wcslen(real.path), landed)) return Refusal::kNone;
  where = WhereLands(folders.scope, folders.Base(), landed, &knownRoot);
  if (where == Where::kOutside) {
    bool server = length >= 2 && IsSeparator(file[0]) && IsSeparator(file[1]);
    return server && !knownRoot ? Refusal::kServer : Refusal::kOutside;
  }
  refusal = RefusalOfClimbs(folders, file, length);
  if (refusal == Refusal::kNone) real.found = LookUpPath(folders.files, real.path, real.facts);
  return refusal;
}

// The name with yen signs from a folder depth on: each backslash before it a separator, each one
// after it a ¥ (slashes, which no ¥ became, stay separators). The depths are the name's start,
// where its root and its leading "." and ".." parts end, and after each folder inside the places
// that the name passes from there; the deepest is tried first.
bool FindYenReading(Folders& folders, const wchar_t* file, size_t length, RealFile& real) {
  const LandedPath& base = folders.Base();
  size_t at = PartsStart(file, length);
  for (;;) {  // the leading "." and ".." parts
    while (at < length && IsSeparator(file[at])) ++at;
    size_t end = PartEnd(file, at, length);
    if (end == length || !(IsDots(file + at, end - at, 1) || IsDots(file + at, end - at, 2))) break;
    at = end;
  }
  size_t depths[kPathCapacity];
  size_t count = 0;
  depths[count++] = 0;  // a root, a "." or ".." of the name may hold yen signs too
  if (at > 0) depths[count++] = at;
  for (;;) {
    size_t end = PartEnd(file, at, length);
    if (end == length || IsDots(file + at, end - at, 1) || IsDots(file + at, end - at, 2)) break;
    // A folder refused by its text (a device's name among them) is never asked for.
    if (RefusalOfText(file, end) != Refusal::kNone) break;
    wchar_t path[kRealPathCapacity];
    LandedPath prefix;
    if (!FormRealPath(folders.scope.baseDirectory, file, end, path, std::size(path)) ||
        !Land(path, wcslen(path), prefix))
      break;
    at = end;
    while (at < length && IsSeparator(file[at])) ++at;
    // The directory, a named place and the folders above them are the user's: only a folder
    // inside them is looked up.
    bool inside = WhereLands(folders.scope, base, prefix) != Where::kOutside;
    if (HoldsAPlace(folders.scope, base, prefix)) {
      if (inside) depths[count++] = at;
    } else if (inside && IsFolderAt(folders, prefix)) {
      depths[count++] = at;
    } else {
      break;
    }
  }
  while (count > 0) {
    size_t from = depths[--count];
    if (wmemchr(file + from, L'\\', length - from) == nullptr) continue;  // as printed
    wchar_t name[kPathCapacity];
    FieldWriter w = StartField(name);
    PutText(w, file, from);
    for (size_t i = from; i < length; ++i) PutChar(w, file[i] == L'\\' ? kYen : file[i]);
    Where where = Where::kOutside;
    real.found = false;
    if (!w.overflow && Judge(folders, name, w.length, real, where) == Refusal::kNone &&
        real.found) {
      real.refusal = Refusal::kNone;
      return true;
    }
  }
  real.path[0] = 0;
  real.facts = kMissingFile;
  real.found = false;
  return false;
}

// The look-ups one printed name may cost, whatever it repeats, climbs or nests: past them the file
// system is not asked, and the name is taken for missing (a climb through a folder not looked up
// for refused).
constexpr int kLookUpsPerName = 8;

struct LookUpBudget {
  const FileSystem& files;
  int left;
};

bool LookUpWithinBudget(void* user, const wchar_t* path, FileFacts* facts) {
  auto& budget = *static_cast<LookUpBudget*>(user);
  if (budget.left == 0) return false;
  --budget.left;
  return budget.files.lookUp(budget.files.user, path, facts);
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
  LookUpBudget budget = {files, kLookUpsPerName};
  const FileSystem budgeted = {&budget, LookUpWithinBudget};
  Folders folders(scope, budgeted);
  Where where = Where::kOutside;
  Refusal refusal = Judge(folders, file, length, real, where);
  // A name found as printed, in the directory or a named place, is the tool's file: a reading
  // with yen signs is tried only for one refused or missing.
  if (refusal != Refusal::kNone || !real.found) {
    // The printed reading, kept while another is tried.
    RealFile printed = real;
    if (scope.yenSigns && FindYenReading(folders, file, length, real)) return;
    real = printed;
  }
  if (refusal != Refusal::kNone) {
    real.path[0] = 0;
    real.facts = kMissingFile;
    real.found = false;
  }
  real.refusal = refusal;
}
