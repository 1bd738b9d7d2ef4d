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

#include <string>
#include <vector>

#include "app/qt_translation.h"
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

TEST(TranslationFileTest, EveryTextOfTheSourcesHasAFinishedEnglishTranslation) {
  // lupdate brings a copy of the file up to date with the sources, as the update target does
  // with the file itself; a text it had to add, or whose Japanese changed, is unfinished.
  TempFolder folder;
  const QString copy = QString::fromStdString(folder / "tavisto_en.ts");
  ASSERT_TRUE(QFile::copy(TAVISTO_TS_FILE, copy));
  QProcess lupdate;
  lupdate.start(TAVISTO_LUPDATE, {QStringLiteral("@") + TAVISTO_TRANSLATED_SOURCES, "-I", TAVISTO_SOURCE_DIR,
                                  "-source-language", "ja", "-locations", "absolute",
                                  "-silent", "-ts", copy});
  ASSERT_TRUE(lupdate.waitForFinished(60000)) << "lupdate did not finish: " << lupdate.errorString().toStdString();
  ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

  std::string missing;
  int sourceTexts = 0;
  for (const Message& message : readMessages(copy)) {
    if (message.type == u"vanished" || message.type == u"obsolete") {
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
         "src/app/translations/tavisto_en.ts, then give each its English there (in Qt Linguist, from the "
         "package linguist-qt6: `/usr/lib/qt6/bin/linguist src/app/translations/tavisto_en.ts`; or by hand: write the text into its "
         "<translation> element and remove type=\"unfinished\"), and commit the file.";
}

// The Japanese of the Japanese script ranges and of full-width forms.
bool holdsJapanese(const QString& text) {
  static const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff01}-\\x{ff9f}]"));
  return text.contains(japanese);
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
