#include "search/log_line.h"

#include <cstring>

#include "common/file_line.h"

namespace {

bool IsDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

// Where the digits ending before `end` start; `end` where there are none.
size_t DigitsBefore(const char* text, size_t end) {
  while (end > 0 && IsDigit(text[end - 1])) --end;
  return end;
}

bool StartsWith(const char* text, size_t length, const char* prefix) {
  size_t prefixLength = strlen(prefix);
  return length >= prefixLength && memcmp(text, prefix, prefixLength) == 0;
}

// MSBuild's "N>" before each line of a build that runs several projects. No file name holds ">".
size_t ProjectPrefix(const char* line, size_t length) {
  size_t digits = 0;
  while (digits < length && IsDigit(line[digits])) ++digits;
  return digits > 0 && digits < length && line[digits] == '>' ? digits + 1 : 0;
}

}  // namespace

bool IsIncludeChain(const char* line, size_t length) {
  if (StartsWith(line, length, "In file included from ")) return true;
  size_t blanks = 0;
  while (blanks < length && line[blanks] == ' ') ++blanks;
  return blanks > 0 && StartsWith(line + blanks, length - blanks, "from ");
}

size_t ShapeMsvcLine(const char* line, size_t length, char* shaped) {
  size_t start = ProjectPrefix(line, length);
  line += start;
  length -= start;
  size_t colon = FirstColon(line, length);
  if (colon == length || colon < 4 || line[colon - 1] != ')') return 0;
  size_t close = colon - 1;
  size_t second = DigitsBefore(line, close);  // the column's, or the line number's
  if (second == close) return 0;
  size_t first = second;
  if (line[second - 1] == ',') {
    first = DigitsBefore(line, second - 1);
    if (first == second - 1) return 0;
  }
  size_t open = first - 1;
  if (first == 0 || line[open] != '(' || open == 0) return 0;
  // "file" ":" "line" [":" "column"] and the rest from the colon on.
  size_t at = 0;
  memcpy(shaped, line, open);
  at += open;
  shaped[at++] = ':';
  memcpy(shaped + at, line + first, close - first);
  if (first != second) shaped[at + (second - 1 - first)] = ':';
  at += close - first;
  memcpy(shaped + at, line + colon, length - colon);
  return at + length - colon;
}
