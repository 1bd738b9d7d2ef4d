#pragma once

#include <QStringList>

class QCoreApplication;
class QLocale;

namespace tavisto {

/// The languages the window speaks: Japanese, the language its texts are written in, and
/// English.
enum class Language { Japanese, English };

/// The language for a user whose preferred languages are uiLanguages (as QLocale gives them,
/// best first): the first of them that is Japanese or English; Japanese when none is.
Language languageFor(const QStringList& uiLanguages);

/// Makes the program speak the language for locale's preferred languages: for English, its
/// own English texts (and Qt's own, which are English already); for Japanese, its texts as
/// written and Qt's Japanese texts from the translations that come with Qt (Qt's texts stay
/// English when those are not installed). The texts of the lower layers are translated too.
/// Replaces what an earlier call installed; windows made before keep their texts. Returns the
/// language chosen; Japanese also when the English texts cannot be loaded.
Language installTranslations(QCoreApplication& application, const QLocale& locale);

}  // namespace tavisto
