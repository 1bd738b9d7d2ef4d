/*
 * Tests text filling, the repeated counter text and the replaceable translator by comparing whole
 * results. The first and third tests run tables of cases, with the case's name in the trace of a
 * failure. The translator is shared by the whole process, so the test that sets it also removes
 * it.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavisto {
namespace {

TEST(TextTest, PlacesAreFilledOnceEach) {
  struct Case {
    const char* name;
    std::string pattern;
    std::string filled;
  };
  // Values: %1 = "a/b", %2 = 42, %3 = "%1", %4 = -7, %5 = "".
  const Case cases[] = {
      {"no place", "変更無し", "変更無し"},
      {"one place among Japanese", "ファイル名変更中... ( %2 )", "ファイル名変更中... ( 42 )"},
      {"places out of order", "%2 of %1", "42 of a/b"},
      {"a place twice", "%1%1", "a/ba/b"},
      {"a value that looks like a place is not filled again", "[%3]", "[%1]"},
      {"negative number", "%4", "-7"},
      {"empty value", "<%5>", "<>"},
      {"a place beyond the values stays", "%6 %9", "%6 %9"},
      {"zero is no place", "%0", "%0"},
      {"a percent sign alone", "100% %", "100% %"},
      {"a percent sign at the end", "%2%", "42%"},
      {"doubled percent before a place", "%%2", "%42"},
      {"ten is one then zero", "%10", "a/b0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The values mix the constructors of TextValue: literal, int, string, long long and an empty
    // view. The temporary string lives until the full expression ends, which is long enough for
    // the view taken of it.
    EXPECT_EQ(fillText(c.pattern, {"a/b", 42, std::string("%1"), -7LL, std::string_view()}), c.filled);
  }
}

// Reuses one string to show that earlier content never survives, even when the pattern is empty
// and the given value goes unused.
TEST(TextTest, FillingReplacesTheWholeOutput) {
  std::string out = "old text";
  fillText(out, "( %1/%2 )", {3, 1234567890123LL});
  EXPECT_EQ(out, "( 3/1234567890123 )");
  fillText(out, "", {3});
  EXPECT_EQ(out, "");
}

TEST(TextTest, ACounterTextWritesEachNumberInItsPlace) {
  struct Case {
    const char* name;
    std::string pattern;
    std::string withSeven;
    std::string withTwelve;
  };
  // The case made with fillText() passes "%1" as its own first value, which leaves that place open
  // while the total is filled in: "( %1/300 )".
  const Case cases[] = {
      {"a place inside", "読み込み中... ( %1 )", "読み込み中... ( 7 )", "読み込み中... ( 12 )"},
      {"a place at the start", "%1 done", "7 done", "12 done"},
      {"a place at the end", "row %1", "row 7", "row 12"},
      {"the other place filled before", fillText("( %1/%2 )", {"%1", 300}), "( 7/300 )", "( 12/300 )"},
      {"no place", "waiting", "waiting", "waiting"},
      {"another place only", "( %2 )", "( %2 )", "( %2 )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CounterText counter(c.pattern);
    EXPECT_EQ(counter.with(7), c.withSeven);
    EXPECT_EQ(counter.with(12), c.withTwelve);
    // Going back from 12 to 7 shows that a shorter number leaves no digit of the longer one
    // behind.
    EXPECT_EQ(counter.with(7), c.withSeven);
  }
}

// Joins both arguments, so that the result shows that the context and the text each arrived
// unchanged.
std::string contextNamingTranslator(const char* context, const char* japanese) {
  return std::string(context) + ":" + japanese;
}

TEST(TextTest, TheTranslatorSetIsAskedUntilItIsRemoved) {
  EXPECT_EQ(translate("RowCheck", "変更無し"), "変更無し");
  setTranslator(&contextNamingTranslator);
  EXPECT_EQ(translate("RowCheck", "変更無し"), "RowCheck:変更無し");
  // Without this, later tests in the same process would still get the prefixed texts.
  setTranslator(nullptr);
  EXPECT_EQ(translate("RowCheck", "変更無し"), "変更無し");
}

}  // namespace
}  // namespace tavisto
