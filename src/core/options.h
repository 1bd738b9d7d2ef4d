#pragma once

namespace tavisto {

/// The check items of the Settings menu, all off by default. Each is read at the moment it is
/// needed. The comment says what the option means when it is ticked.
enum class Option {
  ConfigAfterQuitJustChange,  // the rename run starts as soon as the editor has ended
  ConfigNoDirEdit,            // folder paths are edited too, not only names
  ConfigExRunQuit,            // the program quits after the automatic rename run
  ConfigQuitEditorQuit,       // closing the program asks the started editor to close
  ConfigNotExtension,         // extensions stay out of the edit file and are put back on reading
  ConfigInDirectory,          // a passed folder stands for the entries directly inside it
  ConfigConfilmNameEdit,      // NO confirmation box before a rename run
  ConfigConfilmRunQuitError,  // no automatic quit after a rename run in which a rename failed
  OrderSafeRename,            // the rename run orders its moves so that swaps, chains and cycles succeed
  Count,                      // not an option: the number of options
};

inline constexpr int kOptionCount = static_cast<int>(Option::Count);

/// The run-state word. A running editor wait stops at its next poll once the word is above 1.
enum RunState : int {
  rsNormal = 0,    // a close saves the settings
  rsNoSave = 1,    // close without saving
  rsStopWait = 2,  // stop waiting for the editor
  rsClosing = 9,   // the window is closing
};

}  // namespace tavisto
