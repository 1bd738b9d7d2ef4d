#pragma once

class QCoreApplication;

namespace tavisto {

/// Installs Qt's own Japanese texts (the standard buttons, the file dialog) into the
/// application, from the translations that come with Qt; false when they are not installed,
/// and Qt's texts then stay English.
bool installQtTranslation(QCoreApplication& application);

}  // namespace tavisto
