#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tavisto {

class HandOverConnection;

/// The local socket on which the running copy takes what a second start hands over. It lives
/// beside the single-instance guard's lock file, in the guard's folder, which must be a real
/// folder (not a link) of the user's, closed to everyone else; the socket file gets mode 0600.
/// Only processes of the same user are let in.
class InstanceChannel {
 public:
  static constexpr const char* kSocketName = "EX_Mutex@Tavisto#g3w J9.socket";

  InstanceChannel() = default;
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;
  /// Stops listening and removes the socket file, unless another has taken its place.
  ~InstanceChannel();

  /// Listens in folder, whose single-instance guard this process must hold (so that a socket
  /// file found there is a stale one, which is replaced); called once. False with error() set when the
  /// folder is not as required, a file other than a socket has the name, or the socket cannot
  /// be made; nothing is listened to then.
  bool listen(const std::string& folder);

  /// The listening socket's handle, readable when a connection waits; -1 when not listening.
  int handle() const { return m_socket; }
  /// The error number behind the last failed listen(); 0 otherwise.
  int error() const { return m_error; }

  /// The next waiting connection, taken without blocking; nothing when none waits. A
  /// connection of another user is closed at once and passed over.
  std::unique_ptr<HandOverConnection> accept();

 private:
  int m_folder = -1;  // the folder, open, in which the socket file lives
  int m_socket = -1;
  unsigned long m_fileIdentity = 0;  // the socket file's inode, to remove only our own
  int m_error = 0;
};

/// One connection to the channel, which sends one message and waits for the answer. It reads
/// without blocking; it is closed when the object dies.
class HandOverConnection {
 public:
  enum class Progress {
    Reading,   // more is to come
    Complete,  // message() holds the whole message
    Refused,   // the message says it is longer than the limit, or ended before it was whole
  };

  /// Takes over the connection's handle.
  explicit HandOverConnection(int handle);
  HandOverConnection(const HandOverConnection&) = delete;
  HandOverConnection& operator=(const HandOverConnection&) = delete;
  ~HandOverConnection();

  int handle() const { return m_handle; }

  /// Reads what has arrived, never beyond the length the message states.
  Progress read();
  const std::string& message() const { return m_message; }

  /// Tells the sender that the message was taken, without blocking; false when the sender
  /// has given up waiting and gone, so that it ended as if nobody had listened.
  bool acknowledge();

 private:
  int m_handle;
  std::string m_message;
};

/// Hands the message to the copy listening in folder (the guard's folder, checked as for
/// listening, the socket file the user's own, the listener of the same user) and waits for its
/// answer, all within timeoutMilliseconds. Whether the running copy acknowledged it; false at
/// once when nobody listens.
bool sendHandOver(const std::string& folder, std::string_view message, int timeoutMilliseconds);

/// Whether the process at the other end of the connected local socket runs as user uid.
bool peerRunsAs(int connection, unsigned uid);

}  // namespace tavisto
