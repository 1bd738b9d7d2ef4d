#pragma once

#include <QObject>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace tavisto {

class InstanceChannel;

/// Takes, from the event loop, what second starts hand over on the channel. Each connection
/// has a little while to send its one message; a whole, valid message is answered and
/// reported, anything else (cut short, too long, a path with a NUL byte or not absolute, no
/// message in time, a sender that stopped waiting for the answer) is closed with nothing done.
class InstanceListener : public QObject {
  Q_OBJECT

 public:
  /// How long a connection may take to send its message, in milliseconds.
  static constexpr int kMessageWait = 2000;
  /// How many connections are read at the same time; others are closed at once.
  static constexpr std::size_t kMostConnections = 8;

  /// Listens on the channel, which must outlive the listener; a channel that does not listen
  /// leaves the listener idle. While `taking` says no (the window has closed and the program
  /// is ending), messages are closed unanswered, so that their senders know nothing was taken.
  InstanceListener(InstanceChannel& channel, std::function<bool()> taking, QObject* parent = nullptr);
  ~InstanceListener() override;

 signals:
  /// A second start handed over its paths (possibly none) and its activation token.
  void handedOver(const std::vector<std::string>& paths, const std::string& activationToken);

 private:
  struct Connection;

  void acceptWaiting();
  void read(Connection* connection);
  void drop(Connection* connection);

  InstanceChannel& m_channel;
  std::function<bool()> m_taking;
  QSocketNotifier* m_waiting = nullptr;
  std::list<std::unique_ptr<Connection>> m_connections;
};

}  // namespace tavisto
