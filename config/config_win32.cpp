#include <windows.h>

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

void ReadKey(const wchar_t* key, const wchar_t* fallback, wchar_t* value, size_t capacity,
             const wchar_t* path) {
  if (path[0] == 0) {
    CopyText(value, capacity, fallback);
    return;
  }
  GetPrivateProfileStringW(kConfigSection, key, fallback, value, static_cast<DWORD>(capacity),
                           path);
}

bool ReadSwitch(const wchar_t* key, const wchar_t* path) {
  wchar_t value[kSwitchCapacity];
  ReadKey(key, kSwitchOffDefault, value, path);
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
