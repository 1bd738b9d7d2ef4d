// Feeds arbitrary bytes to the edit file's reader: the line reader on its own in small blocks,
// LoadFromEditFile through files read in small chunks, and a write and read of the lines it
// found, taken as names (the file holds their text: U+EF00 + the byte for bytes that are not
// UTF-8 and for LF, CR, TAB and byte 26). The first byte picks the options, the answer at the line-count warning, the read size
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

// A byte of a name takes at most three bytes of text.
constexpr std::size_t kLongestText = 3 * kLongestPath;

// Where the three bytes of a code point U+EF00..U+EFFF start in text, or npos.
std::size_t byteCodePoint(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find('\xEE', from); at != std::string_view::npos; at = text.find('\xEE', at + 1)) {
    if (at + 2 < text.size() && (text[at + 1] & 0xFC) == 0xBC && (text[at + 2] & 0xC0) == 0x80) return at;
  }
  return std::string_view::npos;
}

// The bytes of a line of text: each U+EF00..U+EFFF is the byte it stands for.
std::string bytesOfText(std::string_view text) {
  std::string bytes;
  std::size_t done = 0;
  for (std::size_t at = byteCodePoint(text, 0); at != std::string_view::npos; at = byteCodePoint(text, done)) {
    bytes.append(text, done, at - done);
    bytes += static_cast<char>((text[at + 1] & 0x03) << 6 | (text[at + 2] & 0x3F));
    done = at + 3;
  }
  bytes.append(text, done);
  return bytes;
}

// The text with each run of U+EF80..U+EFFF (the code points of bytes that are not UTF-8) as
// one U+FFFD.
std::string withRunsReplaced(std::string_view text) {
  auto invalidByteAt = [&text](std::size_t at) {
    return at + 2 < text.size() && text[at] == '\xEE' && (text[at + 1] & 0xFE) == 0xBE && (text[at + 2] & 0xC0) == 0x80;
  };
  std::string result;
  for (std::size_t at = 0; at < text.size();) {
    if (!invalidByteAt(at)) {
      result += text[at++];
      continue;
    }
    while (invalidByteAt(at)) at += 3;
    result += "\xEF\xBF\xBD";
  }
  return result;
}

// Whether text is UTF-8 as the standard has it, told by the code points it decodes to: none
// in a longer form than it needs, no surrogate, none above U+10FFFF.
bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    unsigned long codePoint = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = codePoint << 6 | (next & 0x3Fu);
    }
    const unsigned long shortest = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (codePoint < shortest || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

// The reader refuses a line longer than the text of the longest path, or than that path once
// its text is bytes again (without its tabs).
bool longerThanAPath(const std::string& line) {
  return line.size() > kLongestText || bytesOfText(withoutTabs(line)).size() > kLongestPath;
}

// The reader refuses a file bigger than the entries' paths could be (the text of a path of the
// longest length and a CR LF each), and a line of an entry longer than a path; the lines after
// the last entry are only counted.
bool refused(std::string_view file, int entryCount, const std::vector<std::string>& lines) {
  const std::size_t entryLines = std::min(lines.size(), static_cast<std::size_t>(entryCount));
  return file.size() > static_cast<std::size_t>(entryCount) * (kLongestText + 2) ||
         std::any_of(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(entryLines), longerThanAPath);
}

// The byte-order mark an editor may put before the first line, which the reader skips.
constexpr std::string_view kMark = "\xEF\xBB\xBF";

bool loadRaises(Workspace& workspace) {
  try {
    LoadFromEditFile(workspace);
  } catch (const Error&) {
    return true;
  }
  return false;
}

void checkLoad(std::string_view file, std::size_t chunk, bool notExtension, bool answerOk, int entryCount) {
  const std::vector<std::string> lines = plainLines(file.starts_with(kMark) ? file.substr(kMark.size()) : file);
  // Rows past the entries are there too: the lines beyond the last entry are only counted, and
  // leave them as they are.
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
    if (row > static_cast<int>(lines.size()) || row > entryCount) {
      TAVISTO_FUZZ_CHECK(entries.cell(DIR_PATH_AFTER, row) == "before/");
      TAVISTO_FUZZ_CHECK(entries.cell(FILE_NAME_AFTER, row) == "before");
      continue;
    }
    // The entries' names are UTF-8: a U+FFFD in a line is always text.
    auto [folder, name] = splitPath(bytesOfText(withoutTabs(lines[static_cast<std::size_t>(row) - 1])));
    if (notExtension) name += extensionOf(std::string(entries.cell(FILE_NAME, row)));
    TAVISTO_FUZZ_CHECK(entries.cell(DIR_PATH_AFTER, row) == folder);
    TAVISTO_FUZZ_CHECK(entries.cell(FILE_NAME_AFTER, row) == name);
  }
}

// Every line that was read, taken as an entry's path, is written as valid UTF-8 text and read
// back as it was; a line holding a code point U+EF00..U+EFFF cannot be written, and the writer
// says which row holds it.
void checkRoundTrip(std::size_t chunk, bool withFolders, bool notExtension,
                    const std::vector<std::string>& lines) {
  ScratchEntryList scratch(lines.size());
  EntryList& entries = scratch.list;
  entries.setRowCount(static_cast<int>(lines.size()) + 1);
  int firstRefused = 0;
  bool tooLong = false;  // a written line is longer than a path, which the reader refuses
  bool firstMarked = false;  // the first line starts with U+FEFF
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    auto [folder, name] = splitPath(lines[i]);
    entries.setCell(DIR_PATH, row, folder);
    entries.setCell(FILE_NAME, row, name);
    // Without extensions the line holds the name up to its extension only.
    std::string written = name.substr(0, name.size() - (notExtension ? extensionOf(name).size() : 0));
    if (withFolders) written.insert(0, folder);
    if (byteCodePoint(written, 0) != std::string::npos && firstRefused == 0) firstRefused = row;
    tooLong = tooLong || written.size() > kLongestPath;
    firstMarked = firstMarked || (i == 0 && written.starts_with(kMark));
  }
  RecordingUserInterface ui;
  ui.setOption(Option::ConfigNoDirEdit, withFolders);
  ui.setOption(Option::ConfigNotExtension, notExtension);
  MemoryFileSystem fs;
  fs.addFolder(kProgramFolder);
  Workspace workspace{entries, ui, fs, kProgramFolder};
  try {
    WriteEditFile(workspace, LoadSource::Drop);
    TAVISTO_FUZZ_CHECK(firstRefused == 0);
  } catch (const Error& error) {
    TAVISTO_FUZZ_CHECK(firstRefused != 0);
    const std::string row = "( " + std::to_string(firstRefused) + " 行目 )";
    TAVISTO_FUZZ_CHECK(std::string_view(error.what()).ends_with(row));
    return;
  }
  const std::string text = fs.contents(kEditFile);
  TAVISTO_FUZZ_CHECK(isUtf8(text));
  // Every line break is a CR LF of the file's own; no tab or byte 26 is left to the reader.
  TAVISTO_FUZZ_CHECK(std::count(text.begin(), text.end(), '\n') == static_cast<long>(lines.size()));
  TAVISTO_FUZZ_CHECK(std::count(text.begin(), text.end(), '\r') == static_cast<long>(lines.size()));
  TAVISTO_FUZZ_CHECK(text.find_first_of(std::string_view("\t\x1a", 2)) == std::string::npos);
  fs.addFile(kEditFile, text, chunk);
  if (tooLong) {
    TAVISTO_FUZZ_CHECK(loadRaises(workspace));
    return;
  }
  // As written, and as an editor that puts one U+FFFD for each run of bytes that are not
  // UTF-8 saves it (a first name's U+FEFF, written as the code points of its bytes, is not
  // such a run), also with a byte-order mark: the names come back as they were.
  TAVISTO_FUZZ_CHECK(!text.starts_with(kMark));
  const std::size_t markText = firstMarked ? 3 * kMark.size() : 0;
  std::vector<std::string> saves = {text, text.substr(0, markText) + withRunsReplaced(text.substr(markText))};
  if (!lines.empty() && text.size() + kMark.size() <= lines.size() * (kLongestText + 2)) {
    saves.push_back(std::string(kMark) + text);
  }
  for (const std::string& saved : saves) {
    fs.addFile(kEditFile, saved, chunk);
    TAVISTO_FUZZ_CHECK(LoadFromEditFile(workspace) == 0);
    TAVISTO_FUZZ_CHECK(ui.questions.empty());
    for (int row = 1; row <= static_cast<int>(lines.size()); ++row) {
      TAVISTO_FUZZ_CHECK(entries.cell(DIR_PATH_AFTER, row) == (withFolders ? entries.cell(DIR_PATH, row) : ""));
      TAVISTO_FUZZ_CHECK(entries.cell(FILE_NAME_AFTER, row) == entries.cell(FILE_NAME, row));
    }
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
  checkLoad(file, chunk, notExtension, answerOk, entryCount);
  checkRoundTrip(chunk, answerOk, notExtension, lines);
  return 0;
}
