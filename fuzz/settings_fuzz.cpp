// Feeds arbitrary bytes to the settings reader as the settings file. Whatever it holds, the
// settings read from it are sane, a file that nothing is written into is the same bytes again,
// and settings written into it read back as they were, with the file's other text around them. The bytes also serve as an editor path.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "settings/ini_file.h"
#include "settings/settings.h"

namespace tavisto::fuzz {
namespace {

const std::vector<std::string> kDefaults = {"first --standalone", "second", "third -e vi"};

bool sameExceptHistory(const Settings& a, const Settings& b) {
  return a.historyCapacity == b.historyCapacity && a.options == b.options && a.left == b.left &&
         a.top == b.top && a.width == b.width && a.height == b.height &&
         a.columnWidths == b.columnWidths && a.splitterTop == b.splitterTop;
}

// What a load gives back of the settings saved: the storable paths below the capacity, or
// the defaults when there are none; the window state only as 1 or 2.
Settings expectedBack(const Settings& saved) {
  Settings back = saved;
  back.editorHistory.clear();
  int place = 0;
  for (const std::string& path : saved.editorHistory) {
    if (path.find_first_of("\r\n") != std::string::npos) continue;
    if (place++ < saved.historyCapacity && !path.empty()) back.editorHistory.push_back(path);
  }
  if (back.editorHistory.empty()) back.editorHistory = kDefaults;
  if (back.windowState != 1 && back.windowState != 2) back.windowState = 0;
  return back;
}

void checkSavedReadsBack(std::string_view text, const Settings& saved) {
  IniFile file = IniFile::fromText("/nowhere/tavisto.ini", text);
  writeSettings(file, saved);
  const Settings back = readSettings(IniFile::fromText(file.path(), file.text()), kDefaults);
  const Settings expected = expectedBack(saved);
  TAVISTO_FUZZ_CHECK(sameExceptHistory(back, expected));
  TAVISTO_FUZZ_CHECK(back.windowState == expected.windowState);
  TAVISTO_FUZZ_CHECK(back.editorHistory == expected.editorHistory);
}

}  // namespace
}  // namespace tavisto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavisto;
  using namespace tavisto::fuzz;
  const std::string_view text = bytesOf(data, size);

  TAVISTO_FUZZ_CHECK(IniFile::fromText("/nowhere/tavisto.ini", text).text() == text);
  const Settings read = readSettings(IniFile::fromText("/nowhere/tavisto.ini", text), kDefaults);
  TAVISTO_FUZZ_CHECK(read.historyCapacity > 0);
  TAVISTO_FUZZ_CHECK(!read.editorHistory.empty());
  TAVISTO_FUZZ_CHECK(read.editorHistory == kDefaults ||
                     read.editorHistory.size() <= static_cast<std::size_t>(read.historyCapacity));
  for (const std::string& path : read.editorHistory) {
    TAVISTO_FUZZ_CHECK(!path.empty() && path.size() <= IniFile::kValueLimit);
    TAVISTO_FUZZ_CHECK(path.find('\n') == std::string::npos);
  }
  checkSavedReadsBack(text, read);

  // The input as an editor path of its own, beside the ones read.
  Settings withPath = read;
  const std::string path(text.substr(0, IniFile::kValueLimit));
  withPath.editorHistory.insert(withPath.editorHistory.begin(), path);
  withPath.historyCapacity = std::max(1, read.historyCapacity % 7);
  checkSavedReadsBack(text, withPath);
  return 0;
}
