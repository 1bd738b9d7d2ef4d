#pragma once

#include <QRegularExpression>
#include <QString>

namespace tavisto {

/// Whether the text holds Japanese: a character of the Japanese script ranges or of the
/// full-width forms.
inline bool holdsJapanese(const QString& text) {
  static const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff01}-\\x{ff9f}]"));
  return text.contains(japanese);
}

}  // namespace tavisto
