#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tavisto {

/// Turns a Japanese text of a context into the user's language; returns it unchanged where it
/// has no translation.
using Translator = std::string (*)(const char* context, const char* japanese);

/// Sets the translator that every later translate() uses; nullptr goes back to the Japanese
/// texts. Set once at the start, before any other thread asks for a text.
void setTranslator(Translator translator);

/// The user's text for a Japanese text of the program: the translator's result, or the text
/// itself while none is set. The context names the part of the program the text belongs to.
/// Both are literals, so that the translation tools find every call by its name, or the text is
/// one marked with translatable() in the same context.
std::string translate(const char* context, const char* japanese);

/// Marks a Japanese text of a context for the translation tools where it is written down, in a
/// table for instance, and gives it back as it is; translate() with the same context turns it
/// into the user's text where it is used. (The tools know it as an alias of
/// QT_TRANSLATE_NOOP; see the app's CMakeLists.)
constexpr const char* translatable(const char* /*context*/, const char* japanese) { return japanese; }

/// A value for a numbered place of a text: a text (which must outlive the call it is given
/// to) or a whole number.
class TextValue {
 public:
  TextValue(std::string_view text) : m_text(text) {}
  TextValue(const std::string& text) : m_text(text) {}
  TextValue(const char* text) : m_text(text) {}
  TextValue(long long number);
  TextValue(int number) : TextValue(static_cast<long long>(number)) {}
  TextValue(unsigned long number) : TextValue(static_cast<long long>(number)) {}

  std::string_view view() const { return m_digitCount > 0 ? std::string_view(m_digits, m_digitCount) : m_text; }

 private:
  std::string_view m_text;
  char m_digits[24] = {};
  std::size_t m_digitCount = 0;
};

/// Writes pattern into out with each place %1 to %9 replaced by the value of that number. A %
/// followed by anything else, or by the number of a value not given, is written as it is;
/// values are never searched for places themselves. out must be neither the pattern nor a value.
void fillText(std::string& out, std::string_view pattern, std::initializer_list<TextValue> values);
/// The same, as a new text.
std::string fillText(std::string_view pattern, std::initializer_list<TextValue> values);

/// A text with one place %1 for a counter that a long step fills once per item, at the cost of
/// writing the number alone. A text without the place stays as it is.
class CounterText {
 public:
  explicit CounterText(std::string_view pattern);

  /// The text with the number in its place; the reference holds until the next call.
  const std::string& with(long long number);

 private:
  std::string m_text;
  std::string m_after;
  std::size_t m_before;
  bool m_hasPlace;
};

}  // namespace tavisto
