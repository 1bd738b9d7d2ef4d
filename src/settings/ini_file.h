#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavisto {

/// An INI file kept the way Windows profile files are kept, held in memory from load() to
/// save().
///
/// Section and key names match without regard to ASCII letter case and to blanks around
/// them; where a name repeats, the first one counts. A value reads with the blanks around it
/// removed, then one pair of double quotes around it removed when it is at least two
/// characters long, then cut to kValueLimit characters. Lines that are neither "[section]"
/// nor "key=value" (comments, blank lines, stray text) and the text before the first section
/// are kept as they are. Lines end with LF or CR LF when read; every line that is not
/// rewritten keeps its bytes, its line end included, and every line written anew ends in
/// CR LF.
class IniFile {
 public:
  static constexpr std::size_t kValueLimit = 2047;
  /// A file of more lines than this is not read: held line by line it would take many times
  /// its size in memory. It reads as an unreadable one.
  static constexpr std::size_t kLineLimit = 100000;

  /// Reads the file; never fails. A missing or unreadable file reads as an empty one, but
  /// a file that exists and cannot be read is never replaced by save().
  static IniFile load(const std::string& path);
  /// A file with the given text, to be saved to path.
  static IniFile fromText(std::string path, std::string_view text);

  const std::string& path() const { return m_path; }

  /// The key's value, or defaultValue when the section or the key is missing.
  std::string readString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  /// The value as a 32-bit signed integer: an optional sign and decimal digits, or hexadecimal
  /// digits after "$", "x" or "0x". Anything else, or a number out of range, gives defaultValue.
  int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
  /// An integer that is on when it is not 0; a value that is no number gives defaultValue.
  bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
  /// Calls visit with the name (as written, blanks removed) and the value (as readString
  /// gives it) of every key of the section, in file order, each name once.
  void forEachKey(std::string_view section,
                  const std::function<void(std::string_view key, const std::string& value)>& visit) const;

  /// Replaces the value on the key's line (the key keeps the name it has there), or adds
  /// "key=value" after the last line of its section, or adds the section at the end of the
  /// file. A value is cut at its first line break, which a line cannot hold.
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  /// Writes the integer in decimal.
  void writeInteger(std::string_view section, std::string_view key, int value);
  /// Writes "1" or "0".
  void writeBool(std::string_view section, std::string_view key, bool value);
  /// Removes the section (every section of that name) with all its lines.
  void eraseSection(std::string_view section);

  /// The file's text as save() writes it.
  std::string text() const;
  /// Writes the whole file: to a new file in the same folder that then replaces the old one,
  /// so a failure leaves the old file as it was. Throws Error("<path> に書き込めません") when
  /// the file cannot be written.
  void save() const;

 private:
  /// One line: its text, and its line end as read ("\r\n", "\n", "\r" or none at the end of
  /// the file) or CR LF for a line written anew.
  struct Line {
    std::string text;
    std::string end = "\r\n";
  };
  struct Section {
    std::string folded;  // the name without blanks, in lower case
    Line header;         // the "[name]" line as it stands
    std::vector<Line> lines;
    std::unordered_map<std::string, std::size_t> keys;  // folded key name → its first line
  };

  const Section* findSection(std::string_view section) const;
  Section& sectionForWriting(std::string_view section);
  void indexSections();

  std::string m_path;
  bool m_unreadable = false;
  std::vector<Line> m_preamble;  // the lines before the first section
  std::vector<Section> m_sections;
  std::unordered_map<std::string, std::size_t> m_firstSection;  // folded name → index
};

}  // namespace tavisto
