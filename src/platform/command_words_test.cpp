/*
 * Checks the splitting of commands into words and the quoting that undoes it. One table pairs
 * commands with their exact words, a list of unfinished commands must give nothing, and a round
 * trip feeds quoted words back through the splitter, holding both functions to the same rules.
 */
#include "platform/command_words.h"

#include <gtest/gtest.h>

namespace tavisto {
namespace {

using Words = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string command;
  Words words;
};

TEST(CommandWords, SplitsLikeTheShellQuotes) {
  // C++ undoes its own escapes first, so the splitter sees fewer backslashes than stand here:
  // "\\a" within double quotes reaches it as \a and keeps its backslash.
  const SplitCase cases[] = {
      {"bare name", "gedit", {"gedit"}},
      {"arguments", "gedit --standalone", {"gedit", "--standalone"}},
      {"runs of blanks, tabs and newlines", " \t xterm  -e\n\tvi \n", {"xterm", "-e", "vi"}},
      {"empty", "", {}},
      {"blanks only", "  \t ", {}},
      {"single quotes keep everything", "'/opt/my editor/ed' '\\$HOME \"x\"'",
       {"/opt/my editor/ed", "\\$HOME \"x\""}},
      {"double quotes", "\"/opt/my editor/ed\" \"a'b\"", {"/opt/my editor/ed", "a'b"}},
      {"backslash in double quotes", "\"\\\" \\\\ \\$ \\` \\a\"", {"\" \\ $ ` \\a"}},
      {"backslash newline in double quotes", "\"ab\\\ncd\"", {"abcd"}},
      {"backslash outside quotes", "/opt/my\\ editor/ed \\'x\\\"", {"/opt/my editor/ed", "'x\""}},
      {"backslash newline outside quotes", "ed \\\n-x", {"ed", "-x"}},
      {"quotes join into one word", "a'b c'\"d e\"f", {"ab cd ef"}},
      {"empty quotes make an empty word", "ed '' \"\"", {"ed", "", ""}},
      {"no shell operators", "vi;touch x|cat&", {"vi;touch", "x|cat&"}},
      {"no substitution or variables", "ed $(touch x) `id` $HOME ~ *", {"ed", "$(touch", "x)", "`id`", "$HOME", "~", "*"}},
      {"no comments", "ed #x", {"ed", "#x"}},
      {"non-ASCII bytes", "\xE3\x82\xA8\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xBF \x81\\x", {"\xE3\x82\xA8\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xBF", "\x81" "x"}},
  };
  for (const auto& c : cases) {
    auto words = splitCommandWords(c.command);
    // A refused command ends the whole test here, since the next line may not dereference an empty
    // optional.
    ASSERT_TRUE(words.has_value()) << c.name;
    EXPECT_EQ(*words, c.words) << c.name;
  }
}

TEST(CommandWords, RefusesOpenQuotesAndATrailingBackslash) {
  // The third command ends in an escaped quote, which closes nothing; the fifth opens a new quote
  // right after a closed one.
  for (const char* command : {"'ed", "ed \"x", "\"ed\\\"", "ed\\", "ed 'a'\"", "\"\\"}) {
    EXPECT_FALSE(splitCommandWords(command).has_value()) << command;
  }
}

TEST(CommandWords, AQuotedWordSplitsBackWhole) {
  // it's is written 'it'\''s', three pieces that the splitter joins into one word again.
  for (std::string_view word : {"/usr/bin/gedit", "/opt/My Editor/ed", "it's", "a\"b\\c", "tab\there", "", "$(x);rm"}) {
    const std::string quoted = quoteCommandWord(word);
    auto words = splitCommandWords(quoted);
    ASSERT_TRUE(words.has_value()) << quoted;
    EXPECT_EQ(*words, std::vector<std::string>{std::string(word)}) << quoted;
  }
  // The round trip would pass with needless quotes too; this pins the unchanged form.
  EXPECT_EQ(quoteCommandWord("/usr/bin/gedit"), "/usr/bin/gedit");
}

}  // namespace
}  // namespace tavisto
