#include "search/entry_text.h"

namespace {

bool IsControl(wchar_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

bool IsBlank(wchar_t c) {
  return c == L' ' || IsControl(c);
}

bool IsHighSurrogate(wchar_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

// The character as a name shows it: the characters a file name cannot hold by their full-width
// forms, a control character as a blank.
wchar_t Shown(wchar_t c) {
  switch (c) {
    case L'<':
      return 0xFF1C;
    case L'>':
      return 0xFF1E;
    case L'"':
      return 0xFF02;
    case L'|':
      return 0xFF5C;
    case L'?':
      return 0xFF1F;
    case L'*':
      return 0xFF0A;
    default:
      return IsControl(c) ? L' ' : c;
  }
}

}  // namespace

void PutEntryText(wchar_t (&name)[kPathCapacity], size_t nameLength, const wchar_t* text,
                  size_t length) {
  size_t first = 0;
  while (first < length && IsBlank(text[first])) ++first;
  while (length > first && IsBlank(text[length - 1])) --length;
  const size_t last = kPathCapacity - 1;  // the most characters a name holds
  if (first == length || nameLength + 3 > last) return;
  size_t at = nameLength;
  name[at++] = L':';
  name[at++] = L' ';
  bool cut = at + (length - first) > last;
  size_t end = cut ? first + (last - 1 - at) : length;
  for (size_t i = first; i < end; ++i) name[at++] = Shown(text[i]);
  if (cut) {
    if (IsHighSurrogate(name[at - 1])) --at;  // its other half is cut off
    name[at++] = kCutMark;
  }
  name[at] = 0;
}
