/*
 * Checks what is read from introspection XML, well formed or not. A table runs whole documents
 * through parseIntrospection and compares both lists, order included. A second test cuts a
 * realistic answer at every length and requires each result to be a prefix of the full one, so
 * neither a cut name nor an invented one can slip in.
 */
#include "platform/dbus/introspection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavisto {
namespace {

using Strings = std::vector<std::string>;

// As a GLib program answers, trimmed.
const std::string kApplicationObject =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    "                      \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
    "<!-- GDBus 2.74.6 -->\n"
    "<node>\n"
    "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
    "    <method name=\"Get\">\n"
    "      <arg type=\"s\" name=\"interface_name\" direction=\"in\"/>\n"
    "    </method>\n"
    "  </interface>\n"
    "  <interface name=\"org.freedesktop.Application\">\n"
    "    <method name=\"ActivateAction\">\n"
    "      <arg type=\"s\" name=\"action_name\" direction=\"in\"/>\n"
    "      <arg type=\"av\" name=\"parameter\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <property type=\"b\" name=\"Busy\" access=\"read\"/>\n"
    "  </interface>\n"
    "  <node name=\"window\"/>\n"
    "  <node name=\"menus\"/>\n"
    "</node>\n";

struct ParseCase {
  const char* name;
  std::string xml;
  Strings interfaces;
  Strings children;
};

TEST(Introspection, ReadsTheObjectsInterfacesAndChildren) {
  // Several cases fail if the depth is miscounted. With '>' inside a value, a tag ended at that
  // '>' would lose its "/>": annotation would count as open at depth 3, </interface> would lower
  // it only to 2, and c would be missed. In the malformed case the unquoted b stops the reading,
  // so a is kept and c is never reached.
  const ParseCase cases[] = {
      {"a program's answer", kApplicationObject,
       {"org.freedesktop.DBus.Properties", "org.freedesktop.Application"}, {"window", "menus"}},
      {"a named root, single quotes, blanks around '='",
       "<node name='/org/kde/kate'><interface name = 'org.kde.KMainWindow'></interface><node\n name='MainWindow_1' /></node>",
       {"org.kde.KMainWindow"}, {"MainWindow_1"}},
      {"'>' inside a value", "<node><interface name=\"a.b\"><annotation name=\"x\" value=\"a>b\"/></interface><node name=\"c\"/></node>",
       {"a.b"}, {"c"}},
      {"what is not a name is left out",
       "<node><node name=\"a/b\"/><node name=\"\"/><node name=\"..\"/><node name=\"ok_1\"/>"
       "<interface name=\"org.x;rm\"/><interface name=\"a&amp;b\"/><interface/><node/></node>",
       {}, {"ok_1"}},
      {"a child's own contents are not the object's",
       "<node><node name=\"a\"><interface name=\"deep.I\"/><node name=\"b\"/></node><node name=\"c\"/></node>",
       {}, {"a", "c"}},
      {"what follows the object's end", "<node><node name=\"a\"/></node><node name=\"b\"/>", {}, {"a"}},
      {"another element first", "<html><node name=\"a\"/></html>", {}, {}},
      {"a malformed tag ends the reading", "<node><node name=\"a\"/><node name=b/><node name=\"c\"/></node>", {}, {"a"}},
      {"no XML at all", "quit", {}, {}},
      {"nothing", "", {}, {}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const IntrospectedObject object = parseIntrospection(c.xml);
    EXPECT_EQ(object.interfaces, c.interfaces);
    EXPECT_EQ(object.children, c.children);
  }
}

// What comes from another program may stop anywhere: every cut gives what came before it.
TEST(Introspection, EveryTruncatedAnswerGivesAPartOfTheWhole) {
  // The full result comes from the same parser, so this test shows only that cuts agree with it;
  // the first case of the table above holds the expected names themselves.
  const IntrospectedObject whole = parseIntrospection(kApplicationObject);
  // The last round, at the full size, cuts nothing.
  for (std::size_t length = 0; length <= kApplicationObject.size(); ++length) {
    SCOPED_TRACE(length);
    // A cut within name="window" leaves no closing quote, and one just before the final '>' leaves
    // the tag unfinished; both times window must be absent rather than shortened.
    const IntrospectedObject part = parseIntrospection(std::string_view(kApplicationObject).substr(0, length));
    // These have to stop the test on failure: std::equal below takes no end for the second list
    // and would read past it if the part were longer than the whole.
    ASSERT_LE(part.interfaces.size(), whole.interfaces.size());
    ASSERT_LE(part.children.size(), whole.children.size());
    EXPECT_TRUE(std::equal(part.interfaces.begin(), part.interfaces.end(), whole.interfaces.begin()));
    EXPECT_TRUE(std::equal(part.children.begin(), part.children.end(), whole.children.begin()));
  }
}

}  // namespace
}  // namespace tavisto
