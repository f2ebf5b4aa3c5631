// sarvik-host: try a plugin and its sarvik.ini outside the file manager. It plays the host: serves
// the automation object, loads the DLL and calls its entry points by name.
//
//   sarvik-host [--dll PATH] info
//   sarvik-host [--dll PATH] open ARGUMENT
//   sarvik-host [--dll PATH] list ARGUMENT [--execute N | --execute2 N]
//   sarvik-host [--dll PATH] execute ARGUMENT ENTRY     (also execute2, copy)
//
// ARGUMENT is what the user gives the plugin: a directory in double quotes, then search words.
// The search runs in the current directory, as it would in the file manager's.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "standin/host_standin.h"

namespace {

void Line(const std::wstring& text) {
  WriteOut(text + L"\n");
}

// Always ten characters, "0x" and eight upper-case digits: 16 gives "0x00000010", which fits the
// 16-character buffer with its terminator.
std::wstring Hex(unsigned value) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%08X", value);
  return text;
}

// Prints UTC with no local conversion. An all-zero time shows "-" and a time that
// FileTimeToSystemTime rejects shows "?", so an unset time and a bad one stay apart.
std::wstring TimeText(uint32_t low, uint32_t high) {
  if (low == 0 && high == 0) return L"-";
  FILETIME time = {low, high};
  SYSTEMTIME utc;
  if (!FileTimeToSystemTime(&time, &utc)) return L"?";
  wchar_t text[32];
  swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u UTC", utc.wYear, utc.wMonth, utc.wDay,
           utc.wHour, utc.wMinute, utc.wSecond);
  return text;
}

// The field need not end in a zero: reading stops at the first zero or at `capacity`, so a
// 64-character name filled to the end gives all 64 characters without reading past the field.
std::wstring Field(const wchar_t* field, size_t capacity) {
  size_t n = 0;
  while (n < capacity && field[n] != 0) ++n;
  return std::wstring(field, n);
}

// Prints, in the order host.calls holds them, the texts of the calls recorded as MesPrint or Exec,
// then whether MesOk was recorded at least once. Every command ends with this, so the messages
// from opening, listing and executing show together.
void ShowMessages(const TestHost& host) {
  Line(L"message area:");
  for (const HostCall& call : host.calls) {
    if (call.method == L"MesPrint") Line(L"  | " + call.text);
    if (call.method == L"Exec") Line(L"  Exec: " + call.text);
  }
  Line(std::wstring(L"MesOk: ") + (host.Count(L"MesOk") > 0 ? L"called" : L"not called"));
}

int Info(TestHost& host, const std::wstring& dll) {
  PluginInfoRecord info = {};
  // The record is zeroed first, so any field the plugin leaves alone prints empty, and the version
  // prints as 0.0.0.0.
  host.api().getPluginInfo(&info);
  Line(L"plugin:   " + Field(info.name, 64));
  Line(L"author:   " + Field(info.author, 32));
  wchar_t version[32];
  swprintf(version, 32, L"%u.%u.%u.%u (0x%08X)", info.version >> 24, (info.version >> 16) & 255,
           (info.version >> 8) & 255, info.version & 255, info.version);
  Line(std::wstring(L"version:  ") + version);
  Line(L"version resource (041104b0):");
  // These strings come from the DLL file through VersionString, not from the plugin's own entry
  // points.
  for (const wchar_t* name :
       {L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright", L"OriginalFilename",
        L"ProductName", L"ProductVersion"})
    Line(std::wstring(L"  ") + name + L" = " + VersionString(dll, name));
  ShowMessages(host);
  return 0;
}

// Calls ApiOpen with a zeroed host record and a zeroed result, then prints the context and the
// result. On nullptr only the refusal is printed. A handle that is returned belongs to the caller,
// who must pass it to close.
HANDLE Open(TestHost& host, const std::wstring& argument, OpenResultRecord& result) {
  BYTE hostRecord[kHostRecordSize] = {};
  memset(&result, 0, sizeof(result));
  HANDLE handle = host.api().open(argument.c_str(), hostRecord, &result);
  if (handle == nullptr) {
    Line(L"ApiOpen refused the argument");
    return nullptr;
  }
  // The context is opaque to a real host; this tool knows its layout and shows what matters.
  const auto* context = static_cast<const SearchContext*>(handle);
  Line(L"command line:   " + std::wstring(context->commandLine));
  Line(L"base directory: " + std::wstring(context->baseDirectory));
  Line(L"settings file:  " + std::wstring(context->configPath));
  Line(std::wstring(L"message output: ") + (context->messageOutput ? L"on" : L"off"));
  Line(L"output code page: " + std::to_wstring(context->encoding.codePage));
  Line(std::wstring(L"entry text:     ") + (context->entryText ? L"on" : L"off") + L", columns " +
       (context->columnNumbers ? L"on" : L"off"));
  // The title is read with a capacity of 8, the directory and the root with kPathCapacity, each
  // bounded by Field.
  Line(L"open result:    directory \"" + Field(result.directory, kPathCapacity) + L"\", root \"" +
       Field(result.root, kPathCapacity) + L"\", title \"" + Field(result.title, 8) + L"\"");
  return handle;
}

int OpenOnly(TestHost& host, const std::wstring& argument) {
  OpenResultRecord result;
  HANDLE handle = Open(host, argument, result);
  // The value close returns is printed but does not change the exit status: that status is 0 only
  // when ApiOpen gave a handle.
  if (handle != nullptr) Line(L"ApiClose: " + std::to_wstring(host.api().close(handle)));
  ShowMessages(host);
  return handle != nullptr ? 0 : 1;
}

int Execute(TestHost& host, HANDLE handle, const std::wstring& name, bool shifted) {
  // An entry goes to the plugin as a path with a leading slash: "a.txt" becomes "/a.txt".
  std::wstring entryPath = L"/" + name;
  int result = (shifted ? host.api().execute2 : host.api().execute)(handle, entryPath.c_str());
  Line(std::wstring(shifted ? L"ApiExecute2(" : L"ApiExecute(") + entryPath + L") = " +
       std::to_wstring(result));
  // Only a result of 1 counts as success (status 0); any other value gives 1.
  return result == 1 ? 0 : 1;
}

int List(TestHost& host, const std::wstring& argument, int executeIndex, bool shifted) {
  OpenResultRecord result;
  HANDLE handle = Open(host, argument, result);
  if (handle == nullptr) {
    ShowMessages(host);
    return 1;
  }
  std::vector<std::wstring> names;
  FindRecord record = {};
  int r = host.api().findFirst(handle, nullptr, &record);
  Line(L"entries:");
  // Entries are numbered from 1, and their names are kept so that --execute N can reach entry N
  // once the listing has ended.
  for (; r == 1; r = host.api().findNext(handle, &record)) {
    // The size is joined from two 32-bit halves: sizeHigh 1 and sizeLow 0 give 4294967296.
    uint64_t size = (static_cast<uint64_t>(record.sizeHigh) << 32) | record.sizeLow;
    names.push_back(Field(record.name, kPathCapacity));
    wchar_t row[64];
    swprintf(row, 64, L"%10llu  ", static_cast<unsigned long long>(size));
    Line(L"  " + std::to_wstring(names.size()) + L". " + names.back() + L"\n      size " + row +
         L"written " + TimeText(record.writeTimeLow, record.writeTimeHigh) + L"  attributes " +
         Hex(record.attributes));
  }
  Line(L"listing ended with " + std::to_wstring(r) + L" after " + std::to_wstring(names.size()) +
       L" entries");
  // The loop stops on any value other than 1. An end of 0 counts as failure, and any other end
  // value as success.
  int status = r == 0 ? 1 : 0;
  // Index 0, with no --execute or a number _wtoi cannot read, runs nothing. An index past the last
  // entry fails with a note, and an execution's status replaces the listing's.
  if (executeIndex > 0) {
    if (executeIndex <= static_cast<int>(names.size()))
      status = Execute(host, handle, names[static_cast<size_t>(executeIndex - 1)], shifted);
    else
      Line(L"no entry " + std::to_wstring(executeIndex) + L" to execute"), status = 1;
  }
  // The handle is closed before ShowMessages, so the messages printed while it closes are shown
  // too.
  host.api().close(handle);
  ShowMessages(host);
  return status;
}

int Usage() {
  Line(
      L"usage: sarvik-host [--dll PATH] info | open ARGUMENT | list ARGUMENT [--execute N]\n"
      L"       | execute ARGUMENT ENTRY | execute2 ARGUMENT ENTRY | copy ARGUMENT ENTRY");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  std::wstring dll = ProgramDirectory() + L"sarvik.dll";
  // --dll is recognised only as the first two arguments. Without it, the DLL next to this program
  // is used.
  if (args.size() >= 2 && args[0] == L"--dll") {
    dll = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return Usage();

  TestHost host;
  if (!host.Load(dll)) {
    Line(L"cannot load " + dll + L" with all sixteen entry points");
    return 1;
  }
  const std::wstring& command = args[0];
  if (command == L"info") return Info(host, dll);
  // Every command except info needs ARGUMENT.
  if (args.size() < 2) return Usage();
  if (command == L"open") return OpenOnly(host, args[1]);
  if (command == L"list") {
    int index = 0;
    bool shifted = false;
    // --execute is read only as the third argument with its number as the fourth. Anything else
    // after ARGUMENT is ignored.
    if (args.size() >= 4 && (args[2] == L"--execute" || args[2] == L"--execute2")) {
      index = _wtoi(args[3].c_str());
      shifted = args[2] == L"--execute2";
    }
    return List(host, args[1], index, shifted);
  }
  // An unknown command given three or more arguments still opens the plugin before printing the
  // usage, and the handle is closed below.
  if (args.size() < 3) return Usage();
  OpenResultRecord result;
  HANDLE handle = Open(host, args[1], result);
  if (handle == nullptr) return 1;
  int status = 0;
  if (command == L"copy") {
    wchar_t path[kPathCapacity] = {};
    // The value returned and the path written into the buffer are printed. Field bounds the path
    // at kPathCapacity, and the exit status stays 0 whatever is returned.
    int r = host.api().intCopyTo(handle, args[2].c_str(), nullptr, path, kPathCapacity, nullptr);
    Line(L"ApiIntCopyTo = " + std::to_wstring(r) + L": " + Field(path, kPathCapacity));
  } else if (command == L"execute" || command == L"execute2") {
    status = Execute(host, handle, args[2], command == L"execute2");
  } else {
    status = Usage();
  }
  host.api().close(handle);
  ShowMessages(host);
  return status;
}
