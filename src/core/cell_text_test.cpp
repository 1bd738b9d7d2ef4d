#include "core/cell_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavisto {
namespace {

TEST(CellTextTest, HoldsAnyBytesAtEveryLength) {
  for (std::size_t length : {0u, 1u, 6u, 7u, 8u, 15u, 61u, 62u, 254u, 255u, 256u, 70000u}) {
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
  const CellText& itself = copy;  // a self-assignment, which the compiler would take for a slip
  copy = itself;
  EXPECT_EQ(copy.view(), "/home/user/a long folder name/");
  copy = CellText("short");
  EXPECT_EQ(copy.view(), "short");
}

// The owner count of a block is two bytes: copies beyond it get a block of their own, and
// every copy keeps its text however the owners are released.
TEST(CellTextTest, CopiesBeyondTheOwnerCountStillShareTheText) {
  const std::string text = "/home/user/photos/";
  std::vector<CellText> copies;
  {
    CellText original(text);
    copies.reserve(140000);
    for (int i = 0; i < 140000; ++i) copies.push_back(original);
    EXPECT_EQ(copies[65533].view().data(), copies[0].view().data());
    EXPECT_NE(copies[65534].view().data(), copies[0].view().data());
    EXPECT_EQ(copies[65535].view().data(), copies[65534].view().data());
    EXPECT_EQ(original.view().data(), copies.back().view().data());
  }
  for (std::size_t i = 0; i < copies.size(); i += 2) copies[i] = CellText();
  std::vector<CellText> again;
  for (std::size_t i = 1; i < copies.size(); i += 2) again.push_back(copies[i]);
  copies.clear();
  for (const CellText& copy : again) ASSERT_EQ(copy.view(), text);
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
