#pragma once

#include <QString>
#include <string>

class QWidget;

namespace tavisto {

/// What the about box tells: the program's version and copyright, and the files it uses.
struct AboutFacts {
  std::string version;
  std::string copyright;
  std::string programFolder;
  std::string settingsFile;
};

/// The about box's text, one fact a line; paths are shown as the locale decodes them.
QString aboutText(const AboutFacts& facts);

/// Shows the about box, modal to the application, with one OK button.
void showAboutBox(QWidget* parent, const AboutFacts& facts);

}  // namespace tavisto
