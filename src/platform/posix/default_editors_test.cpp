#include "platform/default_editors.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/temp_folder.h"

namespace tavisto {
namespace {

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
  const std::string aFolder = a.path().substr(0, a.path().size() - 1);
  const std::string bFolder = b.path().substr(0, b.path().size() - 1);

  const EditorsCase cases[] = {
      {"nothing found", "/nonexistent", {"gnome-text-editor --standalone", "gedit --standalone", "kate --block"}},
      {"one found", aFolder, {"xterm -e vi", "gnome-text-editor --standalone", "gedit --standalone"}},
      {"three found across folders", aFolder + ":" + bFolder,
       {"kate --block", "mousepad --disable-server", "xterm -e vi"}},
      {"empty entries and a trailing slash", ":" + bFolder + "/:", {"kate --block", "mousepad --disable-server",
                                                                    "gnome-text-editor --standalone"}},
      {"empty PATH", "", {"gnome-text-editor --standalone", "gedit --standalone", "kate --block"}},
  };
  for (const EditorsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(defaultEditorPathsFor(c.pathVariable), c.editors);
  }
}

TEST(DefaultEditorsTest, AlwaysThreeAndTheSameEachTime) {
  const std::vector<std::string>& paths = defaultEditorPaths();
  EXPECT_EQ(paths.size(), 3u);
  EXPECT_EQ(&paths, &defaultEditorPaths());
}

}  // namespace
}  // namespace tavisto
