// What a printed name's text alone tells, before anything is looked up (the first step of the
// name rule, name_rule.h).
#pragma once

#include <cstddef>

#include "search/name_rule.h"

struct TextVerdict {
  Refusal refusal;
  // Where the first part refused by its text starts (the name's length or more when none): the
  // folders before it may be asked for, none from it on.
  size_t refusedAt;
  // Relative, every part a name (no "." or "..", none empty) and every separator a backslash: it
  // lands below the directory as printed.
  bool plain;
};

TextVerdict JudgeText(const wchar_t* file, size_t length);

// Whether the part is "." (dots 1) or ".." (dots 2).
inline bool IsDots(const wchar_t* part, size_t length, size_t dots) {
  return length == dots && part[0] == L'.' && (dots == 1 || part[1] == L'.');
}
