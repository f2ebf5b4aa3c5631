// The reader's wait: the back-off while the search is silent, the host served and Escape watched,
// and an entry handed over without waiting.
#include "search/wait.h"

#include <gtest/gtest.h>

#include "host/texts.h"
#include "tests/native/reader_listing.h"

namespace {

TEST(ReaderWait, ReadsAtMost256BytesAndNeverPastTheBuffer) {
  FakeOutput output;
  output.chunks = {std::string(100, 'a') + ":1:" + std::string(2000, 'b') + "\n" + "c:2:d\n"};
  List(output);
  for (uint32_t capacity : output.readCapacities) EXPECT_LE(capacity, kChunkSize);
  EXPECT_EQ(output.readCapacities.back(), kChunkSize);
}

// Right after output an empty pipe is polled again at once (the search writes again within a
// moment, and a timed wait lasts a timer tick on Windows); past that moment each poll sleeps,
// and each sleep is preceded by a look at Escape and the host's messages.
TEST(ReaderWait, PollsPumpsAndSleepsWhileTheChildIsSilent) {
  FakeOutput output;
  output.chunks = {"a:1:x\n"};
  output.silentPolls = 5 + kSpinWindow;  // a yield takes 1 ms on the fake clock
  Listing l = List(output);
  EXPECT_EQ(l.entries, (Entries{"a:1"}));
  EXPECT_GT(output.yields, 0);
  EXPECT_LE(output.yields, static_cast<int>(kSpinWindow));
  ASSERT_FALSE(output.waits.empty());
  EXPECT_GE(output.pumps, static_cast<int>(output.waits.size()));
  EXPECT_GE(output.polls, static_cast<int>(output.waits.size()));  // each wait looks at Escape too
}

// The waits start short, so a search printing in bursts is read at its own pace, and grow while
// the child stays silent: after a while an idle search costs one peek, one key query, one pass
// over the queue and one wait of the poll interval per poll.
TEST(ReaderWait, WaitsGrowToThePollIntervalWhileTheChildStaysSilent) {
  FakeOutput output;
  output.chunks = {"a:1:x\n"};
  output.silentPolls = 40 + kSpinWindow;
  List(output);
  ASSERT_GE(output.waits.size(), 10u);
  EXPECT_LE(output.waits.front(), 2u);
  uint32_t silence = 0;
  for (size_t i = 0; i < output.waits.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(output.waits[i], output.waits[i - 1]) << i;
    }
    EXPECT_LE(output.waits[i], kPollInterval) << i;
    if (silence >= 200) {
      EXPECT_EQ(output.waits[i], kPollInterval) << "after " << silence << " ms";
    }
    silence += output.waits[i];
  }
  EXPECT_EQ(output.waits.back(), kPollInterval);
  // Every wait pumps and looks at Escape.
  EXPECT_GE(output.pumps, static_cast<int>(output.waits.size()));
  EXPECT_GE(output.polls, static_cast<int>(output.waits.size()));
}

// A search prints one file's matches at a time with short gaps between. The reader must not
// sleep through the next burst: it is read at the search's own pace, every wait short.
TEST(ReaderWait, BurstsWithShortGapsAreNotSleptThrough) {
  FakeOutput output;
  for (int burst = 0; burst < 30; ++burst) {
    std::string lines;
    for (int i = 0; i < 20; ++i)
      lines += "f" + std::to_string(burst) + ".c:" + std::to_string(i) + ":x\r\n";
    output.chunks.push_back(lines);
  }
  output.gapMilliseconds = 6;  // a gap after every burst
  Listing l = List(output);
  EXPECT_EQ(l.entries.size(), 600u);
  const uint32_t gaps = 29 * 6;
  uint32_t asleep = 0;
  for (uint32_t wait : output.waits) {
    EXPECT_LE(wait, 4u);
    asleep += wait;
  }
  // The listing sleeps and takes the gaps' time and little more; a fixed 100 ms poll would take
  // 2,900 ms.
  EXPECT_LE(asleep, gaps * 3 / 2);
  EXPECT_LE(output.clock, gaps * 3 / 2);
}

// A search printing a line every 2 ms, short or longer than the buffer: after its first silence
// the reader waits between its lines instead of yielding through them (a yield takes
// microseconds), looking at the pipe a few times a line; once the pipe fills within a nap, the
// search is as fast as the reader again, and its short silences are spun through.
TEST(ReaderWait, ASlowSearchIsWaitedForAndAFastOneSpunForAgain) {
  for (size_t length : {3, 1500}) {
    FakeOutput output;
    for (int i = 0; i < 200; ++i)
      output.chunks.push_back("f.c:" + std::to_string(i) + ":" + std::string(length, 'x') + "\r\n");
    output.gaps.assign(output.chunks.size(), 2);
    output.chunks.push_back(std::string(4000, 'x') + "\n");  // ready within the first nap
    output.gaps.push_back(1);
    for (int i = 0; i < 50; ++i) output.chunks.push_back("g.c:1:" + std::string(2000, 'x') + "\n");
    output.gaps.resize(output.chunks.size(), 0);
    output.silences.assign(201, 0);
    output.silences.resize(output.chunks.size(), 3);  // a moment's silence before each fast write
    output.yieldsPerMillisecond = 10;  // a look at the pipe and a yield: 0.1 ms, as under Wine
    Listing l = List(output);
    EXPECT_EQ(l.entries.size(), 250u) << length;
    EXPECT_LE(output.peeks, 10 * 250) << length;
    EXPECT_LE(output.sleeps, 6 * 200) << length;
    EXPECT_GE(output.yields, 50 * 3) << length;           // the fast writes' silences, spun
    EXPECT_LE(output.yields, 3 * 20 + 50 * 3) << length;  // and the first slow one alone
  }
}

TEST(ReaderWait, EscapeWhileSilentAbortsAndTerminatesTheChild) {
  FakeOutput output;
  output.hangAtEnd = true;
  output.escapeAtPoll = 3;
  Listing l = List(output);
  EXPECT_EQ(l.last, Taken::kEscape);
  EXPECT_TRUE(output.terminated);
  EXPECT_FALSE(output.closed);  // the handles stay as they are
  ASSERT_EQ(output.printed.size(), 1u);
  EXPECT_EQ(output.printed[0], kInterruptedMessage);  // whatever the echo switch says
}

// An entry is handed over as soon as it is cut: the wait for more output, and the Escape pressed
// during it, come with the next call, and take back nothing that was cut.
TEST(ReaderWait, EscapeDuringASilenceKeepsTheEntriesAlreadyCut) {
  FakeOutput output;
  output.chunks = {"a:1:x\n", "b:2:y\n"};
  output.hangAtEnd = true;
  output.escapeAtPoll = 0;  // the first poll happens only once the output has gone silent
  Listing l = List(output, kEcho);
  EXPECT_EQ(l.entries, (Entries{"a:1", "b:2"}));
  EXPECT_EQ(l.printed, (std::vector<std::string>{"a:1:x", "b:2:y", kInterruptedMessage}));
  EXPECT_EQ(l.last, Taken::kEscape);
  EXPECT_TRUE(output.terminated);
}

// Returning an entry never waits for output: a silence after it, however long, is waited through
// by the next call.
TEST(ReaderWait, EntryIsHandedOverWithoutWaitingForMoreOutput) {
  FakeOutput output;
  output.chunks = {"a:1:x\n", "b:2:y\n"};
  output.gapMilliseconds = 6000;
  auto context = std::make_unique<SearchContext>();
  context->outputRead = &output;
  ReaderPlatform platform = FakePlatform(output);
  FindRecord record;
  ASSERT_EQ(ReadFirstOutput(context->reader, SearchOf(*context), platform), Waited::kOutput);
  ASSERT_EQ(TakeNextLine(context->reader, SearchOf(*context), &record, platform), Taken::kEntry);
  EXPECT_EQ(Narrow(record.name), "a:1");
  EXPECT_EQ(output.clock, 0u);
  EXPECT_EQ(output.sleeps, 0);
  ASSERT_EQ(TakeNextLine(context->reader, SearchOf(*context), &record, platform), Taken::kEntry);
  EXPECT_EQ(Narrow(record.name), "b:2");
  EXPECT_GE(output.clock, 6000u);
}

// The rest of an overlong line is dropped by the next call, after its entry has been handed over.
TEST(ReaderWait, RestOfALongLineIsDroppedAfterItsEntryIsHandedOver) {
  FakeOutput output;
  output.chunks = {"long.txt:7:" + std::string(600, 'x'),
                   std::string(300, 'y') + "\nnext.txt:8:z\n"};
  output.gapMilliseconds = 500;
  output.escapeAtPoll = 0;
  Listing l = List(output, kEcho);
  EXPECT_EQ(l.entries, (Entries{"long.txt:7"}));  // Escape came while its rest was awaited
  EXPECT_EQ(l.last, Taken::kEscape);
  FakeOutput quiet;
  quiet.chunks = output.chunks;
  quiet.gapMilliseconds = 500;
  EXPECT_EQ(List(quiet).entries, (Entries{"long.txt:7", "next.txt:8"}));
}

// A search printing without pause keeps the pipe full: it never runs dry, and the host must still
// be served and Escape seen.
FakeOutput FullPipe(int chunks) {
  FakeOutput output;
  for (int i = 0; i < chunks; ++i) output.chunks.push_back(std::string(20, 'a') + ":1:x\n");
  output.silentPolls = 0;
  output.readMilliseconds = 3;
  return output;
}

TEST(ReaderWatch, APipeKeptFullIsStillPumpedEveryInterval) {
  FakeOutput output = FullPipe(400);
  Listing l = List(output);
  EXPECT_EQ(l.entries.size(), 400u);
  EXPECT_EQ(output.sleeps, 0);
  ASSERT_GT(output.pumpedAt.size(), 10u);
  uint32_t longest = output.pumpedAt[0];
  for (size_t i = 1; i < output.pumpedAt.size(); ++i)
    longest = std::max(longest, output.pumpedAt[i] - output.pumpedAt[i - 1]);
  // One read may pass the interval before the clock is looked at.
  EXPECT_LE(longest, kWatchInterval + output.readMilliseconds);
  EXPECT_EQ(output.polls, output.pumps);  // Escape is looked at with every pump
}

TEST(ReaderWatch, EscapeStopsASearchThatKeepsThePipeFull) {
  FakeOutput output = FullPipe(400);
  output.escapeAtPoll = 5;
  Listing l = List(output, kEcho);
  EXPECT_EQ(l.last, Taken::kEscape);
  EXPECT_TRUE(output.terminated);
  EXPECT_LT(l.entries.size(), 60u);  // five intervals of 25 ms, at 3 ms a line
  EXPECT_EQ(l.printed.back(), kInterruptedMessage);
}

TEST(ReaderWatch, OnlyAPressDuringTheListingStopsIt) {
  FakeOutput before;  // pressed before the listing: its start takes the press away
  before.chunks = {"a:1:x\n", "b:2:y\n"};
  before.silentPolls = 3;
  before.escapeStates = {kEscapePressedSince};
  auto context = std::make_unique<SearchContext>();
  context->outputRead = &before;
  ReaderPlatform platform = FakePlatform(before);
  StartListing(context->reader, SearchOf(*context), platform);
  EXPECT_EQ(ReadFirstOutput(context->reader, SearchOf(*context), platform), Waited::kOutput);
  FakeOutput held;  // held down from before: it counts once released and pressed again
  held.chunks = {"a:1:x\n"};
  held.hangAtEnd = true;
  held.escapeStates = {kEscapeDown, kEscapeDown, kEscapeDown | kEscapePressedSince, 0, kEscapeDown};
  context = std::make_unique<SearchContext>();
  context->outputRead = &held;
  platform = FakePlatform(held);
  StartListing(context->reader, SearchOf(*context), platform);
  ASSERT_EQ(ReadFirstOutput(context->reader, SearchOf(*context), platform), Waited::kOutput);
  FindRecord record;
  EXPECT_EQ(TakeNextLine(context->reader, SearchOf(*context), &record, platform),
            Taken::kEntry);  // a:1, handed over
  EXPECT_EQ(TakeNextLine(context->reader, SearchOf(*context), &record, platform),
            Taken::kEscape);  // in the wait after it
  EXPECT_EQ(held.polls, 5);   // the start's query, two while still held, one released, the press
}

// The host may close the listing from a message that a pump, or a print's call, dispatched: the
// reader stops there and reads nothing more.
TEST(ReaderWatch, ListingClosedFromADispatchedMessageStopsAtOnce) {
  for (bool duringPrint : {false, true}) {
    FakeOutput output = FullPipe(400);
    auto context = std::make_unique<SearchContext>();
    output.context = context.get();
    (duringPrint ? output.closeAtPrint : output.closeAtPump) = 2;
    context->outputRead = &output;
    context->messageOutput = 1;
    ReaderPlatform platform = FakePlatform(output);
    ASSERT_EQ(ReadFirstOutput(context->reader, SearchOf(*context), platform), Waited::kOutput);
    FindRecord record;
    Taken taken = Taken::kEntry;
    int entries = 0;
    while ((taken = TakeNextLine(context->reader, SearchOf(*context), &record, platform)) ==
           Taken::kEntry)
      ++entries;
    EXPECT_EQ(taken, Taken::kClosed) << duringPrint;
    int reads = output.reads;
    EXPECT_EQ(TakeNextLine(context->reader, SearchOf(*context), &record, platform), Taken::kClosed)
        << duringPrint;
    EXPECT_LE(output.reads, reads + 1) << duringPrint;
    EXPECT_FALSE(output.terminated);  // ApiClose ends the child
    if (duringPrint) {
      EXPECT_EQ(entries, 2);  // the third line's echo dispatched the close
    }
  }
}

}  // namespace
