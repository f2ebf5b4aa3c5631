#include "plugin/entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "common/file_line.h"
#include "search/landed_path.h"

namespace {

std::unique_ptr<SearchContext> ContextFor(const wchar_t* baseDirectory) {
  auto context = std::make_unique<SearchContext>();
  memset(context.get(), 0, sizeof(SearchContext));
  CopyText(context->baseDirectory, baseDirectory);
  LandPlaces(context->baseDirectory, context->commandLine, 0, context->places);
  return context;
}

// Holds nothing: every name is missing, none is refused for a folder it names.
const FileSystem kNoFiles = {nullptr, [](void*, const wchar_t*, FileFacts*) { return false; }};

// Reads no line: a column in another unit stays as listed.
const LineSource kNoLines = {
    nullptr, [](void*, const wchar_t*, int32_t, char*, size_t, size_t*, bool*) { return false; }};

struct Built {
  EntryCommandOutcome outcome;
  std::wstring command;
};

Built Build(const wchar_t* entryTemplate, const wchar_t* entryPath = L"/src\\a.c:12",
            const wchar_t* base = L"C:\\work", bool entryText = false, bool columns = false) {
  auto context = ContextFor(base);
  context->entryText = entryText ? 1 : 0;
  context->columnNumbers = columns ? 1 : 0;
  wchar_t command[kEntryCommandCapacity];
  wmemset(command, L'#', kEntryCommandCapacity);
  RealFile real;
  const ColumnReading listed = {kListedColumn, kListedColumn, kNoLines};
  EntryCommandOutcome outcome =
      BuildEntryCommand(*context, entryPath, entryTemplate, listed, kNoFiles, real, command);
  return {outcome, command};
}

TEST(EntryTemplate, UsableShapesExpandInTheTemplatesOrder) {
  const std::wstring path = L"\"C:\\work\\src\\a.c\"";
  struct Row {
    const wchar_t* entryTemplate;
    std::wstring expected;
  } rows[] = {
      {L"&EDIT %s", L"&EDIT " + path},
      {L"&EXEC editor -n%d %s", L"&EXEC editor -n12 " + path},
      {L"&EXEC editor %s:%d", L"&EXEC editor " + path + L":12"},
      {L"%%PATH%% %d %s", L"%PATH% 12 " + path},
      {L"%s", path},
      {L"&EDIT 100%% %s", L"&EDIT 100% " + path},
      {L"a%%d %s", L"a%d " + path},
      // A template that quotes its own %s, as other tools' templates do.
      {L"\"C:\\e.exe\" \"%s\" %d", L"\"C:\\e.exe\" " + path + L" 12"},
      // Within the template's own quotes the path stands bare; quotes of its own join a quoted
      // stretch of the template's that touches it, so no doubled quote ends one early.
      {L"e \"%s", L"e \"C:\\work\\src\\a.c"},
      {L"e \"-file=%s\"", L"e \"-file=C:\\work\\src\\a.c\""},
      {L"e --goto \"%s:%d:%c\"", L"e --goto \"C:\\work\\src\\a.c:12:1\""},
      {L"e -opt=\"a\"%s\"b\"", L"e -opt=\"aC:\\work\\src\\a.cb\""},
      {L"e \"x\" %s \"y\"", L"e \"x\" " + path + L" \"y\""},
  };
  for (const Row& row : rows) {
    Built b = Build(row.entryTemplate);
    EXPECT_EQ(b.outcome, EntryCommandOutcome::kBuilt) << row.entryTemplate;
    EXPECT_EQ(b.command, row.expected) << row.entryTemplate;
  }
}

// A real path ending in a backslash (the drive's root itself, named ".") keeps it before the quote
// that follows: doubled, so that the editor's runtime reads one backslash and the quote ends the
// path.
TEST(EntryTemplate, BackslashesEndingThePathAreDoubledBeforeAQuote) {
  for (const wchar_t* entryTemplate : {L"e \"%s\"", L"e %s", L"e \"%s\" -n%d"}) {
    Built b = Build(entryTemplate, L"/.:12", L"C:\\");
    EXPECT_EQ(b.command.substr(0, 8), L"e \"C:\\\\\"") << entryTemplate;
  }
  EXPECT_EQ(Build(L"e \"%s:%d\"", L"/.:12", L"C:\\").command, L"e \"C:\\:12\"");
}

TEST(EntryTemplate, UnusableShapesAreRejected) {
  const wchar_t* unusable[] = {L"&EDIT %5d %s",  L"&EDIT %d %ls", L"&EDIT %S",   L"%s%s",
                               L"%d%d",          L"&EDIT %d",     L"&EDIT %s %", L"",
                               L"&EDIT",         L"%s %%",        L"%x %d %s",   L"%%s",
                               L"%d %s %",       L"%D %s",        L"&EDIT %s%s", L"&EDIT %d%d",
                               L"&EDIT %x %d %s"};
  for (const wchar_t* t : unusable) {
    Built b = Build(t);
    EXPECT_EQ(b.outcome, EntryCommandOutcome::kBadTemplate) << t;
    EXPECT_EQ(b.command[0], 0) << t;
  }
}

// The last three % signs when they are %s, %d and %c; else the last two, or the only one; any %
// before them is half of a %% pair. (The entry has no column: %c gives 1.)
TEST(EntryTemplate, PlaceholdersAreTheLastTwoOrThreePercentSigns) {
  const std::wstring path = L"\"C:\\work\\src\\a.c\"";
  struct Row {
    const wchar_t* entryTemplate;
    std::wstring expected;  // empty: the template is refused
  } rows[] = {
      {L"100%% %d %s", L"100% 12 " + path},
      {L"%s %d", path + L" 12"},
      {L"only %s", L"only " + path},
      {L"%d", L""},
      {L"%c %d %s", L"1 12 " + path},
      {L"%s:%d:%c", path + L":12:1"},
      {L"%%c %d %s", L"%c 12 " + path},
      {L"%c %s", L"1 " + path},
      {L"%c %c %s", L""},
      {L"%c %d", L""},
      {L"%x %c %d %s", L""},
      {L"%%%%%c%s%d", L"%%1" + path + L"12"},
  };
  for (const Row& row : rows) {
    Built b = Build(row.entryTemplate);
    EXPECT_EQ(b.outcome, row.expected.empty() ? EntryCommandOutcome::kBadTemplate
                                              : EntryCommandOutcome::kBuilt)
        << row.entryTemplate;
    EXPECT_EQ(b.command, row.expected) << row.entryTemplate;
  }
}

TEST(EntryCommand, LineNumberFollowsTheLastColon) {
  // An absolute path in the directory is opened as it stands, its drive's colon kept; a UNC name
  // likewise, on the directory's share. On a server the user did not name, it opens nothing.
  EXPECT_EQ(Build(L"%d %s", L"/C:\\work\\x.c:40").command, L"40 \"C:\\work\\x.c\"");
  EXPECT_EQ(Build(L"%d %s", L"/d:/x.c", L"D:\\").command, L"0 \"d:\\x.c\"");
  EXPECT_EQ(Build(L"%d %s", L"/\\\\srv\\x.c:7", L"\\\\srv\\x.c").command, L"7 \"\\\\srv\\x.c\"");
  Built refused = Build(L"%d %s", L"/\\\\srv\\x.c:7");
  EXPECT_EQ(refused.outcome, EntryCommandOutcome::kRefused);
  EXPECT_EQ(refused.command, L"");
  EXPECT_EQ(Build(L"%d %s", L"/C:x.c:2").outcome, EntryCommandOutcome::kRefused);  // "C:x.c"
  EXPECT_EQ(Build(L"%d %s", L"/a.c:").command, L"0 \"C:\\work\\a.c\"");
  EXPECT_EQ(Build(L"%d %s", L"/a.c: +7x").command, L"7 \"C:\\work\\a.c\"");
  EXPECT_EQ(Build(L"%d %s", L"/a.c").command, L"0 \"C:\\work\\a.c\"");  // no colon at all
  // Beyond 32 bits the number stays at the nearest end of %d's range.
  EXPECT_EQ(Build(L"%d %s", L"/a.c:99999999999").command, L"2147483647 \"C:\\work\\a.c\"");
  EXPECT_EQ(Build(L"%d %s", L"/a.c:-99999999999").command, L"-2147483648 \"C:\\work\\a.c\"");
}

// %c is the column: with %s and %d, the last three % signs in any order, %% pairs before them.
TEST(EntryTemplate, ColumnPlaceholderInEveryOrder) {
  const std::wstring path = L"\"C:\\work\\src\\a.c\"";
  const wchar_t* entry = L"/src\\a.c:12:5";
  struct Row {
    const wchar_t* entryTemplate;
    std::wstring expected;
  } rows[] = {
      {L"e %s %d %c", L"e " + path + L" 12 5"},
      {L"e %s %c %d", L"e " + path + L" 5 12"},
      {L"e %d %s %c", L"e 12 " + path + L" 5"},
      {L"e %d %c %s", L"e 12 5 " + path},
      {L"e %c %s %d", L"e 5 " + path + L" 12"},
      {L"e %c %d %s", L"e 5 12 " + path},
      {L"e %s:%c", L"e " + path + L":5"},
      {L"e -c%c %s", L"e -c5 " + path},
      {L"%%x%% -n%d -c%c %s", L"%x% -n12 -c5 " + path},
  };
  for (const Row& row : rows) {
    Built b = Build(row.entryTemplate, entry, L"C:\\work", false, true);
    EXPECT_EQ(b.outcome, EntryCommandOutcome::kBuilt) << row.entryTemplate;
    EXPECT_EQ(b.command, row.expected) << row.entryTemplate;
  }
  // Without a column in the name %c is 1; so it is where the search writes none.
  EXPECT_EQ(Build(L"%s %d %c", L"/a.c:12", L"C:\\w", false, true).command, L"\"C:\\w\\a.c\" 12 1");
  // Without the key the line number follows the last colon: "a.c:12" is no file's name.
  EXPECT_EQ(Build(L"%s %d %c", L"/a.c:12:5", L"C:\\w").outcome, EntryCommandOutcome::kRefused);
  for (const wchar_t* broken : {L"%c %c %s", L"%c %d", L"%c", L"%s %d %c %c", L"%x %c %d %s",
                                L"%c%% %d %s", L"%s %d %C", L"%%c %d %s %c %x"}) {
    Built b = Build(broken, entry, L"C:\\work", false, true);
    EXPECT_EQ(b.outcome, EntryCommandOutcome::kBadTemplate) << broken;
    EXPECT_EQ(b.command, L"") << broken;
  }
}

// With EntryText the name goes on after its line number with text that may hold colons and
// digits of its own: the line number is the one right after the file part, and the column the one
// after it where the search writes columns.
TEST(EntryCommand, TextAfterTheLineNumberIsNotReadForIt) {
  const wchar_t* t = L"%s %d %c";
  EXPECT_EQ(Build(t, L"/a.c:7: x = y ? 1 : 2", L"C:\\w", true).command, L"\"C:\\w\\a.c\" 7 1");
  EXPECT_EQ(Build(t, L"/C:\\w\\a.c:7:3: b:9:", L"C:\\w", true, true).command,
            L"\"C:\\w\\a.c\" 7 3");
  EXPECT_EQ(Build(t, L"/a.c:7: 3: x", L"C:\\w", true, true).command, L"\"C:\\w\\a.c\" 7 1");
  EXPECT_EQ(Build(t, L"/a.c:7:3x", L"C:\\w", false, true).command, L"\"C:\\w\\a.c\" 7 1");
  wchar_t copied[kPathCapacity];
  RealFile real;
  auto context = ContextFor(L"C:\\w");
  context->entryText = 1;
  ASSERT_TRUE(FillRealPath(*context, L"a.c:7: x:1", kNoFiles, real, copied, kPathCapacity));
  EXPECT_STREQ(copied, L"C:\\w\\a.c");
}

TEST(EntryCommand, TooLongFailsCleanly) {
  std::wstring base(240, L'b');
  EXPECT_EQ(Build(L"%s", L"/short.c:1", base.c_str()).outcome, EntryCommandOutcome::kBuilt);
  std::wstring name = L"/" + std::wstring(20, L'n') + L":1";
  Built b = Build(L"%s", name.c_str(), base.c_str());  // 2 + 240 + 1 + 20 = 263 > 259
  EXPECT_EQ(b.outcome, EntryCommandOutcome::kTooLong);
  EXPECT_EQ(b.command[0], 0);
  std::wstring longTemplate = std::wstring(510, L'x') + L" %s";
  EXPECT_EQ(Build(longTemplate.c_str()).outcome, EntryCommandOutcome::kTooLong);
}

// Past the system's 260 characters an absolute real path still opens, as any other entry, when
// the expanded command fits the host's 520; a relative one does not.
TEST(EntryCommand, LongRealPathOpensWhenAbsoluteAndTheCommandFits) {
  std::wstring base = L"C:\\" + std::wstring(256, L'b');  // 259 characters
  std::wstring file(240, L'n');
  std::wstring entry = L"/" + file + L":1";
  Built b = Build(L"&EDIT %s", entry.c_str(), base.c_str());
  EXPECT_EQ(b.outcome, EntryCommandOutcome::kBuilt);
  EXPECT_EQ(b.command, L"&EDIT \"" + base + L"\\" + file + L"\"");  // 508 characters
  EXPECT_EQ(Build(L"&EXEC my-editor --line=%d %s", entry.c_str(), base.c_str()).outcome,
            EntryCommandOutcome::kTooLong);  // 527
  EXPECT_EQ(Build(L"&EDIT %s", entry.c_str(), base.c_str() + 3).outcome,
            EntryCommandOutcome::kTooLong);
}

TEST(EntryCommand, BadEntriesFailCleanly) {
  EXPECT_EQ(Build(L"%s", nullptr).outcome, EntryCommandOutcome::kBadEntry);
  EXPECT_EQ(Build(L"%s", L"").outcome, EntryCommandOutcome::kBadEntry);
  std::wstring huge = L"/" + std::wstring(260, L'n');
  EXPECT_EQ(Build(L"%s", huge.c_str()).outcome, EntryCommandOutcome::kBadEntry);
}

// Only an ASCII letter before the colon and a separator after it make a drive: the characters
// right beside A, Z, a and z in the code table, a digit and a non-ASCII letter do not.
TEST(EntryRealPath, OnlyALetterColonAndSeparatorMakeADrive) {
  struct Row {
    const wchar_t* name;
    const wchar_t* path;    // where the file part lands below C:\w, written
    const wchar_t* opened;  // what the default template opens for "/" + name below the drive;
                            // empty where the colon stays in the name, which no file can hold
  } rows[] = {
      {L"A:\\x.c:1", L"A:\\x.c", L"&EDIT \"A:\\x.c\""},
      {L"Z:/x.c:1", L"Z:\\x.c", L"&EDIT \"Z:\\x.c\""},
      {L"a:\\x.c:1", L"a:\\x.c", L"&EDIT \"a:\\x.c\""},
      {L"z:/x.c:1", L"z:\\x.c", L"&EDIT \"z:\\x.c\""},
      {L"@:\\x.c:1", L"C:\\w\\@", L""},
      {L"[:\\x.c:1", L"C:\\w\\[", L""},
      {L"`:\\x.c:1", L"C:\\w\\`", L""},
      {L"{:\\x.c:1", L"C:\\w\\{", L""},
      {L"1:\\x.c:1", L"C:\\w\\1", L""},
      {L"\u00c4:\\x.c:1", L"C:\\w\\\u00c4", L""},
      {L"C:x.c:1", L"C:\\w\\C", L""},
  };
  for (const Row& row : rows) {
    auto context = ContextFor(L"C:\\w");
    LandedPath landed;
    wchar_t path[kRealPathCapacity];
    size_t filePart = FirstColon(row.name, wcslen(row.name));
    ASSERT_TRUE(LandName(context->places.directory, row.name, filePart, landed));
    ASSERT_TRUE(WritePath(landed, path, kRealPathCapacity));
    EXPECT_STREQ(path, row.path) << row.name;
    std::wstring entryPath = L"/" + std::wstring(row.name);
    std::wstring drive = std::wstring(row.name, 2) + L"\\";
    EXPECT_EQ(Build(L"&EDIT %s", entryPath.c_str(), drive.c_str()).command, row.opened) << row.name;
  }
}

TEST(EntryCopyTo, FillsTheDestinationAndTerminatesOnlyWhenShorter) {
  auto context = ContextFor(L"C:\\work");
  RealFile real;
  wchar_t destination[16];
  wmemset(destination, L'#', 16);
  ASSERT_TRUE(FillRealPath(*context, L"sub\\a.c:3", kNoFiles, real, destination, 10));
  EXPECT_EQ(std::wstring(destination, 10), L"C:\\work\\su");  // no terminator
  EXPECT_EQ(destination[10], L'#');
  wmemset(destination, L'#', 16);
  ASSERT_TRUE(FillRealPath(*context, L"x:1", kNoFiles, real, destination, 16));
  EXPECT_EQ(std::wstring(destination, 16), std::wstring(L"C:\\work\\x\0\0\0\0\0\0\0", 16));
  std::wstring tooLong(300, L'n');  // no entry's name
  EXPECT_FALSE(FillRealPath(*context, tooLong.c_str(), kNoFiles, real, destination, 16));
  EXPECT_EQ(std::wstring(destination, 16), std::wstring(16, L'\0'));
  EXPECT_FALSE(FillRealPath(*context, nullptr, kNoFiles, real, destination, 16));
}

TEST(EntryCopyTo, LongRealPathIsGivenWithinTheCapacityWhenAbsolute) {
  std::wstring base = L"C:\\" + std::wstring(256, L'b');
  std::wstring name = std::wstring(200, L'n') + L":7";
  std::wstring path = base + L"\\" + std::wstring(200, L'n');  // 460 characters
  auto context = ContextFor(base.c_str());
  RealFile real;
  std::vector<wchar_t> destination(600, L'#');
  ASSERT_TRUE(FillRealPath(*context, name.c_str(), kNoFiles, real, destination.data(), 500));
  EXPECT_EQ(std::wstring(destination.data()), path);
  EXPECT_EQ(destination[500], L'#');
  ASSERT_TRUE(
      FillRealPath(*context, name.c_str(), kNoFiles, real, destination.data(), kPathCapacity));
  EXPECT_EQ(std::wstring(destination.data(), kPathCapacity), path.substr(0, kPathCapacity));
  auto relative = ContextFor(base.c_str() + 3);
  EXPECT_FALSE(FillRealPath(*relative, name.c_str(), kNoFiles, real, destination.data(), 500));
  EXPECT_EQ(std::wstring(destination.data(), 500), std::wstring(500, L'\0'));
}

}  // namespace
