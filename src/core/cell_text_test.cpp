#include "core/cell_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

}  // namespace
}  // namespace tavisto
