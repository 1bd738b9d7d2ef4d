/*
 * Checks how failureOf() turns what a step throws into a message, and which exceptions it leaves
 * alone.
 */
#include "core/error.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>

namespace tavisto {
namespace {

TEST(ErrorTest, TheFailureOfAStepIsItsMessageOrTheOutOfMemoryText) {
  struct Case {
    const char* name;
    void (*step)();
    std::optional<std::string> failure;
  };
  const Case cases[] = {
      {"ran to its end", [] {}, std::nullopt},
      {"an error", [] { throw Error("壊れました"); }, "壊れました"},
      {"an error without a message is still a failure", [] { throw Error(""); }, ""},
      {"memory ran out", [] { throw std::bad_alloc(); }, "メモリが不足しています"},
  };
  // Whole optionals are compared, so an Error with an empty message must give an empty string,
  // which differs from nullopt.
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf(c.step), c.failure) << c.name;
  }
}

// std::logic_error derives from neither Error nor std::bad_alloc, so no handler in failureOf()
// takes it.
TEST(ErrorTest, OtherExceptionsPassThrough) {
  EXPECT_THROW(failureOf([] { throw std::logic_error("a bug"); }), std::logic_error);
}

}  // namespace
}  // namespace tavisto
