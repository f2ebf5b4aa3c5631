// The reader as a whole, against a plain model of what a listing is.
#include "search/reader.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/native/reader_listing.h"
#include "tests/native/reader_model.h"

namespace {

// Random outputs built from the bytes that matter (colons, line breaks, lead bytes, zeros) must
// list exactly as the plain model says, in any chunking.
TEST(ReaderModel, RandomOutputsListAsTheModelSays) {
  std::mt19937 random(2026);
  const char alphabet[] = {'a',    ':',    ':',    '\n',   '\r', '\x81', '\x82', '\xa0',
                           '\xe0', '\xef', '\xbb', '\xbf', '\0', 'b',    'C',    '\\'};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    size_t length = random() % 3000;
    for (size_t i = 0; i < length; ++i) {
      // Mostly names with two colons, so listings run long enough to reach the buffer's edges.
      if (random() % 40 == 0)
        text += "f" + std::to_string(i) + ".txt:" + std::to_string(random() % 99) + ":";
      else
        text += alphabet[random() % sizeof(alphabet)];
    }
    std::vector<size_t> sizes;
    for (int i = 0; i < 8; ++i) sizes.push_back(1 + random() % 700);
    for (const OutputEncoding& encoding : {Cp932Encoding(), Utf8Encoding()}) {
      ModelListing model = ModelList(text, encoding.structure);
      Listing l = ListInChunks(text, sizes, {true, encoding});
      ASSERT_EQ(l.entries, model.entries) << "round " << round << ", " << encoding.codePage;
      ASSERT_EQ(l.printed, ModelPrinted(model, true))
          << "round " << round << ", " << encoding.codePage;
    }
  }
}

}  // namespace
