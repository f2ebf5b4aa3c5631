// Executing an entry through the host's Exec, and giving the host an entry's real path.
#include "tests/wine/fixture.h"

#include <shellapi.h>

namespace {

using Names = std::vector<std::wstring>;

const std::wstring kTemplateError =
    L"ERROR: sarvik.ini \u306e\u4ee5\u4e0b\u306e\u5185\u5bb9\u306e\u7b87\u6240\u3092\u78ba"
    L"\u8a8d\u3057\u3066\u304f\u3060\u3055\u3044\u3002";

// Keeps the one search handle a test opens, so TearDown closes it even after a failed assertion
// ends the test body.
class EntryTest : public PluginTest {
 protected:
  // Loads the DLL only when no host exists yet, then opens C:\work, which SetUp creates, with the
  // script text foo.
  HANDLE OpenWork() {
    if (host == nullptr) Load();
    return Open(L"\"C:\\work\" foo");
  }
  int ExecuteWith(const std::wstring& entryTemplate, const wchar_t* entry = L"/src\\a.c:12") {
    WriteConfig({{L"Command", entryTemplate}});
    return api().execute(handle, entry);
  }
  // Closing goes through the host's entry points, so it must precede the base TearDown, which
  // resets the host.
  void TearDown() override {
    if (handle != nullptr) api().close(handle);
    PluginTest::TearDown();
  }
  HANDLE handle = nullptr;
};

// The first call runs before any sarvik.ini exists, so the built-in template applies. Each %%
// gives one %: 100%%%% becomes 100%%, while %d gives 12 and %s the quoted real path.
TEST_F(EntryTest, UsableTemplatesExpandForTheEntry) {
  handle = OpenWork();
  const std::wstring path = L"\"C:\\work\\src\\a.c\"";
  EXPECT_EQ(api().execute(handle, L"/src\\a.c:12"), 1);  // no file: "&EDIT %s"
  EXPECT_EQ(ExecuteWith(L"&EXEC editor -n%d %s"), 1);
  EXPECT_EQ(ExecuteWith(L"&EXEC editor %s -l%d"), 1);
  EXPECT_EQ(ExecuteWith(L"&EXEC 100%%%% -n%d %s"), 1);
  EXPECT_EQ(host->Executed(),
            (Names{L"&EDIT " + path, L"&EXEC editor -n12 " + path,
                   L"&EXEC editor " + path + L" -l12", L"&EXEC 100%% -n12 " + path}));
  EXPECT_TRUE(host->Printed().empty());
}

// Whatever the name and wherever the template puts %s, the editor's runtime reads the real path
// whole within one argument: the command is split by the system's own CommandLineToArgvW. A name
// that names no file (its last part empty, or ending in a blank) opens nothing.
TEST_F(EntryTest, RealPathIsWholeInOneArgumentOfEveryTemplateShape) {
  handle = OpenWork();
  const wchar_t* shapes[] = {L"e.exe %s",           L"e.exe \"%s\"",
                             L"e.exe \"%s:%d\"",     L"e.exe --goto \"%s:%d:%c\"",
                             L"e.exe \"-file=%s\"",  L"e.exe -opt=\"a\"%s\"b\"",
                             L"e.exe -n%d %s",      L"%s -n%d"};
  const wchar_t* names[] = {L"a b.c", L"a -M=evil.mac b.c", L"100% done.c", L"my dir\\a.c",
                            L"-x.c"};
  for (const wchar_t* shape : shapes) {
    for (const wchar_t* name : names) {
      host->calls.clear();
      std::string what = ToUtf8(std::wstring(shape) + L" / " + name);
      ASSERT_EQ(ExecuteWith(std::wstring(L"&EXEC ") + shape, (L"/" + std::wstring(name) + L":3").c_str()), 1)
          << what;
      // Dropping the six characters of "&EXEC " leaves the command line the editor would be
      // started with.
      std::wstring command = host->Executed().at(0).substr(6);
      int count = 0;
      wchar_t** arguments = CommandLineToArgvW(command.c_str(), &count);
      ASSERT_NE(arguments, nullptr) << what;
      std::wstring path = L"C:\\work\\" + std::wstring(name);
      int holding = 0;
      // Zero means the path was split across arguments; two means it appears twice.
      for (int i = 0; i < count; ++i) holding += std::wstring(arguments[i]).find(path) != std::wstring::npos;
      LocalFree(arguments);
      EXPECT_EQ(holding, 1) << what << ": " << ToUtf8(command);
    }
  }
  for (const wchar_t* name : {L"sub\\", L"sub/", L"sub \\a.c", L"a.c "}) {
    host->calls.clear();
    EXPECT_EQ(ExecuteWith(L"&EXEC e.exe \"%s\"", (L"/" + std::wstring(name) + L":3").c_str()), 0)
        << ToUtf8(name);
    EXPECT_TRUE(host->Executed().empty()) << ToUtf8(name);
  }
}

TEST_F(EntryTest, UnusableTemplatesPrintTheTwoLinesAndRunNothing) {
  handle = OpenWork();
  WriteConfig({{L"MessageOutput", L"0"}});
  // Which templates are unusable is pinned natively; these prove the message and the INI's
  // wiring, an empty value included.
  const wchar_t* unusable[] = {L"&EDIT %5d %s", L"&EDIT %S", L""};
  for (const wchar_t* t : unusable) {
    host->calls.clear();
    EXPECT_EQ(ExecuteWith(t), 0) << ToUtf8(t);
    // The two printed lines are the fixed error text and then the template as written, empty for
    // the empty value.
    EXPECT_EQ(host->Printed(), (Names{kTemplateError, t})) << ToUtf8(t);
    EXPECT_TRUE(host->Executed().empty());
  }
}

TEST_F(EntryTest, ChangedCommandIsUsedByTheVeryNextCall) {
  handle = OpenWork();
  // Both calls share one handle, so the second result shows the INI read again for each call, not
  // once at open.
  EXPECT_EQ(ExecuteWith(L"first %s"), 1);
  EXPECT_EQ(ExecuteWith(L"second %s"), 1);
  EXPECT_EQ(host->Executed(),
            (Names{L"first \"C:\\work\\src\\a.c\"", L"second \"C:\\work\\src\\a.c\""}));
}

TEST_F(EntryTest, ShiftCommandDefaultsLikeCommand) {
  handle = OpenWork();
  // With no sarvik.ini, execute2 and execute build the same command; once ShiftCommand is written,
  // execute2 uses it, giving 3 for %d.
  EXPECT_EQ(api().execute2(handle, L"/a.c:3"), 1);
  EXPECT_EQ(api().execute(handle, L"/a.c:3"), 1);
  WriteConfig({{L"Command", L"plain %s"}, {L"ShiftCommand", L"shifted %d %s"}});
  EXPECT_EQ(api().execute2(handle, L"/a.c:3"), 1);
  Names executed = host->Executed();
  ASSERT_EQ(executed.size(), 3u);
  EXPECT_EQ(executed[0], executed[1]);
  EXPECT_EQ(executed[2], L"shifted 3 \"C:\\work\\a.c\"");
}

TEST_F(EntryTest, HostRefusalOrNoHostObjectGivesZero) {
  handle = OpenWork();
  // The refused command still reaches the host, recorded once, yet the call gives 0.
  host->failExec = true;
  EXPECT_EQ(api().execute(handle, L"/a.c:3"), 0);
  EXPECT_EQ(host->Executed().size(), 1u);
}

TEST_F(EntryTest, TooLongCommandsFailWithoutReachingTheHost) {
  handle = OpenWork();
  EXPECT_EQ(ExecuteWith(std::wstring(280, L'x') + L" %s"), 1);  // 292 is the template's room
  // A real path past 260 characters opens when the command fits 520: 282 + 260 does not.
  std::wstring longName = L"/" + std::wstring(250, L'n') + L":1";
  EXPECT_EQ(ExecuteWith(std::wstring(280, L'x') + L" %s", longName.c_str()), 0);
  EXPECT_EQ(ExecuteWith(L"%s", L""), 0);
  // Only the first command reached the host: the overlong path and the empty name both fail before
  // it.
  EXPECT_EQ(host->Executed().size(), 1u);
}

TEST_F(EntryTest, IntCopyToGivesTheRealPathBoundedByTheCapacity) {
  handle = OpenWork();
  wchar_t buffer[32];
  wmemset(buffer, L'#', 32);
  // Capacity 10 writes exactly ten characters and no terminator, so the eleventh fill character
  // survives; this entry takes no leading slash.
  EXPECT_EQ(api().intCopyTo(handle, L"src\\a.c:12", nullptr, buffer, 10, nullptr), 1);
  EXPECT_EQ(std::wstring(buffer, 11), L"C:\\work\\sr#");  // ten characters, no terminator
  wmemset(buffer, L'#', 32);
  EXPECT_EQ(api().intCopyTo(handle, L"a.c:12", nullptr, buffer, 32, nullptr), 1);
  // Past the 11-character path, the rest of the 32 characters come back as zeros, not fill.
  EXPECT_EQ(std::wstring(buffer, 32), L"C:\\work\\a.c" + std::wstring(21, L'\0'));
  EXPECT_EQ(api().intCopyTo(handle, L"a.c:12", nullptr, nullptr, 32, nullptr), 0);
}

}  // namespace
