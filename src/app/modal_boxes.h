#pragma once

#include <QString>

#include "core/user_interface.h"

class QWidget;

namespace tavisto {

/// Whether a modal box can be answered: false on a Qt platform that shows nothing (offscreen,
/// minimal), where a box would wait for ever for an answer nobody can give.
bool modalBoxesCanBeAnswered();

/// Makes modal boxes show on every platform. The window tests run on the offscreen platform
/// and answer the boxes with keys, so they turn this on once before the first window.
void showModalBoxesOnEveryPlatform(bool on);

/// The OK/Cancel question: no icon, modal to the application, the given default button,
/// Esc and the close box answer Cancel; true for OK. Where boxes cannot be answered, writes
/// the caption and the question to standard error and answers Cancel.
bool askOkCancelBox(QWidget* parent, const QString& text, const QString& caption, DefaultAnswer preselected);

/// Whether a question was answered Cancel because no box could be shown.
bool aQuestionWentUnanswered();

}  // namespace tavisto
