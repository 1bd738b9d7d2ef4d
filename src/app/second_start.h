#pragma once

#include <string>
#include <vector>

namespace tavisto {

/// How long a second start waits for the running copy to answer, in milliseconds.
inline constexpr int kHandOverTimeout = 2000;

/// Hands the arguments of a start that found another copy running to that copy, which listens
/// in the guard's folder: the paths made absolute in this process's current folder, and the
/// activation token its launcher gave it (XDG_ACTIVATION_TOKEN). Waits at most
/// kHandOverTimeout for the answer. Whether the running copy took them; when nobody listens or
/// answers in time, a path cannot be made absolute or the message would be too long, they are
/// not taken.
bool handOverToRunningCopy(const std::vector<std::string>& arguments, const std::string& guardFolder);

/// Tells the launcher that this start, which shows no window, is over: the startup
/// notification it announced in DESKTOP_STARTUP_ID (where set) ends.
void endStartupNotificationOfThisStart();

}  // namespace tavisto
