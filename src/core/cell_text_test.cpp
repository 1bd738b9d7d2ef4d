#include "core/cell_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavisto {
namespace {

TEST(CellTextTest, HoldsAnyBytesAtEveryLength) {
  for (std::size_t length : {0u, 1u, 6u, 7u, 8u, 15u, 300u}) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>((i * 37 + 1) % 256);
    CellText cell(text);
    EXPECT_EQ(cell.view(), text) << length;
    EXPECT_EQ(cell.empty(), length == 0);
  }
}

TEST(CellTextTest, CopiesShareAndOutliveTheOriginal) {
  CellText copy;
  {
    CellText original("/home/user/a long folder name/");
    copy = original;
    EXPECT_EQ(copy.view().data(), original.view().data());
    CellText moved(std::move(original));
    EXPECT_TRUE(original.empty());
    EXPECT_EQ(moved.view(), copy.view());
  }
  EXPECT_EQ(copy.view(), "/home/user/a long folder name/");
  copy = copy;
  EXPECT_EQ(copy.view(), "/home/user/a long folder name/");
  copy = CellText("short");
  EXPECT_EQ(copy.view(), "short");
}

// Cells of every length around the pooled sizes, freed in a scattered order and made again:
// a freed block is reused for a text of its size and no text overwrites another.
TEST(CellTextTest, FreedBlocksAreReusedWithoutMixingTexts) {
  auto textFor = [](std::size_t i, std::size_t length) {
    std::string text(length, static_cast<char>('a' + i % 26));
    text[0] = static_cast<char>('0' + i % 10);
    return text;
  };
  std::vector<CellText> cells;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 3000; ++i) {
    texts.push_back(textFor(i, 8 + i % 70));
    cells.emplace_back(texts.back());
  }
  std::vector<CellText> shared(cells.begin(), cells.begin() + 500);
  for (std::size_t i = 0; i < cells.size(); i += 3) cells[i] = CellText();
  for (std::size_t i = 0; i < cells.size(); i += 3) {
    texts[i] = textFor(i + 7, 8 + (i * 13) % 70);
    cells[i] = CellText(texts[i]);
  }
  for (std::size_t i = 0; i < cells.size(); ++i) ASSERT_EQ(cells[i].view(), texts[i]) << i;
  for (std::size_t i = 0; i < shared.size(); ++i) {
    ASSERT_EQ(shared[i].view(), textFor(i, 8 + i % 70)) << "a shared block outlives its first owner " << i;
  }
}

}  // namespace
}  // namespace tavisto
