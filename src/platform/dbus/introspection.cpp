/*
 * Pulls an object's interface names and direct children out of introspection XML in one forward
 * pass. Reader holds a position in a text it does not own; parseIntrospection moves it from one
 * '<' to the next, counts the open elements and copies accepted names into the result. Closing
 * tags only lower that count: their names are not compared with the elements they close.
 */
#include "platform/dbus/introspection.h"

#include <optional>

namespace tavisto {

namespace {

bool isNameCharacter(char c, bool dotAllowed) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         (dotAllowed && c == '.');
}

bool isName(std::string_view text, bool dotAllowed) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!isNameCharacter(c, dotAllowed)) return false;
  }
  return true;
}

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One element's start tag, read from just after its '<'.
struct Tag {
  std::string_view name;
  // Unset when the tag has no such attribute. The value is raw, with entities left undecoded, so
  // a&amp;b keeps its & and fails isName.
  std::optional<std::string_view> nameAttribute;
  bool selfClosing = false;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : m_text(text) {}

  bool atEnd() const { return m_at >= m_text.size(); }

  // Moves past the next '<'; false when there is none.
  bool skipToTag() {
    std::size_t open = m_text.find('<', m_at);
    if (open == std::string_view::npos) return false;
    m_at = open + 1;
    return true;
  }
  bool skipPast(std::string_view end) {
    std::size_t found = m_text.find(end, m_at);
    if (found == std::string_view::npos) return false;
    m_at = found + end.size();
    return true;
  }
  bool startsWith(std::string_view prefix) const { return m_text.substr(m_at).starts_with(prefix); }
  // Checks no bound: callers skip only what startsWith has just matched. With m_at past the end of
  // the text, the substr in startsWith would throw.
  void skip(std::size_t count) { m_at += count; }

  // The start tag from here to its '>'; nothing when it is malformed or cut short.
  std::optional<Tag> readStartTag() {
    Tag tag;
    tag.name = readWhile([](char c) { return isNameCharacter(c, false) || c == ':' || c == '-'; });
    if (tag.name.empty()) return std::nullopt;
    for (;;) {
      readWhile(isXmlBlank);
      if (atEnd()) return std::nullopt;
      if (startsWith(">")) {
        skip(1);
        return tag;
      }
      if (startsWith("/>")) {
        skip(2);
        tag.selfClosing = true;
        return tag;
      }
      std::string_view attribute = readWhile([](char c) { return !isXmlBlank(c) && c != '=' && c != '>' && c != '/'; });
      readWhile(isXmlBlank);
      if (attribute.empty() || !startsWith("=")) return std::nullopt;
      skip(1);
      readWhile(isXmlBlank);
      if (atEnd() || (m_text[m_at] != '"' && m_text[m_at] != '\'')) return std::nullopt;
      const char quote = m_text[m_at];
      // Only the same kind of quote ends the value, so a '>' inside it does not end the tag.
      std::size_t close = m_text.find(quote, m_at + 1);
      if (close == std::string_view::npos) return std::nullopt;
      // In name="c", counted from the n, the quotes are at 5 and 7, so the view starts at 6 and is
      // 7 - 5 - 1 = 1 byte long.
      if (attribute == "name") tag.nameAttribute = m_text.substr(m_at + 1, close - m_at - 1);
      m_at = close + 1;
    }
  }

 private:
  template <typename Predicate>
  std::string_view readWhile(Predicate predicate) {
    std::size_t start = m_at;
    while (m_at < m_text.size() && predicate(m_text[m_at])) ++m_at;
    return m_text.substr(start, m_at - start);
  }

  std::string_view m_text;
  std::size_t m_at = 0;
};

}  // namespace

IntrospectedObject parseIntrospection(std::string_view xml) {
  IntrospectedObject object;
  Reader reader(xml);
  int depth = 0;  // 1 inside the object's own <node>
  while (reader.skipToTag()) {
    // Has to come before the test for "!" below, which would stop at the first '>' inside a
    // comment and then read tags out of the rest of it.
    if (reader.startsWith("!--")) {
      if (!reader.skipPast("-->")) break;
      continue;
    }
    if (reader.startsWith("!") || reader.startsWith("?")) {
      if (!reader.skipPast(">")) break;
      continue;
    }
    if (reader.startsWith("/")) {
      if (!reader.skipPast(">")) break;
      if (--depth <= 0) break;  // the object's own node has ended
      continue;
    }
    std::optional<Tag> tag = reader.readStartTag();
    if (!tag) break;
    if (depth == 0 && tag->name != "node") break;
    // In <node><node name="a"><interface name="deep.I"/></node></node>, a is met at depth 1 and
    // kept, then raises the depth to 2, where deep.I is passed over.
    if (depth == 1 && tag->nameAttribute) {
      if (tag->name == "interface" && isName(*tag->nameAttribute, true)) {
        object.interfaces.emplace_back(*tag->nameAttribute);
      } else if (tag->name == "node" && isName(*tag->nameAttribute, false)) {
        object.children.emplace_back(*tag->nameAttribute);
      }
    }
    // No closing tag will follow, so the depth must stay as it is; a self-closing root has no
    // contents to read.
    if (tag->selfClosing) {
      if (depth == 0) break;
      continue;
    }
    ++depth;
  }
  return object;
}

}  // namespace tavisto
