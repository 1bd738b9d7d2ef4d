#pragma once

#include <QCoreApplication>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/event_wait.h"
#include "app/session_window.h"

namespace tavisto {

/// A window for a session under test: ticks and an editor path set by the test, texts,
/// errors and failure reasons recorded, questions answered from a queue (OK when it is
/// empty); its events are Qt's, handled at once.
class FakeSessionWindow : public SessionWindow {
 public:
  // UserInterface
  void setStatusText(std::string_view text) override { statuses.emplace_back(text); }
  void processEvents() override { QCoreApplication::processEvents(); }
  bool askOkCancel(std::string_view text, std::string_view caption, DefaultAnswer) override {
    questions.push_back(std::string(caption) + "|" + std::string(text));
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void showFailureReason(int row, std::string_view reason) override { failureReasons[row] = reason; }
  void setBusyCursor(bool) override {}
  bool option(Option option) const override { return ticks[static_cast<std::size_t>(option)]; }

  // EditorHost
  std::string currentEditorPath() const override { return editor; }
  void updateEditorHistory() override { ++historyUpdates; }
  void closeMainWindow() override {
    ++closes;
    if (onClose) onClose();
  }
  void handleEventsUntilReadable(int descriptor, int milliseconds) override {
    tavisto::handleEventsUntilReadable(descriptor, milliseconds);
  }

  // SessionWindow
  void showCheckSummary(std::string_view summary) override { checkSummary.assign(summary); }
  void showError(std::string_view message) override { errors.emplace_back(message); }
  int chooseUndoRecord(const std::vector<UndoChoice>& choices) override {
    offeredUndoRecords = choices;
    return undoChoice;
  }

  void tick(Option option, bool on = true) { ticks[static_cast<std::size_t>(option)] = on; }
  std::string lastStatus() const { return statuses.empty() ? std::string() : statuses.back(); }

  std::array<bool, kOptionCount> ticks{};
  std::string editor;
  std::vector<std::string> statuses;
  std::string checkSummary;
  std::vector<std::string> questions;
  std::deque<bool> answers;
  std::vector<std::string> errors;
  std::map<int, std::string> failureReasons;  // by row, the latest told
  std::vector<UndoChoice> offeredUndoRecords;
  int undoChoice = -1;  // what chooseUndoRecord() answers
  int historyUpdates = 0;
  int closes = 0;
  std::function<void()> onClose;
};

}  // namespace tavisto
