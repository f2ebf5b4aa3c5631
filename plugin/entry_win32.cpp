// Executing an entry through the host's Exec, and giving the host an entry's real path.
#include <windows.h>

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

// Says which entry was refused and why: nothing is run or handed to the host for it.
void ReportRefusal(Refusal refusal, const wchar_t* entryName) {
  HostPrintAnsi(RefusalMessage(refusal));
  HostPrint(entryName);
}

int ExecuteEntry(HANDLE handle, const wchar_t* entryPath, const wchar_t* key) {
  if (handle == nullptr) return 0;
  const auto* context = static_cast<const SearchContext*>(handle);
  wchar_t entryTemplate[kEntryTemplateCapacity];
  ReadKey(key, kEntryTemplateDefault, entryTemplate, context->configPath, context->profile);
  wchar_t command[kEntryCommandCapacity];
  RealFile real;
  switch (BuildEntryCommand(*context, entryPath, entryTemplate, Win32Files(), real, command)) {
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
  return ExecuteEntry(handle, entryPath, kCommandKey);
}

extern "C" int WINAPI ApiExecute2(HANDLE handle, const wchar_t* entryPath) {
  return ExecuteEntry(handle, entryPath, kShiftCommandKey);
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
