#include "app/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <string>

#include "core/text.h"

namespace tavisto {

namespace {

// The object name of the translators installed here, so that a later call finds them.
constexpr char kTranslatorName[] = "tavistoTranslator";

std::string translateWithQt(const char* context, const char* japanese) {
  return QCoreApplication::translate(context, japanese).toStdString();
}

// Installs a translator loaded from file in folder; false, with nothing installed, when the
// file cannot be loaded.
bool installTranslator(QCoreApplication& application, const QString& file, const QString& folder) {
  auto* translator = new QTranslator(&application);
  translator->setObjectName(QLatin1String(kTranslatorName));
  if (!translator->load(file, folder)) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace

Language languageFor(const QStringList& uiLanguages) {
  for (const QString& name : uiLanguages) {
    const QLocale::Language language = QLocale(name).language();
    if (language == QLocale::Japanese) return Language::Japanese;
    if (language == QLocale::English) return Language::English;
  }
  return Language::Japanese;
}

Language installTranslations(QCoreApplication& application, const QLocale& locale) {
  for (QTranslator* earlier :
       application.findChildren<QTranslator*>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly)) {
    QCoreApplication::removeTranslator(earlier);
    delete earlier;
  }
  // The Japanese texts are the written ones: the lower layers then use them as they are.
  setTranslator(nullptr);
  if (languageFor(locale.uiLanguages()) == Language::English &&
      installTranslator(application, QStringLiteral("tavisto_en"), QStringLiteral(":/i18n"))) {
    setTranslator(&translateWithQt);
    return Language::English;
  }
  installTranslator(application, QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  return Language::Japanese;
}

}  // namespace tavisto
