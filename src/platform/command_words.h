#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavisto {

/// Splits a command into words by the quoting rules of the POSIX shell, without anything
/// else a shell does: blanks (space, tab, newline) separate words; '…' keeps every byte;
/// "…" keeps every byte but \ before $ ` " \ or a newline; \ outside quotes keeps the next
/// byte. No variables, no command substitution, no globbing, no ; | & or redirections:
/// such bytes are ordinary. Nothing when a quote is left open or the command ends in a
/// lone \. A command of blanks only gives no words.
std::optional<std::vector<std::string>> splitCommandWords(std::string_view command);

/// The word as the splitting above reads it back whole: unchanged when it holds no blank,
/// quote or backslash, else in single quotes (a ' inside written as '\'').
std::string quoteCommandWord(std::string_view word);

}  // namespace tavisto
