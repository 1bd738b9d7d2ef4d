#include "app/instance_listener.h"

#include <QSocketNotifier>
#include <QTimer>

#include "core/hand_over_message.h"
#include "platform/instance_channel.h"

namespace tavisto {

struct InstanceListener::Connection {
  std::unique_ptr<HandOverConnection> channel;
  QSocketNotifier* readable = nullptr;  // the listener's children
  QTimer* deadline = nullptr;
};

InstanceListener::InstanceListener(InstanceChannel& channel, std::function<bool()> taking, QObject* parent)
    : QObject(parent), m_channel(channel), m_taking(std::move(taking)) {
  if (m_channel.handle() < 0) return;
  m_waiting = new QSocketNotifier(m_channel.handle(), QSocketNotifier::Read, this);
  connect(m_waiting, &QSocketNotifier::activated, this, &InstanceListener::acceptWaiting);
}

InstanceListener::~InstanceListener() {
  // The notifiers go before the connections they watch are closed.
  for (const std::unique_ptr<Connection>& connection : m_connections) {
    delete connection->readable;
    delete connection->deadline;
  }
}

void InstanceListener::acceptWaiting() {
  while (std::unique_ptr<HandOverConnection> taken = m_channel.accept()) {
    if (m_connections.size() >= kMostConnections) continue;  // closed as it goes
    auto connection = std::make_unique<Connection>();
    Connection* entry = connection.get();
    entry->channel = std::move(taken);
    entry->readable = new QSocketNotifier(entry->channel->handle(), QSocketNotifier::Read, this);
    connect(entry->readable, &QSocketNotifier::activated, this, [this, entry] { read(entry); });
    entry->deadline = new QTimer(this);
    entry->deadline->setSingleShot(true);
    connect(entry->deadline, &QTimer::timeout, this, [this, entry] { drop(entry); });
    entry->deadline->start(kMessageWait);
    m_connections.push_back(std::move(connection));
    // What has arrived already is read at once.
    read(entry);
  }
}

void InstanceListener::read(Connection* connection) {
  const HandOverConnection::Progress progress = connection->channel->read();
  if (progress == HandOverConnection::Progress::Reading) return;
  std::optional<HandOverMessage> message;
  if (progress == HandOverConnection::Progress::Complete && m_taking()) {
    message = decodeHandOver(connection->channel->message());
  }
  // A sender that has given up has ended as if nobody listened: its paths are not taken.
  if (message && !connection->channel->acknowledge()) message.reset();
  drop(connection);
  if (message) emit handedOver(message->paths, message->activationToken);
}

void InstanceListener::drop(Connection* connection) {
  // The notifier that called may be the one removed: it goes once control is back in the loop.
  connection->readable->setEnabled(false);
  connection->readable->deleteLater();
  connection->deadline->stop();
  connection->deadline->deleteLater();
  m_connections.remove_if([connection](const std::unique_ptr<Connection>& entry) { return entry.get() == connection; });
}

}  // namespace tavisto
