// A tiny editor for tests that runs on Wayland itself (no X11 window) and, unless told not to,
// offers a quit on its own connection to the session bus, as desktop editors do. Asked to
// quit, it puts "closed-" before every line of its file and ends.
//   wayland_test_editor [--offscreen] [--no-bus | --kde | --like-kate] [--silent-connection] FILE
// --offscreen shows its window nowhere (for tests without a compositor); --no-bus offers
// nothing on the bus; --kde offers org.kde.KMainWindow.activateAction("file_quit") instead of
// org.freedesktop.Application.ActivateAction("quit"); --like-kate offers both, as kate does,
// and like kate answers the application's quit without quitting; --silent-connection first opens another
// connection to the bus that never answers anything, as toolkits' helper connections (such as
// the accessibility one) may. Once its window is up and its objects are on the bus, it writes
// its process id to FILE.ready.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QLabel>
#include <dbus/dbus.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

void markLinesAndQuit(const QString& path) {
  const std::string file = QFile::encodeName(path).toStdString();
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) out << "closed-" << line << "\n";
  in.close();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << out.str();
  QCoreApplication::quit();
}

// The quit that a desktop editor offers on the bus, as one interface of one object.
class QuitOffer : public QDBusVirtualObject {
 public:
  QuitOffer(QString file, bool kde, bool ignoresQuit = false)
      : m_file(std::move(file)), m_kde(kde), m_ignoresQuit(ignoresQuit) {}

  QString introspect(const QString&) const override {
    return m_kde ? QStringLiteral("<interface name=\"org.kde.KMainWindow\"><method name=\"activateAction\">"
                                  "<arg type=\"s\" direction=\"in\"/><arg type=\"b\" direction=\"out\"/>"
                                  "</method></interface>")
                 : QStringLiteral("<interface name=\"org.freedesktop.Application\"><method name=\"ActivateAction\">"
                                  "<arg type=\"s\" direction=\"in\"/><arg type=\"av\" direction=\"in\"/>"
                                  "<arg type=\"a{sv}\" direction=\"in\"/></method></interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const bool asked = m_kde ? message.interface() == QLatin1String("org.kde.KMainWindow") &&
                                   message.member() == QLatin1String("activateAction") &&
                                   message.signature() == QLatin1String("s")
                             : message.interface() == QLatin1String("org.freedesktop.Application") &&
                                   message.member() == QLatin1String("ActivateAction") &&
                                   message.signature() == QLatin1String("sava{sv}");
    if (!asked) return false;
    const bool quit = message.arguments().value(0).toString() == (m_kde ? "file_quit" : "quit");
    connection.send(m_kde ? message.createReply(QVariant(quit)) : message.createReply());
    if (quit && !m_ignoresQuit) markLinesAndQuit(m_file);
    return true;
  }

 private:
  QString m_file;
  bool m_kde;
  bool m_ignoresQuit;
};

}  // namespace

int main(int argc, char** argv) {
  bool bus = true;
  bool kde = false;
  bool likeKate = false;
  bool silentConnection = false;
  const char* platform = "wayland";
  for (int i = 1; i < argc - 1; ++i) {
    const QByteArray option(argv[i]);
    if (option == "--offscreen") platform = "offscreen";
    if (option == "--no-bus") bus = false;
    if (option == "--kde") kde = true;
    if (option == "--like-kate") likeKate = true;
    if (option == "--silent-connection") silentConnection = true;
  }
  if (argc < 2) return 2;
  qputenv("QT_QPA_PLATFORM", platform);
  QApplication app(argc, argv);
  const QString path = QFile::decodeName(argv[argc - 1]);

  QLabel window(path);
  window.resize(240, 80);
  window.show();

  if (silentConnection) {
    // Registered on the bus, then never read again: it stays open until the editor ends.
    DBusError error;
    dbus_error_init(&error);
    const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
    DBusConnection* silent = address != nullptr ? dbus_connection_open_private(address, &error) : nullptr;
    if (silent == nullptr || !dbus_bus_register(silent, &error)) return 5;
  }
  QuitOffer offer(path, kde || likeKate);
  QuitOffer ignoredQuit(path, false, true);
  if (bus) {
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) return 3;
    const QString object = kde || likeKate ? "/testeditor/MainWindow_1" : "/org/tavisto/TestEditor";
    if (!connection.registerVirtualObject(object, &offer)) return 4;
    if (likeKate && !connection.registerVirtualObject("/org/kde/testeditor", &ignoredQuit)) return 4;
  }
  QCoreApplication::processEvents();
  std::ofstream(QFile::encodeName(path + ".ready").toStdString()) << getpid() << "\n";
  return app.exec();
}
