#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "core/user_interface.h"

namespace tavisto {

/// A window for benchmarks that shows nothing and handles no events: it keeps the last status
/// text (so building the texts is measured), answers OK, and has the given options on.
class QuietUserInterface : public UserInterface {
 public:
  explicit QuietUserInterface(std::initializer_list<Option> on = {}) {
    for (Option option : on) m_options[static_cast<std::size_t>(option)] = true;
  }
  void setStatusText(std::string_view text) override { m_last.assign(text); }
  void processEvents() override {}
  bool askOkCancel(std::string_view, std::string_view, DefaultAnswer) override { return true; }
  void showFailureReason(int, std::string_view) override {}
  void setBusyCursor(bool) override {}
  bool option(Option option) const override { return m_options[static_cast<std::size_t>(option)]; }

 private:
  std::array<bool, kOptionCount> m_options{};
  std::string m_last;
};

}  // namespace tavisto
