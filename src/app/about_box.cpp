/*
 * Builds the about text from the facts' byte strings and shows it in a message box, whose exec
 * holds the caller until the user closes it.
 */
#include "app/about_box.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>

namespace tavisto {

QString aboutText(const AboutFacts& facts) {
  auto path = [](const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); };
  // One arg call with all four strings fills the places in a single pass, so a "%1" within a
  // folder's name stays as it is.
  return QCoreApplication::translate("AboutBox", "Tavisto  Ver %1\n%2\n\nプログラムフォルダ: %3\n設定ファイル: %4")
      .arg(QString::fromStdString(facts.version), QString::fromStdString(facts.copyright),
           path(facts.programFolder), path(facts.settingsFile));
}

void showAboutBox(QWidget* parent, const AboutFacts& facts) {
  QMessageBox box(QMessageBox::Information, QCoreApplication::translate("AboutBox", "Tavistoについて"), aboutText(facts), QMessageBox::Ok,
                  parent);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace tavisto
