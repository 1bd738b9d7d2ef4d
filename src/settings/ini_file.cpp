/*
 * Turns INI text into sections of lines and back, so that an edit touches single lines and the
 * rest is written out byte for byte. fromText() files each line under the preamble or the latest
 * section, and a section maps a folded key name to the index of its first line. Reads split the
 * stored line again on each call, since no parsed value is kept. Edits must keep the two indexes,
 * a section's keys and m_firstSection, in step with the vectors they point into. save() joins the
 * lines through text(), and refuses after a load() that could not read the file.
 */
#include "settings/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "core/error.h"
#include "core/text.h"
#include "platform/read_and_replace_file.h"

namespace tavisto {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Makes the form in which names are stored in the maps, so a lookup must fold its name the same
// way: " Key " becomes "key". Only A to Z change; bytes beyond ASCII stay as they are.
std::string folded(std::string_view name) {
  std::string result(trimmed(name));
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> headerName(std::string_view line) {
  std::string_view text = trimmed(line);
  if (text.empty() || text.front() != '[') return std::nullopt;
  std::size_t close = text.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // Text after the first ']' is ignored, and "[]" is still a header, with an empty name.
  return trimmed(text.substr(1, close - 1));
}

// Both parts view the line they were cut from, so they must not outlive it or a change to it. The
// name is trimmed; the value is still raw.
struct KeyLine {
  std::string_view name;
  std::string_view value;
};

// The parts of a "key=value" line, or nothing for any other line.
std::optional<KeyLine> keyLine(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{trimmed(line.substr(0, equals)), line.substr(equals + 1)};
}

std::string valueAsRead(std::string_view raw) {
  std::string_view value = trimmed(raw);
  // A lone quote is both front and back of its value, hence the length check.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value.substr(0, IniFile::kValueLimit));
}

// 99 is above both bases, so the caller's one check against the base rejects foreign characters,
// and in base 10 the letters a to f as well.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Leading spaces can still be here when they stood inside quotes. A blank after the digits is not
// skipped and makes the text no number.
std::optional<int> parseInteger(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  // The negative side reaches one further, so -2147483648 fits. Checking after each digit keeps
  // the magnitude at or below the limit before it is multiplied by at most 16, so 64 bits never
  // overflow, however long the text.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  for (char c : text) {
    int digit = digitValue(c);
    if (digit >= base) return std::nullopt;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace

IniFile IniFile::load(const std::string& path) {
  WholeFile file = readWholeFile(path);
  const auto lines = static_cast<std::size_t>(std::count(file.bytes.begin(), file.bytes.end(), '\n'));
  if (file.error == 0 && lines > kLineLimit) {
    file.error = EFBIG;
    file.bytes.clear();
  }
  IniFile result = fromText(path, file.bytes);
  // A missing file is no obstacle, since save() may create it; another error bars saving from this
  // object.
  result.m_unreadable = file.error != 0 && file.error != ENOENT;
  return result;
}

IniFile IniFile::fromText(std::string path, std::string_view text) {
  IniFile result;
  result.m_path = std::move(path);
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    std::string_view end = text.substr(line.size(), lf == std::string_view::npos ? 0 : 1);
    text.remove_prefix(line.size() + end.size());
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
      // The '\r' lies just before the line end in the same text, so starting the view one byte
      // earlier moves it there: "a\r\n" splits into "a" and "\r\n", and a final "a\r" into "a" and
      // "\r".
      end = std::string_view(end.data() - 1, end.size() + 1);
    }
    Line read{std::string(line), std::string(end)};

    if (auto name = headerName(line)) {
      result.m_sections.push_back({folded(*name), std::move(read), {}, {}});
      continue;
    }
    if (result.m_sections.empty()) {
      result.m_preamble.push_back(std::move(read));
      continue;
    }
    Section& section = result.m_sections.back();
    // try_emplace leaves an existing entry alone, which makes the first of repeated keys count.
    // The size is taken before the push, so it is the index of the line about to be added.
    if (auto key = keyLine(line)) section.keys.try_emplace(folded(key->name), section.lines.size());
    section.lines.push_back(std::move(read));
  }
  result.indexSections();
  return result;
}

// Needed after sections are removed, because the map holds positions in m_sections. A later
// section of the same name stays in the vector, but lookups pass it by.
void IniFile::indexSections() {
  m_firstSection.clear();
  for (std::size_t i = 0; i < m_sections.size(); ++i) m_firstSection.try_emplace(m_sections[i].folded, i);
}

const IniFile::Section* IniFile::findSection(std::string_view section) const {
  auto found = m_firstSection.find(folded(section));
  return found == m_firstSection.end() ? nullptr : &m_sections[found->second];
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const Section* found = findSection(section);
  if (found == nullptr) return std::string(defaultValue);
  auto line = found->keys.find(folded(key));
  if (line == found->keys.end()) return std::string(defaultValue);
  // An indexed line always holds '=', both as read and as rewritten, so keyLine() gives a result
  // here.
  return valueAsRead(keyLine(found->lines[line->second].text)->value);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const Section* found = findSection(section);
  if (found == nullptr || !found->keys.contains(folded(key))) return defaultValue;
  return parseInteger(readString(section, key, "")).value_or(defaultValue);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::forEachKey(
    std::string_view section,
    const std::function<void(std::string_view key, const std::string& value)>& visit) const {
  const Section* found = findSection(section);
  if (found == nullptr) return;
  for (std::size_t i = 0; i < found->lines.size(); ++i) {
    auto key = keyLine(found->lines[i].text);
    if (!key) continue;
    auto first = found->keys.find(folded(key->name));
    // A repeated key has another index than the one in the map and is skipped. The name views the
    // stored line, so visit must copy it to keep it.
    if (first != found->keys.end() && first->second == i) visit(key->name, valueAsRead(key->value));
  }
}

IniFile::Section& IniFile::sectionForWriting(std::string_view section) {
  auto found = m_firstSection.find(folded(section));
  if (found != m_firstSection.end()) return m_sections[found->second];

  // A blank line keeps the new section apart from the text before it.
  std::vector<Line>& last = m_sections.empty() ? m_preamble : m_sections.back().lines;
  // A file without any line has nothing to be kept apart from. Otherwise an empty list means a
  // section with only its header, which gets the blank line too.
  bool startsFile = m_sections.empty() && m_preamble.empty();
  if (!startsFile && (last.empty() || !trimmed(last.back().text).empty())) last.emplace_back();

  std::string name(trimmed(section));
  m_sections.push_back({folded(name), Line{"[" + name + "]"}, {}, {}});
  m_firstSection.emplace(m_sections.back().folded, m_sections.size() - 1);
  return m_sections.back();
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  // A break left in would start a new line at the next load: "a\nb=c" would add a key b.
  value = value.substr(0, value.find_first_of("\r\n"));
  Section& target = sectionForWriting(section);
  std::string name = folded(key);
  auto found = target.keys.find(name);
  if (found != target.keys.end()) {
    // The key keeps the name it has in the file; only its value changes.
    Line& line = target.lines[found->second];
    // The new text is built in full before the assignment, because the name still views the old
    // text. The fresh Line brings its default CR LF, whatever end the old one had.
    line = Line{std::string(keyLine(line.text)->name) + "=" + std::string(value)};
    return;
  }
  Line line{std::string(trimmed(key)) + "=" + std::string(value)};
  // After the section's last line that is not blank; only blank lines move down.
  std::size_t place = target.lines.size();
  while (place > 0 && trimmed(target.lines[place - 1].text).empty()) --place;
  // The lines that move down are blank and so never keys, which keeps the other indexes in keys
  // right.
  target.lines.insert(target.lines.begin() + static_cast<std::ptrdiff_t>(place), std::move(line));
  target.keys.emplace(std::move(name), place);
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

void IniFile::eraseSection(std::string_view section) {
  std::string name = folded(section);
  std::erase_if(m_sections, [&](const Section& s) { return s.folded == name; });
  indexSections();
}

std::string IniFile::text() const {
  std::string result;
  // A last line read without a line end gets one only when another line follows it.
  bool endMissing = false;
  auto append = [&](const Line& line) {
    // A line read with a bare "\r" needs only "\n" to complete its end; one with no end gets both.
    if (endMissing) result += result.ends_with('\r') ? "\n" : "\r\n";
    result += line.text;
    result += line.end;
    endMissing = !line.end.ends_with('\n');
  };
  for (const Line& line : m_preamble) append(line);
  for (const Section& section : m_sections) {
    append(section.header);
    for (const Line& line : section.lines) append(line);
  }
  return result;
}

// The flag is tested first, so replaceFile() is not called for a file that could not be read; both
// failures throw the same error.
void IniFile::save() const {
  // A file that is there but could not be read would lose its other text if replaced.
  if (m_unreadable || replaceFile(m_path, text()) != 0) throw Error(fillText(translate("IniFile", "%1 に書き込めません"), {m_path}));
}

}  // namespace tavisto
