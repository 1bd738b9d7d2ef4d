#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <functional>

class QWidget;

namespace tavisto {

/// A top-level window's outer bounds (position and size, the window manager's frame
/// included), as the settings file keeps them. A window manager frames a window only after it
/// is shown, and a maximised or minimised window no longer shows its normal bounds; this
/// object gives the window its stored outer size once the frame is known and remembers the
/// outer bounds the window last had in its normal state.
///
/// A window manager's minimise or maximise animation moves and resizes the window while it
/// still reads as normal: bounds are taken as the normal ones only once they have held still
/// for kSettleMs, and a change of state drops those not yet taken.
///
/// On Qt's native Wayland platform a program can neither place its window nor learn where it
/// is: there the position is never applied, and the position given to place() is the one
/// reported back, so that the last position of an X11 session stays in the settings file; the
/// size is kept as everywhere. (Under Xwayland, Qt's xcb platform, positions count as on X11.)
class WindowBounds : public QObject {
 public:
  /// How long the bounds of a normal window must hold still to be taken: longer than a window
  /// manager's animation, whose steps each restart the wait.
  static constexpr int kSettleMs = 500;

  /// Watches the window, whose child this object becomes.
  explicit WindowBounds(QWidget& window);

  /// Places the window, not yet shown, at the outer bounds. The frame is not known before the
  /// window is shown, so the inner size is the outer size until then; the first time the
  /// window is on the screen in its normal state, its inner size becomes the outer size less
  /// the frame, and then whenSized runs (to put back what the resize moved in the layout).
  /// Without a frame (no window manager) the window keeps the size it has.
  void place(const QRect& outer, std::function<void()> whenSized);

  /// To be called right after the window is shown: where the frame is known at once (the
  /// platform frames the window itself), the window gets its outer size here.
  void shown();

  /// The outer bounds of the window in its normal state: its frame geometry while it is in
  /// that state on the screen, else the bounds it last had in it (those given to place() as
  /// long as it has not been on the screen in that state since).
  QRect normalBounds() const;

  /// Keeps, beside the bounds, the height of a part of the window (a widget inside it) in the
  /// window's normal state.
  void keepNormalHeight(QWidget& part);

  /// The part's height now while the window is in its normal state on the screen, or when it
  /// has not been since place(); else the height it had when the window last was.
  int normalPartHeight() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool isShownNormal() const;
  QRect outerNow() const;
  void update();
  void takeSettled();
  void noteShownAgain();
  void giveStoredSize();

  QWidget& m_window;
  QRect m_normal;
  QPointer<QWidget> m_part;
  int m_partHeight = -1;  // -1: not taken since place()
  bool m_sized = true;  // the stored outer size has been given to the framed window
  bool m_watchingHandle = false;
  // The window went off the screen while minimised: when it comes back, the window manager has
  // shown it again, even where the state's change never reached the window.
  bool m_hiddenWhileMinimised = false;
  std::function<void()> m_whenSized;
  QTimer m_settle;  // runs from the last move or resize of the normal window until it is taken
};

}  // namespace tavisto
