/*
 * Stands in for the real window by turning each call from the session into a change of a public
 * field, so a test sets the inputs beforehand and reads the records afterwards. Statuses,
 * questions and errors pile up in call order, while the check summary and the undo choices keep
 * just the latest call.
 */
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/session_view.h"

namespace tavisto {

/// A window for a session under test: ticks and an editor path set by the test, texts and
/// errors recorded, questions answered from a queue (OK when it is empty).
class FakeSessionView : public SessionView {
 public:
  void showStatusText(std::string_view text) override { statuses.emplace_back(text); }
  void showCheckSummary(std::string_view summary) override { checkSummary.assign(summary); }
  bool isTicked(Option option) const override { return ticks[static_cast<std::size_t>(option)]; }
  std::string editorPath() const override { return editor; }
  void bringEditorPathToTop() override { ++historyUpdates; }
  void closeWindow() override {
    // Counted before the callback runs, so onClose already sees this close in the total.
    ++closes;
    if (onClose) onClose();
  }
  bool askOkCancel(std::string_view text, std::string_view caption, DefaultAnswer) override {
    // Caption first: caption "Undo" with text "Go on?" is recorded as "Undo|Go on?". The default
    // answer is not recorded.
    questions.push_back(std::string(caption) + "|" + std::string(text));
    // Each queued answer serves one question: with only false queued, the first question gets
    // false and the second true.
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void showError(std::string_view message) override { errors.emplace_back(message); }
  int chooseUndoRecord(const std::vector<UndoChoice>& choices) override {
    offeredUndoRecords = choices;
    return undoChoice;
  }

  void tick(Option option, bool on = true) { ticks[static_cast<std::size_t>(option)] = on; }
  // An empty result can also mean that the last status shown was itself empty.
  std::string lastStatus() const { return statuses.empty() ? std::string() : statuses.back(); }

  // The braces start every option unticked; the option's numeric value is the index, unchecked, so
  // it must be below kOptionCount.
  std::array<bool, kOptionCount> ticks{};
  std::string editor;
  std::vector<std::string> statuses;
  std::string checkSummary;
  std::vector<std::string> questions;
  std::deque<bool> answers;
  std::vector<std::string> errors;
  std::vector<UndoChoice> offeredUndoRecords;
  int undoChoice = -1;  // what chooseUndoRecord() answers
  int historyUpdates = 0;
  int closes = 0;
  std::function<void()> onClose;
};

}  // namespace tavisto
