// Watches the screen of the X server that ./test starts while the window renames 20,000
// files: a thread of its own grabs the status line, the marks' column and the place of the
// answered question box every 20 ms, and the program fails unless, before the run ended, the
// status line changed more than once, and the marks appeared and the box's place was drawn
// anew while the status line still had changes to come.
//   run_progress_screen
// Exits with 77 (a skip for CTest) when no X server is given, with 1 when the screen did not
// show the run going (what it saw is written to standard error).
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/entry_table_model.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/session_wiring.h"
#include "app/status_line.h"
#include "app/testing/save_picture.h"
#include "core/entry_list.h"
#include "core/load_entries.h"
#include "testing/temp_folder.h"

namespace {

constexpr int kFiles = 20000;
constexpr auto kGrabEvery = std::chrono::milliseconds(20);

// Where the window is in the run, as the grabbing thread sees it.
enum Phase : int { kBefore, kBoxShown, kRunning, kAfter };

// A rectangle of the screen in root coordinates.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

Area onScreen(const QWidget* widget, QRect rect) {
  const QPoint at = widget->mapToGlobal(rect.topLeft());
  return {at.x(), at.y(), rect.width(), rect.height()};
}

// A digest of the area's pixels on the screen now; nothing when the server refuses the grab.
std::optional<std::uint64_t> grab(xcb_connection_t* x, xcb_window_t root, const Area& area) {
  xcb_get_image_cookie_t cookie =
      xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                    static_cast<std::uint16_t>(area.width), static_cast<std::uint16_t>(area.height), ~0u);
  xcb_get_image_reply_t* reply = xcb_get_image_reply(x, cookie, nullptr);
  if (reply == nullptr) return std::nullopt;
  const std::uint8_t* bytes = xcb_get_image_data(reply);
  const int length = xcb_get_image_data_length(reply);
  std::uint64_t digest = 1469598103934665603ull;  // FNV-1a
  for (int i = 0; i < length; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
  std::free(reply);
  return digest;
}

// One grab of the three areas, with the phase it was taken in.
struct Shot {
  int phase;
  std::uint64_t status;
  std::uint64_t marks;
  std::uint64_t box;  // 0 before the box's place is known
};

// Grabs the areas every 20 ms on a connection of its own until told to stop.
class Grabber {
 public:
  Grabber(const Area& status, const Area& marks) : m_status(status), m_marks(marks) {}
  ~Grabber() { stop(); }

  bool start(const char* display) {
    m_x = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(m_x)) return false;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
    m_thread = std::thread([this] { run(); });
    return true;
  }
  void stop() {
    if (!m_thread.joinable()) return;
    m_stop = true;
    m_thread.join();
    xcb_disconnect(m_x);
  }
  void setPhase(Phase phase) { m_phase = phase; }
  void setBox(const Area& box) {
    const std::lock_guard lock(m_mutex);
    m_box = box;
  }
  std::vector<Shot> shots() {
    const std::lock_guard lock(m_mutex);
    return m_shots;
  }
  int failedGrabs() const { return m_failed; }

 private:
  void run() {
    while (!m_stop) {
      const int phase = m_phase;
      std::optional<Area> box;
      {
        const std::lock_guard lock(m_mutex);
        box = m_box;
      }
      const auto status = grab(m_x, m_root, m_status);
      const auto marks = grab(m_x, m_root, m_marks);
      const auto boxShot = box ? grab(m_x, m_root, *box) : std::optional<std::uint64_t>(0);
      if (status && marks && boxShot) {
        const std::lock_guard lock(m_mutex);
        m_shots.push_back({phase, *status, *marks, *boxShot});
      } else {
        ++m_failed;
      }
      std::this_thread::sleep_for(kGrabEvery);
    }
  }

  Area m_status;
  Area m_marks;
  xcb_connection_t* m_x = nullptr;
  xcb_window_t m_root = 0;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_phase{kBefore};
  std::atomic<int> m_failed{0};
  std::mutex m_mutex;
  std::optional<Area> m_box;
  std::vector<Shot> m_shots;
};

// Handles events until the condition holds or ten seconds have passed.
template <typename Condition>
bool settleUntil(Condition condition) {
  for (QDeadlineTimer deadline(10000); !condition();) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace

int main(int, char* argv[]) {
  if (!tavisto::useTestDisplay("run_progress_screen")) return 77;
  const std::string display = std::getenv("DISPLAY");
  int qtArgc = 1;
  QApplication application(qtArgc, argv);

  tavisto::TempFolder folder;
  // Large enough that the question box, in its middle, leaves the status line free.
  folder.write("tavisto.ini",
               "[BasicSetting]\nInDirectory=1\n"
               "[Form]\nMain_Left=20\nMain_Top=20\nMain_Width=1000\nMain_Height=760\nSPL_Main_Horizontal=120\n");
  folder.makeFolder("files");
  for (int i = 0; i < kFiles; ++i) {
    ::close(::open((folder / ("files/f" + std::to_string(100000 + i))).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  }
  tavisto::Session session(folder.path());
  tavisto::MainWindow window({folder / "tavisto.ini", {"editor"}, folder.path()}, session.model());
  tavisto::connectSession(session, window);
  tavisto::LoadEntries(session.workspace(), {folder / "files"}, tavisto::LoadSource::CommandLine);
  tavisto::EntryList& entries = session.entries();
  for (int row = 1; row <= entries.entryCount(); ++row) {
    entries.setCell(tavisto::DIR_PATH_AFTER, row, entries.cellText(tavisto::DIR_PATH, row));
    entries.setCell(tavisto::FILE_NAME_AFTER, row, std::string(entries.cell(tavisto::FILE_NAME, row)) + "_x");
  }
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  if (!QTest::qWaitForWindowExposed(&window) || !settleUntil([&] { return session.checkIsSettled(); })) {
    std::fprintf(stderr, "run_progress_screen: the window did not come up with its check\n");
    return 1;
  }
  QTableView* grid = window.grid();
  grid->setFocus();
  const int markColumn = tavisto::EDIT_STATE - 1;
  const QRect topMarks = grid->visualRect(grid->model()->index(0, markColumn))
                               .united(grid->visualRect(grid->model()->index(5, markColumn)));
  Grabber grabber(onScreen(window.statusLine(), window.statusLine()->rect()), onScreen(grid->viewport(), topMarks));
  if (!grabber.start(display.c_str()) || !settleUntil([&] { return !grabber.shots().empty(); })) {
    std::fprintf(stderr, "run_progress_screen: cannot grab the screen of %s\n", display.c_str());
    return 1;
  }

  // The question box is answered with Enter once it is on the screen and the grabber has seen
  // it there; the run starts as it closes.
  std::optional<std::size_t> shotsWithBox;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    if (!shotsWithBox) {
      QGuiApplication::sync();
      grabber.setBox(onScreen(box, box->rect()));
      grabber.setPhase(kBoxShown);
      shotsWithBox = grabber.shots().size();
      return;
    }
    // Two grabs of the box, so that one shows it whole.
    if (grabber.shots().size() < *shotsWithBox + 2) return;
    answer.stop();
    grabber.setPhase(kRunning);
    QTest::keyClick(box, Qt::Key_Return);
  });
  answer.start(20);
  QTest::keyClick(grid, Qt::Key_F5);
  grabber.setPhase(kAfter);
  const bool settled = settleUntil([&] { return window.statusLine()->text().startsWith("処理完了"); });
  grabber.stop();

  const std::vector<Shot> shots = grabber.shots();
  // The marks' column as it was before the run, and the box's place as it showed the box.
  std::optional<std::uint64_t> marksBefore;
  std::optional<std::uint64_t> boxShown;
  for (const Shot& shot : shots) {
    if (shot.phase == kBefore) marksBefore = shot.marks;
    if (shot.phase == kBoxShown) boxShown = shot.box;
  }
  // Among the grabs during the run: how often the status line changed, the last grab that saw
  // it change, and the first that saw marks, and the box's place drawn anew. A window that
  // shows the run only at its end shows all of them in one grab.
  int running = 0;
  int statusChanges = 0;
  int lastStatusChange = -1;
  int firstMarks = -1;
  int firstBoxGone = -1;
  const Shot* previous = nullptr;
  for (const Shot& shot : shots) {
    if (shot.phase != kRunning) continue;
    if (previous != nullptr && shot.status != previous->status) {
      ++statusChanges;
      lastStatusChange = running;
    }
    if (firstMarks < 0 && marksBefore && shot.marks != *marksBefore) firstMarks = running;
    if (firstBoxGone < 0 && boxShown && shot.box != *boxShown) firstBoxGone = running;
    previous = &shot;
    ++running;
  }
  const bool ended = settled && session.entries().cell(tavisto::EDIT_STATE, kFiles) == "  ○";
  std::fprintf(stderr,
               "run_progress_screen: %d grabs during the run (%d failed in all); the status line changed %d times, "
               "last at grab %d; the marks appeared at grab %d, the box's place was drawn anew at grab %d; the run "
               "%s (%s)\n",
               running, grabber.failedGrabs(), statusChanges, lastStatusChange, firstMarks, firstBoxGone,
               ended ? "ended" : "did not end", window.statusLine()->text().toUtf8().constData());
  const bool shown = ended && statusChanges >= 2 && firstMarks >= 0 && firstMarks < lastStatusChange &&
                     firstBoxGone >= 0 && firstBoxGone < lastStatusChange;
  return shown ? 0 : 1;
}
