// The places a printed name may land in: the quoted directory, and the paths the user wrote for
// the tool. On the command line as run, the first word is the program and the first word after it
// that is no option is the tool's pattern, unless an option gave it ("-e", "--regexp", "-f",
// "--file", "/C:", "/G:"); of the words after the pattern, those among the search words that are
// no options name places (the program's own words, GrepCommand's, name none). Landed once when
// the search opens, and kept with it.
#pragma once

#include <cstddef>

#include "search/landed_path.h"

// The most places kept besides the directory. A place inside the directory or inside another is
// not kept: it adds nothing. A search naming more places outside them lists the names found
// beyond these as outside: never wider, only narrower.
constexpr size_t kNamedPlaceCapacity = 16;

struct NamedPlaces {
  LandedPath directory;
  bool directoryLanded;  // false for a directory that no name can stand in ("\\server" alone)
  // The directory as written, and whether a plain relative name ("sub\a.c") is written as it
  // lands by joining it to this with a backslash.
  wchar_t directoryPath[kRealPathCapacity];
  size_t directoryPathLength;
  bool joinsPlainly;
  LandedPath places[kNamedPlaceCapacity];
  size_t count;
};

// `searchWordsAt`: where the search words start in the command line.
void LandPlaces(const wchar_t* baseDirectory, const wchar_t* commandLine, size_t searchWordsAt,
                NamedPlaces& places);

// Whether the path lands in the directory or a named place; `knownRoot` whether a place stands on
// its root (its drive or share).
bool LandsInAPlace(const NamedPlaces& places, const LandedPath& path, bool* knownRoot = nullptr);

// Whether a place lies within the path: the path is the directory, a named place, or a folder
// above one of them.
bool HoldsAPlace(const NamedPlaces& places, const LandedPath& path);
