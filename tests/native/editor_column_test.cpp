#include "plugin/editor_column.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/entry.h"
#include "search/landed_path.h"

namespace {

constexpr ColumnUnit kVim = {ColumnCount::kCharacters, 0};
constexpr ColumnUnit kNotepadPlusPlus = {ColumnCount::kTabStops, 4};
constexpr ColumnUnit kEmacs = {ColumnCount::kDisplay, 8};

// Each line's match at "main", listed at its UTF-16 column: where each editor's unit puts it.
TEST(EditorColumn, EachUnitLandsOnTheMatch) {
  struct Row {
    const char* text;  // UTF-8, or code page 932 where it is no UTF-8
    uint32_t listed, characters, tabStops, display;
  } rows[] = {
      {"\tmain();", 2, 2, 5, 9},
      {"\t\tif (x) main();", 10, 10, 16, 24},
      {"\xF0\x9F\x98\x80 main", 4, 3, 3, 4},  // 😀, outside the basic plane
      {"\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97 main", 6, 6, 6, 10},  // 漢字漢字
      {"\xE3\x81\x8B\xE3\x82\x99 main", 4, 3, 4, 6},  // か and a combining voiced mark
      {"x\tyz\tmain", 6, 6, 9, 17},
      {"\x8A\xBF\x8E\x9A\t main", 5, 5, 6, 10},  // 漢字 in code page 932, a tab, a blank
      {"\xEF\xBB\xBF\tmain", 2, 2, 5, 9},        // the byte-order mark is not the line's
      {"e\xCC\x81t\xC3\xA9 main", 6, 5, 6, 5},   // é as e and a combining acute, then é
  };
  const OutputEncoding cp932 = Cp932Encoding();
  for (const Row& row : rows) {
    size_t length = strlen(row.text);
    auto column = [&](ColumnUnit unit) {
      return RecountColumn(row.text, length, false, row.listed, kListedColumn, unit, cp932);
    };
    EXPECT_EQ(column(kListedColumn), row.listed) << row.text;
    EXPECT_EQ(column(kVim), row.characters) << row.text;
    EXPECT_EQ(column(kNotepadPlusPlus), row.tabStops) << row.text;
    EXPECT_EQ(column(kEmacs), row.display) << row.text;
  }
}

TEST(EditorColumn, TabWidthsAndColumnsTheTextDoesNotReach) {
  const OutputEncoding cp932 = Cp932Encoding();
  EXPECT_EQ(
      RecountColumn("\tx\tmain", 7, false, 4, kListedColumn, {ColumnCount::kTabStops, 8}, cp932),
      17u);
  EXPECT_EQ(
      RecountColumn("\tx\tmain", 7, false, 4, kListedColumn, {ColumnCount::kDisplay, 2}, cp932),
      5u);
  EXPECT_EQ(RecountColumn("\tmain", 5, false, 6, kListedColumn, kEmacs, cp932),
            13u);  // the line's end
  EXPECT_EQ(RecountColumn("\tmain", 5, false, 7, kListedColumn, kEmacs, cp932), 0u);  // past it
  EXPECT_EQ(RecountColumn("\tmain", 5, false, 0, kListedColumn, kEmacs, cp932), 0u);
}

TEST(ColumnUnit, ValuesReadAsUnits) {
  struct Row {
    const wchar_t* value;
    ColumnCount count;
    uint32_t tabWidth;
  } rows[] = {
      {L"", ColumnCount::kUtf16, 0},
      {L"UTF16", ColumnCount::kUtf16, 0},
      {L"characters", ColumnCount::kCharacters, 0},
      {L"tabs", ColumnCount::kTabStops, 4},
      {L" Tabs  8 ", ColumnCount::kTabStops, 8},
      {L"display", ColumnCount::kDisplay, 8},
      {L"display 32", ColumnCount::kDisplay, 32},
  };
  for (const Row& row : rows) {
    ColumnUnit unit = {ColumnCount::kUtf16, 99};
    ASSERT_TRUE(ParseColumnUnit(row.value, unit)) << row.value;
    EXPECT_EQ(unit.count, row.count) << row.value;
    EXPECT_EQ(unit.tabWidth, row.tabWidth) << row.value;
  }
  for (const wchar_t* value : {L"tab", L"tabs8", L"tabs 0", L"tabs 33", L"tabs 4 x", L"utf16 4",
                               L"characters 2", L"chars", L"utf-16"}) {
    ColumnUnit unit;
    EXPECT_FALSE(ParseColumnUnit(value, unit)) << value;
  }
}

// The line the file holds, as a file system would give it back.
struct ServedLine {
  const char* text;  // null: the file cannot be read
  int reads;
};

bool ReadServed(void* user, const wchar_t*, int32_t line, char* bytes, size_t capacity,
                size_t* length, bool* cut) {
  auto* served = static_cast<ServedLine*>(user);
  ++served->reads;
  if (served->text == nullptr || line != 2) return false;
  *length = std::min(strlen(served->text), capacity);
  *cut = false;
  memcpy(bytes, served->text, *length);
  return true;
}

std::wstring Command(const wchar_t* entryTemplate, ColumnUnit editor, ServedLine& served,
                     ColumnUnit listed = kListedColumn, const wchar_t* entry = L"/a.c:2:2") {
  SearchContext context;
  memset(&context, 0, sizeof context);
  context.columnNumbers = 1;
  context.encoding = Cp932Encoding();
  wcscpy(context.baseDirectory, L"C:\\work");
  LandPlaces(context.baseDirectory, context.commandLine, 0, context.places);
  const FileSystem noFiles = {nullptr, [](void*, const wchar_t*, FileFacts*) { return false; }};
  const ColumnReading reading = {listed, editor, {&served, ReadServed}};
  wchar_t command[kEntryCommandCapacity];
  RealFile real;
  EXPECT_EQ(BuildEntryCommand(context, entry, entryTemplate, reading, noFiles, real, command),
            EntryCommandOutcome::kBuilt);
  return command;
}

// The column is recounted over the file's line only for a %c in another unit; a line that cannot
// be read leaves it as listed.
TEST(ColumnUnit, ATemplatesColumnIsRecountedOverTheFilesLine) {
  const wchar_t* notepad = L"npp -n%d -c%c %s";
  ServedLine tabbed = {"\tmain();", 0};
  EXPECT_EQ(Command(notepad, kNotepadPlusPlus, tabbed), L"npp -n2 -c5 \"C:\\work\\a.c\"");
  EXPECT_EQ(Command(notepad, kListedColumn, tabbed), L"npp -n2 -c2 \"C:\\work\\a.c\"");
  EXPECT_EQ(Command(L"npp -n%d %s", kNotepadPlusPlus, tabbed), L"npp -n2 \"C:\\work\\a.c\"");
  EXPECT_EQ(tabbed.reads, 1);
  ServedLine unreadable = {nullptr, 0};
  EXPECT_EQ(Command(notepad, kNotepadPlusPlus, unreadable), L"npp -n2 -c2 \"C:\\work\\a.c\"");
  ServedLine emptied = {"", 0};  // the file changed since the search
  EXPECT_EQ(Command(notepad, kEmacs, emptied), L"npp -n2 -c2 \"C:\\work\\a.c\"");
}

// A compiler's column, as it counted it in the source line, reaches each editor at the same
// character: GCC counts display columns (a tab to the next stop of 8), Clang bytes.
TEST(ColumnUnit, ACompilersColumnIsRecountedFromItsUnit) {
  ServedLine source = {"\t\xE6\xBC\xA2 = x;", 0};  // a tab, 漢 in UTF-8, then " = x;"
  const ColumnUnit gcc = {ColumnCount::kDisplay, 8};
  const ColumnUnit clang = {ColumnCount::kBytes, 0};
  struct Row {
    ColumnUnit listed;
    const wchar_t* entry;  // the column of "=" as the compiler printed it
  } rows[] = {{gcc, L"/a.c:2:12"}, {clang, L"/a.c:2:6"}, {kListedColumn, L"/a.c:2:4"}};
  for (const Row& row : rows) {
    EXPECT_EQ(Command(L"e %c %s", kListedColumn, source, row.listed, row.entry).substr(0, 4),
              L"e 4 ");
    EXPECT_EQ(Command(L"e %c %s", kNotepadPlusPlus, source, row.listed, row.entry).substr(0, 4),
              L"e 7 ");
    EXPECT_EQ(Command(L"e %c %s", kEmacs, source, row.listed, row.entry).substr(0, 5), L"e 12 ");
  }
}

}  // namespace
