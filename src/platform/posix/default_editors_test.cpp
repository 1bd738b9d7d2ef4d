#include "platform/default_editors.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/temp_folder.h"

namespace tavisto {
namespace {

// The explicit chmod gives the exact mode, whatever the umask.
void makeProgram(const TempFolder& folder, const std::string& name, mode_t mode) {
  folder.write(name, "#!/bin/sh\n");
  ::chmod((folder / name).c_str(), mode);
}

struct EditorsCase {
  const char* name;
  std::string pathVariable;
  std::vector<std::string> editors;
};

TEST(DefaultEditorsTest, TakesTheFoundOnesFirstThenFillsUpInOrder) {
  TempFolder a;
  TempFolder b;
  makeProgram(a, "xterm", 0755);
  makeProgram(b, "kate", 0755);
  makeProgram(b, "gedit", 0644);        // not executable
  b.makeFolder("gnome-text-editor");     // a folder, not a program
  makeProgram(b, "mousepad", 0755);
  // Holds two candidates in one folder, created in the reverse of their table order.
  TempFolder both;
  makeProgram(both, "gnome-text-editor", 0755);
  makeProgram(both, "gedit", 0755);
  // Drops the closing '/', which the trailing-slash case then adds back on purpose.
  const std::string aFolder = a.path().substr(0, a.path().size() - 1);
  const std::string bFolder = b.path().substr(0, b.path().size() - 1);
  const std::string bothFolder = both.path().substr(0, both.path().size() - 1);

  // The cases with empty entries search the current folder too, so they rely on no candidate
  // program lying where the test runs. In the case across folders, kate comes before xterm
  // although xterm's folder stands first in PATH: the table sets the order.
  const EditorsCase cases[] = {
      {"nothing found", "/nonexistent", {"gedit --standalone", "kate --block", "mousepad --disable-server"}},
      {"one found", aFolder, {"xterm -e vi", "gedit --standalone", "kate --block"}},
      {"three found across folders", aFolder + ":" + bFolder,
       {"kate --block", "mousepad --disable-server", "xterm -e vi"}},
      {"empty entries and a trailing slash", ":" + bFolder + "/:", {"kate --block", "mousepad --disable-server",
                                                                    "gedit --standalone"}},
      {"gedit before gnome-text-editor, whatever the folders' order", aFolder + ":" + bothFolder,
       {"gedit --standalone", "gnome-text-editor --standalone", "xterm -e vi"}},
      {"empty PATH", "", {"gedit --standalone", "kate --block", "mousepad --disable-server"}},
  };
  for (const EditorsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(defaultEditorPathsFor(c.pathVariable), c.editors);
  }
}

TEST(DefaultEditorsTest, AlwaysThreeAndTheSameEachTime) {
  const std::vector<std::string>& paths = defaultEditorPaths();
  EXPECT_EQ(paths.size(), 3u);
  // Equal addresses show that the list is kept, not built again with equal contents.
  EXPECT_EQ(&paths, &defaultEditorPaths());
}

}  // namespace
}  // namespace tavisto
