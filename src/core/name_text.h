#pragma once

#include <string>
#include <string_view>

namespace tavisto {

// Names are bytes, but a person edits them as text (in the edit file, in a grid cell) with
// tools that keep only valid UTF-8 and one name per line. There each byte that is not part of
// valid UTF-8 (strictly: no overlong forms, no encoded surrogates, nothing above U+10FFFF; a
// cut sequence is invalid byte by byte), and each LF, CR, TAB and byte 26, stands as the
// private-use code point U+EF00 + the byte. Everything else is kept byte for byte, so a UTF-8
// name without those four bytes is its own text.

/// Whether name holds a code point of U+EF00..U+EFFF (as UTF-8): its text would read back as
/// other bytes.
bool holdsByteCodePoint(std::string_view name);

/// Whether bytes are valid UTF-8 by the strict rules above.
bool isValidUtf8(std::string_view bytes);

/// Appends the text of name to text. Never fails; for a name that holdsByteCodePoint the text
/// does not read back as the name.
void appendNameText(std::string& text, std::string_view name);
std::string nameText(std::string_view name);

/// Appends each of the bytes as its code point U+EF00 + the byte: text that reads back as the
/// bytes, and that no editor takes for anything else.
void appendByteCodePoints(std::string& text, std::string_view bytes);

/// Turns edited text back into bytes, in place: every U+EF00..U+EFFF becomes its byte, all
/// else stays. The text never grows.
void toNameBytes(std::string& text);
std::string nameBytes(std::string_view text);

/// Whether text, read back from an editor, is the text of name except that some runs of bytes
/// that are not valid UTF-8 stand there as U+FFFD: a run of k such bytes as 1 to k of them (or
/// as written). Editors that take the file for invalid UTF-8 damage it so.
bool isDamagedNameText(std::string_view text, std::string_view name);

// An undo file holds one path a line and keeps every other byte as it is, so that the paths
// journalled before stay readable: only LF, CR and byte 26, which the line reader would take
// for the end of a line or of the text, stand there as U+EF0A, U+EF0D and U+EF1A.

/// Whether path holds U+EF0A, U+EF0D or U+EF1A (as UTF-8): its undo line would read back as
/// another path.
bool holdsJournalCodePoint(std::string_view path);
/// Appends the undo line's text of path (without the line break) to line.
void appendJournalText(std::string& line, std::string_view path);
/// Turns an undo line back into its path, in place.
void toJournalPath(std::string& line);

}  // namespace tavisto
