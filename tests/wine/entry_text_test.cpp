// What a listing shows of each line with EntryText and ColumnNumbers, opening an entry at its
// column, and how the listing went with message output on.
#include "tests/wine/fixture.h"

namespace {

using Names = std::vector<std::wstring>;

class EntryTextTest : public PluginTest {
 protected:
  // Opens the scripted child's `script` on the test's folder, with these keys beside its
  // GrepCommand.
  HANDLE OpenWith(std::map<std::wstring, std::wstring> keys, const std::wstring& script) {
    if (host == nullptr) Load();
    keys[L"GrepCommand"] = ChildCommand();
    WriteConfig(keys);
    return Open(L"\"" + folder.substr(0, folder.size() - 1) + L"\" " + script);
  }
  // The same with the two keys (and message output) as given.
  HANDLE OpenScript(const std::wstring& script, bool entryText, bool columns,
                    bool messageOutput = false) {
    return OpenWith({{L"MessageOutput", messageOutput ? L"1" : L"0"},
                     {L"EntryText", entryText ? L"1" : L"0"},
                     {L"ColumnNumbers", columns ? L"1" : L"0"},
                     {L"Command", L"&EXEC ed -n%d -c%c %s"}},
                    script);
  }
};

// The scripted child prints code page 932: the text is read as the name is, blanks dropped, a tab
// shown as a blank and "<" in its full-width form.
TEST_F(EntryTextTest, EachKeyOnAndOffNamesTheEntries) {
  const std::wstring script =
      L"out:a.c:3:5:\\x20\u65e5\u672c<x>\\r\\n out:a.c:3:9:\\tz\\r\\n out:b.c:4:y:1\\r\\n";
  struct Row {
    bool entryText, columns;
    Names names;
  } rows[] = {
      {false, false, {L"a.c:3", L"a.c:3", L"b.c:4"}},
      {true, false, {L"a.c:3: 5: \u65e5\u672c\uff1cx\uff1e", L"a.c:3: 9: z", L"b.c:4: y:1"}},
      // Byte 5 is inside 本, the third character; the second line has no ninth byte.
      {false, true, {L"a.c:3:3", L"a.c:3", L"b.c:4"}},
      {true, true, {L"a.c:3:3: \u65e5\u672c\uff1cx\uff1e", L"a.c:3: z", L"b.c:4: y:1"}},
  };
  for (const Row& row : rows) {
    HANDLE handle = OpenScript(script, row.entryText, row.columns);
    EXPECT_EQ(List(handle).names, row.names) << row.entryText << row.columns;
    api().close(handle);
  }
}

// Opening reads the file, the line and the column from the name the host gives back, whatever
// text follows them.
TEST_F(EntryTextTest, AnEntryOpensAtItsColumn) {
  WriteBytes(folder + L"a.c", "int x = y ? 1 : 2;\r\n");
  HANDLE handle =
      OpenScript(L"out:a.c:7:12:int\\x20x\\x20=\\x20y\\x20?\\x201\\x20:\\x202;\\r\\n", true, true);
  Names names = List(handle).names;
  ASSERT_EQ(names, (Names{L"a.c:7:12: int x = y \uff1f 1 : 2;"}));
  EXPECT_EQ(api().execute(handle, (L"/" + names[0]).c_str()), 1);
  EXPECT_EQ(host->Executed(), (Names{L"&EXEC ed -n7 -c12 \"" + folder + L"a.c\""}));
  api().close(handle);
}

// An editor that counts the column otherwise is given it recounted over the file's line: each
// template in its own unit, as its column key says; a key no unit answers opens nothing.
TEST_F(EntryTextTest, EachTemplateCountsTheColumnInItsEditorsUnit) {
  WriteBytes(folder + L"a.c", "int f;\r\n\t\tif (x) main();\r\n");
  HANDLE handle = OpenWith({{L"ColumnNumbers", L"1"},
                            {L"Command", L"&EXEC npp -n%d -c%c %s"},
                            {L"CommandColumn", L"tabs"},
                            {L"ShiftCommand", L"&EXEC emacs +%d:%c %s"},
                            {L"ShiftCommandColumn", L"display"}},
                           L"out:a.c:2:10:\\t\\tif\\x20(x)\\x20main();\\r\\n");
  Names names = List(handle).names;
  ASSERT_EQ(names, (Names{L"a.c:2:10"}));
  const std::wstring entry = L"/" + names[0];
  EXPECT_EQ(api().execute(handle, entry.c_str()), 1);
  EXPECT_EQ(api().execute2(handle, entry.c_str()), 1);
  const std::wstring path = L"\"" + folder + L"a.c\"";
  EXPECT_EQ(host->Executed(), (Names{L"&EXEC npp -n2 -c16 " + path, L"&EXEC emacs +2:24 " + path}));
  api().close(handle);

  handle = OpenWith({{L"ColumnNumbers", L"1"},
                     {L"Command", L"&EXEC npp -n%d -c%c %s"},
                     {L"CommandColumn", L"tab"}},
                    L"out:a.c:2:10:0123456789\\r\\n");
  ASSERT_EQ(List(handle).names, (Names{L"a.c:2:10"}));
  host->calls.clear();
  EXPECT_EQ(api().execute(handle, entry.c_str()), 0);
  EXPECT_TRUE(host->Executed().empty());
  Names printed = host->Printed();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[1], L"CommandColumn=tab");
  api().close(handle);
}

// A compiler's log: the include chain is no entry, the column stands as GCC counted it (display
// columns, a tab to the next stop of 8) and reaches Notepad++ recounted over the source line.
TEST_F(EntryTextTest, ACompilersLogListsItsDiagnosticsAndOpensAtTheirColumns) {
  WriteBytes(folder + L"a.c", "int f;\r\n\tint x = y;\r\n");
  HANDLE handle = OpenWith({{L"CompilerLog", L"1"},
                            {L"CompilerColumn", L"display 8"},
                            {L"Command", L"&EXEC npp -n%d -c%c %s"},
                            {L"CommandColumn", L"tabs"}},
                           L"out:In\\x20file\\x20included\\x20from\\x20a.c:1:\\r\\n"
                           L"a.c:2:15:\\x20error:\\x20y\\r\\n");
  Names names = List(handle).names;
  ASSERT_EQ(names, (Names{L"a.c:2:15"}));
  EXPECT_EQ(api().execute(handle, (L"/" + names[0]).c_str()), 1);
  EXPECT_EQ(host->Executed(), (Names{L"&EXEC npp -n2 -c11 \"" + folder + L"a.c\""}));
  api().close(handle);
}

// ripgrep counts its column in bytes, three a Japanese character in UTF-8: the entry shows and
// opens at the character an editor counts. Its UTF-8 text reads as UTF-8 whatever CodePage says,
// without a byte-order mark or the ideographic spaces around it.
TEST_F(EntryTextTest, TheColumnCountsCharactersAndTheTextReadsAsItsBytesAre) {
  const std::wstring file = L"\u65e5\u672c\u8a9e.txt";  // 日本語.txt
  WriteBytes(folder + file, "x");
  const std::wstring line =
      L"out:\\xe6\\x97\\xa5\\xe6\\x9c\\xac\\xe8\\xaa\\x9e.txt:2:32:\\xe3\\x80\\x80\\xe3\\x80"
      L"\\x80\\xe5\\x85\\xa8\\xe8\\xa7\\x92\\xe7\\xa9\\xba\\xe7\\x99\\xbd\\xe3\\x81\\xae\\xe3"
      L"\\x81\\x82\\xe3\\x81\\xa8\\xe3\\x81\\xab\\x20main();\\r\\n"
      L" out:a.c:1:1:\\xef\\xbb\\xbfint\\r\\n";
  for (const wchar_t* codePage : {L"65001", L"932"}) {
    HANDLE handle = OpenWith({{L"CodePage", codePage},
                              {L"EntryText", L"1"},
                              {L"ColumnNumbers", L"1"},
                              {L"Command", L"&EXEC ed -n%d -c%c %s"}},
                             line);
    Names names = List(handle).names;
    ASSERT_EQ(names,
              (Names{file + L":2:12: \u5168\u89d2\u7a7a\u767d\u306e\u3042\u3068\u306b main();",
                     L"a.c:1:1: int"}))
        << ToUtf8(codePage);
    host->calls.clear();
    EXPECT_EQ(api().execute(handle, (L"/" + names[0]).c_str()), 1);
    EXPECT_EQ(host->Executed(), (Names{L"&EXEC ed -n2 -c12 \"" + folder + file + L"\""}));
    api().close(handle);
  }
}

// With message output on, the end of a listing says how it went, before MesOk: after the whole
// output, and after Escape; a search that ended with an error code says which.
TEST_F(EntryTextTest, SummaryOfAFullListingAndOfOneStoppedByEscape) {
  for (int code : {0, 1, 2}) {
    if (host != nullptr) host->calls.clear();
    HANDLE handle =
        OpenScript(L"out:a.c:1:x\\r\\na.c:2:x\\r\\nb.c:1:x\\r\\n exit:" + std::to_wstring(code),
                   false, false, true);
    EXPECT_EQ(List(handle).names.size(), 3u);
    std::vector<std::wstring> calls;
    for (const HostCall& call : host->calls) calls.push_back(call.method);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back(), L"MesOk");
    Names printed = host->Printed();
    size_t codeLines = code >= 2 ? 1 : 0;
    ASSERT_EQ(printed.size(), 2 + 3 + 1 + codeLines) << code;  // header, echoes, summary, code
    unsigned entries = 0, files = 0;
    double seconds = -1;
    ASSERT_TRUE(ReadSummary(printed[5], entries, files, seconds)) << ToUtf8(printed[5]);
    EXPECT_EQ(entries, 3u);
    EXPECT_EQ(files, 2u);
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 60.0);
    if (codeLines > 0) {
      // 検索コマンドがエラーを返しました (終了コード 2)。一覧が欠けているかもしれません。
      EXPECT_EQ(printed[6],
                L"\u691c\u7d22\u30b3\u30de\u30f3\u30c9\u304c\u30a8\u30e9\u30fc\u3092\u8fd4"
                L"\u3057\u307e\u3057\u305f (\u7d42\u4e86\u30b3\u30fc\u30c9 2)\u3002\u4e00\u89a7"
                L"\u304c\u6b20\u3051\u3066\u3044\u308b\u304b\u3082\u3057\u308c\u307e\u305b"
                L"\u3093\u3002");
    }
    api().close(handle);
  }
  host->calls.clear();
  HANDLE handle = OpenScript(L"out:a.c:1:x\\r\\n sleep:1500 exit:2", false, false, true);
  ForgetEscape();
  std::thread escape = PressEscapeAfter(500);
  Listed listed = List(handle);
  escape.join();
  EXPECT_EQ(listed.names, (Names{L"a.c:1"}));
  Names printed = host->Printed();
  ASSERT_EQ(printed.size(), 2 + 1 + 1 + 1u);  // header, echo, the interruption, the summary
  unsigned entries = 0, files = 0;
  double seconds = -1;
  ASSERT_TRUE(ReadSummary(printed[4], entries, files, seconds)) << ToUtf8(printed[4]);
  EXPECT_EQ(printed[4].compare(0, 4, L"Esc "), 0);  // says Escape ended it
  EXPECT_EQ(entries, 1u);
  EXPECT_EQ(files, 1u);
  EXPECT_GE(seconds, 0.4);
  EXPECT_EQ(host->Count(L"MesOk"), 1);
  api().close(handle);
}

}  // namespace
