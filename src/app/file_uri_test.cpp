/*
 * Runs one table of URIs through pathFromFileUri() and compares the bytes, covering accepted local
 * forms and refused ones.
 */
#include "app/file_uri.h"

#include <gtest/gtest.h>

namespace tavisto {
namespace {

// A path of nullopt means that the URI must be refused; the name is printed when the case fails.
struct UriCase {
  const char* name;
  const char* uri;
  std::optional<std::string> path;
};

TEST(FileUriTest, DecodesLocalFileUrisToBytes) {
  // "%FF%fe" must give the bytes FF FE unchanged, with hex digits of either case and no conversion
  // to text.
  const UriCase cases[] = {
      {"plain", "file:///home/u/a.txt", "/home/u/a.txt"},
      {"blank and japanese", "file:///home/u/%E5%90%8D%20x", "/home/u/名 x"},
      {"not utf-8", "file:///t/%FF%fe", "/t/\xff\xfe"},
      {"localhost", "file://localhost/a", "/a"},
      {"upper-case scheme", "FILE:///a", "/a"},
      {"percent not followed by hex", "file:///a%zz%4", "/a%zz%4"},
      {"trailing slash of a folder", "file:///home/u/dir/", "/home/u/dir/"},
      {"remote host", "file://server/share/a", std::nullopt},
      {"other scheme", "https://example.org/a", std::nullopt},
      {"nul byte", "file:///a%00b", std::nullopt},
      {"no path", "file://", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pathFromFileUri(c.uri), c.path) << c.name;
}

}  // namespace
}  // namespace tavisto
