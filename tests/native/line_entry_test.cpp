// A line to an entry: which lines name one, the reading that names its file, and the file's facts.
#include "search/line_entry.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "testkit/recode.h"
#include "tests/native/reader_listing.h"
#include "tests/native/reader_model.h"

namespace {

// Only a line number between the file part and the second colon makes an entry: a tool's error
// ("rg: *.h: ...") or a match printed without its line number has other text there.
TEST(ReaderLines, OnlyALineNumberBeforeTheSecondColonMakesAnEntry) {
  Listing l = ListWhole(
      "rg: *.h: IO error (os error 123)\r\n"
      ".\\inc\\keyboard.h:#define K_PCOMMA K(KT_PAD,16):x\r\n"
      "a.c::empty\na.c:1a:x\na.c: 12:x\na.c:-1:x\na.c:+1:x\n"
      "a.c:12:x\na.c:007:x\nC:\\w\\a.c:9:x\n",
      kEcho);
  EXPECT_EQ(l.entries, (Entries{"a.c:12", "a.c:007", "C:\\w\\a.c:9"}));
  EXPECT_EQ(l.printed.size(), 10u);  // every line echoed, and nothing more: there are entries
}

// A cut name would be another file's: such a line is no entry, and no cut name stays behind.
TEST(ReaderLines, NameLongerThanTheFieldIsPassedOverWhole) {
  std::string fits = std::string(257, 'n') + ":1";  // 259 characters
  std::string longer = std::string(258, 'n') + ":1";
  Listing l = ListWhole(longer + ":text\n" + fits + ":text\n" + longer + "0:x\r\nb:2:c\n", kEcho);
  EXPECT_EQ(l.entries, (Entries{fits, "b:2"}));
  ASSERT_EQ(l.printed.size(), 5u);  // the four lines, then how many matches were passed over
  EXPECT_EQ(l.printed[4], ModelPassedOverLine(2));
  FakeOutput output;
  output.chunks = {longer + ":text\n"};
  auto context = std::make_unique<SearchContext>();
  context->outputRead = &output;
  context->encoding = Cp932Encoding();
  ReaderPlatform platform = FakePlatform(output);
  FindRecord record;
  memset(&record, 0xcc, sizeof(record));
  ASSERT_EQ(ReadFirstOutput(context->reader, SearchOf(*context), platform), Waited::kOutput);
  EXPECT_EQ(TakeNextLine(context->reader, SearchOf(*context), &record, platform), Taken::kEnd);
  EXPECT_NE(record.name[0], L'n');  // the record holds nothing of the name
}

// The second colon lies past the 512 bytes that are buffered of the line: what is buffered names
// no entry, and the rest of the line is dropped up to its line feed.
TEST(ReaderLines, SecondColonBeyondTheBufferPassesTheLineOver) {
  std::string deep = ".\\edge\\deep\\" + std::string(700, 'd') + "\\f.txt";
  std::string oneColonIn = "a:" + std::string(600, 'd');
  Listing l =
      ListWhole(deep + ":1:x\r\nb:2:y\n" + oneColonIn + ":3:z\nc:4:w\n" + deep + ":5:v", kEcho);
  EXPECT_EQ(l.entries, (Entries{"b:2", "c:4"}));
  ASSERT_EQ(l.printed.size(), 6u);
  EXPECT_EQ(l.printed[5], ModelPassedOverLine(2));  // the deep paths; "a:ddd..." is no match
  EXPECT_EQ(l.printed[0], deep.substr(0, 512));     // echoed as read
  EXPECT_EQ(l.printed[2], oneColonIn.substr(0, 512));
}

TEST(ReaderPaths, DriveColonIsNoSeparator) {
  Listing l = ListWhole(
      "C:\\work\\a.c:12:int x;\r\nd:/src/b.c:3:y\r\n\\\\srv\\share\\c.c:4:z\r\nC:d.c:5:w\r\n");
  // "C:d.c" has no separator after its colon: that colon ends the file part, and "d.c" is no
  // line number.
  EXPECT_EQ(l.entries, (Entries{"C:\\work\\a.c:12", "d:/src/b.c:3", "\\\\srv\\share\\c.c:4"}));
}

TEST(ReaderCodePages, SameNamesInCodePage932AndUtf8GiveTheSameEntries) {
  // Japanese names and text, lines longer than the buffer, names whose bytes hold 0x5c.
  std::string cp932;
  for (int i = 0; i < 40; ++i) {
    cp932 += "docs\\\x83\x81\x83\x82" + std::to_string(i) + ".txt:" + std::to_string(i * 7) +
             ":\x8c\x9f\x8d\xf5" + std::string(static_cast<size_t>(i * 37 % 700), 'x') + "\r\n";
    cp932 += "C:\\\x83\x5c\x81\x5b\x83\x58\\\x95\x5c.c:" + std::to_string(i) + ":\x83\x5c\n";
  }
  std::string utf8 = "\xef\xbb\xbf" + Cp932ToUtf8(cp932);
  Listing reference = ListWhole(cp932, {false, Cp932Encoding(), IconvToWide});
  ASSERT_EQ(reference.names.size(), 80u);
  EXPECT_EQ(reference.names[1], L"C:\\\u30bd\u30fc\u30b9\\\u8868.c:0");
  std::mt19937 random(12);
  for (int round = 0; round < 100; ++round) {
    std::vector<size_t> sizes;
    for (int i = 0; i < 8; ++i) sizes.push_back(1 + random() % 600);
    ASSERT_EQ(ListInChunks(cp932, sizes, {false, Cp932Encoding(), IconvToWide}).names,
              reference.names)
        << "code page 932, round " << round;
    ASSERT_EQ(ListInChunks(utf8, sizes, {false, Utf8Encoding(), IconvToWide}).names,
              reference.names)
        << "UTF-8, round " << round;
  }
}

// Long Japanese paths: UTF-8 takes three bytes a character where code page 932 takes two, so the
// same name can fit the buffer in one and not in the other; and a name can fit the buffer's bytes
// but not the field's 259 characters.
TEST(ReaderCodePages, LongJapaneseNamesArePassedOverWhereTheyDoNotFit) {
  std::string kanji200, kanji300;
  for (int i = 0; i < 200; ++i) kanji200 += "\x95\x5c";  // 表
  for (int i = 0; i < 300; ++i) kanji300 += "\x95\x5c";
  // 100 characters of two bytes and 161 of one: 361 bytes, but 261 characters.
  std::string wide261 = kanji200.substr(0, 200) + std::string(155, 'a');
  std::string cp932 = kanji200 + ".c:1:x\r\n" + "a.c:2:y\n" + kanji300 + ".c:3:x\r\n" +
                      "b.c:4:y\n" + wide261 + "bb.c:5:x\n" + "c.c:6:y\n";
  std::vector<std::wstring> expected = {std::wstring(200, L'\u8868') + L".c:1", L"a.c:2", L"b.c:4",
                                        L"c.c:6"};
  EXPECT_EQ(ListWhole(cp932, {false, Cp932Encoding(), IconvToWide}).names, expected);
  // In UTF-8 the 200-character name takes 600 bytes: its second colon is past the buffer.
  expected.erase(expected.begin());
  for (size_t size : {7, 256, 2000})
    EXPECT_EQ(ListInChunks(Cp932ToUtf8(cp932), {size}, {false, Utf8Encoding(), IconvToWide}).names,
              expected)
        << size;
}

FileFacts Facts(uint32_t size) {
  return {size, 0, 1000 + size, 1, 0x20};
}

TEST(ReaderFiles, EachEntryCarriesItsFilesFactsAndAMissingFileTheFailureValues) {
  FakeOutput output;
  output.chunks = {"a.c:1:x\nb.c:2:y\nD:\\abs.c:3:z\n"};
  output.files[L"C:\\w\\a.c"] = Facts(11);
  output.files[L"D:\\abs.c"] = Facts(33);
  FakeOutput again = output;
  Listing l = List(output, {.baseDirectory = L"C:\\w", .searchWords = L"x D:\\"});
  ASSERT_EQ(l.files.size(), 3u);
  EXPECT_EQ(memcmp(&l.files[0], &output.files[L"C:\\w\\a.c"], sizeof(FileFacts)), 0);
  EXPECT_EQ(memcmp(&l.files[1], &kMissingFile, sizeof(FileFacts)), 0);
  EXPECT_EQ(memcmp(&l.files[2], &output.files[L"D:\\abs.c"], sizeof(FileFacts)), 0);
  // A drive the search words do not name is no place the search looked in.
  l = List(again, {.baseDirectory = L"C:\\w"});
  ASSERT_EQ(l.files.size(), 3u);
  EXPECT_EQ(memcmp(&l.files[2], &kMissingFile, sizeof(FileFacts)), 0);
}

TEST(ReaderFiles, OneFilesMatchesInARowShareOneLookUp) {
  FakeOutput output;
  output.chunks = {"a.c:1:x\na.c:2:x\nb.c:3:x\na.c:4:x\n"};
  List(output, {.baseDirectory = L"C:\\w"});
  EXPECT_EQ(output.lookedUp,
            (std::vector<std::wstring>{L"C:\\w\\a.c", L"C:\\w\\b.c", L"C:\\w\\a.c"}));
}

// A tool that prints UTF-8 under the default setting, or code page 932 under 65001: the reading
// the setting gives names no file, the other reading names the real one, and the entry takes it,
// echo included. A name that names no file either way lists as the setting reads it.
TEST(ReaderFiles, NameTheSettingMisreadsTakesTheReadingThatNamesAFile) {
  const std::string memo = "docs\\\x83\x81\x83\x82.txt",
                    none = "\x83\x69\x83\x56.txt";  // メモ, ナシ
  const std::wstring wideMemo = L"docs\\\u30e1\u30e2.txt";
  struct Case {
    OutputEncoding encoding;
    std::string output;
  } cases[] = {
      {Cp932Encoding(), Cp932ToUtf8(memo + ":2:x\n" + memo + ":5:y\n" + none + ":1:z\n")},
      {Utf8Encoding(), memo + ":2:x\n" + memo + ":5:y\n" + none + ":1:z\n"},
  };
  for (const Case& c : cases) {
    FakeOutput output;
    output.chunks = {c.output};
    output.files[L"C:\\w\\" + wideMemo] = Facts(7);
    Listing l = List(
        output,
        {.echo = true, .encoding = c.encoding, .toWide = IconvToWide, .baseDirectory = L"C:\\w"});
    uint32_t setting = c.encoding.codePage, other = OtherCodePage(setting);
    ASSERT_EQ(l.names.size(), 3u) << setting;
    EXPECT_EQ(l.names[0], wideMemo + L":2") << setting;
    EXPECT_EQ(l.names[1], wideMemo + L":5") << setting;
    EXPECT_EQ(l.files[0].sizeLow, 7u) << setting;
    EXPECT_EQ(l.files[1].sizeLow, 7u) << setting;
    wchar_t asRead[kPathCapacity];
    std::string noneBytes = c.output.substr(c.output.rfind('\n', c.output.size() - 2) + 1);
    noneBytes.resize(noneBytes.find(":1:") + 2);
    size_t n = 0;
    IconvToWide(nullptr, setting, noneBytes.data(), noneBytes.size(), asRead, kPathCapacity, &n);
    EXPECT_EQ(l.names[2], asRead) << setting;
    EXPECT_EQ(memcmp(&l.files[2], &kMissingFile, sizeof(FileFacts)), 0) << setting;
    EXPECT_EQ(output.printedCodePages, (std::vector<uint32_t>{other, other, setting}));
    // Each reading of each name looked up once; the file's next match asks nothing. Under code
    // page 932 the misread "docs\..." may hold a ¥: its folder, then that name, are asked too.
    EXPECT_EQ(output.lookedUp.size(), setting == 932 ? 6u : 4u) << setting;
  }
}

// With EntryText the line's text is read as the name was: in the reading that names the file, and
// a double-byte character cut by the buffer's end or by the field is never shown in part.
TEST(ReaderFiles, TheLineTextIsReadAsTheNameWas) {
  const std::string memo = "docs\\\x83\x81\x83\x82.txt", text = "\x83\x65\x83\x4c";  // メモ, テキ
  FakeOutput output;
  output.chunks = {Cp932ToUtf8(memo + ":2:" + text + "\n")};
  output.files[L"C:\\w\\docs\\\u30e1\u30e2.txt"] = Facts(7);
  ListOptions options = {.toWide = IconvToWide, .baseDirectory = L"C:\\w", .entryText = true};
  EXPECT_EQ(List(output, options).names,
            (std::vector<std::wstring>{L"docs\\\u30e1\u30e2.txt:2: \u30c6\u30ad"}));
  std::string a;
  for (int i = 0; i < 300; ++i) a += "\x82\xa0";  // あ
  for (const std::string& entryName : {std::string("a.c:1"), std::string("a.c:12")}) {
    FakeOutput wide;
    wide.chunks = {entryName + ":" + a + "\n"};
    std::vector<std::wstring> names = List(wide, options).names;
    ASSERT_EQ(names.size(), 1u) << entryName;
    std::wstring expected(entryName.begin(), entryName.end());
    expected += L": " + std::wstring(259 - expected.size() - 3, L'\u3042') + L"\u2026";
    EXPECT_EQ(names[0], expected) << entryName;
  }
}

// Names whose bytes differ can read alike in the configured code page (the bytes that are no
// character there become the same mark): each still shows its own file's facts, and is named as
// the reading that found its file reads it.
TEST(ReaderFiles, NamesThatMisreadAlikeKeepTheirOwnFiles) {
  struct Case {
    OutputEncoding encoding;
    std::vector<std::string> names;  // as the search prints them
    std::vector<std::wstring> wide;  // as they are on the disk
  } cases[] = {
      {Cp932Encoding(),
       {"\xe3\x81\x82.txt", "\xe3\x81\x84.txt", "\xe3\x81\x86.txt"},  // あ い う in UTF-8
       {L"\u3042.txt", L"\u3044.txt", L"\u3046.txt"}},
      {Utf8Encoding(),
       {"\xb1.txt", "\xb2.txt", "\xb3.txt"},
       {L"\uff71.txt", L"\uff72.txt", L"\uff73.txt"}},
  };
  for (const Case& c : cases) {
    // The names do read alike as the setting reads them.
    wchar_t first[kPathCapacity], second[kPathCapacity];
    size_t n = 0;
    IconvToWide(nullptr, c.encoding.codePage, c.names[0].data(), c.names[0].size(), first,
                kPathCapacity, &n);
    IconvToWide(nullptr, c.encoding.codePage, c.names[1].data(), c.names[1].size(), second,
                kPathCapacity, &n);
    ASSERT_STREQ(first, second);
    for (bool firstMissing : {false, true}) {
      FakeOutput output;
      output.chunks = {c.names[0] + ":1:x\n" + c.names[1] + ":2:x\n" + c.names[2] + ":3:x\n" +
                       c.names[2] + ":4:x\n"};
      const uint32_t sizes[] = {10, 2000, 30000};
      for (size_t i = firstMissing ? 1 : 0; i < 3; ++i)
        output.files[L"C:\\w\\" + c.wide[i]] = Facts(sizes[i]);
      Listing l =
          List(output, {.encoding = c.encoding, .toWide = IconvToWide, .baseDirectory = L"C:\\w"});
      ASSERT_EQ(l.names.size(), 4u);
      for (size_t i = firstMissing ? 1 : 0; i < 3; ++i) {
        EXPECT_EQ(l.names[i], c.wide[i] + L":" + std::to_wstring(i + 1)) << i;
        EXPECT_EQ(l.files[i].sizeLow, sizes[i]) << i << (firstMissing ? ", first missing" : "");
      }
      if (firstMissing) {
        EXPECT_EQ(l.files[0].attributes, kMissingFile.attributes);
      }
      EXPECT_EQ(l.names[3], c.wide[2] + L":4");
      EXPECT_EQ(l.files[3].sizeLow, sizes[2]);  // the same file's next match: no new look-up
      EXPECT_EQ(output.lookedUp.size(), 6u);    // each name both ways, once
    }
  }
}

TEST(ReaderFiles, NameThatListsRightOrHasNoOtherReadingIsLookedUpOnce) {
  FakeOutput output;
  // ASCII reads the same either way; 0x83 0x82 is no UTF-8.
  output.chunks = {"a.c:1:x\n\x83\x81.c:2:x\n\x83\x82.c:3:x\n"};
  output.files[L"C:\\w\\\u30e1.c"] = Facts(1);
  Listing l = List(output, {.toWide = IconvToWide, .baseDirectory = L"C:\\w"});
  EXPECT_EQ(l.names, (std::vector<std::wstring>{L"a.c:1", L"\u30e1.c:2", L"\u30e2.c:3"}));
  EXPECT_EQ(output.lookedUp,
            (std::vector<std::wstring>{L"C:\\w\\a.c", L"C:\\w\\\u30e1.c", L"C:\\w\\\u30e2.c"}));
}

// ripgrep writes ".\" before every name; the long form that passes the system's limit takes it
// literally, so it is resolved first. A relative BaseDirectory has no long form.
TEST(ReaderFiles, RealPathPastTheLimitIsLookedUpInItsLongForm) {
  std::wstring base = L"C:\\" + std::wstring(250, L'b');
  std::string line = ".\\sub\\..\\" + std::string(20, 'f') + ".txt:3:x\n";
  std::wstring longForm = L"\\\\?\\" + base + L"\\" + std::wstring(20, L'f') + L".txt";
  std::wstring sub = base + L"\\sub";  // ".." takes it back: it must be a folder
  FakeOutput absolute;
  absolute.chunks = {line};
  absolute.files[longForm] = Facts(9);
  absolute.files[sub] = {0, 0, 0, 0, 0x10};
  Listing l = List(absolute, {.baseDirectory = base.c_str()});
  ASSERT_EQ(l.files.size(), 1u);
  EXPECT_EQ(l.files[0].sizeLow, 9u);
  EXPECT_EQ(absolute.lookedUp, (std::vector<std::wstring>{sub, longForm}));
  FakeOutput relative;
  relative.chunks = {line};
  relative.files[sub.substr(3)] = {0, 0, 0, 0, 0x10};
  Listing r = List(relative, {.baseDirectory = base.c_str() + 3});
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files[0].attributes, kMissingFile.attributes);
  EXPECT_EQ(relative.lookedUp, (std::vector<std::wstring>{sub.substr(3)}));  // the folder only
}

}  // namespace
