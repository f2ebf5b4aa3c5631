#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <iterator>

#include "common/fixed_text.h"
#include "config/config.h"

wchar_t g_moduleDirectory[kPathCapacity];

void RecordModuleDirectory(void* module) {
  wchar_t path[kPathCapacity];
  DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), path, std::size(path));
  // A cut file name would give a wrong directory; leave it unknown, so the defaults apply.
  if (length == 0 || length >= std::size(path)) {
    g_moduleDirectory[0] = 0;
    return;
  }
  DirectoryOfPath(path, g_moduleDirectory);
}

namespace {

// The system's reader tells a missing key by giving the default back: one no value can be.
constexpr wchar_t kAbsent[] = L"\x01";

bool ReadFromFile(void* path, const wchar_t* section, const wchar_t* key, wchar_t* value,
                  size_t capacity) {
  GetPrivateProfileStringW(section, key, kAbsent, value, static_cast<DWORD>(capacity),
                           static_cast<const wchar_t*>(path));
  return wcscmp(value, kAbsent) != 0;
}

}  // namespace

ProfileState FindProfile(const wchar_t* path, const wchar_t* profile) {
  if (path[0] == 0) return ProfileState::kMissing;
  // Every section's name, each terminated, the list by an empty one.
  constexpr DWORD kNamesCapacity = 32768;
  auto* names = static_cast<wchar_t*>(calloc(kNamesCapacity, sizeof(wchar_t)));
  if (names == nullptr) return ProfileState::kMissing;
  GetPrivateProfileSectionNamesW(names, kNamesCapacity, path);
  bool found = false;
  for (const wchar_t* name = names; *name != 0 && !found; name += wcslen(name) + 1)
    found = _wcsicmp(name, profile) == 0;
  free(names);
  if (!found) return ProfileState::kMissing;
  wchar_t keys[4];  // the section's key names: an empty list when it holds none
  GetPrivateProfileStringW(profile, nullptr, L"", keys, std::size(keys), path);
  return keys[0] == 0 ? ProfileState::kEmpty : ProfileState::kFound;
}

void ReadKey(const wchar_t* key, const wchar_t* fallback, wchar_t* value, size_t capacity,
             const wchar_t* path, const wchar_t* profile) {
  if (path[0] == 0) {
    CopyText(value, capacity, fallback);
    return;
  }
  ReadSetting({const_cast<wchar_t*>(path), ReadFromFile}, profile, key, fallback, value, capacity);
}

bool ReadSwitch(const wchar_t* key, const wchar_t* path, const wchar_t* profile) {
  wchar_t value[kSwitchCapacity];
  ReadKey(key, kSwitchOffDefault, value, path, profile);
  return IsSwitchOn(value);
}

bool DescribeCodePage(uint32_t codePage, OutputEncoding& encoding) {
  if (codePage == kCp932) {
    encoding = Cp932Encoding();
    return true;
  }
  if (codePage == kUtf8CodePage) {
    encoding = Utf8Encoding();
    return true;
  }
  CPINFO info;
  if (!IsValidCodePage(codePage) || !GetCPInfo(codePage, &info)) return false;
  encoding = {codePage, ByteStructure::kSingleByte, {}};
  if (info.MaxCharSize == 1) return true;
  if (info.MaxCharSize != 2) return false;  // a character of more bytes, or a stateful encoding
  encoding.structure = ByteStructure::kDoubleByte;
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
    AddLeadBytes(encoding, info.LeadByte[i], info.LeadByte[i + 1]);
  return true;
}
