/*
 * Finishes a message's punctuation, then either blocks in a message box or prints one line and
 * returns.
 */
#include "app/error_box.h"

#include <QMessageBox>
#include <cstdio>

#include "app/modal_boxes.h"

namespace tavisto {

std::string errorBoxText(std::string_view message) {
  std::string text(message);
  // Compared as unsigned: where char is signed, the last byte of a multi-byte character would be
  // negative and get no dot.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

void showErrorBox(QWidget* parent, std::string_view message) {
  if (!modalBoxesCanBeAnswered()) {
    std::fprintf(stderr, "tavisto: %s\n", errorBoxText(message).c_str());
    return;
  }
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavisto"), QString::fromStdString(errorBoxText(message)),
                  QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace tavisto
