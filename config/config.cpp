/*
 * Portable helpers for the settings file: the module's directory from its path, the path of
 * sarvik.ini beside it, the meaning of switch and code page values, and one key read through a
 * SettingsFile callback, a named profile's section tried before [Config] and the fallback.
 */
#include "config/config.h"

#include "common/fixed_text.h"

void DirectoryOfPath(const wchar_t* path, wchar_t (&directory)[kPathCapacity]) {
  size_t end = 0;  // one past the last separator, or past a drive's colon
  for (size_t i = 0; path[i] != 0; ++i) {
    // Only a colon in second place counts: "C:x.ini" gives "C:".
    if (path[i] == L'\\' || path[i] == L'/' || (i == 1 && path[i] == L':')) end = i + 1;
  }
  FieldWriter writer = StartField(directory);
  PutText(writer, path, end);
  if (writer.overflow) directory[0] = 0;
}

bool FormConfigPath(const wchar_t* moduleDirectory, wchar_t* path, size_t capacity) {
  FieldWriter writer = StartField(path, capacity);
  PutText(writer, moduleDirectory);
  PutText(writer, kConfigFileName);
  // A bare file name, from an empty directory, is refused like an overflow.
  if (moduleDirectory[0] == 0 || writer.overflow) {
    path[0] = 0;
    return false;
  }
  return true;
}

bool IsSwitchOn(const wchar_t* value) {
  return value[0] == L'1';
}

uint32_t ParseCodePage(const wchar_t* value) {
  uint32_t codePage = 0;
  size_t digits = 0;
  // At most five digits are read, so the sum cannot overflow, and "123456" stops with a digit
  // unread and gives 0.
  for (; digits < 5 && value[digits] >= L'0' && value[digits] <= L'9'; ++digits)
    codePage = codePage * 10 + static_cast<uint32_t>(value[digits] - L'0');
  bool alias = codePage <= 3 || codePage == 42;  // the ANSI, OEM, Mac, thread and symbol aliases
  if (digits == 0 || value[digits] != 0 || codePage > 65535 || alias) return 0;
  return codePage;
}

void ReadSetting(const SettingsFile& file, const wchar_t* profile, const wchar_t* key,
                 const wchar_t* fallback, wchar_t* value, size_t capacity) {
  if (profile != nullptr && profile[0] != 0 && file.read(file.user, profile, key, value, capacity))
    return;
  if (!file.read(file.user, kConfigSection, key, value, capacity))
    CopyText(value, capacity, fallback);
}
