// Feeds arbitrary bytes to the edit file's reader: the line reader on its own in small blocks,
// LoadFromEditFile through files read in small chunks, and a write and read of the lines it
// found. The first byte picks the options, the answer at the line-count warning, the read size
// and the number of entries; the rest is the edit file.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/edit_file.h"
#include "core/entry_list.h"
#include "core/error.h"
#include "core/line_reader.h"
#include "core/path_parts.h"
#include "core/workspace.h"
#include "fuzz_support.h"
#include "testing/recording_user_interface.h"

namespace tavisto::fuzz {
namespace {

const std::string kProgramFolder = "/program/";
const std::string kEditFile = kProgramFolder + "~tmp.txt";

std::string withoutTabs(std::string text) {
  std::erase(text, '\t');
  return text;
}

// The entries' own names have no '/': their extension is from the last dot on.
std::string extensionOf(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

void checkLineReader(std::string_view file, std::size_t chunk, unsigned blockSelector,
                     const std::vector<std::string>& expected) {
  static constexpr std::size_t kBlockSizes[] = {1, 2, 5, 1 << 16};
  MemoryFileSystem fs;
  fs.addFile("f", file, chunk);
  Opened<InputFile> input = fs.openFile("f");
  LineReader reader(*input.file, kBlockSizes[blockSelector & 3u]);
  std::string line;
  std::size_t count = 0;
  while (reader.next(line)) {
    TAVISTO_FUZZ_CHECK(count < expected.size());
    TAVISTO_FUZZ_CHECK(line == expected[count]);
    ++count;
  }
  TAVISTO_FUZZ_CHECK(count == expected.size());
  TAVISTO_FUZZ_CHECK(reader.error() == 0);
  TAVISTO_FUZZ_CHECK(!reader.next(line) && line.empty());
}

bool longerThanAPath(const std::string& line) { return line.size() > kLongestPath; }

// The reader refuses a file bigger than the entries' paths could be (a path of the longest
// length and a CR LF each), and a line longer than a path.
bool refused(std::string_view file, int entryCount, const std::vector<std::string>& lines) {
  return file.size() > static_cast<std::size_t>(entryCount) * (kLongestPath + 2) ||
         std::any_of(lines.begin(), lines.end(), longerThanAPath);
}

bool loadRaises(Workspace& workspace) {
  try {
    LoadFromEditFile(workspace);
  } catch (const Error&) {
    return true;
  }
  return false;
}

void checkLoad(std::string_view file, std::size_t chunk, bool notExtension, bool answerOk,
               int entryCount, const std::vector<std::string>& lines) {
  // Rows past the entries are there too: the lines beyond the last entry land in them.
  const int rows = std::max(entryCount, static_cast<int>(lines.size())) + 2;
  ScratchEntryList scratch(static_cast<std::size_t>(rows));
  EntryList& entries = scratch.list;
  for (int row = 1; row <= rows; ++row) {
    entries.setCell(DIR_PATH, row, row % 2 ? "/p/" : "/p/q/");
    entries.setCell(FILE_NAME, row, "n" + std::to_string(row) + (row % 3 ? ".ext" : ""));
    entries.setCell(DIR_PATH_AFTER, row, "before/");
    entries.setCell(FILE_NAME_AFTER, row, "before");
  }
  entries.setRowCount(entryCount + 1);
  RecordingUserInterface ui;
  ui.setOption(Option::ConfigNotExtension, notExtension);
  ui.answers.push_back(answerOk);
  MemoryFileSystem fs;
  fs.addFile(kEditFile, file, chunk);
  Workspace workspace{entries, ui, fs, kProgramFolder};

  if (refused(file, entryCount, lines)) {
    // Refused before any cell changed.
    TAVISTO_FUZZ_CHECK(loadRaises(workspace));
    TAVISTO_FUZZ_CHECK(ui.questions.empty());
    for (int row = 1; row <= rows; ++row) {
      TAVISTO_FUZZ_CHECK(entries.cell(DIR_PATH_AFTER, row) == "before/");
      TAVISTO_FUZZ_CHECK(entries.cell(FILE_NAME_AFTER, row) == "before");
    }
    return;
  }
  const int result = LoadFromEditFile(workspace);
  const bool matching = static_cast<int>(lines.size()) == entryCount;
  TAVISTO_FUZZ_CHECK(ui.questions.size() == (matching ? 0u : 1u));
  TAVISTO_FUZZ_CHECK(result == (matching || answerOk ? 0 : -1));
  TAVISTO_FUZZ_CHECK(entries.rowCount() == entryCount + 1);
  for (int row = 1; row <= rows; ++row) {
    if (row > static_cast<int>(lines.size())) {
      TAVISTO_FUZZ_CHECK(entries.cell(DIR_PATH_AFTER, row) == "before/");
      TAVISTO_FUZZ_CHECK(entries.cell(FILE_NAME_AFTER, row) == "before");
      continue;
    }
    auto [folder, name] = splitPath(withoutTabs(lines[static_cast<std::size_t>(row) - 1]));
    if (notExtension) name += extensionOf(std::string(entries.cell(FILE_NAME, row)));
    TAVISTO_FUZZ_CHECK(entries.cell(DIR_PATH_AFTER, row) == folder);
    TAVISTO_FUZZ_CHECK(entries.cell(FILE_NAME_AFTER, row) == name);
  }
}

// Every line that was read, taken as an entry's path, is written and read back as it was;
// a line holding a tab cannot be written, and the writer says which row holds it.
void checkRoundTrip(std::size_t chunk, bool withFolders, bool notExtension,
                    const std::vector<std::string>& lines) {
  ScratchEntryList scratch(lines.size());
  EntryList& entries = scratch.list;
  entries.setRowCount(static_cast<int>(lines.size()) + 1);
  int firstWithTab = 0;
  bool tooLong = false;  // a written line is longer than a path, which the reader refuses
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    auto [folder, name] = splitPath(lines[i]);
    entries.setCell(DIR_PATH, row, folder);
    entries.setCell(FILE_NAME, row, name);
    // Without extensions the line holds the name up to its extension only.
    std::string written = name.substr(0, name.size() - (notExtension ? extensionOf(name).size() : 0));
    if (withFolders) written.insert(0, folder);
    const bool tab = written.find('\t') != std::string::npos;
    if (tab && firstWithTab == 0) firstWithTab = row;
    tooLong = tooLong || longerThanAPath(written);
  }
  RecordingUserInterface ui;
  ui.setOption(Option::ConfigNoDirEdit, withFolders);
  ui.setOption(Option::ConfigNotExtension, notExtension);
  MemoryFileSystem fs;
  fs.addFolder(kProgramFolder);
  Workspace workspace{entries, ui, fs, kProgramFolder};
  try {
    WriteEditFile(workspace, LoadSource::Drop);
    TAVISTO_FUZZ_CHECK(firstWithTab == 0);
  } catch (const Error& error) {
    TAVISTO_FUZZ_CHECK(firstWithTab != 0);
    const std::string row = "( " + std::to_string(firstWithTab) + " 行目 )";
    TAVISTO_FUZZ_CHECK(std::string_view(error.what()).ends_with(row));
    return;
  }
  fs.addFile(kEditFile, fs.contents(kEditFile), chunk);
  if (tooLong) {
    TAVISTO_FUZZ_CHECK(loadRaises(workspace));
    return;
  }
  TAVISTO_FUZZ_CHECK(LoadFromEditFile(workspace) == 0);
  TAVISTO_FUZZ_CHECK(ui.questions.empty());
  for (int row = 1; row <= static_cast<int>(lines.size()); ++row) {
    TAVISTO_FUZZ_CHECK(entries.cell(DIR_PATH_AFTER, row) == (withFolders ? entries.cell(DIR_PATH, row) : ""));
    TAVISTO_FUZZ_CHECK(entries.cell(FILE_NAME_AFTER, row) == entries.cell(FILE_NAME, row));
  }
}

}  // namespace
}  // namespace tavisto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavisto::fuzz;
  if (size == 0) return 0;
  const unsigned flags = data[0];
  const std::string_view file = bytesOf(data + 1, size - 1);
  const bool notExtension = (flags & 1u) != 0;
  const bool answerOk = (flags & 2u) != 0;
  const std::size_t chunk = chunkSize(flags >> 2);
  const int entryCount = static_cast<int>(flags >> 4);

  const std::vector<std::string> lines = plainLines(file);
  checkLineReader(file, chunk, flags >> 4, lines);
  checkLoad(file, chunk, notExtension, answerOk, entryCount, lines);
  checkRoundTrip(chunk, answerOk, notExtension, lines);
  return 0;
}
