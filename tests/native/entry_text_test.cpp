// What an entry's name shows of its line: the text after the EntryName as a file name can hold it,
// the column the search printed, and how the listing went.
#include "search/entry_text.h"

#include <gtest/gtest.h>

#include <string>

#include "host/texts.h"
#include "testkit/recode.h"
#include "tests/native/reader_listing.h"

namespace {

std::wstring Named(const std::wstring& entryName, const std::wstring& text) {
  wchar_t name[kPathCapacity];
  wcscpy(name, entryName.c_str());
  PutEntryText(name, entryName.size(), text.data(), text.size());
  return name;
}

TEST(EntryText, ShowsTheTextAsAFileNameCanHoldIt) {
  EXPECT_EQ(Named(L"a.c:42", L" int main(void)  "), L"a.c:42: int main(void)");
  EXPECT_EQ(Named(L"a.c:1", L"\tif (a<b && c>d || e == \"?\") *p = 0;\r"),
            L"a.c:1: if (a\uff1cb && c\uff1ed \uff5c\uff5c e == \uff02\uff1f\uff02) \uff0ap = 0;");
  EXPECT_EQ(Named(L"a.c:1", L"x\ty\x1b[0mz\x7f"), L"a.c:1: x y [0mz");
  EXPECT_EQ(Named(L"a.c:1", L"a: b:3: c"), L"a.c:1: a: b:3: c");  // colons and digits stay
  // Nothing to show: the EntryName alone.
  EXPECT_EQ(Named(L"a.c:1", L""), L"a.c:1");
  EXPECT_EQ(Named(L"a.c:1", L" \t \r"), L"a.c:1");
}

TEST(EntryText, ANameThatWouldPass259CharactersEndsWithTheMark) {
  std::wstring entryName = L"src\\a.c:7";
  std::wstring fits(259 - entryName.size() - 2, L'x');
  EXPECT_EQ(Named(entryName, fits), entryName + L": " + fits);
  std::wstring cut = Named(entryName, fits + L"y");
  ASSERT_EQ(cut.size(), 259u);
  EXPECT_EQ(cut, entryName + L": " + fits.substr(1) + L"\u2026");
  // A character outside the basic plane is two of the field's characters: never half of it.
  for (size_t before = fits.size() - 3; before <= fits.size(); ++before) {
    std::wstring text = std::wstring(before, L'x') + L"\U0001F600\U0001F600" + L"zz";
    std::wstring name = Named(entryName, text);
    ASSERT_LE(name.size(), 259u) << before;
    EXPECT_EQ(name.back(), L'\u2026') << before;
    wchar_t last = name[name.size() - 2];
    EXPECT_FALSE(last >= 0xD800 && last <= 0xDBFF) << before;
  }
  // An EntryName of 259 characters stays whole, without its text.
  std::wstring longest(259, L'n');
  EXPECT_EQ(Named(longest, L"text"), longest);
  std::wstring roomForTheMark(256, L'n');
  EXPECT_EQ(Named(roomForTheMark, L"text"), roomForTheMark + L": \u2026");
}

// The text is read in the code page that named the entry's file, as far as the buffer held it.
TEST(EntryText, ListedWithTheLineTextInTheReadingThatNamedTheFile) {
  ListOptions text;
  text.entryText = true;
  Listing l = ListWhole("a.c:1:  int x;\r\nb.c:2:\nno match\nd.c:4:\x1b[1m<b>\n", text);
  EXPECT_EQ(l.names,
            (std::vector<std::wstring>{L"a.c:1: int x;", L"b.c:2", L"d.c:4: [1m\uff1cb\uff1e"}));
  // A line longer than the buffer: its buffered part, cut with the mark.
  std::string longLine = "e.c:5:" + std::string(700, 'w') + "\n";
  Listing cut = ListWhole(longLine + "f.c:6:v\n", text);
  ASSERT_EQ(cut.names.size(), 2u);
  EXPECT_EQ(cut.names[0], L"e.c:5: " + std::wstring(259 - 8, L'w') + L"\u2026");
  EXPECT_EQ(cut.names[1], L"f.c:6: v");
  // Off, the names are the EntryNames.
  EXPECT_EQ(ListWhole("a.c:1:  int x;\n").names, (std::vector<std::wstring>{L"a.c:1"}));
}

// With columns, digits and a colon after the line number end the EntryName: two matches on one
// line are two names.
TEST(EntryColumns, TheColumnEndsTheEntryNameWhereTheSearchPrintsOne) {
  ListOptions columns;
  columns.columns = true;
  const std::string output =
      "a.c:3:5:x = y + z\na.c:3:9:x = y + z\nb.c:4:x:7\nc.c:5::z\nd.c:6:12\n";
  EXPECT_EQ(ListWhole(output, columns).entries,
            (Entries{"a.c:3:5", "a.c:3:9", "b.c:4", "c.c:5", "d.c:6"}));
  EXPECT_EQ(ListWhole(output).entries, (Entries{"a.c:3", "a.c:3", "b.c:4", "c.c:5", "d.c:6"}));
  columns.entryText = true;
  EXPECT_EQ(ListWhole(output, columns).entries, (Entries{"a.c:3:5: x = y + z", "a.c:3:9: x = y + z",
                                                         "b.c:4: x:7", "c.c:5: :z", "d.c:6: 12"}));
  // The column is part of the EntryName, which is never cut: too long for the field, passed over.
  std::string name(256, 'n');
  Listing l = ListWhole(name + ":1:3:xyz\n" + name + ":1:x\n", columns);
  EXPECT_EQ(l.entries, (Entries{name + ":1"}));  // no room for its text
}

// A search's byte column to the editor's: UTF-16 units of the text before it, in the text's
// reading; none where the text does not hold that byte.
TEST(EntryColumns, ByteColumnsBecomeTheEditorsCharacterColumns) {
  const std::string utf8 = "\xe3\x80\x80\xe5\x85\xa8 main";  // "　全 main"
  const std::string sjis = "\x81\x40\x91\x53 main";          // the same in code page 932
  const std::string astral = "\xf0\x9f\x98\x80x";            // an emoji: two units
  struct Row {
    const std::string& text;
    uint32_t byteColumn, codePage, column;
  } rows[] = {
      {utf8, 8, kUtf8CodePage, 4},   {utf8, 1, kUtf8CodePage, 1},   {utf8, 5, kUtf8CodePage, 2},
      {utf8, 12, kUtf8CodePage, 8},  {utf8, 13, kUtf8CodePage, 0},  {utf8, 0, kUtf8CodePage, 0},
      {sjis, 6, kCp932, 4},          {sjis, 4, kCp932, 2},          {sjis, 11, kCp932, 0},
      {astral, 5, kUtf8CodePage, 3}, {astral, 3, kUtf8CodePage, 1},
  };
  for (const Row& row : rows)
    EXPECT_EQ(CharacterColumn(row.text.data(), row.text.size(), row.byteColumn, row.codePage,
                              Cp932Encoding()),
              row.column)
        << row.byteColumn << " of " << row.text;
  // A tab is one unit; plain ASCII keeps its number.
  EXPECT_EQ(CharacterColumn("\tint x", 6, 6, kCp932, Cp932Encoding()), 6u);
}

// A byte-order mark where a line's text starts is neither shown nor counted, whatever the text's
// reading; a column inside it stands at the text's start.
TEST(EntryColumns, AByteOrderMarkIsNeitherShownNorCounted) {
  ListOptions options;
  options.columns = true;
  options.entryText = true;
  options.toWide = IconvToWide;
  const std::string mark = "\xef\xbb\xbf";
  const std::string lines[] = {
      "a.c:1:7:" + mark + "\xe5\x85\xa8x\n",  // UTF-8 "全x", at "x"
      "b.c:2:6:" + mark + "\x91\x53x\n",      // code page 932 "全x", at "x"
      "c.c:3:2:" + mark + "x\n",              // inside the mark
  };
  Listing l = ListWhole(lines[0] + lines[1] + lines[2], options);
  EXPECT_EQ(l.names,
            (std::vector<std::wstring>{L"a.c:1:2: \u5168x", L"b.c:2:2: \u5168x", L"c.c:3:1: x"}));
}

// Valid UTF-8 past ASCII is UTF-8 whatever the setting; anything else as the setting says, or as
// code page 932 where the setting is UTF-8.
TEST(EntryText, TheTextIsReadAsItsBytesAre) {
  struct Row {
    std::string text;
    uint32_t configured, read;
  } rows[] = {
      {"main\xe9\x96\xa2\xe6\x95\xb0", kCp932, kUtf8CodePage},
      {"main\xe9\x96\xa2\xe6\x95\xb0", 1252, kUtf8CodePage},
      {"main\x8a\xd6\x90\x94", kCp932, kCp932},
      {"main\x8a\xd6\x90\x94", kUtf8CodePage, kCp932},
      {"main()", kUtf8CodePage, kUtf8CodePage},
      {"main()", kCp932, kCp932},
      {"\xc0\xaf overlong", kUtf8CodePage, kCp932},
      {"\xed\xa0\x80 surrogate", kCp932, kCp932},
  };
  for (const Row& row : rows)
    EXPECT_EQ(TextCodePage(row.text.data(), row.text.size(), false, row.configured), row.read)
        << row.text;
  // Cut by the buffer inside a character: the bytes before the cut decide, as if uncut.
  for (size_t keep : {1u, 2u}) {
    std::string cut = std::string("main\xe9\x96\xa2\xe6\x95\xb0", 10) + "\xe3\x81\x82";
    cut.resize(cut.size() - 3 + keep);
    EXPECT_EQ(TextCodePage(cut.data(), cut.size(), true, kCp932), kUtf8CodePage) << keep;
    EXPECT_EQ(TextCodePage(cut.data(), cut.size(), false, kCp932), kCp932) << keep;
  }
  // Listed: a UTF-8 text under the default setting, its byte-order mark dropped, and ideographic
  // spaces at either end dropped like blanks.
  ListOptions text;
  text.entryText = true;
  text.toWide = IconvToWide;
  Listing l = ListWhole(
      "a.c:1:\xef\xbb\xbfmain\xe9\x96\xa2\xe6\x95\xb0\nb.c:2:\xe3\x80\x80x\xe3\x80\x80\n", text);
  EXPECT_EQ(l.names, (std::vector<std::wstring>{L"a.c:1: main\u95a2\u6570", L"b.c:2: x"}));
}

// A line's text is judged on whole characters: cut by the buffer inside one, a UTF-8 line reads
// (and counts its column) as it would uncut; a whole line keeps its last character, whatever its
// bytes would be in the other encoding.
TEST(EntryText, TextIsJudgedOnWholeCharacters) {
  ListOptions options;
  options.columns = true;
  options.entryText = true;
  options.toWide = IconvToWide;
  std::string a = "\xe3\x81\x82";    // "あ" in UTF-8
  for (size_t pad : {0u, 1u, 2u}) {  // the buffer's end falls on each byte of a character
    std::string line = "a.c:1:7:" + a + a + "main" + std::string(pad, 'x');
    while (line.size() < 600) line += a;
    Listing l = ListWhole(line + "\nb.c:2:x\n", options);
    ASSERT_EQ(l.names.size(), 2u) << pad;
    std::wstring start = L"a.c:1:3: \u3042\u3042main" + std::wstring(pad, L'x') + L"\u3042";
    EXPECT_EQ(l.names[0].substr(0, start.size()), start) << pad;
  }
  // Under the UTF-8 setting, a code page 932 line ending in "力" (0x97 0xCD, whose second byte
  // looks like a UTF-8 lead byte): whole.
  options.encoding = Utf8Encoding();
  options.columns = false;
  Listing l = ListWhole("a.c:1:\x93\xfc\x97\xcd\n", options);
  EXPECT_EQ(l.names, (std::vector<std::wstring>{L"a.c:1: \u5165\u529b"}));
}

// How the listing went: the entries, the files they name (runs of one file's entries) and the
// seconds it took; the code a search ended with, when it is an error.
TEST(ListingSummary, CountsEntriesAndRunsOfOneFile) {
  FakeOutput output;
  output.chunks = {"a.c:1:x\na.c:2:x\nnoise\nb.c:3:x\na.c:4:x\n"};
  output.silentPolls = 0;
  output.readMilliseconds = 620;
  auto context = std::make_unique<SearchContext>();
  context->outputRead = &output;
  context->encoding = Cp932Encoding();
  ReaderPlatform platform = FakePlatform(output);
  Search search = SearchOf(*context);
  StartListing(context->reader, search, platform);
  ASSERT_EQ(ReadFirstOutput(context->reader, search, platform), Waited::kOutput);
  FindRecord record;
  while (TakeNextLine(context->reader, search, &record, platform) == Taken::kEntry) {
  }
  for (uint32_t code : {0u, 1u, 2u}) {
    output.printed.clear();
    ReportListing(context->reader, false, true, code, platform);
    ASSERT_EQ(output.printed.size(), code >= 2 ? 2u : 1u) << code;
    // Four entries of three runs: a.c, b.c, a.c again; two reads of 620 ms.
    EXPECT_EQ(Cp932ToUtf8(output.printed[0]),
              "4 件の一致 (3 ファイル) を一覧にしました (1.2 秒)。");
  }
  EXPECT_EQ(Cp932ToUtf8(output.printed[1]),
            "検索コマンドがエラーを返しました (終了コード 2)。一覧が欠けているかもしれません。");
  // Ended by Escape: said so, and no code.
  output.printed.clear();
  ReportListing(context->reader, true, false, 2, platform);
  ASSERT_EQ(output.printed.size(), 1u);
  EXPECT_EQ(
      Cp932ToUtf8(output.printed[0]),
      "Esc で検索を止めました。それまでの 4 件の一致 (3 ファイル) を一覧にしました (1.2 秒)。");
  // Nothing found.
  StartListing(context->reader, search, platform);
  output.printed.clear();
  ReportListing(context->reader, false, true, 1, platform);
  ASSERT_EQ(output.printed.size(), 1u);
  EXPECT_EQ(Cp932ToUtf8(output.printed[0]), "一致する行はありませんでした (0.0 秒)。");
}

}  // namespace
