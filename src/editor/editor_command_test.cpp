#include "editor/editor_command.h"

#include <gtest/gtest.h>

namespace tavisto {
namespace {

// A terminal is known by its program's name, wherever it lies; an editor named like a terminal
// only in its arguments, or one whose name merely starts like one, is not.
TEST(EditorCommandTest, AnEditorInATerminalIsKnownByTheTerminalsName) {
  struct Case {
    std::vector<std::string> words;
    bool inTerminal;
  };
  const Case cases[] = {
      {{"xterm", "-e", "vi", "/p/~tmp.txt"}, true},
      {{"/usr/bin/x-terminal-emulator", "-e", "nano", "/p/~tmp.txt"}, true},
      {{"gnome-terminal", "--", "vim", "/p/~tmp.txt"}, true},
      {{"konsole", "-e", "vim", "/p/~tmp.txt"}, true},
      {{"gedit", "/p/~tmp.txt"}, false},
      {{"/usr/bin/vim", "/p/~tmp.txt"}, false},
      {{"env", "xterm", "-e", "vi", "/p/~tmp.txt"}, false},
      {{"xtermish", "/p/~tmp.txt"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    const std::string shown = c.words.empty() ? std::string("(none)") : c.words.front();
    EXPECT_EQ(runsInTerminal(c.words), c.inTerminal) << shown;
  }
}

}  // namespace
}  // namespace tavisto
