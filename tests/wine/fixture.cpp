/*
 * Backs the Wine fixture and its helpers. SetUp gives each test a fresh temporary folder, Load
 * copies sarvik.dll into it and loads it through a new TestHost, WriteConfig writes sarvik.ini
 * there, Open and OpenChild start searches, and List drains one through findFirst and findNext.
 * TearDown drops the host before deleting the folder. main can also play one of two host roles,
 * chosen by its arguments, in a process of its own that reports through its exit code; otherwise
 * it runs the tests.
 */
#include "tests/wine/fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "testkit/unique_handle.h"

std::wstring ChildCommand() {
  return L"\"" + ProgramDirectory() + L"sarvik-child.exe\"";
}
std::wstring SgrepCommand() {
  return L"\"" + ProgramDirectory() + L"sgrep.exe\" /N /I /P";
}

// The process ID and the static counter make each name new; where a folder of that name exists
// already, CreateDirectoryW fails and the loop takes the next number. The result ends in a
// backslash.
std::wstring MakeTempDirectory() {
  static int counter = 0;
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  for (;;) {
    std::wstring path = std::wstring(base) + L"sarvik-test-" +
                        std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) +
                        L"\\";
    if (CreateDirectoryW(path.c_str(), nullptr)) return path;
  }
}

// Expects a directory ending in a backslash, as MakeTempDirectory returns it. Files are made
// normal before deletion because DeleteFileW refuses read-only files; failures are ignored.
void RemoveTree(const std::wstring& directory) {
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW((directory + L"*").c_str(), &data));
  if (find) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = directory + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path + L"\\");
      else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find.get(), &data));
    // The search is closed here rather than at the end of scope, so it is no longer open when
    // RemoveDirectoryW runs.
    find.reset();
  }
  RemoveDirectoryW(directory.c_str());
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS replaces earlier content; a failed open ends the helper through the assertion,
  // writing nothing.
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file) << "cannot write " << ToUtf8(path);
  DWORD written = 0;
  WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void WriteIni(const std::wstring& path, const std::wstring& content) {
  std::string bytes = "\xff\xfe";
  bytes.append(reinterpret_cast<const char*>(content.data()), content.size() * sizeof(wchar_t));
  WriteBytes(path, bytes);
}

std::wstring Cp932ToWide(const std::string& text) {
  // Empty input returns early because MultiByteToWideChar fails on length 0; otherwise the first
  // call measures and the second converts into the sized string.
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

std::wstring SystemText(DWORD code) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its pointer
  // through the buffer argument, hence the cast and the LocalFree. On failure n is 0 and text
  // stays null, giving an empty string.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                           code, LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring result(text != nullptr ? text : L"", n);
  if (text != nullptr) LocalFree(text);
  return result;
}

bool ShortSoak() {
  const char* soak = getenv("SARVIK_SOAK");
  return soak != nullptr && strcmp(soak, "short") == 0;
}

Usage MeasureUsage() {
  Usage usage = {0, 0};
  // Probes every handle value from 4 to 65532 in steps of 4, the spacing of handle values,
  // counting those GetHandleInformation accepts.
  for (uintptr_t value = 4; value < (1u << 16); value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++usage.handles;
  }
  usage.privateBytes = PrivateBytes();
  return usage;
}

Go::Go() {
  static LONG made = 0;
  name_ = L"sarvik-test-go-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(InterlockedIncrement(&made));
  // Manual reset, starting unsignaled: a child awaiting it blocks until Set, and every waiter
  // passes until Reset.
  event_ = CreateEventW(nullptr, TRUE, FALSE, name_.c_str());
}

std::thread PressEscapeAfter(DWORD milliseconds) {
  // The caller must join the returned thread, since destroying a joinable std::thread ends the
  // program.
  return std::thread([milliseconds] {
    Sleep(milliseconds);
    PressEscape();
  });
}

void ForgetEscape() {
  // The low bit of GetAsyncKeyState reports a press since the previous call, so one call discards
  // a stale press.
  GetAsyncKeyState(VK_ESCAPE);
}

void PluginTest::SetUp() {
  folder = MakeTempDirectory();
  // The folders the tests name for a search that never runs there ("C:\work" and, relative, "d"):
  // a search opens only on a folder that is there.
  for (const wchar_t* named : {L"C:\\work", L"d"}) CreateDirectoryW(named, nullptr);
}

void PluginTest::TearDown() {
  host.reset();
  RemoveTree(folder);
}

void PluginTest::WriteConfig(const std::map<std::wstring, std::wstring>& ini) {
  // Each call writes the whole file, so keys from an earlier call are gone; std::map orders them
  // by key.
  std::wstring content = L"[Config]\r\n";
  for (const auto& [key, value] : ini) content += key + L"=" + value + L"\r\n";
  WriteIni(folder + L"sarvik.ini", content);
}

void PluginTest::Load(const std::map<std::wstring, std::wstring>& ini, bool hostObject,
                      const std::wstring& dllName) {
  std::wstring dll = folder + dllName;
  // FALSE lets a later Load overwrite the earlier copy; a failed copy or load ends the caller
  // through the assertion.
  ASSERT_TRUE(CopyFileW((ProgramDirectory() + L"sarvik.dll").c_str(), dll.c_str(), FALSE));
  if (!ini.empty()) WriteConfig(ini);
  host = std::make_unique<TestHost>(hostObject);
  ASSERT_TRUE(host->Load(dll));
}

HANDLE PluginTest::Open(const std::wstring& argument) {
  BYTE hostRecord[kHostRecordSize] = {};
  // The fill byte makes a field the open leaves unwritten stand out instead of reading as zero.
  memset(&openResult, 0xcc, sizeof(openResult));
  HANDLE handle = api().open(argument.c_str(), hostRecord, &openResult);
  EXPECT_NE(handle, nullptr) << ToUtf8(argument);
  return handle;
}

bool ReadSummary(const std::wstring& line, unsigned& entries, unsigned& files, double& seconds) {
  // "N 件の一致 (M ファイル) を一覧にしました (S.S 秒)。", the same after "Esc で検索を止めました。
  // それまでの ", or "一致する行はありませんでした (S.S 秒)。"
  const std::wstring stopped = L"Esc \u3067\u691c\u7d22\u3092\u6b62\u3081\u307e\u3057\u305f"
                               L"\u3002\u305d\u308c\u307e\u3067\u306e ";
  const wchar_t* listed =
      L"%u \u4ef6\u306e\u4e00\u81f4 (%u \u30d5\u30a1\u30a4\u30eb) \u3092\u4e00\u89a7\u306b"
      L"\u3057\u307e\u3057\u305f (%lf \u79d2)\u3002%n";
  const wchar_t* nothing =
      L"\u4e00\u81f4\u3059\u308b\u884c\u306f\u3042\u308a\u307e\u305b\u3093\u3067\u3057"
      L"\u305f (%lf \u79d2)\u3002%n";
  int used = -1;
  entries = files = 0;
  // The no-match form is tried first. %n stores the characters read without counting in swscanf's
  // return, so 1 and 3 mean every conversion matched, and comparing it with the length rejects
  // trailing text.
  if (swscanf(line.c_str(), nothing, &seconds, &used) == 1)
    return used == static_cast<int>(line.size());
  // After Escape the stopped prefix comes first; parsing starts past it, so used is counted from
  // there.
  size_t from = line.compare(0, stopped.size(), stopped) == 0 ? stopped.size() : 0;
  return swscanf(line.c_str() + from, listed, &entries, &files, &seconds, &used) == 3 &&
         from + static_cast<size_t>(used) == line.size();
}

bool IsSummary(const std::wstring& line, unsigned entries, unsigned files) {
  unsigned e = 0, f = 0;
  double seconds = -1;
  return ReadSummary(line, e, f, seconds) && e == entries && f == files && seconds >= 0;
}

Listed PluginTest::List(HANDLE handle) {
  Listed listed;
  FindRecord record;
  // Refilling the record before each call keeps a field a call leaves alone from holding the
  // previous entry; the loop ends at the first result other than 1, which last keeps.
  memset(&record, 0xcc, sizeof(record));
  for (listed.last = api().findFirst(handle, nullptr, &record); listed.last == 1;
       listed.last = api().findNext(handle, &record)) {
    listed.records.push_back(record);
    listed.names.push_back(record.name);
    memset(&record, 0xcc, sizeof(record));
  }
  // A search that did not start says why in the message area: shown, should a test not expect it.
  if (listed.last == 0)
    for (const std::wstring& text : host->Printed())
      std::printf("ApiFindFirst returned 0; the host was told: %s\n", ToUtf8(text).c_str());
  return listed;
}

std::string PluginTest::Told() const {
  std::string told = "the host was told:";
  for (const std::wstring& text : host->Printed()) told += "\n  " + ToUtf8(text);
  return told;
}

HANDLE PluginTest::OpenChild(const std::wstring& script, bool messageOutput) {
  if (host == nullptr) Load();
  WriteConfig({{L"GrepCommand", ChildCommand()}, {L"MessageOutput", messageOutput ? L"1" : L"0"}});
  // Replaces sarvik.ini with these two keys, then opens the folder, quoted without its trailing
  // backslash, followed by the script.
  return Open(L"\"" + folder.substr(0, folder.size() - 1) + L"\" " + script);
}

namespace {

// The child role of ModuleLifecycle's exit test: loads the DLL with a host object, unloads it
// first when asked, then ends the process; a file "released" appears when the object is released.
int HoldHostObjectThenExit(const std::wstring& folder, bool unloadFirst) {
  auto* host = new TestHost();  // never destroyed: the process ends holding it
  // The parent looks for the file released to learn whether the host object was released before
  // the process ended.
  host->onObjectGone = [folder] {
    CloseHandle(CreateFileW((folder + L"released").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr));
  };
  // Exit code 2 means the DLL did not load; otherwise ExitProcess ends the process with 0.
  if (!host->Load(folder + L"sarvik.dll")) return 2;
  if (unloadFirst) host->Unload();
  ExitProcess(0);
}

// The window procedure takes no context, so the host and handle reach it through these; clearing
// g_unloadingHost marks that the message ran.
TestHost* g_unloadingHost = nullptr;
HANDLE g_unloadingHandle = nullptr;

LRESULT CALLBACK CloseAndUnloadProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_APP && g_unloadingHost != nullptr) {
    g_unloadingHost->api().close(g_unloadingHandle);
    g_unloadingHost->Unload();
    g_unloadingHost = nullptr;
  }
  return DefWindowProcW(window, message, w, l);
}

int CloseAndUnloadInAMessage(const std::wstring& folder) {
  TestHost host;
  if (!host.Load(folder + L"sarvik.dll")) return 2;
  BYTE hostRecord[kHostRecordSize] = {};
  OpenResultRecord result;
  // The script prints one result and then hangs, so findFirst returns it and the next findNext
  // waits.
  HANDLE handle = host.api().open((L"\"" + folder + L"\" out:a.txt:1:x\\r\\n hang").c_str(),
                                  hostRecord, &result);
  FindRecord record;
  if (handle == nullptr || host.api().findFirst(handle, nullptr, &record) != 1) return 3;
  auto findNext = host.api().findNext;  // the host's table of entry points goes with the unload
  HWND window = MakeMessageWindow(L"sarvik-test-unloading-host", CloseAndUnloadProc);
  g_unloadingHost = &host;
  g_unloadingHandle = handle;
  // The message is posted before findNext blocks; the listing's wait dispatches it, so the close
  // and unload happen while findNext is still inside the DLL.
  PostMessageW(window, WM_APP, 0, 0);
  int last = findNext(handle, &record);
  DestroyWindow(window);
  // Exit code 3 means the open or the first listing failed; 0 needs both the message to have run
  // and findNext to have returned -1.
  return g_unloadingHost == nullptr && last == -1 ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], kCloseAndUnloadRole) == 0) {
    // Each byte is widened alone, so only an ASCII folder path arrives intact.
    std::string folder = argv[2];
    return CloseAndUnloadInAMessage(std::wstring(folder.begin(), folder.end()));
  }
  if (argc == 4 && strcmp(argv[1], kHoldHostObjectRole) == 0) {
    std::string folder = argv[3];
    return HoldHostObjectThenExit(std::wstring(folder.begin(), folder.end()),
                                  strcmp(argv[2], "unload") == 0);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
