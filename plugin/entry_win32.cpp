// Executing an entry through the host's Exec, and giving the host an entry's real path.
#include <windows.h>

#include <iterator>

#include "config/config.h"
#include "host/bridge.h"
#include "host/texts.h"
#include "plugin/api.h"
#include "plugin/entry.h"
#include "search/reader_win32.h"

namespace {

FileSystem Win32Files() {
  const ReaderPlatform& platform = Win32Reader();
  return {platform.user, platform.lookUp};
}

const char* RefusalMessage(Refusal refusal) {
  switch (refusal) {
    case Refusal::kServer:
      return kRefusedServerMessage;
    case Refusal::kDevice:
      return kRefusedDeviceMessage;
    case Refusal::kClimb:
      return kRefusedClimbMessage;
    case Refusal::kOutside:
      return kRefusedOutsideMessage;
    case Refusal::kCharacter:
    case Refusal::kNone:
      break;
  }
  return kRefusedCharacterMessage;
}

// Up to `capacity` bytes of a line of a file, for a column recounted over it. A file is read up
// to 64 MiB for its line: past that the listed column stands.
bool ReadFileLine(void*, const wchar_t* path, int32_t line, char* bytes, size_t capacity,
                  size_t* length, bool* cut) {
  constexpr uint64_t kMostRead = 64u << 20;
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char chunk[16384];
  int32_t atLine = 1;
  uint64_t read = 0;
  DWORD got = 0;
  *length = 0;
  *cut = false;
  bool ended = false;  // the line's end, or as much of it as `bytes` holds, has been read
  while (!ended && read < kMostRead && ReadFile(file, chunk, sizeof chunk, &got, nullptr) &&
         got > 0) {
    read += got;
    for (DWORD i = 0; i < got && !ended; ++i) {
      char byte = chunk[i];
      if (atLine < line) {
        atLine += byte == '\n';
      } else if (byte == '\n') {
        ended = true;
      } else if (*length == capacity) {
        *cut = ended = true;
      } else {
        bytes[(*length)++] = byte;
      }
    }
  }
  CloseHandle(file);
  if (atLine < line) return false;
  if (!*cut && *length > 0 && bytes[*length - 1] == '\r') --*length;
  return true;
}

// Says which entry was refused and why: nothing is run or handed to the host for it.
void ReportRefusal(Refusal refusal, const wchar_t* entryName) {
  HostPrintAnsi(RefusalMessage(refusal));
  HostPrint(entryName);
}

// Reads the unit a column key names. False, after printing the key as read, for a value that
// names none.
bool ReadColumnUnit(const SearchContext& context, const wchar_t* key, ColumnUnit& unit) {
  wchar_t value[kColumnUnitCapacity];
  // The longer key, "=" (in place of its terminator) and the value.
  static_assert(std::size(kShiftCommandColumnKey) + std::size(value) <= kReportedSettingCapacity);
  ReadKey(key, L"", value, context.configPath, context.profile);
  if (ParseColumnUnit(value, unit)) return true;
  ReportSetting(key, value);
  return false;
}

int ExecuteEntry(HANDLE handle, const wchar_t* entryPath, const wchar_t* key,
                 const wchar_t* columnKey) {
  if (handle == nullptr) return 0;
  const auto* context = static_cast<const SearchContext*>(handle);
  wchar_t entryTemplate[kEntryTemplateCapacity];
  ReadKey(key, kEntryTemplateDefault, entryTemplate, context->configPath, context->profile);
  ColumnReading reading = {kListedColumn, kListedColumn, {nullptr, ReadFileLine}};
  if (!ReadColumnUnit(*context, columnKey, reading.editor)) return 0;
  if (context->compilerLog != 0 && !ReadColumnUnit(*context, kCompilerColumnKey, reading.listed))
    return 0;
  wchar_t command[kEntryCommandCapacity];
  RealFile real;
  switch (
      BuildEntryCommand(*context, entryPath, entryTemplate, reading, Win32Files(), real, command)) {
    case EntryCommandOutcome::kBuilt:
      return HostExec(command) ? 1 : 0;
    case EntryCommandOutcome::kBadTemplate:
      HostPrintAnsi(kConfigEntryMessage);
      HostPrint(entryTemplate);
      return 0;
    case EntryCommandOutcome::kRefused:
      ReportRefusal(real.refusal, entryPath + 1);
      return 0;
    case EntryCommandOutcome::kBadEntry:
    case EntryCommandOutcome::kTooLong:
      return 0;
  }
  return 0;
}

}  // namespace

extern "C" int WINAPI ApiExecute(HANDLE handle, const wchar_t* entryPath) {
  return ExecuteEntry(handle, entryPath, kCommandKey, kCommandColumnKey);
}

extern "C" int WINAPI ApiExecute2(HANDLE handle, const wchar_t* entryPath) {
  return ExecuteEntry(handle, entryPath, kShiftCommandKey, kShiftCommandColumnKey);
}

extern "C" int WINAPI ApiIntCopyTo(HANDLE handle, const wchar_t* entryName, void*,
                                   wchar_t* destination, int capacity, void*) {
  if (handle == nullptr) return 0;
  if (destination == nullptr || capacity <= 0) return 0;
  const auto* context = static_cast<const SearchContext*>(handle);
  RealFile real;
  if (FillRealPath(*context, entryName, Win32Files(), real, destination,
                   static_cast<size_t>(capacity)))
    return 1;
  if (real.refusal != Refusal::kNone) ReportRefusal(real.refusal, entryName);
  return 0;
}
