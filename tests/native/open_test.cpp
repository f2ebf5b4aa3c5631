/*
 * Tests PrepareSearch, which reads the open argument (a quoted directory, then search words) with
 * the grep command and fills a SearchContext and an OpenResultRecord, and SplitProfile, which
 * takes a profile word off the front. Every case goes through Open, which prepares both outputs in
 * known states first, so a failed open can be checked for bytes left untouched. The cases cover
 * the argument's shape, the limits on command line and directory, the result's fields and the
 * profile word.
 */
#include "plugin/open.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>

namespace {

struct Opened {
  OpenOutcome outcome;
  std::unique_ptr<SearchContext> context = std::make_unique<SearchContext>();
  OpenResultRecord result;
};

Opened Open(const std::wstring& argument, const std::wstring& grep = L"findstr /N /I /P") {
  Opened o;
  // The context starts at zero and the result at 0xcc, so a failure shows as a context whose first
  // character is still 0 and a result whose first byte is still 0xcc.
  memset(o.context.get(), 0, sizeof(SearchContext));
  memset(&o.result, 0xcc, sizeof(o.result));
  o.outcome = PrepareSearch(argument.c_str(), grep.c_str(), *o.context, o.result);
  return o;
}

TEST(OpenArgument, QuotedDirectoryThenWordsGivesTwoBlanks) {
  Opened o = Open(L"\"C:\\work\" foo");
  ASSERT_EQ(o.outcome, OpenOutcome::kOpened);
  EXPECT_STREQ(o.context->baseDirectory, L"C:\\work");
  // The command is the grep command, one blank, then everything after the closing quote, here "
  // foo", hence two blanks before "foo".
  EXPECT_STREQ(o.context->commandLine, L"findstr /N /I /P  foo");
}

TEST(OpenArgument, WithoutAQuotedDirectoryAndWordsNothingOpens) {
  // A word before the quote is refused here too: PrepareSearch takes the quoted directory only at
  // the start, past blanks.
  const wchar_t* refused[] = {
      L"\"C:\\work\"",    L"C:\\work foo", L"",   L"\"\" foo", L"\"C:\\work foo",
      L"x \"C:\\w\" foo", L"  \"C:\\w\"",  L"\"",
  };
  for (const wchar_t* argument : refused)
    EXPECT_EQ(Open(argument).outcome, OpenOutcome::kNoSearchArguments) << argument;
  Opened o = Open(L"\"C:\\work\"");
  EXPECT_EQ(o.context->commandLine[0], 0);  // nothing written on failure
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&o.result)[0], 0xccu);
}

TEST(OpenArgument, QuotedPhrasesAndMasksReachTheCommandAsTyped) {
  Opened o = Open(L"\"C:\\work\" /C:\"int main\" \"my files\\*.c\"");
  ASSERT_EQ(o.outcome, OpenOutcome::kOpened);
  EXPECT_STREQ(o.context->baseDirectory, L"C:\\work");
  EXPECT_STREQ(o.context->commandLine, L"findstr /N /I /P  /C:\"int main\" \"my files\\*.c\"");
}

TEST(OpenArgument, BlanksBeforeTheDirectoryAreSkipped) {
  Opened o = Open(L" \t \"C:\\work\" foo");
  ASSERT_EQ(o.outcome, OpenOutcome::kOpened);
  EXPECT_STREQ(o.context->baseDirectory, L"C:\\work");
  EXPECT_STREQ(o.context->commandLine, L"findstr /N /I /P  foo");
}

TEST(OpenArgument, WordsDirectlyAfterTheQuoteAndBlanksAlone) {
  // With nothing between the quote and the words only the one joining blank appears; blanks alone
  // after the quote count as words and are kept as typed.
  EXPECT_STREQ(Open(L"\"C:\\work\"foo").context->commandLine, L"findstr /N /I /P foo");
  Opened blanks = Open(L"\"C:\\work\"   ");
  ASSERT_EQ(blanks.outcome, OpenOutcome::kOpened);
  EXPECT_STREQ(blanks.context->commandLine, L"findstr /N /I /P    ");
}

TEST(OpenArgument, EmptyGrepCommandLeavesABlankFirst) {
  // An empty grep command still gets the joining blank: "" + " " + " foo".
  EXPECT_STREQ(Open(L"\"d\" foo", L"").context->commandLine, L"  foo");
}

TEST(OpenLimits, CommandAndArgumentsMustStayBelow8192) {
  std::wstring grep(8000, L'g');
  std::wstring fits = L"\"d\"" + std::wstring(191, L'a');
  Opened ok = Open(fits, grep);
  ASSERT_EQ(ok.outcome, OpenOutcome::kOpened);
  // 8000 characters of command, one blank and 191 characters of words make 8192, which opens; 192
  // would make 8193 and are refused. The same bound holds below: 8190 + 1 + 1 fits, 8191 + 1 + 1
  // does not.
  EXPECT_EQ(std::wcslen(ok.context->commandLine), 8192u);
  EXPECT_EQ(Open(L"\"d\"" + std::wstring(192, L'a'), grep).outcome,
            OpenOutcome::kCommandLineTooLong);
  EXPECT_EQ(Open(L"\"d\"a", std::wstring(8190, L'g')).outcome, OpenOutcome::kOpened);
  EXPECT_EQ(Open(L"\"d\"a", std::wstring(8191, L'g')).outcome, OpenOutcome::kCommandLineTooLong);
}

TEST(OpenLimits, ArgumentIsCutAt8191Characters) {
  // 3 characters of directory, then 8188 of words fit; the 8189th is cut off.
  std::wstring argument = L"\"d\"" + std::wstring(8188, L'a') + L"bbbb";
  Opened o = Open(argument, L"");
  ASSERT_EQ(o.outcome, OpenOutcome::kOpened);
  // The argument is cut before any check, so the four "b" characters are dropped without a refusal
  // and the command is one blank plus the 8188 "a" characters.
  EXPECT_EQ(std::wstring(o.context->commandLine), L" " + std::wstring(8188, L'a'));
}

// A directory that does not fit the 259 characters kept of it is refused: cut, it would be
// another folder, whose files the entries would show and open.
TEST(OpenLimits, DirectoryOfMoreThan259CharactersIsRefusedNotCut) {
  std::wstring directory(259, L'd');
  Opened fits = Open(L"\"" + directory + L"\" foo");
  ASSERT_EQ(fits.outcome, OpenOutcome::kOpened);
  EXPECT_EQ(std::wstring(fits.context->baseDirectory), directory);
  // The result takes the same directory as the context, and "/" as its root.
  EXPECT_EQ(std::wstring(fits.result.directory), directory);
  EXPECT_STREQ(fits.result.root, L"/");
  Opened longer = Open(L"\"" + directory + L"d\" foo");
  EXPECT_EQ(longer.outcome, OpenOutcome::kDirectoryTooLong);
  EXPECT_EQ(longer.context->baseDirectory[0], 0);  // nothing written on failure
  EXPECT_EQ(longer.context->commandLine[0], 0);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&longer.result)[0], 0xccu);
  // The quote message comes first: without words there is nothing to search.
  EXPECT_EQ(Open(L"\"" + directory + L"d\"").outcome, OpenOutcome::kNoSearchArguments);
}

TEST(OpenResult, FieldsAreFilledAsTheHostExpects) {
  Opened o = Open(L"\"C:\\work\" foo");
  EXPECT_STREQ(o.result.directory, L"C:\\work");
  // Past the seven characters of "C:\work" every character up to index 259 is zero, so the whole
  // field is written, not just the string.
  for (size_t i = 7; i < 260; ++i) ASSERT_EQ(o.result.directory[i], 0) << i;
  EXPECT_STREQ(o.result.root, L"/");
  // Past "/" and its terminator the field is not touched.
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&o.result.root[2])[0], 0xccu);
  // The title is compared over eight characters, its terminator included.
  EXPECT_EQ(std::wstring(o.result.title, 8), std::wstring(L"grep \u7d50\u679c\0", 8));
}

// A word before the quoted directory names a profile; anything else before it is refused, and
// without a quote the argument is refused as today.
TEST(OpenProfile, AWordBeforeTheDirectoryNamesAProfile) {
  struct Row {
    const wchar_t* argument;
    ProfileWord word;
    const wchar_t* profile;
    const wchar_t* rest;
  } rows[] = {
      {L"rg \"C:\\w\" main .", ProfileWord::kNamed, L"rg", L"\"C:\\w\" main ."},
      {L" \tGrep\t \"C:\\w\" x", ProfileWord::kNamed, L"Grep", L"\"C:\\w\" x"},
      {L"\"C:\\w\" main", ProfileWord::kNone, L"", L"\"C:\\w\" main"},
      {L"  \"C:\\w\" main", ProfileWord::kNone, L"", L"  \"C:\\w\" main"},
      {L"rg main", ProfileWord::kNone, L"", L"rg main"},
      {L"my rg \"C:\\w\" x", ProfileWord::kTwoWords, L"", L"my rg \"C:\\w\" x"},
      {L"rg\"C:\\w\" x", ProfileWord::kTouchesQuote, L"", L"rg\"C:\\w\" x"},
      {L"r\"g \"C:\\w\" x", ProfileWord::kTouchesQuote, L"", L"r\"g \"C:\\w\" x"},
  };
  for (const Row& row : rows) {
    wchar_t profile[kProfileCapacity];
    const wchar_t* rest = nullptr;
    // On kNamed the profile is the word and rest starts at the quote, blanks skipped; on every
    // other outcome here the profile is empty and rest is the whole argument, leading blanks
    // included.
    EXPECT_EQ(SplitProfile(row.argument, profile, rest), row.word) << row.argument;
    EXPECT_STREQ(profile, row.profile) << row.argument;
    EXPECT_STREQ(rest, row.rest) << row.argument;
  }
  wchar_t profile[kProfileCapacity];
  const wchar_t* rest = nullptr;
  // A word of kProfileCapacity - 1 characters fits with its terminator; one more gives kTooLong.
  std::wstring longest(kProfileCapacity - 1, L'p');
  EXPECT_EQ(SplitProfile((longest + L" \"d\" x").c_str(), profile, rest), ProfileWord::kNamed);
  EXPECT_EQ(SplitProfile((longest + L"p \"d\" x").c_str(), profile, rest), ProfileWord::kTooLong);
}

}  // namespace
