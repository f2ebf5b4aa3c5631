#include "search/named_places.h"

#include <cwchar>
#include <iterator>

#include "common/fixed_text.h"
#include "common/path.h"

namespace {

// The next word of the command line from `at`: blanks part words outside double quotes, which
// belong to no word. False after the last.
bool NextWord(const wchar_t* words, size_t& at, wchar_t (&word)[kPathCapacity], size_t& length) {
  while (words[at] == L' ' || words[at] == L'\t') ++at;
  if (words[at] == 0) return false;
  FieldWriter writer = StartField(word);
  for (bool quoted = false; words[at] != 0 && (quoted || (words[at] != L' ' && words[at] != L'\t'));
       ++at) {
    if (words[at] == L'"')
      quoted = !quoted;
    else
      PutChar(writer, words[at]);
  }
  length = writer.overflow ? 0 : writer.length;  // too long to name a place a name fits in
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

// Keeps a place unless the directory or a kept place holds it; drops the kept places it holds.
void Keep(NamedPlaces& places, const LandedPath& place) {
  if (LiesWithin(place, places.directory)) return;
  for (size_t i = 0; i < places.count; ++i)
    if (LiesWithin(place, places.places[i])) return;
  size_t kept = 0;
  for (size_t i = 0; i < places.count; ++i)
    if (!LiesWithin(places.places[i], place)) places.places[kept++] = places.places[i];
  places.count = kept;
  if (places.count < std::size(places.places)) places.places[places.count++] = place;
}

}  // namespace

void LandPlaces(const wchar_t* baseDirectory, const wchar_t* commandLine, size_t searchWordsAt,
                NamedPlaces& places) {
  places.count = 0;
  places.joinsPlainly = false;
  places.directoryPathLength = 0;
  LandedPath& directory = places.directory;
  places.directoryLanded = Land(baseDirectory, wcslen(baseDirectory), directory);
  if (!places.directoryLanded ||
      !WritePath(directory, places.directoryPath, std::size(places.directoryPath)))
    return;  // no name stands in it
  places.directoryPathLength = wcslen(places.directoryPath);
  if (directory.root == 2 && directory.length == 2 && directory.text[1] == L':')
    --places.directoryPathLength;  // a drive's root: "C:\" and "a.c" join as "C:\a.c"
  // Not the long form, which takes "/" literally, nor a root alone ("\" or "."), which lands
  // otherwise.
  places.joinsPlainly = directory.form != PathForm::kLong && directory.length > 0 &&
                        !(directory.length == 1 && directory.text[0] == L'.');
  if (commandLine == nullptr) return;
  bool program = true, pattern = false, patternNext = false;
  wchar_t word[kPathCapacity];
  size_t length = 0;
  for (size_t at = 0; NextWord(commandLine, at, word, length);) {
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
    if (at <= searchWordsAt) continue;  // the program's own words
    size_t place = PlaceInWord(word, length);
    LandedPath landed;
    if (place > 0 && LandName(places.directory, word, place, landed)) Keep(places, landed);
  }
}

bool LandsInAPlace(const NamedPlaces& places, const LandedPath& path, bool* knownRoot) {
  if (places.directoryLanded && LiesWithin(path, places.directory)) return true;
  bool root = places.directoryLanded && SameRoot(path, places.directory);
  bool inside = false;
  for (size_t i = 0; i < places.count && !inside; ++i) {
    inside = LiesWithin(path, places.places[i]);
    root = root || SameRoot(path, places.places[i]);
  }
  if (knownRoot != nullptr) *knownRoot = root;
  return inside;
}

bool HoldsAPlace(const NamedPlaces& places, const LandedPath& path) {
  if (places.directoryLanded && LiesWithin(places.directory, path)) return true;
  for (size_t i = 0; i < places.count; ++i)
    if (LiesWithin(places.places[i], path)) return true;
  return false;
}
