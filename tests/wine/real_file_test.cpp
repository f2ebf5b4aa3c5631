// Every entry shows its own file, whatever the search printed: names that read alike in the
// configured code page, root-relative names, names below a directory in the long form, a
// directory too long to keep, another module's locale, matches too long to list, and names from
// the folder's content that would reach outside it or onto a server.
#include <algorithm>
#include <clocale>
#include <mutex>

#include "tests/wine/fixture.h"

namespace {

using Names = std::vector<std::wstring>;

// 「ファイル名:行番号」が 259 文字を超えるか行の先頭 512
// バイトに収まらないため、一覧に入れなかった一致が N 件あります。
std::wstring PassedOver(int count) {
  return L"\u300c\u30d5\u30a1\u30a4\u30eb\u540d:\u884c\u756a\u53f7\u300d\u304c 259 "
         L"\u6587\u5b57\u3092\u8d85\u3048\u308b\u304b\u884c\u306e\u5148\u982d 512 "
         L"\u30d0\u30a4\u30c8\u306b\u53ce\u307e\u3089\u306a\u3044\u305f\u3081\u3001\u4e00\u89a7"
         L"\u306b\u5165\u308c\u306a\u304b\u3063\u305f\u4e00\u81f4\u304c " +
         std::to_wstring(count) + L" \u4ef6\u3042\u308a\u307e\u3059\u3002";
}

// ERROR : 第 1 引数の「"」で囲んだ path が長すぎます (259 文字まで)。
const std::wstring kDirectoryTooLong =
    L"ERROR : \u7b2c 1 \u5f15\u6570\u306e\u300c\"\u300d\u3067\u56f2\u3093\u3060 path "
    L"\u304c\u9577\u3059\u304e\u307e\u3059 (259 \u6587\u5b57\u307e\u3067)\u3002";

// The scripted child's escapes want each backslash doubled.
std::wstring Escaped(const std::wstring& text) {
  std::wstring escaped;
  for (wchar_t c : text) escaped += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
  return escaped;
}

std::vector<uint32_t> Sizes(const Listed& listed) {
  std::vector<uint32_t> sizes;
  for (const FindRecord& record : listed.records) sizes.push_back(record.sizeLow);
  return sizes;
}

// Every path the DLL asks the file system about, recorded by replacing its import of
// GetFileAttributesExW: what reaches a file-system call is seen, not inferred from a result.
std::mutex recordedLock;
std::vector<std::wstring> recorded;
decltype(&GetFileAttributesExW) realGetAttributes = nullptr;

BOOL WINAPI RecordGetAttributes(const wchar_t* path, GET_FILEEX_INFO_LEVELS level, void* data) {
  {
    std::lock_guard<std::mutex> hold(recordedLock);
    recorded.push_back(path);
  }
  return realGetAttributes(path, level, data);
}

// Points the module's import of the function at `replacement`; gives the one it replaced.
void* ReplaceImport(HMODULE module, const char* function, void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       d->Name != 0; ++d) {
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD was;
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &was);
      void* old = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), was, &was);
      return old;
    }
  }
  return nullptr;
}

class RealFile : public PluginTest {
 protected:
  // The folder without its trailing backslash, as the user quotes it.
  std::wstring Directory() const { return folder.substr(0, folder.size() - 1); }
  // Records from here on every path the loaded DLL looks up.
  void RecordLookUps() {
    recorded.clear();
    void* real = ReplaceImport(host->module(), "GetFileAttributesExW",
                               reinterpret_cast<void*>(&RecordGetAttributes));
    ASSERT_NE(real, nullptr);
    realGetAttributes = reinterpret_cast<decltype(&GetFileAttributesExW)>(real);
  }
  Listed ListChild(const std::wstring& codePage, const std::wstring& script) {
    if (host == nullptr) Load();
    WriteConfig({{L"GrepCommand", ChildCommand()}, {L"CodePage", codePage}});
    HANDLE handle = Open(L"\"" + Directory() + L"\" " + script);
    Listed listed = List(handle);
    api().close(handle);
    return listed;
  }
};

// A tool printing UTF-8 under the default setting: あ, い and う read alike in code page 932 (the
// bytes that are no character there become the same mark), yet each entry shows its own file,
// also when the first of them is missing. The same for code page 932 names under 65001.
TEST_F(RealFile, NamesThatReadAlikeInTheSettingShowTheirOwnFiles) {
  struct Case {
    const wchar_t* codePage;
    Names files;
    std::wstring script;
  } cases[] = {
      {L"932",
       {L"\u3042.txt", L"\u3044.txt", L"\u3046.txt"},
       L"out:\\xe3\\x81\\x82.txt:1:x\\r\\n\\xe3\\x81\\x84.txt:1:x\\r\\n\\xe3\\x81\\x86.txt:1:"
       L"x\\r\\n"},
      {L"65001",
       {L"\uff71.txt", L"\uff72.txt", L"\uff73.txt"},
       L"out:\\xb1.txt:1:x\\r\\n\\xb2.txt:1:x\\r\\n\\xb3.txt:1:x\\r\\n"},
  };
  for (const Case& c : cases) {
    const size_t sizes[] = {10, 2000, 30000};
    for (size_t i = 0; i < 3; ++i) WriteBytes(folder + c.files[i], std::string(sizes[i], 'x'));
    Listed listed = ListChild(c.codePage, c.script);
    EXPECT_EQ(listed.names, (Names{c.files[0] + L":1", c.files[1] + L":1", c.files[2] + L":1"}))
        << ToUtf8(c.codePage);
    EXPECT_EQ(Sizes(listed), (std::vector<uint32_t>{10, 2000, 30000})) << ToUtf8(c.codePage);
    DeleteFileW((folder + c.files[0]).c_str());
    listed = ListChild(c.codePage, c.script);
    ASSERT_EQ(listed.names.size(), 3u);
    EXPECT_EQ(listed.names[1], c.files[1] + L":1") << ToUtf8(c.codePage);
    EXPECT_EQ(Sizes(listed), (std::vector<uint32_t>{0, 2000, 30000})) << ToUtf8(c.codePage);
    for (size_t i = 1; i < 3; ++i) DeleteFileW((folder + c.files[i]).c_str());
  }
}

// grep prints "\work\src\a.c" for "grep -rn word \work\src": the name stands on the quoted
// directory's drive, for the listing, opening the entry and the host's copy of its path alike.
TEST_F(RealFile, RootRelativeNameStandsOnTheDirectorysDriveOrShare) {
  ASSERT_EQ(folder[1], L':');
  std::wstring file = folder + L"a.c";
  WriteBytes(file, "1234567");
  std::wstring rootRelative = file.substr(2);  // "\users\...\a.c"
  Listed listed = ListChild(L"932", L"out:" + Escaped(rootRelative) + L":12:x\\r\\n");
  ASSERT_EQ(listed.names, (Names{rootRelative + L":12"}));
  EXPECT_EQ(Sizes(listed), (std::vector<uint32_t>{7}));
  HANDLE handle = Open(L"\"" + Directory() + L"\" x");
  EXPECT_EQ(api().execute(handle, (L"/" + listed.names[0]).c_str()), 1);
  wchar_t copied[kPathCapacity] = {};
  EXPECT_EQ(
      api().intCopyTo(handle, listed.names[0].c_str(), nullptr, copied, kPathCapacity, nullptr), 1);
  EXPECT_EQ(std::wstring(copied), file);
  api().close(handle);
  EXPECT_EQ(host->Executed(), (Names{L"&EDIT \"" + file + L"\""}));
}

// Below a directory quoted in the long form ("\\?\C:\..."), which takes every character
// literally, the names a search prints (".\x", "x\..\y", "sub/x") still name their files.
TEST_F(RealFile, LongFormDirectoryTakesOrdinaryNames) {
  CreateDirectoryW((folder + L"sub").c_str(), nullptr);
  CreateDirectoryW((folder + L"sub\\deeper").c_str(), nullptr);
  WriteBytes(folder + L"sub\\x.txt", "1");
  WriteBytes(folder + L"sub\\y.txt", "22");
  WriteBytes(folder + L"sub\\deeper\\z.txt", "333");
  Load({{L"GrepCommand", ChildCommand()}});
  std::wstring directory = L"\\\\?\\" + folder + L"sub";
  HANDLE handle = Open(L"\"" + directory +
                       L"\" out:.\\\\x.txt:1:a\\r\\ndeeper\\\\..\\\\y.txt:2:b\\r\\n"
                       L"deeper/z.txt:3:c\\r\\n");
  Listed listed = List(handle);
  EXPECT_EQ(listed.names, (Names{L".\\x.txt:1", L"deeper\\..\\y.txt:2", L"deeper/z.txt:3"}));
  EXPECT_EQ(Sizes(listed), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(api().execute(handle, L"/deeper\\..\\y.txt:2"), 1);
  EXPECT_EQ(host->Executed(), (Names{L"&EDIT \"\\\\?\\" + folder + L"sub\\y.txt\""}));
  api().close(handle);
}

// A quoted directory longer than the 259 characters kept of it is refused, with a message, whatever
// MessageOutput says: cut, it would be the folder beside it whose name is its first 259.
TEST_F(RealFile, DirectoryTooLongToKeepIsRefusedNotCut) {
  std::wstring cut = folder + std::wstring(kPathCapacity - 1 - folder.size(), L'd');
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + cut).c_str(), nullptr));
  Load({{L"GrepCommand", ChildCommand()}, {L"MessageOutput", L"0"}});
  BYTE hostRecord[kHostRecordSize] = {};
  EXPECT_EQ(api().open((L"\"" + cut + L"x\" out:a.txt:1:x\\r\\n").c_str(), hostRecord, &openResult),
            nullptr);
  EXPECT_EQ(host->Printed(), (Names{kDirectoryTooLong}));
  host->calls.clear();
  HANDLE handle = Open(L"\"" + cut + L"\" out:a.txt:1:x\\r\\n");  // 259 characters: kept whole
  EXPECT_EQ(std::wstring(Context(handle).baseDirectory), cut);
  api().close(handle);
  EXPECT_TRUE(host->Printed().empty());
  RemoveDirectoryW((L"\\\\?\\" + cut).c_str());
}

// The runtime's locale is the process's, shared by every module that uses the runtime: another
// that selects "C", before the listing or during it, changes nothing of sarvik's names or echoes.
TEST_F(RealFile, AnotherModulesLocaleChangesNoName) {
  WriteBytes(folder + L"\u30e1\u30e2.txt", "12345");  // メモ.txt
  Load({{L"GrepCommand", ChildCommand()}, {L"MessageOutput", L"1"}});
  std::string loaded = setlocale(LC_ALL, nullptr);
  EXPECT_NE(loaded.find(".932"), std::string::npos) << loaded;  // loading still selects Japanese
  setlocale(LC_ALL, "C");
  host->onCall = [](const HostCall& call) {
    if (call.text == L"\u30e1\u30e2.txt:1:x") setlocale(LC_ALL, "C");  // and once more meanwhile
  };
  HANDLE handle = Open(L"\"" + Directory() +
                       L"\" out:\\x83\\x81\\x83\\x82.txt:1:x\\r\\n "
                       L"sleep:50 out:\\x83\\x81\\x83\\x82.txt:2:y\\r\\n");
  Listed listed = List(handle);
  api().close(handle);
  host->onCall = nullptr;
  setlocale(LC_ALL, "Japanese");
  EXPECT_EQ(listed.names, (Names{L"\u30e1\u30e2.txt:1", L"\u30e1\u30e2.txt:2"}));
  EXPECT_EQ(Sizes(listed), (std::vector<uint32_t>{5, 5}));
  Names printed = host->Printed();
  ASSERT_EQ(printed.size(), 5u);
  EXPECT_EQ(printed[2], L"\u30e1\u30e2.txt:1:x");
  EXPECT_EQ(printed[3], L"\u30e1\u30e2.txt:2:y");
  EXPECT_TRUE(IsSummary(printed[4], 2, 1));
}

// Matches that cannot be named among ordinary ones (a name too long for the field, a second colon
// past the buffer) are passed over, and the listing's end says how many, whatever MessageOutput
// says; a listing without them says nothing.
TEST_F(RealFile, MatchesTooLongToListAreCountedAtTheEnd) {
  Listed listed = ListChild(L"932", L"out:a.txt:1:x\\r\\n" + std::wstring(300, L'n') +
                                        L".txt:2:x\\r\\n" + L"deep\\\\" + std::wstring(600, L'd') +
                                        L"\\\\f.txt:3:x\\r\\n" + L"b.txt:4:y\\r\\n");
  EXPECT_EQ(listed.names, (Names{L"a.txt:1", L"b.txt:4"}));
  EXPECT_EQ(host->Printed(), (Names{PassedOver(2)}));
  EXPECT_EQ(host->Count(L"MesOk"), 0);
  host->calls.clear();
  EXPECT_EQ(ListChild(L"932", L"out:a.txt:1:x\\r\\nb.txt:4:y\\r\\n").names.size(), 2u);
  EXPECT_TRUE(host->Printed().empty());
}

// Code page 932 has no yen sign: sgrep, like any tool printing in it, writes the ¥ of a file's
// name as a backslash. Files named to reach outside the folder or onto a server list as their
// own files; the file outside, and the server, are never asked for; names with ¥ at the top and
// one folder down show their own size, and open and copy as their real paths.
TEST_F(RealFile, NamesWithYenSignsShowTheirOwnFilesNeverAnOutsideOneNorAServer) {
  std::wstring base = folder + L"base";
  ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((base + L"\\sub").c_str(), nullptr));
  WriteBytes(folder + L"secret.txt", std::string(99, 's') + "\r\nword\r\n");
  struct Case {
    std::wstring file;     // as it is in the folder
    std::wstring printed;  // as sgrep prints it
    size_t size;
  } cases[] = {
      {L"x\u00a5..\u00a5..\u00a5secret.txt", L"x\\..\\..\\secret.txt", 11},
      {L"\u00a5\u00a5attacker-host\u00a5share\u00a5x.txt", L"\\\\attacker-host\\share\\x.txt", 12},
      {L"\u4fa1\u683c\u00a5100.txt", L"\u4fa1\u683c\\100.txt", 13},        // 価格¥100.txt
      {L"sub\\\u898b\u7a4d\u00a52.txt", L"sub\\\u898b\u7a4d\\2.txt", 14},  // sub\見積¥2.txt
  };
  for (const Case& c : cases)
    WriteBytes(base + L"\\" + c.file, std::string(c.size - 6, 'x') + "\r\nword");
  Load({{L"GrepCommand", SgrepCommand()}, {L"Command", L"&EDIT %s %d"}});
  RecordLookUps();
  HANDLE handle = Open(L"\"" + base + L"\" /S word *.txt");
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  SetCurrentDirectoryW(base.c_str());  // the host's, normally the folder searched
  Listed listed = List(handle);
  SetCurrentDirectoryW(current);
  ASSERT_EQ(listed.names.size(), std::size(cases));
  for (const Case& c : cases) {
    auto at = std::find(listed.names.begin(), listed.names.end(), c.printed + L":2");
    ASSERT_NE(at, listed.names.end()) << ToUtf8(c.printed);
    const FindRecord& record = listed.records[static_cast<size_t>(at - listed.names.begin())];
    EXPECT_EQ(record.sizeLow, c.size) << ToUtf8(c.printed);
    EXPECT_NE(record.attributes, kMissingFile.attributes) << ToUtf8(c.printed);
    std::wstring real = base + L"\\" + c.file;
    host->calls.clear();
    EXPECT_EQ(api().execute(handle, (L"/" + c.printed + L":2").c_str()), 1);
    EXPECT_EQ(host->Executed(), (Names{L"&EDIT \"" + real + L"\" 2"})) << ToUtf8(c.printed);
    wchar_t copied[kPathCapacity] = {};
    EXPECT_EQ(api().intCopyTo(handle, (c.printed + L":2").c_str(), nullptr, copied, kPathCapacity,
                              nullptr),
              1);
    EXPECT_EQ(std::wstring(copied), real);
  }
  api().close(handle);
  // Inside the folder only, and no ".." folded through a folder that is not there.
  for (const std::wstring& path : recorded) {
    EXPECT_EQ(path.compare(0, base.size() + 1, base + L"\\"), 0) << ToUtf8(path);
    EXPECT_EQ(path.find(L"\\..\\"), std::wstring::npos) << ToUtf8(path);
  }
  EXPECT_FALSE(recorded.empty());
}

// The same names where no file answers to their yen reading: listed as missing, and opening or
// copying them runs and hands over nothing, saying which entry and why.
TEST_F(RealFile, RefusedNamesListAsMissingAndOpenNothing) {
  std::wstring base = folder + L"base";
  ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
  WriteBytes(folder + L"secret.txt", "1234567");
  Load({{L"GrepCommand", ChildCommand()}, {L"MessageOutput", L"0"}});
  RecordLookUps();
  HANDLE handle = Open(L"\"" + base +
                       L"\" out:x\\\\..\\\\..\\\\secret.txt:1:a\\r\\n"
                       L"\\\\\\\\attacker-host\\\\share\\\\x.txt:2:b\\r\\n"
                       L"\\\\\\\\.\\\\C\\\\secret.txt:3:c\\r\\n");
  Listed listed = List(handle);
  Names names = {L"x\\..\\..\\secret.txt:1", L"\\\\attacker-host\\share\\x.txt:2",
                 L"\\\\.\\C\\secret.txt:3"};
  ASSERT_EQ(listed.names, names);
  for (const FindRecord& record : listed.records) {
    EXPECT_EQ(record.sizeLow, 0u);
    EXPECT_EQ(record.writeTimeLow | record.writeTimeHigh, 0u);
    EXPECT_EQ(record.attributes, kMissingFile.attributes);
  }
  host->calls.clear();
  for (const std::wstring& name : names) {
    EXPECT_EQ(api().execute(handle, (L"/" + name).c_str()), 0) << ToUtf8(name);
    EXPECT_EQ(api().execute2(handle, (L"/" + name).c_str()), 0) << ToUtf8(name);
    wchar_t copied[8];
    wmemset(copied, L'#', 8);
    EXPECT_EQ(api().intCopyTo(handle, name.c_str(), nullptr, copied, 8, nullptr), 0);
    EXPECT_EQ(std::wstring(copied, 8), std::wstring(8, L'\0'));
  }
  api().close(handle);
  EXPECT_TRUE(host->Executed().empty());
  // 次の項目は、検索したフォルダーと検索語が指す場所の外を指すため使いません。
  const std::wstring outside =
      L"ERROR : \u6b21\u306e\u9805\u76ee\u306f\u3001\u691c\u7d22\u3057\u305f\u30d5\u30a9"
      L"\u30eb\u30c0\u30fc\u3068\u691c\u7d22\u8a9e\u304c\u6307\u3059\u5834\u6240\u306e"
      L"\u5916\u3092\u6307\u3059\u305f\u3081\u4f7f\u3044\u307e\u305b\u3093\u3002";
  // 次の項目は、検索したフォルダーにもコマンドラインにもないサーバーを指すため使いません。
  const std::wstring server =
      L"ERROR : \u6b21\u306e\u9805\u76ee\u306f\u3001\u691c\u7d22\u3057\u305f\u30d5\u30a9"
      L"\u30eb\u30c0\u30fc\u306b\u3082\u30b3\u30de\u30f3\u30c9\u30e9\u30a4\u30f3\u306b"
      L"\u3082\u306a\u3044\u30b5\u30fc\u30d0\u30fc\u3092\u6307\u3059\u305f\u3081\u4f7f"
      L"\u3044\u307e\u305b\u3093\u3002";
  // 次の項目は、デバイスか長い形式の path を指すため使いません。
  const std::wstring device =
      L"ERROR : \u6b21\u306e\u9805\u76ee\u306f\u3001\u30c7\u30d0\u30a4\u30b9\u304b\u9577"
      L"\u3044\u5f62\u5f0f\u306e path \u3092\u6307\u3059\u305f\u3081\u4f7f\u3044\u307e"
      L"\u305b\u3093\u3002";
  Names expected;
  for (size_t i = 0; i < names.size(); ++i)
    for (int call = 0; call < 3; ++call) {
      expected.push_back(i == 0 ? outside : i == 1 ? server : device);
      expected.push_back(names[i]);
    }
  EXPECT_EQ(host->Printed(), expected);
  for (const std::wstring& path : recorded) {
    EXPECT_EQ(path.compare(0, base.size() + 1, base + L"\\"), 0) << ToUtf8(path);
    EXPECT_EQ(path.find(L"\\..\\"), std::wstring::npos) << ToUtf8(path);
  }
}

// Files named with other code pages' look-alikes, printed through the default conversion to code
// page 1252 ("＼" and "∖" print as "\\", "：" as ":", "＂" as a quote): each lists as a missing
// file, and opening or copying it runs and hands over nothing, whatever it forged; the file
// outside and the quote never reach the host, and nothing outside the folder is looked up.
TEST_F(RealFile, NamesForgedByLookAlikesStayInTheFolder) {
  std::wstring base = folder + L"base";
  ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
  WriteBytes(folder + L"secret.txt", "1234567");
  std::wstring outside = folder + L"secret.txt";  // "C:\\...\\secret.txt", forged whole
  std::wstring forged;
  for (wchar_t c : outside) forged += c == L'\\' ? L'\uff3c' : c == L':' ? L'\uff1a' : c;
  const std::wstring files[] = {L"..\uff3csecret.txt", L"..\u2216secret.txt", forged,
                                L"a\uff02 -M=evil.mac \uff02.txt", L"plain.txt"};
  for (const std::wstring& file : files) WriteBytes(base + L"\\" + file, "word\r\n");
  Load({{L"GrepCommand", SgrepCommand() + L" /CP:1252"}, {L"Command", L"&EDIT %s %d"}});
  RecordLookUps();
  HANDLE handle = Open(L"\"" + base + L"\" word *.txt");
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  SetCurrentDirectoryW(base.c_str());
  Listed listed = List(handle);
  SetCurrentDirectoryW(current);
  Names printed = {L"..\\secret.txt:1", outside + L":1", L"a\" -M=evil.mac \".txt:1",
                   L"plain.txt:1"};
  for (const std::wstring& name : printed)
    EXPECT_NE(std::find(listed.names.begin(), listed.names.end(), name), listed.names.end())
        << ToUtf8(name);
  ASSERT_EQ(listed.names.size(), std::size(files));
  for (size_t i = 0; i < listed.names.size(); ++i) {
    bool plain = listed.names[i] == L"plain.txt:1";
    EXPECT_EQ(listed.records[i].sizeLow, plain ? 6u : 0u) << ToUtf8(listed.names[i]);
    host->calls.clear();
    EXPECT_EQ(api().execute(handle, (L"/" + listed.names[i]).c_str()), plain ? 1 : 0);
    wchar_t copied[kPathCapacity] = {};
    EXPECT_EQ(
        api().intCopyTo(handle, listed.names[i].c_str(), nullptr, copied, kPathCapacity, nullptr),
        plain ? 1 : 0);
    EXPECT_EQ(std::wstring(copied), plain ? base + L"\\plain.txt" : L"");
    EXPECT_EQ(host->Executed(), plain ? Names{L"&EDIT \"" + base + L"\\plain.txt\" 1"} : Names{});
  }
  api().close(handle);
  for (const std::wstring& path : recorded) {
    EXPECT_EQ(path.compare(0, base.size() + 1, base + L"\\"), 0) << ToUtf8(path);
    EXPECT_EQ(path.find(L"\\..\\"), std::wstring::npos) << ToUtf8(path);
  }
}

// A directory quoted in the device form reaches a real path past the system's limit through the
// long form; one quoted from the root, without a drive, takes a name from the root as printed.
TEST_F(RealFile, DeviceFormAndDrivelessDirectoriesShowTheirFiles) {
  std::wstring deep = folder + std::wstring(240 - folder.size(), L'd');
  ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  std::wstring name = std::wstring(30, L'f') + L".txt";
  WriteBytes(L"\\\\?\\" + deep + L"\\" + name, "1234567");
  Load({{L"GrepCommand", ChildCommand()}});
  HANDLE handle = Open(L"\"\\\\.\\" + deep + L"\" out:" + name + L":1:x\\r\\n");
  Listed listed = List(handle);
  api().close(handle);
  EXPECT_EQ(listed.names, (Names{name + L":1"}));
  EXPECT_EQ(Sizes(listed), (std::vector<uint32_t>{7}));

  ASSERT_EQ(folder[1], L':');
  std::wstring file = folder + L"a.c";
  WriteBytes(file, "123");
  std::wstring fromRoot = file.substr(2);  // "\users\...\a.c", on the current drive
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  SetCurrentDirectoryW(folder.c_str());
  handle = Open(L"\"" + Directory().substr(2) + L"\" out:" + Escaped(fromRoot) + L":4:x\\r\\n");
  listed = List(handle);
  EXPECT_EQ(listed.names, (Names{fromRoot + L":4"}));
  EXPECT_EQ(Sizes(listed), (std::vector<uint32_t>{3}));
  wchar_t copied[kPathCapacity] = {};
  EXPECT_EQ(
      api().intCopyTo(handle, listed.names[0].c_str(), nullptr, copied, kPathCapacity, nullptr), 1);
  EXPECT_EQ(std::wstring(copied), fromRoot);
  api().close(handle);
  SetCurrentDirectoryW(current);
}

// Names made of the pieces hostile names are made of (seeded, so a failure can be replayed): every
// real path the DLL gives the host lands in the directory by the system's own folding
// (GetFullPathNameW), and every path it asks the file system about lands there too and is no DOS
// device by the system's own test (RtlIsDosDeviceName_U). A later change that lets a path out
// fails here, whatever the rule's code then looks like.
TEST_F(RealFile, GeneratedNamesLandInsideByTheSystemsOwnFolding) {
  CreateDirectoryW((folder + L"sub").c_str(), nullptr);
  WriteBytes(folder + L"sub\\a", "1");
  Load();
  RecordLookUps();
  HANDLE handle = Open(L"\"" + Directory() + L"\" x");
  auto isDevice = reinterpret_cast<ULONG(WINAPI*)(const wchar_t*)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlIsDosDeviceName_U")));
  ASSERT_NE(isDevice, nullptr);
  const std::wstring inside = Directory() + L"\\";
  auto lands = [&](const std::wstring& path) {  // in the directory, or the directory itself
    wchar_t full[4096];
    DWORD n = GetFullPathNameW(path.c_str(), 4096, full, nullptr);
    return n > 0 && n < 4096 && n + 1 >= inside.size() &&
           _wcsnicmp(full, inside.c_str(), inside.size() - 1) == 0 &&
           (n + 1 == inside.size() || full[inside.size() - 1] == L'\\');
  };
  // Honest pieces more often than hostile ones, so that many names are accepted and judged.
  const wchar_t* pieces[] = {L"a",   L"sub",     L"b c", L"\\",  L"\\",       L"/",
                             L"%",   L"\u00a5",  L".",   L"..",  L"..\\..",   L"x.",
                             L"y ",  L"C:",      L"CON", L"nul.txt", L"COM1",  L"\\\\srv\\s",
                             L"\\\\?\\", L"\\\\.\\"};
  uint32_t seed = 20261213;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const int names = ShortSoak() ? 2000 : 20000;
  int accepted = 0;
  for (int i = 0; i < names && !HasFailure(); ++i) {
    std::wstring name;
    for (uint32_t parts = 1 + next() % 6; parts > 0; --parts) {
      uint32_t pick = next() % 100;  // two in three an honest piece
      name += pieces[pick < 66 ? pick % 8 : 8 + pick % (std::size(pieces) - 8)];
    }
    recorded.clear();
    wchar_t path[kPathCapacity];
    if (api().intCopyTo(handle, (name + L":1").c_str(), nullptr, path, kPathCapacity, nullptr) == 1) {
      ++accepted;
      EXPECT_TRUE(lands(path)) << ToUtf8(name) << " gave " << ToUtf8(path);
    }
    for (const std::wstring& asked : recorded) {
      EXPECT_EQ(isDevice(asked.c_str()), 0u) << ToUtf8(name) << " asked for " << ToUtf8(asked);
      EXPECT_TRUE(lands(asked)) << ToUtf8(name) << " asked for " << ToUtf8(asked);
    }
  }
  std::printf("%d of %d generated names accepted\n", accepted, names);
  EXPECT_GT(accepted, names / 20);
  api().close(handle);
}

}  // namespace
