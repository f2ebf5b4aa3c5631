// Bounded text helpers for the fixed-capacity fields of sarvik's records. One verb a contract:
// Copy into a field of sarvik's own (cut, always terminated); Fill a host's field (zeros to its
// end, no terminator when the text fills it); Put into a FieldWriter (which notes an overflow);
// Form a whole field from pieces (empty, and false, when they do not fit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

// Copies at most capacity - 1 characters of `source` and always terminates. Returns the count
// copied.
inline size_t CopyText(wchar_t* destination, size_t capacity, const wchar_t* source) {
  if (capacity == 0) return 0;
  size_t count = 0;
  while (count + 1 < capacity && source[count] != 0) {
    destination[count] = source[count];
    ++count;
  }
  destination[count] = 0;
  return count;
}

template <size_t N>
size_t CopyText(wchar_t (&destination)[N], const wchar_t* source) {
  return CopyText(destination, N, source);
}

// Fills a host field the way the host expects: the text, then zeros to the end of the field; a
// text that fills the field gets no terminator.
inline void FillField(wchar_t* destination, size_t capacity, const wchar_t* source) {
  size_t count = 0;
  for (; count < capacity && source[count] != 0; ++count) destination[count] = source[count];
  for (; count < capacity; ++count) destination[count] = 0;
}

// Builds a terminated text in a fixed field. What does not fit is cut, and `overflow` says so,
// so the caller decides whether a cut text is acceptable.
struct FieldWriter {
  wchar_t* field;
  size_t capacity;  // characters, terminator included; at least 1
  size_t length;
  bool overflow;
};

inline FieldWriter StartField(wchar_t* field, size_t capacity) {
  field[0] = 0;
  return FieldWriter{field, capacity, 0, false};
}

template <size_t N>
FieldWriter StartField(wchar_t (&field)[N]) {
  return StartField(field, N);
}

inline void PutChar(FieldWriter& writer, wchar_t character) {
  if (writer.length + 1 >= writer.capacity) {
    writer.overflow = true;
    return;
  }
  writer.field[writer.length++] = character;
  writer.field[writer.length] = 0;
}

// Puts at most `count` characters of `text`, stopping at its terminator.
inline void PutText(FieldWriter& writer, const wchar_t* text, size_t count = SIZE_MAX) {
  if (writer.overflow) return;
  size_t n = count == SIZE_MAX ? wcslen(text) : wcsnlen(text, count);
  size_t room = writer.capacity - 1 - writer.length;
  if (n > room) {
    n = room;
    writer.overflow = true;
  }
#if defined(__GNUC__) && !defined(__clang__)
// GCC does not see that n stops at the text's terminator, and takes a short literal for a short
// read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
  memcpy(writer.field + writer.length, text, n * sizeof(wchar_t));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  writer.length += n;
  writer.field[writer.length] = 0;
}

inline void PutDecimal(FieldWriter& writer, int32_t value) {
  wchar_t digits[12];
  size_t n = 0;
  // Work on the magnitude as unsigned so INT32_MIN needs no special case.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[n++] = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) PutChar(writer, L'-');
  while (n > 0) PutChar(writer, digits[--n]);
}
