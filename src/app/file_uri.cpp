/*
 * Turns a local file URI into a path in stages: scheme, host, percent-decoding, then a check of
 * the result. A URI that fails a stage gives nothing, not a partial path.
 */
#include "app/file_uri.h"

#include <QByteArray>

namespace tavisto {

namespace {

bool isHexDigit(char c) { return std::string_view("0123456789abcdefABCDEF").find(c) != std::string_view::npos; }

}  // namespace

std::optional<std::string> pathFromFileUri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = uri[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return std::nullopt;
  }
  uri.remove_prefix(scheme.size());
  auto slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  uri.remove_prefix(slash);

  // A '%' without two hex digits after it stands for itself: it is escaped before decoding.
  QByteArray encoded(uri.data(), static_cast<qsizetype>(uri.size()));
  for (qsizetype i = encoded.indexOf('%'); i >= 0; i = encoded.indexOf('%', i + 1)) {
    // "%zz" becomes "%25zz" and a final "%4" becomes "%254", which decode to the original text.
    // The search resumes after this "%", so it is not escaped twice.
    if (i + 2 >= encoded.size() || !isHexDigit(encoded[i + 1]) || !isHexDigit(encoded[i + 2])) encoded.insert(i + 1, "25");
  }
  const QByteArray decoded = QByteArray::fromPercentEncoding(encoded);
  std::string path(decoded.constData(), static_cast<std::size_t>(decoded.size()));
  // Checked after decoding, since "%00" only now becomes a NUL, which would cut the path short as
  // a C string.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace tavisto
