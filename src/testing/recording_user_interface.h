#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/user_interface.h"

namespace tavisto {

/// A window for tests: records every status text, question and cursor change in order,
/// answers questions from a script (OK when the script is empty), and holds the options.
/// onProcessEvents runs inside processEvents, to nest handlers.
class RecordingUserInterface : public UserInterface {
 public:
  struct Question {
    std::string text;
    std::string caption;
    DefaultAnswer preselected;
  };

  void setStatusText(std::string_view text) override;
  void processEvents() override;
  bool askOkCancel(std::string_view text, std::string_view caption, DefaultAnswer preselected) override;
  void showFailureReason(int row, std::string_view reason) override;
  void setBusyCursor(bool busy) override;
  bool option(Option which) const override;

  void setOption(Option which, bool on);
  /// The last status text; empty when there was none.
  const std::string& status() const;

  std::vector<std::string> statuses;
  std::vector<Question> questions;
  std::deque<bool> answers;  // true for OK
  std::vector<bool> cursors;
  std::map<int, std::string> failureReasons;  // by row, the latest told
  std::array<bool, kOptionCount> options{};
  int processEventsCalls = 0;
  std::function<void()> onProcessEvents;
};

}  // namespace tavisto
