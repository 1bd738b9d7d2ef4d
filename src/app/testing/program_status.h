#pragma once

#include <QByteArray>
#include <QProcess>
#include <gtest/gtest.h>

#include <string>

namespace tavisto {

/// What the process has written on its standard error so far, left unread for the test's own
/// checks.
inline std::string unreadStandardError(QProcess& process) {
  const QProcess::ProcessChannel channel = process.readChannel();
  process.setReadChannel(QProcess::StandardError);
  const QByteArray bytes = process.peek(process.bytesAvailable());
  process.setReadChannel(channel);
  return bytes.toStdString();
}

/// Waits up to the time given for the process to end. Succeeds when it ended normally with the
/// status; else the failure says how it ended, or that it did not, and what it wrote on
/// standard error (which stays unread).
inline ::testing::AssertionResult endsWithStatus(QProcess& process, int status, int milliseconds = 20000) {
  if (process.state() != QProcess::NotRunning && !process.waitForFinished(milliseconds)) {
    return ::testing::AssertionFailure() << "the program did not end within " << milliseconds
                                         << " ms; its standard error so far:\n" << unreadStandardError(process);
  }
  if (process.exitStatus() != QProcess::NormalExit) {
    return ::testing::AssertionFailure() << "the program crashed; its standard error:\n" << unreadStandardError(process);
  }
  if (process.exitCode() != status) {
    return ::testing::AssertionFailure() << "the program ended with status " << process.exitCode() << " instead of "
                                         << status << "; its standard error:\n" << unreadStandardError(process);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tavisto
