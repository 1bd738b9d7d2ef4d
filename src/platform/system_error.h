#pragma once

#include <string>

namespace tavisto {

/// The system's message text for an error number, in the user's locale, at most 256 bytes,
/// with trailing control characters, blanks and dots removed.
std::string systemErrorText(int error);

/// Why a move failed, in the user's words: a text of ours for the common reasons, otherwise
/// the system's text.
std::string moveErrorText(int error);

/// Whether a move failed with this error number because its target exists.
bool isTargetTaken(int error);

}  // namespace tavisto
