#pragma once

namespace tavisto {

/// Runs an event loop of the application's own, handling each event as it comes, until the
/// descriptor becomes readable or the time is up; a descriptor of -1 waits the whole time. An
/// application that quits meanwhile ends the wait at once.
void handleEventsUntilReadable(int descriptor, int milliseconds);

}  // namespace tavisto
