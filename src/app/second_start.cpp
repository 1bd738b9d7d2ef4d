/*
 * Sends a second start's paths and activation token to the copy already running, and separately
 * ends this start's desktop startup notification.
 */
#include "app/second_start.h"

#include <cstdlib>
#include <optional>

#include "core/hand_over_message.h"
#include "core/path_parts.h"
#include "platform/instance_channel.h"
#include "platform/program_folder.h"
#include "platform/x11_windows.h"

namespace tavisto {

bool handOverToRunningCopy(const std::vector<std::string>& arguments, const std::string& guardFolder) {
  HandOverMessage message;
  // getenv gives null for an unset variable, which must not be assigned to a std::string.
  if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN")) message.activationToken = token;
  const std::string here = currentFolder();
  for (const std::string& argument : arguments) message.paths.push_back(absolutePath(argument, here));
  // A path left relative (no current folder) would be taken in the running copy's folder.
  const std::optional<std::string> bytes = encodeHandOver(message);
  // A message that cannot be encoded gives false before anything is sent.
  return bytes && sendHandOver(guardFolder, *bytes, kHandOverTimeout);
}

// Does nothing when DESKTOP_STARTUP_ID is unset.
void endStartupNotificationOfThisStart() {
  if (const char* startupId = std::getenv("DESKTOP_STARTUP_ID")) endStartupNotification(startupId);
}

}  // namespace tavisto
