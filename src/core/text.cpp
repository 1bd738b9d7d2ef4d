#include "core/text.h"

#include <atomic>
#include <charconv>

namespace tavisto {

namespace {

std::atomic<Translator> g_translator{nullptr};

}  // namespace

void setTranslator(Translator translator) { g_translator.store(translator); }

std::string translate(const char* context, const char* japanese) {
  const Translator translator = g_translator.load();
  return translator != nullptr ? translator(context, japanese) : std::string(japanese);
}

TextValue::TextValue(long long number) {
  m_digitCount = static_cast<std::size_t>(std::to_chars(m_digits, m_digits + sizeof m_digits, number).ptr - m_digits);
}

void fillText(std::string& out, std::string_view pattern, std::initializer_list<TextValue> values) {
  out.clear();
  std::size_t done = 0;
  for (std::size_t at = pattern.find('%'); at != std::string_view::npos; at = pattern.find('%', at + 1)) {
    if (at + 1 >= pattern.size()) break;
    const char digit = pattern[at + 1];
    if (digit < '1' || digit > '9') continue;
    const auto index = static_cast<std::size_t>(digit - '1');
    if (index >= values.size()) continue;
    out.append(pattern.substr(done, at - done));
    out.append(values.begin()[index].view());
    done = at + 2;
    at = done - 1;
  }
  out.append(pattern.substr(done));
}

std::string fillText(std::string_view pattern, std::initializer_list<TextValue> values) {
  std::string out;
  fillText(out, pattern, values);
  return out;
}

}  // namespace tavisto
