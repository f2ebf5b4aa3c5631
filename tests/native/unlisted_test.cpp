// What a listing could not list: why a listing stays empty, and how many matches were passed over.
#include "search/unlisted.h"

#include <gtest/gtest.h>

#include "host/texts.h"
#include "testkit/recode.h"
#include "tests/native/reader_listing.h"
#include "tests/native/reader_model.h"

namespace {

// What grep-like tools print among their results: a notice about a binary file (one colon), an
// empty line, a context separator, an error with one colon.
TEST(ReaderLines, LinesThatNameNoEntryAreEchoedAndPassedOver) {
  const std::string notice =
      "edge\\nul\\binary.bin: binary file matches (found \"\\0\" byte around offset 14)";
  Listing l =
      ListWhole("a:1:x\n" + notice + "\r\n\nb:2:y\n--\r\nFINDSTR: cannot open q\nc:3:z\n", kEcho);
  EXPECT_EQ(l.entries, (Entries{"a:1", "b:2", "c:3"}));
  EXPECT_EQ(l.printed, (std::vector<std::string>{"a:1:x", notice, "", "b:2:y", "--",
                                                 "FINDSTR: cannot open q", "c:3:z"}));
  EXPECT_EQ(l.last, Taken::kEnd);
  // In any chunking, also with each line in a write of its own after a pause.
  for (size_t size : {1, 2, 5, 64}) {
    EXPECT_EQ(ListInChunks("\n--\nx\ny:1:z\n\n", {size}).entries, (Entries{"y:1"})) << size;
  }
}

TEST(ReaderLines, OutputOfNoEntryAtAllEndsOnceAtItsEnd) {
  FakeOutput output;
  output.chunks = {"no colon here\n", "--\n", "\n", "one: colon"};
  output.silentPolls = 2;
  auto context = std::make_unique<SearchContext>();
  context->outputRead = &output;
  context->encoding = Cp932Encoding();
  context->messageOutput = 1;
  ReaderPlatform platform = FakePlatform(output);
  FindRecord record;
  ASSERT_EQ(ReadFirstOutput(context->reader, SearchOf(*context), platform), Waited::kOutput);
  EXPECT_EQ(TakeNextLine(context->reader, SearchOf(*context), &record, platform), Taken::kEnd);
  EXPECT_TRUE(output.closed);  // the end came from the output, not from the first line
  EXPECT_EQ(output.printed,
            (std::vector<std::string>{"no colon here", "--", "", "one: colon", kNoEntryMessage}));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(TakeNextLine(context->reader, SearchOf(*context), &record, platform), Taken::kEnd);
  EXPECT_EQ(output.printed.size(), 5u);  // nothing is taken or said twice
}

// Whether a line passed over was a match (a file, a line number and a colon) is judged on the
// whole line, also where its start in the buffer leaves it open; the listing ends by saying how
// many there were, whatever message output says, and says nothing where there were none.
TEST(ReaderLines, MatchesTooLongToNameAreCountedAtTheEnd) {
  std::string deep(600, 'd');
  struct Row {
    std::string line;
    bool counted;
  } rows[] = {
      {std::string(300, 'n') + ":1:x", true},                            // too long for the field
      {deep + ":12:x", true},                                            // no colon in the buffer
      {std::string(505, 'n') + ":1234567890:x", true},                   // its digits cross the end
      {std::string(511, 'n') + ":" + std::string(9, '7') + ":x", true},  // its colon ends it
      {std::string(511, 'n') + "::x", false},                            // no line number
      {std::string(508, 'n') + ":12a:x", false},
      {std::string(509, 'n') + ":1\xf0:3:x", false},   // a lead byte cut off at the end is no digit
      {std::string(505, 'n') + ":123" + deep, false},  // no second colon at all
      {deep + ":x:1:x", false},
      {"C:\\" + deep + ":3:x", true},  // a drive's colon does not count
      {"a:" + deep + ":3:x", false},
  };
  for (const Row& row : rows) {
    for (bool echo : {false, true}) {
      Listing l = ListInChunks("a.c:1:x\n" + row.line + "\r\nb.c:2:y\n", {7, 300}, {echo});
      EXPECT_EQ(l.entries, (Entries{"a.c:1", "b.c:2"})) << "line of " << row.line.size();
      bool said = !l.printed.empty() && l.printed.back() == ModelPassedOverLine(1);
      EXPECT_EQ(said, row.counted) << "line of " << row.line.size() << (echo ? ", echoed" : "");
      EXPECT_EQ(l.printed.size(), (echo ? 3u : 0u) + (row.counted ? 1 : 0));
    }
  }
}

// A listing that ends without an entry although the search printed lines says why, whatever
// message output says, and shows what the search printed unless message output showed it.
TEST(ReaderNoEntry, EndWithoutAnEntrySaysWhyAndShowsWhatTheSearchPrinted) {
  const std::string error = "rg: *.h: IO error (os error 123)", text = "x.h:no number:y";
  Listing quiet = ListWhole(error + "\r\n" + text + "\n");
  EXPECT_EQ(quiet.last, Taken::kEnd);
  EXPECT_EQ(quiet.printed, (std::vector<std::string>{kNoEntryMessage, error, text}));
  Listing echoed = ListWhole(error + "\r\n" + text + "\n", kEcho);
  EXPECT_EQ(echoed.printed, (std::vector<std::string>{error, text, kNoEntryMessage}));
}

TEST(ReaderNoEntry, ShowsAScreenfulOfLinesThenHowManyMore) {
  std::string output;
  for (int i = 0; i < 25; ++i) output += "error " + std::to_string(i) + "\r\n";
  Listing l = ListInChunks(output, {7});
  ASSERT_EQ(l.printed.size(), 12u);
  EXPECT_EQ(l.printed[1], "error 0");
  EXPECT_EQ(l.printed[10], "error 9");
  EXPECT_EQ(Cp932ToUtf8(l.printed[11]), "\uff08\u307b\u304b 15 \u884c\uff09");  // （ほか 15 行）
}

TEST(ReaderNoEntry, AnEntryNoOutputOrEscapeAddsNothing) {
  EXPECT_TRUE(ListWhole("rg: nosuchdir: not found\r\na.c:1:x\nrg: other\n").printed.empty());
  EXPECT_TRUE(ListWhole("").printed.empty());
  FakeOutput output;
  output.chunks = {"rg: error\n"};
  output.hangAtEnd = true;
  output.escapeAtPoll = 0;
  EXPECT_EQ(List(output).printed, (std::vector<std::string>{kInterruptedMessage}));
}

}  // namespace
