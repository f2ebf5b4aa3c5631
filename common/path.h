// The shapes of path that a search program may print at the start of a result line.
#pragma once

#include <cstddef>

// Either separator: the system reads "\" and "/" alike.
template <class Char>
bool IsSeparator(Char character) {
  return character == '\\' || character == '/';
}

template <class Char>
bool IsDriveLetter(Char character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

// 2 when the text begins with a drive letter, a colon and a separator ("C:\" or "C:/"): the
// drive's colon belongs to the path. 0 otherwise. The text must be terminated, or at least three
// characters long.
template <class Char>
size_t DriveColonEnd(const Char* text) {
  // The colon first: it is what most names do not have there.
  if (text[0] == 0 || text[1] != ':' || !IsSeparator(text[2])) return 0;
  return IsDriveLetter(text[0]) ? 2 : 0;
}

// A path that stands on its own, not below the search's directory: a drive path as above, or a
// UNC name (two separators, as the system reads "\\server" and "//server" alike).
template <class Char>
bool IsAbsolutePath(const Char* text) {
  return DriveColonEnd(text) != 0 || (IsSeparator(text[0]) && IsSeparator(text[1]));
}
