/*
 * Fills numbered places in texts and passes the program's Japanese texts through one process-wide
 * translator. Numbers are turned into digits inside TextValue, so fillText() only joins views.
 * CounterText searches its pattern once and afterwards rewrites only what follows the fixed start.
 */
#include "core/text.h"

#include <atomic>
#include <charconv>

#include "core/decimal_text.h"

namespace tavisto {

namespace {

std::atomic<Translator> g_translator{nullptr};

}  // namespace

void setTranslator(Translator translator) { g_translator.store(translator); }

std::string translate(const char* context, const char* japanese) {
  const Translator translator = g_translator.load();
  return translator != nullptr ? translator(context, japanese) : std::string(japanese);
}

// The longest value, the minimum of a 64-bit long long, takes 20 characters with its sign, so the
// 24-byte buffer holds it and to_chars cannot run out of room.
TextValue::TextValue(long long number) {
  m_digitCount = static_cast<std::size_t>(std::to_chars(m_digits, m_digits + sizeof m_digits, number).ptr - m_digits);
}

void fillText(std::string& out, std::string_view pattern, std::initializer_list<TextValue> values) {
  out.clear();
  std::size_t done = 0;
  for (std::size_t at = pattern.find('%'); at != std::string_view::npos; at = pattern.find('%', at + 1)) {
    if (at + 1 >= pattern.size()) break;
    const char digit = pattern[at + 1];
    // The search resumes one byte on, so in "%%2" the first % stays and the second still starts a
    // place.
    if (digit < '1' || digit > '9') continue;
    const auto index = static_cast<std::size_t>(digit - '1');
    if (index >= values.size()) continue;
    out.append(pattern.substr(done, at - done));
    out.append(values.begin()[index].view());
    done = at + 2;
    // The loop searches from at + 1, which is now done, the byte after the digit: in "%1%1" the
    // second place is found at 2.
    at = done - 1;
  }
  out.append(pattern.substr(done));
}

std::string fillText(std::string_view pattern, std::initializer_list<TextValue> values) {
  std::string out;
  fillText(out, pattern, values);
  return out;
}

CounterText::CounterText(std::string_view pattern) {
  const std::size_t place = pattern.find("%1");
  m_hasPlace = place != std::string_view::npos;
  m_before = m_hasPlace ? place : pattern.size();
  m_text.assign(pattern.substr(0, m_before));
  if (m_hasPlace) m_after.assign(pattern.substr(place + 2));
}

// Cutting back to m_before drops the last number and the tail: "( 12 )" becomes "( ", then "( 7
// )".
const std::string& CounterText::with(long long number) {
  if (!m_hasPlace) return m_text;
  m_text.resize(m_before);
  appendDecimal(m_text, number);
  m_text += m_after;
  return m_text;
}

}  // namespace tavisto
