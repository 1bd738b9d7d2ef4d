#pragma once

#include "core/load_entries.h"

namespace tavisto {

struct Workspace;

/// Writes the edit file anew from the entry list: one line per entry, the text of its bytes
/// (see name_text.h), each ended by CR LF, and no byte-order mark (a first line that starts
/// with U+FEFF has it as the code points of its three bytes). source is that of the
/// LoadEntries call just before. Raises Error when the file cannot be created or written, or
/// when a name holds a code point of U+EF00..U+EFFF, which would read back as other bytes.
void WriteEditFile(Workspace& workspace, LoadSource source);

/// Reads the edit file back into the after-columns, line k into row k, its text turned back
/// into bytes; a byte-order mark an editor put at the start is no part of the first line, and
/// a line that an editor changed only by putting U+FFFD for bytes that were not valid UTF-8 is
/// taken as written. Lines after the last entry are only counted, for the line-count warning:
/// they cost no memory. Returns 0, or -1 when the user cancels at the line-count warning.
/// Raises Error, leaving the list as it was, when the file cannot be opened (it is missing, or
/// no regular file) or read, when it is bigger than the entries' paths could be (the entry
/// count times the text of the longest path with its line break), or when a line of an entry
/// is longer than the longest path, as text or as bytes.
int LoadFromEditFile(Workspace& workspace);

}  // namespace tavisto
