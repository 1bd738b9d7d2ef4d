#include "platform/instance_channel.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "core/hand_over_message.h"
#include "platform/posix/deadline.h"
#include "platform/posix/own_folder.h"

namespace tavisto {

namespace {

// The byte the running copy answers a message it took with.
constexpr char kAcknowledgement = '\x06';

// How many connections may wait to be taken.
constexpr int kBacklog = 8;

// The socket's address inside the open folder: reached through the folder's handle, so that
// it is the folder checked, or by its path where the process has no /proc. Nothing when the
// path is too long for an address.
std::optional<sockaddr_un> addressIn(int folderFd, const std::string& folderPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string throughHandle = "/proc/self/fd/" + std::to_string(folderFd);
  const std::string path =
      (::access(throughHandle.c_str(), X_OK) == 0 ? throughHandle : folderPath) + "/" + InstanceChannel::kSocketName;
  if (path.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Waits until the socket is ready for the events or the deadline has passed; whether it is.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace

bool peerRunsAs(int connection, unsigned uid) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return size == sizeof(credentials) && credentials.uid == uid;
}

InstanceChannel::~InstanceChannel() {
  if (m_socket >= 0) ::close(m_socket);
  if (m_folder < 0) return;
  struct stat info;
  if (::fstatat(m_folder, kSocketName, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(info.st_mode) &&
      info.st_ino == m_fileIdentity) {
    ::unlinkat(m_folder, kSocketName, 0);
  }
  ::close(m_folder);
}

bool InstanceChannel::listen(const std::string& folder) {
  m_error = 0;
  m_folder = openOwnClosedFolder(folder);
  if (m_folder < 0) {
    m_error = errno;
    return false;
  }
  // Whoever held the guard before left its socket behind; anything else is not ours to remove.
  struct stat info;
  if (::fstatat(m_folder, kSocketName, &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      m_error = EEXIST;
      return false;
    }
    if (::unlinkat(m_folder, kSocketName, 0) != 0) {
      m_error = errno;
      return false;
    }
  }
  const std::optional<sockaddr_un> address = addressIn(m_folder, folder);
  if (!address) {
    m_error = ENAMETOOLONG;
    return false;
  }
  m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
    m_error = errno;
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
    return false;
  }
  // The folder is closed to others, so nobody could reach the file before it is made private.
  if (::fchmodat(m_folder, kSocketName, 0600, 0) != 0 ||
      ::fstatat(m_folder, kSocketName, &info, AT_SYMLINK_NOFOLLOW) != 0 || ::listen(m_socket, kBacklog) != 0) {
    m_error = errno;
    ::close(m_socket);
    m_socket = -1;
    ::unlinkat(m_folder, kSocketName, 0);
    return false;
  }
  m_fileIdentity = info.st_ino;
  return true;
}

std::unique_ptr<HandOverConnection> InstanceChannel::accept() {
  if (m_socket < 0) return nullptr;
  for (;;) {
    const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return nullptr;
    }
    if (peerRunsAs(connection, ::getuid())) return std::make_unique<HandOverConnection>(connection);
    ::close(connection);
  }
}

HandOverConnection::HandOverConnection(int handle) : m_handle(handle) {}

HandOverConnection::~HandOverConnection() { ::close(m_handle); }

HandOverConnection::Progress HandOverConnection::read() {
  for (;;) {
    // Up to the length prefix first, then up to the length it states.
    std::size_t wanted = kHandOverPrefix;
    if (const std::optional<std::size_t> length = handOverLength(m_message)) {
      if (*length > kHandOverLimit) return Progress::Refused;
      wanted = *length;
    }
    if (m_message.size() >= wanted) return Progress::Complete;
    char buffer[65536];
    const ssize_t got = ::recv(m_handle, buffer, std::min(sizeof(buffer), wanted - m_message.size()), 0);
    if (got > 0) {
      m_message.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Progress::Reading;
    return Progress::Refused;  // the end came first, or the connection failed
  }
}

bool HandOverConnection::acknowledge() {
  for (;;) {
    const ssize_t put = ::send(m_handle, &kAcknowledgement, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put == 1) return true;
    if (put < 0 && errno == EINTR) continue;
    return false;
  }
}

bool sendHandOver(const std::string& folder, std::string_view message, int timeoutMilliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  const int folderFd = openOwnClosedFolder(folder);
  if (folderFd < 0) return false;
  struct stat info;
  const bool ownSocket = ::fstatat(folderFd, InstanceChannel::kSocketName, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
  const std::optional<sockaddr_un> address = addressIn(folderFd, folder);
  const int connection = ownSocket && address ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) : -1;
  // A local connect does not wait: it is made, or refused when nobody listens or the queue is full.
  bool sent = connection >= 0 &&
              ::connect(connection, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0 &&
              peerRunsAs(connection, ::getuid());
  ::close(folderFd);
  while (sent && !message.empty()) {
    const ssize_t put = ::send(connection, message.data(), message.size(), MSG_NOSIGNAL);
    if (put > 0) {
      message.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      sent = waitFor(connection, POLLOUT, deadline);
    } else {
      sent = false;
    }
  }
  char answer = 0;
  bool acknowledged = false;
  while (sent && !acknowledged) {
    const ssize_t got = ::recv(connection, &answer, 1, 0);
    if (got == 1) {
      acknowledged = answer == kAcknowledgement;
      break;
    }
    if (got < 0 && errno == EINTR) continue;
    sent = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(connection, POLLIN, deadline);
  }
  if (connection >= 0) ::close(connection);
  return acknowledged;
}

}  // namespace tavisto
