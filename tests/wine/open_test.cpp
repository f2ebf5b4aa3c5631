// Opening and closing a search through the DLL, with real sarvik.ini files beside it.
#include "tests/wine/fixture.h"

namespace {

class OpenTest : public PluginTest {};

const std::wstring kConfigEntry =
    L"ERROR: sarvik.ini \u306e\u4ee5\u4e0b\u306e\u5185\u5bb9\u306e\u7b87\u6240\u3092\u78ba"
    L"\u8a8d\u3057\u3066\u304f\u3060\u3055\u3044\u3002";

const std::wstring kQuoteMessage =
    L"ERROR : \u7b2c 1 \u5f15\u6570\u306e path \u306f\u300c\"\u300d\u3067\u56f2\u3093\u3067"
    L"\u304f\u3060\u3055\u3044\u3002";

// With no sarvik.ini beside the DLL, the defaults apply: the findstr command, message output off,
// and a settings path that still names sarvik.ini in the module's folder. The empty host->calls
// shows that neither open nor close printed anything.
TEST_F(OpenTest, WithoutAFileTheDefaultsApply) {
  Load();
  HANDLE handle = Open(L"\"C:\\work\" foo");
  // The command line is the command, one space, then everything after the directory's closing
  // quote, here " foo". That gives the two spaces seen in every expected line.
  EXPECT_STREQ(Context(handle).commandLine, L"findstr /N /I /P  foo");
  EXPECT_STREQ(Context(handle).baseDirectory, L"C:\\work");
  EXPECT_EQ(Context(handle).messageOutput, 0);
  EXPECT_EQ(std::wstring(Context(handle).configPath), folder + L"sarvik.ini");
  // close gives 1 for a handle that open returned.
  EXPECT_EQ(api().close(handle), 1);
  EXPECT_TRUE(host->calls.empty());
}

// An empty GrepCommand is taken as it stands, not replaced by the default, so only "" + " " + "
// foo" remains.
TEST_F(OpenTest, PresentButEmptyKeyGivesAnEmptyText) {
  Load({{L"GrepCommand", L""}});
  HANDLE handle = Open(L"\"C:\\work\" foo");
  EXPECT_STREQ(Context(handle).commandLine, L"  foo");
  api().close(handle);
}

// Outer blanks and one enclosing pair of quotes are gone from the value, inner spaces stay. "
// grep -n " + " " + " foo" gives three spaces before foo.
TEST_F(OpenTest, ValuesAreTakenAsTheProfileReaderGivesThem) {
  Load({{L"GrepCommand", L"   \"  grep -n \"   "}});
  HANDLE handle = Open(L"\"C:\\work\" foo");
  EXPECT_STREQ(Context(handle).commandLine, L"  grep -n   foo");
  api().close(handle);
  // A command that begins and ends with a quote keeps them only inside one more pair.
  const std::wstring command = L"\"C:\\Program Files\\rg.exe\" -n --glob \"*.h\"";
  // The bare command loses its first and last quote (substr(1, size - 2)). Wrapped in one more
  // pair, it comes back whole.
  for (const std::wstring& value : {command, L"\"" + command + L"\""}) {
    // WriteConfig changes the file after Load; each Open reads it again.
    WriteConfig({{L"GrepCommand", value}});
    handle = Open(L"\"C:\\work\" foo");
    EXPECT_EQ(std::wstring(Context(handle).commandLine),
              (value == command ? command.substr(1, command.size() - 2) : command) + L"  foo");
    api().close(handle);
  }
}

// Only a leading '1' turns output on, so "1x" counts. The quoted " 1" reaches the DLL with its
// blank first and stays off, as do yes and true.
TEST_F(OpenTest, MessageOutputIsOnOnlyForALeadingOne) {
  Load();
  struct Row {
    const wchar_t* value;
    int expected;
  } rows[] = {{L"1", 1}, {L"1x", 1}, {L"\" 1\"", 0}, {L"yes", 0}, {L"true", 0}, {L"0", 0}};
  for (const Row& row : rows) {
    WriteConfig({{L"MessageOutput", row.value}});
    HANDLE handle = Open(L"\"d\" foo");
    EXPECT_EQ(Context(handle).messageOutput, row.expected) << ToUtf8(row.value);
    api().close(handle);
  }
}

// The line holds at most 8192 characters. 8190 + 1 space + "a" just fits, while 8191 gives 8193
// and is refused.
TEST_F(OpenTest, LongestGrepCommandThatCanOpenHas8190Characters) {
  Load({{L"GrepCommand", std::wstring(8190, L'g')}});
  HANDLE handle = Open(L"\"d\"a");
  EXPECT_EQ(std::wcslen(Context(handle).commandLine), 8192u);
  api().close(handle);
  for (size_t length : {8191u, 9000u}) {
    WriteConfig({{L"GrepCommand", std::wstring(length, L'g')}});
    // Refused opens are called directly, since they return null instead of a handle.
    BYTE hostRecord[kHostRecordSize] = {};
    EXPECT_EQ(api().open(L"\"d\"a", hostRecord, &openResult), nullptr) << length;
  }
  EXPECT_TRUE(host->calls.empty());  // refused without a message
}

// Each open copies the command it read into its own context. Rewriting the file changes a later
// open only, never a handle already open.
TEST_F(OpenTest, ChangedGrepCommandIsUsedByTheNextOpenOnly) {
  Load({{L"GrepCommand", L"first"}});
  HANDLE first = Open(L"\"d\" foo");
  WriteConfig({{L"GrepCommand", L"second"}});
  HANDLE second = Open(L"\"d\" foo");
  EXPECT_STREQ(Context(first).commandLine, L"first  foo");
  EXPECT_STREQ(Context(second).commandLine, L"second  foo");
  api().close(first);
  api().close(second);
}

// Each unusable value refuses the open and prints two lines: kConfigEntry, then the entry as
// "CodePage=" plus the value exactly as written, the empty one included.
TEST_F(OpenTest, UnusableCodePageFailsTheOpenWithTheEntryNamed) {
  Load();
  BYTE hostRecord[kHostRecordSize] = {};
  for (const wchar_t* value : {L"utf-8", L"1200", L"65000", L"12345", L"0", L""}) {
    // Cleared each round so Printed holds only this open's two lines.
    host->calls.clear();
    WriteConfig({{L"CodePage", value}});
    EXPECT_EQ(api().open(L"\"d\" foo", hostRecord, &openResult), nullptr) << ToUtf8(value);
    EXPECT_EQ(host->Printed(),
              (std::vector<std::wstring>{kConfigEntry, L"CodePage=" + std::wstring(value)}));
  }
  for (const wchar_t* value : {L"932", L"65001", L"1252", L"936"}) {
    WriteConfig({{L"CodePage", value}});
    HANDLE handle = Open(L"\"d\" foo");
    // An accepted entry becomes the context's code page as its decimal value, e.g. "936" gives
    // 936.
    EXPECT_EQ(Context(handle).encoding.codePage, wcstoul(value, nullptr, 10));
    api().close(handle);
  }
}

// ERROR : 次のフォルダーがないか、開けないため、検索しません。
const std::wstring kDirectoryMissing =
    L"ERROR : \u6b21\u306e\u30d5\u30a9\u30eb\u30c0\u30fc\u304c\u306a\u3044\u304b\u3001"
    L"\u958b\u3051\u306a\u3044\u305f\u3081\u3001\u691c\u7d22\u3057\u307e\u305b\u3093\u3002";

// A quoted directory that is no folder opens nothing, and says which: the search would run
// elsewhere, and its names be read against a folder that is not there.
TEST_F(OpenTest, DirectoryThatIsNoFolderOpensNothingAndIsNamed) {
  Load();
  WriteBytes(folder + L"file.txt", "x");
  BYTE hostRecord[kHostRecordSize] = {};
  // The cases are a missing path, a file instead of a folder, and a server path the test expects
  // not to reach. Each is refused with kDirectoryMissing followed by the directory as quoted.
  for (const std::wstring& directory :
       {folder + L"missing", folder + L"file.txt", std::wstring(L"\\\\server\\share\\work")}) {
    host->calls.clear();
    EXPECT_EQ(api().open((L"\"" + directory + L"\" x").c_str(), hostRecord, &openResult), nullptr);
    EXPECT_EQ(host->Printed(), (std::vector<std::wstring>{kDirectoryMissing, directory}));
  }
}

// MessageOutput is 0, yet both refusals print kQuoteMessage: an unquoted first word, and a quoted
// directory with nothing after it.
TEST_F(OpenTest, ArgumentWithoutQuotedDirectoryPrintsTheMessage) {
  Load({{L"MessageOutput", L"0"}});
  BYTE hostRecord[kHostRecordSize] = {};
  EXPECT_EQ(api().open(L"C:\\work foo", hostRecord, &openResult), nullptr);
  EXPECT_EQ(api().open(L"\"C:\\work\"", hostRecord, &openResult), nullptr);
  EXPECT_EQ(host->Printed(), (std::vector<std::wstring>{kQuoteMessage, kQuoteMessage}));
}

TEST_F(OpenTest, OpenResultRecordIsFilledAsTheHostReadsIt) {
  Load();
  // Filled with 0xcc so that any byte the open writes outside the three expected fields shows as a
  // mismatch.
  std::vector<BYTE> record(1100, 0xcc);
  BYTE hostRecord[kHostRecordSize] = {};
  HANDLE handle = api().open(L"\"C:\\work\" foo", hostRecord,
                             reinterpret_cast<OpenResultRecord*>(record.data()));
  ASSERT_NE(handle, nullptr);
  std::vector<BYTE> expected(record.size(), 0xcc);
  auto put = [&](size_t at, const std::wstring& text) {
    memcpy(&expected[at], text.data(), text.size() * 2);
  };
  // 7 + 253 = 260 characters, 520 bytes: the directory field is written in full with a zeroed
  // tail. The field at byte 520 gets only "/" and one terminator, and the title at 1040 takes 8
  // characters, ending at byte 1056, so bytes 1056 to 1099 keep 0xcc.
  put(0, std::wstring(L"C:\\work") + std::wstring(253, L'\0'));
  put(520, std::wstring(L"/\0", 2));
  put(1040, std::wstring(L"grep \u7d50\u679c\0", 8));
  EXPECT_EQ(record, expected);
  api().close(handle);
}

TEST_F(OpenTest, HostRecordIsCopiedIntoTheContext) {
  Load();
  BYTE hostRecord[kHostRecordSize];
  // i * 7 wraps within a BYTE, so neighbouring bytes differ; a copy that is short or shifted fails
  // the memcmp.
  for (size_t i = 0; i < kHostRecordSize; ++i) hostRecord[i] = static_cast<BYTE>(i * 7);
  HANDLE handle = api().open(L"\"d\" x", hostRecord, &openResult);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(memcmp(Context(handle).hostRecord, hostRecord, kHostRecordSize), 0);
  api().close(handle);
}

TEST_F(OpenTest, ModuleDirectoryTooLongForTheSettingsPathReadsNoFile) {
  // 250 characters of folder: "s.dll" fits a path, "sarvik.ini" does not.
  std::wstring deep = folder;
  // Nested folders of at most 100 characters each, take - 1 x's plus a backslash, are added until
  // the path has exactly 250 characters.
  for (size_t needed = 250 - deep.size(); needed > 0;) {
    size_t take = std::min<size_t>(needed, 100);
    if (needed - take == 1) --take;  // never leave room for a lone backslash
    deep += std::wstring(take - 1, L'x') + L"\\";
    CreateDirectoryW(deep.c_str(), nullptr);
    needed -= take;
  }
  ASSERT_EQ(deep.size(), 250u);
  std::wstring savedFolder = folder;
  folder = deep;
  // 250 + "s.dll" still fits, so the DLL loads, but 250 + "sarvik.ini" does not. configPath stays
  // empty and the defaults win over the file's GrepCommand.
  Load({{L"GrepCommand", L"from-the-file"}}, true, L"s.dll");
  HANDLE handle = Open(L"\"d\" foo");
  EXPECT_STREQ(Context(handle).configPath, L"");
  EXPECT_STREQ(Context(handle).commandLine, L"findstr /N /I /P  foo");
  api().close(handle);
  host.reset();
  folder = savedFolder;
}

TEST_F(OpenTest, TenThousandOpensAndClosesLeaveNothingBehind) {
  Load({{L"MessageOutput", L"1"}});
  // The warm-up lets one-time allocations happen before the first measure.
  for (int i = 0; i < 100; ++i) api().close(Open(L"\"C:\\work\" foo"));  // warm up
  const int opens = ShortSoak() ? 1000 : 10000;
  Usage before = MeasureUsage();
  for (int i = 0; i < opens; ++i) {
    HANDLE handle = Open(L"\"C:\\work\" foo");
    ASSERT_EQ(api().close(handle), 1);
  }
  Usage after = MeasureUsage();
  // kTransientHandles allows for handles the system opens and closes meanwhile.
  EXPECT_LE(after.handles, before.handles + kTransientHandles);
  // The heap may keep a page or two it already had; a leaked 18 KB context per open would show
  // as 18 MB even in the short run.
  EXPECT_LT(after.privateBytes, before.privateBytes + 256 * 1024);
  // A zero count would mean the measure failed, and both comparisons above would prove nothing.
  ASSERT_GT(before.handles, 0u);  // the measure itself works
  std::printf("%d opens: handles %u -> %u, private bytes %lu -> %lu\n", opens, before.handles,
              after.handles, static_cast<unsigned long>(before.privateBytes),
              static_cast<unsigned long>(after.privateBytes));
}

}  // namespace

namespace {

// 次のプロファイル (sarvik.ini のセクション) がありません。, にはキーがありません。, の GrepCommand
// が空です。, and a message for each rule a profile's name breaks.
const std::wstring kProfileMissing =
    L"ERROR : \u6b21\u306e\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb (sarvik.ini \u306e\u30bb\u30af"
    L"\u30b7\u30e7\u30f3) \u304c\u3042\u308a\u307e\u305b\u3093\u3002";
const std::wstring kProfileEmpty =
    L"ERROR : \u6b21\u306e\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb\u306b\u306f\u30ad\u30fc\u304c"
    L"\u3042\u308a\u307e\u305b\u3093\u3002";
const std::wstring kProfileNoCommand =
    L"ERROR : \u6b21\u306e\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb\u306e GrepCommand \u304c\u7a7a"
    L"\u3067\u3059\u3002";
const std::wstring kProfileTwoWords =
    L"ERROR : \u30d7\u30ed\u30d5\u30a1\u30a4\u30eb\u540d\u306f\u7a7a\u767d\u3092\u542b"
    L"\u307e\u306a\u3044 1 \u8a9e\u3067\u66f8\u3044\u3066\u304f\u3060\u3055\u3044\u3002";
const std::wstring kProfileTouchesQuote =
    L"ERROR : \u30d7\u30ed\u30d5\u30a1\u30a4\u30eb\u540d\u3068\u300c\"\u300d\u3067\u56f2"
    L"\u3093\u3060\u30d5\u30a9\u30eb\u30c0\u30fc\u306e\u9593\u306b\u7a7a\u767d\u3092\u5165"
    L"\u308c\u3066\u304f\u3060\u3055\u3044\u3002";
const std::wstring kProfileTooLong =
    L"ERROR : \u30d7\u30ed\u30d5\u30a1\u30a4\u30eb\u540d\u306f 63 \u6587\u5b57\u307e\u3067"
    L"\u3067\u3059\u3002";

// Two profiles with their own tools, code pages and editors, listed and opened one after the
// other; an open without a word reads [Config] as it always did.
TEST_F(OpenTest, EachProfileListsAndOpensWithItsOwnSettings) {
  const std::wstring memo = L"\u30e1\u30e2.txt";  // メモ.txt
  WriteBytes(folder + memo, "a word\r\n");
  Load();
  // [SJ] names no GrepCommand yet lists the file, so a key missing from a profile does not refuse
  // the open. Only an empty one does, as the next test shows.
  WriteIni(folder + L"sarvik.ini", L"[Config]\r\nGrepCommand=" + SgrepCommand() +
                                       L"\r\nCommand=&EDIT %s\r\n" +
                                       L"[SJ]\r\nCommand=&EDIT %s %d\r\n"
                                       L"[u8]\r\nGrepCommand=" +
                                       SgrepCommand() +
                                       L" /UTF8\r\nCodePage=65001\r\n"
                                       L"MessageOutput=1\r\nCommand=&EXEC ed -n%d %s\r\n");
  const std::wstring directory = L"\"" + folder.substr(0, folder.size() - 1) + L"\" word *.txt";
  const std::wstring path = L"\"" + folder + memo + L"\"";
  struct Row {
    std::wstring argument;
    uint32_t codePage;
    std::wstring opened;
  } rows[] = {
      {L"sj " + directory, 932, L"&EDIT " + path + L" 1"},
      {L" u8  " + directory, 65001, L"&EXEC ed -n1 " + path},
      {directory, 932, L"&EDIT " + path},
  };
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  SetCurrentDirectoryW(folder.c_str());
  for (const Row& row : rows) {
    host->calls.clear();
    HANDLE handle = Open(row.argument);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Context(handle).encoding.codePage, row.codePage) << ToUtf8(row.argument);
    Listed listed = List(handle);
    EXPECT_EQ(listed.names, (std::vector<std::wstring>{memo + L":1"})) << ToUtf8(row.argument);
    host->calls.clear();
    EXPECT_EQ(api().execute(handle, (L"/" + memo + L":1").c_str()), 1);
    EXPECT_EQ(host->Executed(), (std::vector<std::wstring>{row.opened}));
    api().close(handle);
  }
  SetCurrentDirectoryW(current);
  // With message output on, the profile follows the listing's header.
  HANDLE handle = Open(L"U8 " + directory);
  host->calls.clear();
  List(handle);
  api().close(handle);
  std::vector<std::wstring> printed = host->Printed();
  ASSERT_GE(printed.size(), 3u);
  // The third printed line names the profile as the argument spelled it, "U8", not as the file
  // does, "u8".
  EXPECT_EQ(printed[2], L"\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb: [U8]");
}

// A profile that is not there, has no keys or no command, or a word that is no name: the message
// area says which, whatever MessageOutput says, and nothing opens.
TEST_F(OpenTest, AProfileThatCannotBeUsedOpensNothing) {
  Load();
  // [empty] holds only a comment and [nocommand] an empty GrepCommand. MessageOutput=1 is set, yet
  // the rows expect only the error lines.
  WriteIni(folder + L"sarvik.ini",
           L"[Config]\r\nMessageOutput=1\r\n[empty]\r\n; a comment only\r\n"
           L"[nocommand]\r\nGrepCommand=\r\n");
  const std::wstring ini = folder + L"sarvik.ini";
  struct Row {
    std::wstring argument;
    std::vector<std::wstring> printed;
  } rows[] = {
      {L"rg \"C:\\work\" x", {kProfileMissing, L"[rg] " + ini}},
      {L"empty \"C:\\work\" x", {kProfileEmpty, L"[empty] " + ini}},
      {L"NoCommand \"C:\\work\" x", {kProfileNoCommand, L"[NoCommand] " + ini}},
      {L"my rg \"C:\\work\" x", {kProfileTwoWords}},
      {L"rg\"C:\\work\" x", {kProfileTouchesQuote}},
      {std::wstring(64, L'p') + L" \"C:\\work\" x", {kProfileTooLong}},
      {L"rg C:\\work x", {kQuoteMessage}},
  };
  BYTE hostRecord[kHostRecordSize] = {};
  for (const Row& row : rows) {
    host->calls.clear();
    EXPECT_EQ(api().open(row.argument.c_str(), hostRecord, &openResult), nullptr);
    EXPECT_EQ(host->Printed(), row.printed) << ToUtf8(row.argument);
  }
  // With the file gone, a named profile is still missing, and the message still names where the
  // file would be.
  DeleteFileW(ini.c_str());
  host->calls.clear();
  EXPECT_EQ(api().open(L"rg \"C:\\work\" x", hostRecord, &openResult), nullptr);
  EXPECT_EQ(host->Printed(), (std::vector<std::wstring>{kProfileMissing, L"[rg] " + ini}));
}

}  // namespace
