#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavisto {

/// What the introspection data of one D-Bus object says: the interfaces the object offers
/// and the names of its child objects (one path element each).
struct IntrospectedObject {
  std::vector<std::string> interfaces;
  std::vector<std::string> children;
};

/// Reads the XML that org.freedesktop.DBus.Introspectable.Introspect returns. It comes from
/// another program, so anything goes: what is malformed or cut short ends the reading there,
/// keeping what came before; a child whose name is not a single path element and an
/// interface whose name holds anything but letters, digits, '_' and '.' are left out.
IntrospectedObject parseIntrospection(std::string_view xml);

}  // namespace tavisto
