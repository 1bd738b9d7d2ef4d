#pragma once

namespace tavisto {

/// The eight check items of the Settings menu. Each is read at the moment it is needed.
enum class Option {
  ConfigAfterQuitJustChange,
  ConfigNoDirEdit,
  ConfigExRunQuit,
  ConfigQuitEditorQuit,
  ConfigNotExtension,
  ConfigInDirectory,
  ConfigConfilmNameEdit,
  ConfigConfilmRunQuitError,
};

inline constexpr int kOptionCount = 8;

/// The run-state word. A running editor wait stops at its next poll once the word is above 1.
enum RunState : int {
  rsNormal = 0,    // a close saves the settings
  rsNoSave = 1,    // close without saving
  rsStopWait = 2,  // stop waiting for the editor
  rsClosing = 9,   // the window is closing
};

}  // namespace tavisto
