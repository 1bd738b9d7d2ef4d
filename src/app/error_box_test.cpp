/*
 * Checks which last characters get a dot appended, on both sides of the comparison with ".".
 */
#include "app/error_box.h"

#include <gtest/gtest.h>

namespace tavisto {
namespace {

TEST(ErrorBoxTest, AppendsADotAfterLettersDigitsAndMultiByteCharacters) {
  // "/" is 0x2F, just above "." at 0x2E, so it gets a dot; "," at 0x2C does not.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"ファイルの操作に失敗しました (No such file or directory)", "ファイルの操作に失敗しました (No such file or directory)"},
      {"情報の取得に失敗しました", "情報の取得に失敗しました."},
      {"a", "a."},
      {"9", "9."},
      {"end,", "end,"},
      {"end.", "end."},
      {"end/", "end/."},
      {"end ", "end "},
  };
  for (const auto& [message, text] : cases) EXPECT_EQ(errorBoxText(message), text) << message;
}

}  // namespace
}  // namespace tavisto
