#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace tavisto {

/// The error box's text: the message, with a "." appended when it is not empty and its last
/// byte compares above "." (so after a letter, a digit or a multi-byte character, not after
/// ")" or ",").
std::string errorBoxText(std::string_view message);

/// Shows the error box: error icon, caption "Tavisto", one OK button, modal to the application.
/// Where no box can be answered (modalBoxesCanBeAnswered), writes the text to standard error.
void showErrorBox(QWidget* parent, std::string_view message);

}  // namespace tavisto
