#include "toolkit/core/BlockBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "tests/support/AddressSpace.h"
#include "tests/support/RandomLogDriver.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

void ExpectHolds(const toolkit::BlockBytes& bytes, const std::string& model, std::mt19937& random) {
  ASSERT_EQ(bytes.Size(), model.size());
  ASSERT_EQ(bytes.Copy(0, bytes.Size()), model);
  const toolkit::TextPieces pieces = bytes.Pieces();
  ASSERT_EQ(pieces.Count(), model.empty() ? 0 : bytes.BlockCount());
  std::string joined;
  for (std::size_t i = 0; i < pieces.Count(); ++i) {
    ASSERT_EQ(pieces.PieceStart(i), joined.size());
    joined.append(pieces.Piece(i));
  }
  ASSERT_EQ(joined, model);
  if (model.empty()) return;
  for (int i = 0; i < 20; ++i) {
    const std::size_t from = random() % model.size();
    const std::size_t to = from + random() % (model.size() - from + 1);
    ASSERT_EQ(bytes.At(from), model[from]) << from;
    ASSERT_EQ(pieces.At(from), model[from]) << from;
    ASSERT_EQ(bytes.Copy(from, to), model.substr(from, to - from));
    // In place within a block; across blocks it gives nothing rather than a part.
    const std::string_view view = bytes.View(from, to);
    if (view.size() == to - from) {
      ASSERT_EQ(view, model.substr(from, to - from));
    } else {
      ASSERT_TRUE(view.empty());
      ASSERT_GT(bytes.BlockCount(), 1U);
    }
  }
}

// Edits of every size at random places, against the same edits on a plain string. A small
// `nearby` makes most edits split a block, and texts of a few pages put the splits on and off
// page bounds; joining and taking over whole texts come between the edits.
TEST(BlockBytes, EditsAnywhereKeepTheBytes) {
  for (const unsigned seed : testing_support::SeedsToRun({1, 2, 3}, 3)) {
    for (const std::size_t nearby : {std::size_t{0}, std::size_t{3}, std::size_t{700}}) {
      std::mt19937 random(seed);
      std::string model(random() % 20000, ' ');
      for (char& c : model) c = static_cast<char>('a' + random() % 26);
      toolkit::BlockBytes bytes(platform::MappedBytes(model), nearby);
      std::size_t most = 1;
      for (int step = 0; step < 400; ++step) {
        const unsigned what = random() % 20;
        if (what == 0) {
          ASSERT_EQ(bytes.Joined(), model);
          ASSERT_EQ(bytes.BlockCount(), 1U);
        } else if (what == 1) {
          model.assign(random() % 9000, 'n');
          bytes = toolkit::BlockBytes(platform::MappedBytes(model), nearby);
        } else {
          const std::size_t from = random() % (model.size() + 1);
          const std::size_t reach = random() % 4 == 0 ? model.size() - from : 10;
          const std::size_t to = from + random() % (std::min(reach, model.size() - from) + 1);
          std::string inserted(random() % 3 == 0 ? random() % 5000 : random() % 4, ' ');
          for (char& c : inserted) c = static_cast<char>('A' + random() % 26);
          if (random() % 2 == 0) bytes.Prepare(from, to, inserted.size());
          bytes.Replace(from, to, inserted);
          model.replace(from, to - from, inserted);
        }
        most = std::max(most, bytes.BlockCount());
        ExpectHolds(bytes, model, random);
        if (HasFatalFailure())
          FAIL() << "seed " << seed << " nearby " << nearby << " step " << step;
      }
      // Blocks under `nearby` are joined to the one in front: a larger one leaves fewer.
      if (nearby == 700) {
        EXPECT_LT(most, 60U) << "seed " << seed;
      }
    }
  }
}

// A key typed in the middle of a text far larger than `nearby` splits its block there instead
// of moving half the text; typing on goes to the end of the front block, and a key near a
// block's start goes to the block in front.
TEST(BlockBytes, FarEditsSplitTheirBlock) {
  std::string model(64 * kMiB, 'x');
  toolkit::BlockBytes bytes(platform::MappedBytes(model), kMiB);
  bytes.Replace(model.size() / 2, model.size() / 2, "a");
  model.insert(model.size() / 2, "a");
  EXPECT_EQ(bytes.BlockCount(), 2U);
  bytes.Replace(model.size() / 2 + 1, model.size() / 2 + 1, "b");
  model.insert(model.size() / 2 + 1, "b");
  bytes.Replace(model.size() / 2 + 2, model.size() / 2 + 3, "cd");
  model.replace(model.size() / 2 + 2, 1, "cd");
  EXPECT_EQ(bytes.BlockCount(), 2U);
  bytes.Replace(16 * kMiB, 16 * kMiB, "e");
  model.insert(16 * kMiB, "e");
  EXPECT_EQ(bytes.BlockCount(), 3U);
  EXPECT_EQ(bytes.Copy(model.size() / 2 - 2, model.size() / 2 + 5),
            model.substr(model.size() / 2 - 2, 7));
  EXPECT_TRUE(bytes.Copy(0, bytes.Size()) == model);
}

// With 96 MiB of address space to spare (the sanitizer's runtime needs some of it for itself),
// a replacement of 128 MiB that fits in what it removes succeeds, and those that need more fail
// and leave the bytes as they were: one that grows the block, and a split near the front, whose
// new mapping for the 124 MiB behind it does not fit either.
void ReplaceUnderALimit() {
  toolkit::BlockBytes bytes(platform::MappedBytes(std::string(128 * kMiB, 'a')));
  const std::string same(128 * kMiB, 'b');
  const std::string beyond(256 * kMiB, 'c');
  testing_support::LimitAddressSpace(rlim_t{96} << 20);
  bytes.Replace(0, 128 * kMiB, same);
  const bool fitted =
      bytes.Size() == 128 * kMiB && bytes.At(0) == 'b' && bytes.At(128 * kMiB - 1) == 'b';
  int refused = 0;
  try {
    bytes.Replace(8, 16, beyond);
  } catch (const std::bad_alloc&) {
    ++refused;
  }
  try {
    bytes.Replace(4 * kMiB, 4 * kMiB, "split");
  } catch (const std::bad_alloc&) {
    ++refused;
  }
  const bool kept = bytes.Size() == 128 * kMiB && bytes.BlockCount() == 1 &&
                    bytes.Copy(0, 32) == std::string(32, 'b') &&
                    bytes.Copy(64 * kMiB - 8, 64 * kMiB + 8) == std::string(16, 'b');
  std::exit(fitted && refused == 2 && kept ? 0 : 1);
}

TEST(BlockBytesDeathTest, ReplacementFindsMemoryBeforeChangingAnything) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReplaceUnderALimit(), testing::ExitedWithCode(0), "");
}

}  // namespace
