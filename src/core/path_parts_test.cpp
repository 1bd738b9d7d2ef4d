/*
 * Checks the path functions, with tables of named cases for splitting, cleaning and extensions. A
 * loop hands each row to the function under test and prints the row's name on a mismatch;
 * EXPECT_EQ does not stop the loop, so one run shows each row that fails. The cleaning tables also
 * drive the quick tests, whose expected answer is worked out from the row rather than written in
 * it.
 */
#include "core/path_parts.h"

#include <gtest/gtest.h>

namespace tavisto {
namespace {

// folder and file joined spell path again, as the split drops no byte; a new row should keep to
// that.
struct PathCase {
  const char* name;
  std::string_view path, folder, file;
};

TEST(PathPartsTest, SplitsAtTheLastSlash) {
  const PathCase cases[] = {
      {"absolute", "/home/u/a.txt", "/home/u/", "a.txt"},
      {"bare name", "a.txt", "", "a.txt"},
      {"relative with folders", "sub/dir/b", "sub/dir/", "b"},
      {"root", "/", "/", ""},
      {"trailing slash", "/home/u/", "/home/u/", ""},
      {"backslash and colon are name bytes", "/x/C:\\a\\b", "/x/", "C:\\a\\b"},
      {"empty", "", "", ""},
      {"not utf-8", "/t/\xff\xfe\x80", "/t/", "\xff\xfe\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(folderPart(c.path), c.folder) << c.name;
    EXPECT_EQ(namePart(c.path), c.file) << c.name;
  }
}

TEST(PathPartsTest, AddsATrailingDelimiterOnlyWhenMissing) {
  EXPECT_EQ(withTrailingDelimiter("/home/u"), "/home/u/");
  EXPECT_EQ(withTrailingDelimiter("/home/u/"), "/home/u/");
  EXPECT_EQ(withTrailingDelimiter("/"), "/");
  EXPECT_EQ(withTrailingDelimiter("rel"), "rel/");
}

// Shared by the tests for paths and for folders; in the folder table, absolute ends with '/'.
struct AbsoluteCase {
  const char* name;
  std::string_view path, currentFolder, absolute;
};

TEST(PathPartsTest, AbsolutePathsAreMadeWithoutTheFileSystem) {
  // The rows with ".." expect it to stay: taking "a/.." out of "../a/../b" would name another
  // place if a were a link.
  const AbsoluteCase cases[] = {
      {"relative", "sub/x", "/home/u", "/home/u/sub/x"},
      {"current folder with its slash", "sub/x", "/home/u/", "/home/u/sub/x"},
      {"absolute stays", "/a/b", "/home/u", "/a/b"},
      {"a folder's trailing slash names the folder", "dir/", "/home/u", "/home/u/dir"},
      {"several trailing slashes", "/a/b///", "/x", "/a/b"},
      {"dot components and repeated slashes go", "./a//./b/.", "/x", "/x/a/b"},
      {"dot-dot stays (links are not resolved)", "../a/../b", "/x/y", "/x/y/../a/../b"},
      {"the root stays the root", "/", "/x", "/"},
      {"only slashes and dots are the root", "//.//", "/x", "/"},
      {"the current folder itself", ".", "/home/u", "/home/u"},
      {"the current folder is the root", "a", "/", "/a"},
      {"names that merely start with a dot", ".hidden/..x/...", "/r", "/r/.hidden/..x/..."},
      {"bytes that are not text", "\xff/\xe9", "/r", "/r/\xff/\xe9"},
      {"empty stays empty", "", "/x", ""},
      {"no current folder: relative but clean", "./a//b/", "", "a/b"},
      {"no current folder, nothing left", "./", "", "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(absolutePath(c.path, c.currentFolder), c.absolute) << c.name;
    // Cleaning twice changes nothing, and the quick test agrees.
    EXPECT_EQ(absolutePath(absolutePath(c.path, c.currentFolder), c.currentFolder), c.absolute) << c.name;
    // A path is clean when cleaning leaves it alone, so "/a/b" expects true and "/a/b///" false.
    // The comparison does not fit a clean relative path with an empty current folder: "a/b" would
    // come back unchanged, yet the quick test says false because it is not absolute.
    EXPECT_EQ(isAbsoluteAndClean(c.path), c.path == c.absolute) << c.name;
  }
}

TEST(PathPartsTest, AbsoluteFoldersKeepTheirTrailingDelimiter) {
  const AbsoluteCase cases[] = {
      {"empty is the current folder", "", "/home/u", "/home/u/"},
      {"relative", "sub/", "/home/u", "/home/u/sub/"},
      {"clean absolute stays", "/a/b/", "/x", "/a/b/"},
      {"dots and repeated slashes go", "/a/.//b//", "/x", "/a/b/"},
      {"the root", "/", "/x", "/"},
      {"the root as the current folder", "", "/", "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(absoluteFolder(c.path, c.currentFolder), c.absolute) << c.name;
    // The empty folder part expects false here, as it becomes "/home/u/" or "/", while
    // isAbsoluteAndClean() takes an empty path as clean.
    EXPECT_EQ(isAbsoluteAndCleanFolder(c.path), c.path == c.absolute) << c.name;
  }
}

// stem and extension joined give name back, also where one of them is empty, as for ".bashrc" and
// "noext".
struct ExtensionCase {
  std::string_view name, extension, stem;
};

TEST(PathPartsTest, ExtensionIsFromTheLastDot) {
  const ExtensionCase cases[] = {
      {"a.txt", ".txt", "a"},         {"a.tar.gz", ".gz", "a.tar"}, {"noext", "", "noext"},
      {".bashrc", ".bashrc", ""},     {"a.", ".", "a"},             {"dir.d/file", "", "dir.d/file"},
      {"dir.d/f.c", ".c", "dir.d/f"}, {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extension(c.name), c.extension) << c.name;
    // The stem is cut by the extension's length: "a.tar.gz" has 8 bytes, less 3 for ".gz", which
    // leaves "a.tar".
    EXPECT_EQ(nameWithoutExtension(c.name), c.stem) << c.name;
  }
}

}  // namespace
}  // namespace tavisto
