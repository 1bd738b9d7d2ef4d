// The English translations file against the sources and against the program that loads it:
// every text of the sources has a finished English text that keeps what its Japanese needs,
// and the program speaks exactly the written Japanese in the C locale and the file's English
// when English is installed.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/qt_translation.h"
#include "app/testing/japanese_text.h"
#include "core/text.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

struct Message {
  QString context;
  QString source;
  QString translation;
  QString type;      // "" for a finished translation, else unfinished, vanished or obsolete
  QString location;  // file:line of the first place in the sources, when the file holds places
};

// The messages of a translations file; an unreadable or malformed file fails the test.
std::vector<Message> readMessages(const QString& path) {
  std::vector<Message> messages;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << path.toStdString();
    return messages;
  }
  QXmlStreamReader xml(&file);
  QString context;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"name") {
      context = xml.readElementText();
    } else if (xml.name() == u"message") {
      messages.push_back({context, {}, {}, {}, {}});
    } else if (xml.name() == u"source" && !messages.empty()) {
      messages.back().source = xml.readElementText();
    } else if (xml.name() == u"translation" && !messages.empty()) {
      messages.back().type = xml.attributes().value(QLatin1String("type")).toString();
      messages.back().translation = xml.readElementText();
    } else if (xml.name() == u"location" && !messages.empty() && messages.back().location.isEmpty()) {
      const QString where = xml.attributes().value(QLatin1String("filename")).toString();
      messages.back().location = QDir::cleanPath(QFileInfo(path).absoluteDir().absoluteFilePath(where)) + ":" +
                                 xml.attributes().value(QLatin1String("line")).toString();
    }
  }
  EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
  return messages;
}

std::string described(const Message& message) {
  return (message.location.isEmpty() ? std::string() : message.location.toStdString() + ": ") + "context " +
         message.context.toStdString() + ": \"" + message.source.toStdString() + "\"";
}

// The messages of a copy of the translations file that lupdate has brought up to date with the
// sources, as the update target does with the file itself: a text it had to add, or whose
// Japanese changed, is unfinished; one no longer in the sources is vanished.
std::vector<Message> updatedMessages() {
  TempFolder folder;
  const QString copy = QString::fromStdString(folder / "tavisto_en.ts");
  if (!QFile::copy(TAVISTO_TS_FILE, copy)) {
    ADD_FAILURE() << "cannot copy " << TAVISTO_TS_FILE;
    return {};
  }
  QProcess lupdate;
  lupdate.start(TAVISTO_LUPDATE, {QStringLiteral("@") + TAVISTO_TRANSLATED_SOURCES, "-I", TAVISTO_SOURCE_DIR,
                                  "-source-language", "ja", "-tr-function-alias", "QT_TRANSLATE_NOOP+=translatable",
                                  "-locations", "absolute", "-silent", "-ts", copy});
  if (!lupdate.waitForFinished(60000) || lupdate.exitCode() != 0) {
    ADD_FAILURE() << "lupdate failed: " << lupdate.errorString().toStdString()
                  << lupdate.readAllStandardError().toStdString();
    return {};
  }
  return readMessages(copy);
}

bool isGone(const Message& message) { return message.type == u"vanished" || message.type == u"obsolete"; }

TEST(TranslationFileTest, EveryTextOfTheSourcesHasAFinishedEnglishTranslation) {
  std::string missing;
  int sourceTexts = 0;
  for (const Message& message : updatedMessages()) {
    if (isGone(message)) {
      std::printf("warning: a text no longer in the sources is still translated (update_translations removes it): %s\n",
                  described(message).c_str());
      continue;
    }
    ++sourceTexts;
    if (message.type == u"unfinished" || message.translation.isEmpty()) missing += "\n  " + described(message);
  }
  EXPECT_GT(sourceTexts, 0) << "lupdate found no text in the sources";
  EXPECT_TRUE(missing.empty())
      << "These texts have no English translation:" << missing
      << "\nTo fix: run `cmake --build build --target update_translations`, which adds them to "
         "src/app/translations/tavisto_en.ts, then give each its English there (in Qt Linguist, from the package "
         "linguist-qt6: `/usr/lib/qt6/bin/linguist src/app/translations/tavisto_en.ts`; or by hand: write the text "
         "into its <translation> element and remove type=\"unfinished\"), and commit the file.";
}

struct Literal {
  int line;
  QString text;  // with the escapes \n, \t, \" and \\ resolved
};

// The string literals of a C++ source, outside comments, with the line each starts on.
std::vector<Literal> stringLiterals(const QString& source) {
  std::vector<Literal> literals;
  int line = 1;
  for (qsizetype i = 0; i < source.size(); ++i) {
    const QChar c = source[i];
    const QChar next = i + 1 < source.size() ? source[i + 1] : QChar();
    if (c == u'\n') {
      ++line;
    } else if (c == u'/' && next == u'/') {
      while (i < source.size() && source[i] != u'\n') ++i;
      ++line;
    } else if (c == u'/' && next == u'*') {
      for (i += 2; i + 1 < source.size() && !(source[i] == u'*' && source[i + 1] == u'/'); ++i) {
        if (source[i] == u'\n') ++line;
      }
      ++i;
    } else if (c == u'\'') {
      for (++i; i < source.size() && source[i] != u'\''; ++i) {
        if (source[i] == u'\\') ++i;
      }
    } else if (c == u'"') {
      Literal literal{line, {}};
      for (++i; i < source.size() && source[i] != u'"'; ++i) {
        if (source[i] != u'\\' || i + 1 >= source.size()) {
          literal.text += source[i];
          continue;
        }
        const QChar escaped = source[++i];
        literal.text += escaped == u'n' ? QChar(u'\n') : escaped == u't' ? QChar(u'\t') : escaped;
      }
      literals.push_back(literal);
    }
  }
  return literals;
}

// A Japanese text written in the program but not given to tr() or translate() would stay
// Japanese in the English window, and the test above would not see it.
TEST(TranslationFileTest, EveryJapaneseTextOfTheSourcesGoesThroughTranslation) {
  QString found;
  for (const Message& message : updatedMessages()) {
    if (!isGone(message)) found += message.source + QChar(u'\x1f');
  }
  ASSERT_FALSE(found.isEmpty());
  QFile list(TAVISTO_TRANSLATED_SOURCES);
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  std::string untranslated;
  int files = 0;
  for (const QByteArray& path : list.readAll().split('\n')) {
    if (path.isEmpty()) continue;
    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    ++files;
    for (const Literal& literal : stringLiterals(QString::fromUtf8(file.readAll()))) {
      if (!holdsJapanese(literal.text) || found.contains(literal.text)) continue;
      untranslated += "\n  " + path.toStdString() + ":" + std::to_string(literal.line) + ": \"" +
                      literal.text.toStdString() + "\"";
    }
  }
  EXPECT_GT(files, 0);
  EXPECT_TRUE(untranslated.empty())
      << "These Japanese texts do not go through translation:" << untranslated
      << "\nTo fix: write each as tr(\"...\") in a class of src/app, QCoreApplication::translate(\"Context\", \"...\") "
         "elsewhere in src/app, or translate(\"Context\", \"...\") of core/text.h in the other layers (a text with "
         "numbers or paths as one template with %1, %2, ... and fillText), then translate it as the test "
         "EveryTextOfTheSourcesHasAFinishedEnglishTranslation says.";
}

QSet<QString> places(const QString& text) {
  static const QRegularExpression place(QStringLiteral("%[1-9]"));
  QSet<QString> found;
  for (const QRegularExpressionMatch& match : place.globalMatch(text)) found.insert(match.captured());
  return found;
}

qsizetype leadingBlanks(const QString& text) {
  qsizetype blanks = 0;
  while (blanks < text.size() && text[blanks] == u' ') ++blanks;
  return blanks;
}

TEST(TranslationFileTest, EveryEnglishTextKeepsWhatItsJapaneseNeeds) {
  const std::vector<Message> messages = readMessages(TAVISTO_TS_FILE);
  ASSERT_FALSE(messages.empty());
  QSet<QString> seen;
  for (const Message& message : messages) {
    SCOPED_TRACE(described(message));
    const QString& english = message.translation;
    EXPECT_TRUE(message.type.isEmpty()) << "the file holds a " << message.type.toStdString() << " text";
    EXPECT_FALSE(english.trimmed().isEmpty());
    EXPECT_FALSE(holdsJapanese(english)) << english.toStdString();
    // Numbers and paths go into the numbered places, so each must stay.
    EXPECT_EQ(places(english), places(message.source)) << english.toStdString();
    // A menu item or label with a shortcut letter keeps one, and only one.
    EXPECT_EQ(english.count(u'&'), message.source.count(u'&')) << english.toStdString();
    // Texts that are put together keep their leading blanks; an item that opens a dialog keeps its dots.
    EXPECT_EQ(leadingBlanks(english), leadingBlanks(message.source)) << english.toStdString();
    EXPECT_EQ(english.endsWith(u"..."), message.source.endsWith(u"...")) << english.toStdString();
    EXPECT_FALSE(seen.contains(message.context + u'\n' + message.source)) << "translated twice";
    seen.insert(message.context + u'\n' + message.source);
  }
}

// Installs a language for one test and goes back to the tests' Japanese afterwards.
class LanguageScope {
 public:
  explicit LanguageScope(const QLocale& locale) : language(installTranslations(*QCoreApplication::instance(), locale)) {}
  ~LanguageScope() { installTranslations(*QCoreApplication::instance(), QLocale::c()); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

  const Language language;
};

TEST(TranslationFileTest, TheProgramSpeaksTheWrittenJapaneseOrTheFilesEnglish) {
  const std::vector<Message> messages = readMessages(TAVISTO_TS_FILE);
  ASSERT_FALSE(messages.empty());
  struct Case {
    const char* name;
    QLocale locale;
    Language language;
  };
  const Case cases[] = {
      {"the C locale", QLocale::c(), Language::Japanese},
      {"Japanese", QLocale(QLocale::Japanese, QLocale::Japan), Language::Japanese},
      {"German", QLocale(QLocale::German, QLocale::Germany), Language::Japanese},
      {"American English", QLocale(QLocale::English, QLocale::UnitedStates), Language::English},
      {"British English", QLocale(QLocale::English, QLocale::UnitedKingdom), Language::English},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LanguageScope scope(c.locale);
    ASSERT_EQ(scope.language, c.language);
    for (const Message& message : messages) {
      SCOPED_TRACE(described(message));
      const QByteArray context = message.context.toUtf8();
      const QByteArray source = message.source.toUtf8();
      const QString expected = c.language == Language::English ? message.translation : message.source;
      // The window's texts come through Qt, those of the lower layers through the core's hook.
      EXPECT_EQ(QCoreApplication::translate(context.constData(), source.constData()), expected);
      EXPECT_EQ(translate(context.constData(), source.constData()), expected.toStdString());
    }
  }
}

TEST(TranslationFileTest, TheLanguageIsTheFirstPreferredOneThatIsJapaneseOrEnglish) {
  struct Case {
    const char* name;
    QStringList uiLanguages;
    Language language;
  };
  const Case cases[] = {
      {"the C locale", {"C"}, Language::Japanese},
      {"nothing", {}, Language::Japanese},
      {"Japanese", {"ja-JP", "ja-Jpan-JP", "ja"}, Language::Japanese},
      {"American English", {"en-US", "en-Latn-US", "en"}, Language::English},
      {"British English without a bare en", {"en-GB", "en-Latn-GB"}, Language::English},
      {"German", {"de-DE", "de-Latn-DE", "de"}, Language::Japanese},
      {"French, then English", {"fr", "fr-Latn-FR", "fr-FR", "en", "en-Latn-US", "en-US"}, Language::English},
      {"Japanese before English", {"ja", "en"}, Language::Japanese},
      {"English before Japanese", {"en", "ja"}, Language::English},
      {"a name that is no language", {"xx-YY", "en"}, Language::English},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(languageFor(c.uiLanguages), c.language) << c.name;
  }
}

}  // namespace
}  // namespace tavisto
