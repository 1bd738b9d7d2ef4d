/*
 * Splits a command line into words by shell-like quoting, without expanding anything, and quotes a
 * single word so that the splitter reads it back unchanged.
 */
#include "platform/command_words.h"

namespace tavisto {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Inside double quotes a backslash quotes only these.
bool isSpecialInDoubleQuotes(char c) { return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n'; }

}  // namespace

// Returns nullopt for an unclosed quote or a lone backslash at the end; empty or blank input gives
// an empty list.
std::optional<std::vector<std::string>> splitCommandWords(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  // A word may be empty when it is only quotes (''), so its start is tracked on its own.
  bool inWord = false;
  std::size_t i = 0;
  const std::size_t size = command.size();
  while (i < size) {
    char c = command[i];
    if (isBlank(c)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++i;
      continue;
    }
    if (c == '\'') {
      // Backslashes are plain here, so the next single quote always closes. Quoted text joins its
      // neighbours: a'b c'd is the one word "ab cd".
      std::size_t close = command.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      word.append(command.substr(i + 1, close - i - 1));
      inWord = true;
      i = close + 1;
      continue;
    }
    if (c == '"') {
      ++i;
      for (;;) {
        if (i >= size) return std::nullopt;
        char d = command[i];
        if (d == '"') break;
        if (d == '\\' && i + 1 < size && isSpecialInDoubleQuotes(command[i + 1])) {
          // A quoted newline joins the lines: both bytes go.
          if (command[i + 1] != '\n') word.push_back(command[i + 1]);
          i += 2;
          continue;
        }
        word.push_back(d);
        ++i;
      }
      inWord = true;
      ++i;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= size) return std::nullopt;
      // Outside quotes a joined line neither starts nor ends a word, so inWord stays as it was.
      if (command[i + 1] == '\n') {
        i += 2;
        continue;
      }
      word.push_back(command[i + 1]);
      inWord = true;
      i += 2;
      continue;
    }
    word.push_back(c);
    inWord = true;
    ++i;
  }
  // The last word may have no blank after it to push it.
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::string quoteCommandWord(std::string_view word) {
  // An empty word needs quotes, or splitting would drop it.
  if (!word.empty() && word.find_first_of(" \t\n'\"\\") == std::string_view::npos) return std::string(word);
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace tavisto
