// The output buffer and its lines: how output is cut into lines, whatever its chunks; characters
// cut by the buffer's end; zero bytes; the byte-order mark.
#include "search/output.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <random>

#include "tests/native/reader_listing.h"
#include "tests/native/reader_model.h"

namespace {

TEST(ReaderLines, CutsEachLineAtItsSecondColon) {
  Listing l = ListWhole("src\\a.c:12:int x;\r\nb.h:3:y:z\n");
  EXPECT_EQ(l.entries, (Entries{"src\\a.c:12", "b.h:3"}));
  EXPECT_EQ(l.last, Taken::kEnd);
}

TEST(ReaderLines, LineFeedAloneEndsALineLikeCarriageReturnLineFeed) {
  EXPECT_EQ(ListWhole("a:1:x\nb:2:y\r\n", kEcho).printed,
            (std::vector<std::string>{"a:1:x", "b:2:y"}));
}

TEST(ReaderLines, LastLineWithoutLineFeedIsAnEntryThenTheListingEnds) {
  Listing l = ListWhole("a:1:x\r\nlast.txt:9:tail");
  EXPECT_EQ(l.entries, (Entries{"a:1", "last.txt:9"}));
  EXPECT_EQ(l.last, Taken::kEnd);
}

TEST(ReaderLines, NoOutputAtAllEndsAtOnce) {
  FakeOutput output;
  Listing l = List(output, kEcho);
  EXPECT_TRUE(l.entries.empty());
  EXPECT_EQ(l.last, Taken::kEnd);
  EXPECT_TRUE(l.printed.empty());
  EXPECT_TRUE(output.closed);
}

TEST(ReaderLines, LongLineGivesOneEntryFromItsStartAndTheNextLineFollows) {
  std::string longText(2000, 'x');
  Listing l = ListWhole("long.txt:7:" + longText + "\r\nnext.txt:8:y\r\n", kEcho);
  EXPECT_EQ(l.entries, (Entries{"long.txt:7", "next.txt:8"}));
  ASSERT_EQ(l.printed.size(), 2u);
  EXPECT_EQ(l.printed[0].size(), 512u);  // the echo is the buffered fragment
}

TEST(ReaderLines, ZeroByteLosesNothingAfterIt) {
  Listing l = ListWhole(std::string("a:1:x\0y\nb:2:z\n", 14), kEcho);
  EXPECT_EQ(l.entries, (Entries{"a:1", "b:2"}));
  EXPECT_EQ(l.printed[0], "a:1:x y");
}

TEST(ReaderLines, ZeroByteInTheNameBecomesABlank) {
  Listing l = ListWhole(std::string("a\0b:1:x\n", 8));
  EXPECT_EQ(l.entries, (Entries{"a b:1"}));
}

// The same output must list the same whatever the child's writes and the pipe's chunks.
TEST(ReaderChunking, EveryChunkingListsTheSame) {
  std::string text;
  text += "src\\a.c:12:int x;\r\n";
  text += "b.h:3:" + std::string(700, 'q') + "\r\n";  // longer than the buffer
  text += "\x83\x65\x83\x58\x83\x67.txt:4:\x93\xfa\x96\x7b\xe9\xea\r\n";
  text += "c.txt:5:" + std::string(505, 'r') + "\n";  // ends right around the buffer's end
  text += "d.txt:6:" + std::string(250, '\x81') + "\n";
  text += "binary.bin: binary file matches\r\n\n--\n";     // no entries among them
  text += std::string(300, 'n') + ":1:name too long\r\n";  // nor here
  text += std::string(600, 'p') + ":2:second colon past the buffer\n";
  text += "e.txt:77777:tail without line feed";
  Listing reference = ListWhole(text, kEcho);
  ASSERT_EQ(reference.entries.size(), 6u);
  ASSERT_EQ(reference.printed.size(), 12u);
  EXPECT_EQ(reference.printed.back(), ModelPassedOverLine(2));
  for (size_t size = 1; size <= 300; ++size) {
    Listing l = ListInChunks(text, {size}, kEcho);
    ASSERT_EQ(l.entries, reference.entries) << "chunks of " << size;
    ASSERT_EQ(l.printed, reference.printed) << "chunks of " << size;
  }
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<size_t> sizes;
    for (int i = 0; i < 16; ++i) sizes.push_back(1 + random() % 600);
    Listing l = ListInChunks(text, sizes, kEcho);
    ASSERT_EQ(l.entries, reference.entries) << "round " << round;
    ASSERT_EQ(l.printed, reference.printed) << "round " << round;
  }
}

TEST(ReaderChunking, LineWhoseEndHasNotArrivedIsWaitedFor) {
  // Only the part before the second colon is there when the line is taken.
  FakeOutput output;
  output.chunks = {"a.txt:1", ":text\r\n", "b.txt:2:more\r\n"};
  output.silentPolls = 3;
  Listing l = List(output);
  EXPECT_EQ(l.entries, (Entries{"a.txt:1", "b.txt:2"}));
  EXPECT_GT(output.sleeps + output.yields, 0);
}

TEST(ReaderLeadBytes, IsLeadByteAtCountsRunsOfLeadValues) {
  const char text[] =
      "a\x81\x81\x81"
      "b\x82";
  const OutputEncoding cp932 = Cp932Encoding();
  EXPECT_FALSE(IsLeadByteAt(cp932, text, text + 0));
  EXPECT_TRUE(IsLeadByteAt(cp932, text, text + 1));
  EXPECT_FALSE(IsLeadByteAt(cp932, text, text + 2));
  EXPECT_TRUE(IsLeadByteAt(cp932, text, text + 3));
  EXPECT_FALSE(IsLeadByteAt(cp932, text, text + 4));
  EXPECT_TRUE(IsLeadByteAt(cp932, text, text + 5));
}

TEST(ReaderLeadBytes, HalfCharacterAtTheBufferEndIsNotEchoed) {
  // 511 bytes, then the first byte of a double-byte character at offset 511.
  std::string start = "f.txt:1:" + std::string(503, 'a');
  Listing cut = ListWhole(start + "\x82\xa0" + "tail\nb:2:c\n", kEcho);
  EXPECT_EQ(cut.printed[0], start);
  // A complete character whose second byte has a lead-byte value (0x81 0x81) stays whole.
  std::string whole = "f.txt:1:" + std::string(502, 'a');
  Listing kept = ListWhole(whole + "\x81\x81" + "tail\nb:2:c\n", kEcho);
  EXPECT_EQ(kept.printed[0], whole + "\x81\x81");
  EXPECT_EQ(kept.entries, (Entries{"f.txt:1", "b:2"}));
}

TEST(ReaderLeadBytes, LoneLeadByteAsTheWholeLineIsCut) {
  Listing l = ListWhole("\x81\n", kEcho);
  EXPECT_EQ(l.printed[0], "");
}

// The lead bytes that the reader uses agree with the system's own code page 932 decoder: a lead
// byte alone is an incomplete character to it, any other byte a whole one or an invalid one.
TEST(ReaderLeadBytes, RangesAreWhatTheDecoderFindsIncomplete) {
  iconv_t decoder = iconv_open("UTF-16LE", "CP932");
  ASSERT_NE(decoder, reinterpret_cast<iconv_t>(-1));
  for (int b = 1; b < 256; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8];
    char *from = in, *to = out;
    size_t inLeft = 1, outLeft = sizeof(out);
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    bool incomplete =
        iconv(decoder, &from, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) && errno == EINVAL;
    EXPECT_EQ(IsLeadByte(Cp932Encoding(), in[0]), incomplete) << b;
  }
  iconv_close(decoder);
}

const ListOptions kUtf8Echo = {true, Utf8Encoding()};

TEST(ReaderUtf8, CharacterCutByTheBufferEndIsNotEchoed) {
  // 510 bytes, then a three-byte character of which the buffer holds two.
  std::string start = "f.txt:1:" + std::string(502, 'a');
  Listing cut = ListWhole(start + "\xe3\x81\x82tail\nb:2:c\n", kUtf8Echo);
  EXPECT_EQ(cut.printed[0], start);
  // A four-byte character that just fits stays whole.
  std::string whole = "f.txt:1:" + std::string(500, 'a');
  Listing kept = ListWhole(whole + "\xf0\x9f\x98\x80tail\nb:2:c\n", kUtf8Echo);
  EXPECT_EQ(kept.printed[0], whole + "\xf0\x9f\x98\x80");
  EXPECT_EQ(kept.entries, (Entries{"f.txt:1", "b:2"}));
  // Code page 932 would have cut nothing there: 0x82 is no lead byte after 0xe3.
  EXPECT_EQ(ListWhole(start + "\xe3\x81\x82tail\nb:2:c\n", kEcho).printed[0], start + "\xe3\x81");
}

TEST(ReaderUtf8, ByteOrderMarkAtTheStartIsDroppedOnlyThere) {
  for (size_t size : {1, 2, 3, 7, 512}) {
    Listing l = ListInChunks(
        "\xef\xbb\xbf"
        "a:1:x\n\xef\xbb\xbf"
        "b:2:y\n",
        {size}, kUtf8Echo);
    EXPECT_EQ(l.entries, (Entries{"a:1",
                                  "\xef\xbb\xbf"
                                  "b:2"}))
        << size;
  }
  // In code page 932 the mark is text.
  EXPECT_EQ(ListWhole("\xef\xbb\xbf"
                      "a:1:x\n")
                .entries,
            (Entries{"\xef\xbb\xbf"
                     "a:1"}));
  // The start of a mark and no more is text too.
  EXPECT_EQ(ListWhole("\xef\xbb", kUtf8Echo).printed[0], "");
}

}  // namespace
