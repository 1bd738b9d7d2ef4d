#pragma once

class QMainWindow;
class QSplitter;
class QTableView;

namespace tavisto {

class WindowBounds;
struct Settings;

/// The window's layout as the settings file keeps it: the outer bounds and the state
/// (maximised, minimised), the grid's height above the splitter, and the widths of the row
/// numbers and of the grid's columns. It changes nothing of the window when it collects.
class WindowSettings {
 public:
  /// Over the window and its splitter, whose first part is the grid. The widgets must
  /// outlive this object.
  WindowSettings(QMainWindow& window, QSplitter& splitter, QTableView& grid);

  /// Gives the window, not yet shown, the stored layout; shown() must follow right after
  /// the window is shown. The state and the splitter follow once the window has its stored
  /// outer size on the screen, which the frame may make known only later.
  void apply(const Settings& settings);
  /// To be called right after the window is shown, once after apply().
  void shown();

  /// Writes the layout into settings: the normal bounds and the grid's height of the normal
  /// window, also for a maximised or minimised one, with its state.
  void collect(Settings& settings) const;

 private:
  QMainWindow& m_window;
  QSplitter& m_splitter;
  QTableView& m_grid;
  WindowBounds* m_bounds = nullptr;  // a child of the window, made by the first apply()
  int m_splitterTop = 0;             // the grid's height that apply() was given
};

}  // namespace tavisto
