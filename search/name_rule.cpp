#include "search/name_rule.h"

#include <cwchar>
#include <iterator>

#include "common/path.h"
#include "search/landed_path.h"
#include "search/name_text.h"

namespace {

constexpr uint32_t kDirectoryAttribute = 0x10;  // FILE_ATTRIBUTE_DIRECTORY
constexpr wchar_t kYen = 0x00A5;

// Asks for the landed path as the system reaches it.
bool LookUp(const FileSystem& files, const LandedPath& landed, FileFacts& facts) {
  wchar_t path[kRealPathCapacity];
  return WriteLookUpPath(landed, path, std::size(path)) && files.lookUp(files.user, path, &facts);
}

// One name's judging: its places, its file system, and the folders it passes or takes back,
// each looked up once however often the name comes back to it.
struct Folders {
  Folders(const NamedPlaces& namedPlaces, const FileSystem& fileSystem)
      : places(namedPlaces), files(fileSystem) {}
  const NamedPlaces& places;
  const FileSystem& files;
  LandedPath known[4];  // where each folder landed
  bool exists[4];
  size_t count = 0;
  size_t next = 0;  // the entry the next folder replaces once all are used
};

bool IsFolderAt(Folders& folders, const LandedPath& landed) {
  for (size_t i = 0; i < folders.count; ++i)
    if (IsSameLanding(folders.known[i], landed)) return folders.exists[i];
  FileFacts facts;
  bool exists = LookUp(folders.files, landed, facts) && (facts.attributes & kDirectoryAttribute);
  size_t slot = folders.count < std::size(folders.known) ? folders.count++ : folders.next++;
  folders.next %= std::size(folders.known);
  CopyLanding(folders.known[slot], landed);
  folders.exists[slot] = exists;
  return exists;
}

// The look-ups one printed name may cost: past them the file system is not asked, and the name is
// taken for missing (a climb through a folder not looked up for refused).
constexpr size_t kLookUpsPerName = 8;

// The folders a name's ".." take back from its own parts, in order and each once: the system
// folds "x\.." away by the text alone, so "x¥..¥a" printed in code page 932 would stand for
// another file through a folder that is not there. A ".." with nothing of the name's below it to
// take back is left to where the name lands.
struct Climbed {
  LandedPath folders[kLookUpsPerName];
  size_t count;
  bool overflow;  // more folders than a name may look up
};

void Note(Climbed& climbed, const LandedPath& folder) {
  for (size_t i = climbed.count; i > 0; --i)  // the latest first: a name mostly climbs back to it
    if (IsSameLanding(climbed.folders[i - 1], folder)) return;
  if (climbed.count == std::size(climbed.folders))
    climbed.overflow = true;
  else
    CopyLanding(climbed.folders[climbed.count++], folder);
}

// Lands the name part by part from its root, noting the folders its ".." take back.
bool LandNoting(const LandedPath& directory, const wchar_t* file, size_t length, LandedPath& landed,
                Climbed& climbed) {
  climbed.count = 0;
  climbed.overflow = false;
  size_t start = RootEndOf(file, length).parts;
  if (!LandName(directory, file, start, landed)) return false;
  size_t depth = 0;  // the name's own parts not yet taken back
  for (size_t at = start; at < length; ++at) {
    size_t end = PartEnd(file, at, length);
    if (IsDots(file + at, end - at, 2)) {
      if (depth > 0) Note(climbed, landed);
      depth -= depth > 0 ? 1 : 0;
    } else if (end > at && !IsDots(file + at, end - at, 1)) {
      ++depth;
    }
    if (!LandPart(landed, file + at, end - at)) return false;
    at = end;
  }
  return true;
}

// Judges a reading of the name and looks it up: refused by its text, landing outside the places
// or climbing out of a folder that is not there, it is never looked up. Too long to write, it is
// missing.
Refusal Judge(Folders& folders, const wchar_t* file, size_t length, const TextVerdict& text,
              RealFile& real) {
  if (text.refusal != Refusal::kNone) return text.refusal;
  const NamedPlaces& places = folders.places;
  if (!places.directoryLanded) return Refusal::kOutside;
  if (text.plain && places.joinsPlainly &&
      places.directoryPathLength + 1 + length < kPathCapacity) {
    // Below the directory as printed: joined, with nothing to fold or judge.
    wmemcpy(real.path, places.directoryPath, places.directoryPathLength);
    real.path[places.directoryPathLength] = L'\\';
    wmemcpy(real.path + places.directoryPathLength + 1, file, length);
    real.path[places.directoryPathLength + 1 + length] = 0;
    real.found = folders.files.lookUp(folders.files.user, real.path, &real.facts);
    return Refusal::kNone;
  }
  bool server = length >= 2 && IsSeparator(file[0]) && IsSeparator(file[1]);
  LandedPath landed;
  Climbed climbed;
  if (!LandNoting(places.directory, file, length, landed, climbed))
    return server ? Refusal::kServer : Refusal::kNone;  // a server alone, or too long: missing
  if (!WritePath(landed, real.path, std::size(real.path))) return Refusal::kNone;
  bool knownRoot = false;
  if (!LandsInAPlace(places, landed, &knownRoot))
    return server && !knownRoot ? Refusal::kServer : Refusal::kOutside;
  for (size_t i = 0; i < climbed.count; ++i)
    if (!IsFolderAt(folders, climbed.folders[i])) return Refusal::kClimb;
  if (climbed.overflow) return Refusal::kClimb;
  real.found = LookUp(folders.files, landed, real.facts);
  return Refusal::kNone;
}

// The name with yen signs from a folder depth on: each backslash before it a separator, each one
// after it a ¥ (slashes, which no ¥ became, stay separators). The depths are the name's start,
// where its root and its leading "." and ".." parts end, and after each folder inside the places
// that the name passes from there, up to the first part refused by its text; the deepest is
// tried first.
bool FindYenReading(Folders& folders, const wchar_t* file, size_t length, size_t refusedAt,
                    RealFile& real) {
  if (wmemchr(file, L'\\', length) == nullptr) return false;  // no reading but the printed one
  size_t at = RootEndOf(file, length).parts;
  LandedPath prefix;
  bool landed =
      folders.places.directoryLanded && LandName(folders.places.directory, file, at, prefix);
  for (;;) {  // the leading "." and ".." parts
    at = SkipSeparators(file, at, length);
    size_t end = PartEnd(file, at, length);
    if (end == length || !(IsDots(file + at, end - at, 1) || IsDots(file + at, end - at, 2))) break;
    landed = landed && LandPart(prefix, file + at, end - at);
    at = end;
  }
  size_t depths[kPathCapacity];
  size_t count = 0;
  depths[count++] = 0;  // a root, a "." or ".." of the name may hold yen signs too
  if (at > 0) depths[count++] = at;
  while (landed) {
    size_t end = PartEnd(file, at, length);
    if (end == length || at >= refusedAt || IsDots(file + at, end - at, 1) ||
        IsDots(file + at, end - at, 2) || !LandPart(prefix, file + at, end - at))
      break;
    at = SkipSeparators(file, end, length);
    // The directory, a named place and the folders above them are the user's: only a folder
    // inside them is looked up.
    bool inside = LandsInAPlace(folders.places, prefix);
    if (HoldsAPlace(folders.places, prefix)) {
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
    if (length >= std::size(name)) break;
    wmemcpy(name, file, length);
    name[length] = 0;
    for (size_t i = from; i < length; ++i) name[i] = name[i] == L'\\' ? kYen : name[i];
    real.found = false;
    if (Judge(folders, name, length, JudgeText(name, length), real) == Refusal::kNone &&
        real.found) {
      real.refusal = Refusal::kNone;
      return true;
    }
  }
  return false;
}

struct LookUpBudget {
  const FileSystem& files;
  size_t left;
};

bool LookUpWithinBudget(void* user, const wchar_t* path, FileFacts* facts) {
  auto& budget = *static_cast<LookUpBudget*>(user);
  if (budget.left == 0) return false;
  --budget.left;
  return budget.files.lookUp(budget.files.user, path, facts);
}

void Clear(RealFile& real) {
  real.path[0] = 0;
  real.facts = kMissingFile;
  real.found = false;
}

}  // namespace

void FindRealFile(const NameScope& scope, const wchar_t* file, size_t length,
                  const FileSystem& files, RealFile& real) {
  Clear(real);
  LookUpBudget budget = {files, kLookUpsPerName};
  const FileSystem budgeted = {&budget, LookUpWithinBudget};
  Folders folders(*scope.places, budgeted);
  TextVerdict text = JudgeText(file, length);
  Refusal refusal = Judge(folders, file, length, text, real);
  real.refusal = refusal;
  if (refusal == Refusal::kNone && real.found) return;
  if (refusal != Refusal::kNone) Clear(real);
  if (!scope.yenSigns) return;
  // The printed reading, kept while the yen readings are tried.
  RealFile printed = real;
  if (!FindYenReading(folders, file, length, text.refusedAt, real)) real = printed;
}
