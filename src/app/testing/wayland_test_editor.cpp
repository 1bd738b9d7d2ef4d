// A tiny editor for tests that runs on Wayland itself (no X11 window) and, unless told not to,
// offers a quit on its own connection to the session bus, as desktop editors do. Asked to
// quit, it puts "closed-" before every line of its file and ends.
//   wayland_test_editor [--offscreen] [--no-bus | --kde] FILE
// --offscreen shows its window nowhere (for tests without a compositor); --no-bus offers
// nothing on the bus; --kde offers org.kde.KMainWindow.activateAction("file_quit") instead of
// org.freedesktop.Application.ActivateAction("quit"). Once its window is up and its objects
// are on the bus, it writes its process id to FILE.ready.
#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QVariantMap>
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

class Application : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

 public:
  explicit Application(QString path) : m_path(std::move(path)) {}

 public Q_SLOTS:
  void Activate(const QVariantMap&) {}
  void Open(const QStringList&, const QVariantMap&) {}
  void ActivateAction(const QString& action, const QVariantList&, const QVariantMap&) {
    if (action == QLatin1String("quit")) markLinesAndQuit(m_path);
  }

 private:
  QString m_path;
};

class KdeWindow : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.KMainWindow")

 public:
  explicit KdeWindow(QString path) : m_path(std::move(path)) {}

 public Q_SLOTS:
  bool activateAction(const QString& name) {
    if (name != QLatin1String("file_quit")) return false;
    markLinesAndQuit(m_path);
    return true;
  }

 private:
  QString m_path;
};

}  // namespace

int main(int argc, char** argv) {
  bool bus = true;
  bool kde = false;
  const char* platform = "wayland";
  for (int i = 1; i < argc - 1; ++i) {
    const QByteArray option(argv[i]);
    if (option == "--offscreen") platform = "offscreen";
    if (option == "--no-bus") bus = false;
    if (option == "--kde") kde = true;
  }
  if (argc < 2) return 2;
  qputenv("QT_QPA_PLATFORM", platform);
  QApplication app(argc, argv);
  const QString path = QFile::decodeName(argv[argc - 1]);

  QLabel window(path);
  window.resize(240, 80);
  window.show();

  Application application(path);
  KdeWindow kdeWindow(path);
  if (bus) {
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) return 3;
    const bool registered =
        kde ? connection.registerObject("/testeditor/MainWindow_1", &kdeWindow, QDBusConnection::ExportAllSlots)
            : connection.registerObject("/org/tavisto/TestEditor", &application, QDBusConnection::ExportAllSlots);
    if (!registered) return 4;
  }
  QCoreApplication::processEvents();
  std::ofstream(QFile::encodeName(path + ".ready").toStdString()) << getpid() << "\n";
  return app.exec();
}

#include "wayland_test_editor.moc"
