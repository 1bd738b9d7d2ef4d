/*
 * Stores what the core shows or asks in public containers that a test reads afterwards, and takes
 * answers and options from values the test set beforehand.
 */
#include "testing/recording_user_interface.h"

namespace tavisto {

void RecordingUserInterface::setStatusText(std::string_view text) { statuses.emplace_back(text); }

void RecordingUserInterface::processEvents() {
  ++processEventsCalls;
  // Counted first, so the callback sees its own call included.
  if (onProcessEvents) onProcessEvents();
}

bool RecordingUserInterface::askOkCancel(std::string_view text, std::string_view caption,
                                         DefaultAnswer preselected) {
  questions.push_back({std::string(text), std::string(caption), preselected});
  // Each answer is used once, in order; the preselected one is recorded but never decides.
  if (answers.empty()) return true;
  bool answer = answers.front();
  answers.pop_front();
  return answer;
}

void RecordingUserInterface::showFailureReason(int row, std::string_view reason) {
  failureReasons[row] = std::string(reason);
}

void RecordingUserInterface::setBusyCursor(bool busy) { cursors.push_back(busy); }

bool RecordingUserInterface::option(Option which) const { return options[static_cast<std::size_t>(which)]; }

void RecordingUserInterface::setOption(Option which, bool on) { options[static_cast<std::size_t>(which)] = on; }

const std::string& RecordingUserInterface::status() const {
  // Static, so the returned reference stays valid. Otherwise it refers into statuses and may
  // dangle after the next status text.
  static const std::string none;
  return statuses.empty() ? none : statuses.back();
}

}  // namespace tavisto
