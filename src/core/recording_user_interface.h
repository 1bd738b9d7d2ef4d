#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/user_interface.h"

namespace tavisto {

/// A window for tests: records every status text, question and cursor change in order,
/// answers questions from a script (OK when the script is empty), and holds the options and
/// the run-state word. onProcessEvents runs inside processEvents, to nest handlers.
class RecordingUserInterface : public UserInterface {
 public:
  struct Question {
    std::string text;
    std::string caption;
  };

  void setStatusText(std::string_view text) override { statuses.emplace_back(text); }
  void processEvents() override {
    ++processEventsCalls;
    if (onProcessEvents) onProcessEvents();
  }
  bool askOkCancel(std::string_view text, std::string_view caption) override {
    questions.push_back({std::string(text), std::string(caption)});
    if (answers.empty()) return true;
    bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void setBusyCursor(bool busy) override { cursors.push_back(busy); }
  bool option(Option which) const override { return options[static_cast<std::size_t>(which)]; }
  int runState() const override { return state; }
  void setRunState(int newState) override { state = newState; }

  void setOption(Option which, bool on) { options[static_cast<std::size_t>(which)] = on; }
  const std::string& status() const {
    static const std::string none;
    return statuses.empty() ? none : statuses.back();
  }

  std::vector<std::string> statuses;
  std::vector<Question> questions;
  std::deque<bool> answers;  // true for OK
  std::vector<bool> cursors;
  std::array<bool, kOptionCount> options{};
  int state = rsNormal;
  int processEventsCalls = 0;
  std::function<void()> onProcessEvents;
};

}  // namespace tavisto
