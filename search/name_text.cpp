#include "search/name_text.h"

#include <array>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <initializer_list>

#include "common/path.h"
#include "search/landed_path.h"

namespace {

bool SameText(const wchar_t* first, size_t firstLength, const wchar_t* second,
              size_t secondLength) {
  if (firstLength != secondLength) return false;
  for (size_t i = 0; i < firstLength; ++i)
    if (towlower(static_cast<wint_t>(first[i])) != towlower(static_cast<wint_t>(second[i])))
      return false;
  return true;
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

// What a character is to a name, for the first 128: most characters are a name's.
enum Kind : uint8_t { kName, kSeparator, kForbidden };
constexpr std::array<uint8_t, 128> kKinds = [] {
  std::array<uint8_t, 128> kinds{};
  for (size_t c = 0; c < 0x20; ++c) kinds[c] = kForbidden;  // control characters
  // What no Windows file name holds (a colon past a drive's included).
  for (char c : {'"', '<', '>', '|', '?', '*', ':'}) kinds[static_cast<size_t>(c)] = kForbidden;
  kinds['\\'] = kinds['/'] = kSeparator;
  return kinds;
}();

}  // namespace

// No part of a name let through can end the quotes an entry's command puts around its path.
TextVerdict JudgeText(const wchar_t* file, size_t length) {
  if (RootEndOf(file, length).device) return {Refusal::kDevice, 0, false};
  size_t drive = length >= 3 ? DriveColonEnd(file) : 0;
  size_t device = SIZE_MAX;  // where the first part that is a device's name starts
  bool folds = false;        // a "." or ".." part, an empty one or a "/": landing changes the text
  // One pass: the characters of each part, then the part.
  for (size_t at = drive;; ++at) {
    size_t end = at;
    while (end < length && (file[end] >= 0x80 || kKinds[file[end]] == kName)) ++end;
    if (end < length && kKinds[file[end]] == kForbidden)
      return {Refusal::kCharacter, device < at ? device : at, false};
    size_t n = end - at;
    if (n == 0 || IsDots(file + at, n, 1) || IsDots(file + at, n, 2)) {
      folds = true;
    } else {
      // The system drops a part's last dots and blanks: such a name stands for another.
      if (file[end - 1] == L'.' || file[end - 1] == L' ')
        return {Refusal::kCharacter, device < at ? device : at, false};
      if (device == SIZE_MAX && IsDeviceName(file + at, n)) device = at;
    }
    if (end >= length) break;
    folds = folds || file[end] == L'/';
    at = end;
  }
  if (device != SIZE_MAX) return {Refusal::kDevice, device, false};
  // A name whose last part is empty names a folder, no file; and its closing backslash would
  // escape the quote an entry's command puts after it.
  if (length == 0 || IsSeparator(file[length - 1])) return {Refusal::kCharacter, length, false};
  return {Refusal::kNone, SIZE_MAX, drive == 0 && !folds};
}
