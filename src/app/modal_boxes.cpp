/*
 * Puts OK/Cancel questions to the user, or answers them Cancel at once where the platform shows no
 * windows. Both flags are shared by the whole process.
 */
#include "app/modal_boxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace tavisto {

namespace {
bool g_showOnEveryPlatform = false;
// Nothing here resets this, so one unanswered question marks the rest of the run.
bool g_questionWentUnanswered = false;
}  // namespace

bool modalBoxesCanBeAnswered() {
  if (g_showOnEveryPlatform) return true;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void showModalBoxesOnEveryPlatform(bool on) { g_showOnEveryPlatform = on; }

bool aQuestionWentUnanswered() { return g_questionWentUnanswered; }

bool askOkCancelBox(QWidget* parent, const QString& text, const QString& caption, DefaultAnswer preselected) {
  // Checked before the box is built, because exec() would block; preselected is ignored on this
  // path, so even DefaultAnswer::Ok returns false.
  if (!modalBoxesCanBeAnswered()) {
    std::fprintf(stderr, "tavisto: %s: %s (no box can be shown here: answered Cancel)\n",
                 caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    g_questionWentUnanswered = true;
    return false;
  }
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setDefaultButton(preselected == DefaultAnswer::Cancel ? QMessageBox::Cancel : QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  box.setWindowModality(Qt::ApplicationModal);
  // exec() returns the clicked standard button's value, so Esc, mapped to Cancel above, gives
  // false.
  return box.exec() == QMessageBox::Ok;
}

}  // namespace tavisto
