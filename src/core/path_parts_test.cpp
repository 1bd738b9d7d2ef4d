#include "core/path_parts.h"

#include <gtest/gtest.h>

namespace tavisto {
namespace {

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
    EXPECT_EQ(nameWithoutExtension(c.name), c.stem) << c.name;
  }
}

}  // namespace
}  // namespace tavisto
