/*
 * Checks UpdateEditorHistory by giving it a whole history and comparing the whole list that comes
 * back, so a lost, moved or repeated item shows up. A table covers room left, a full list and a
 * list over its capacity; a second test passes a reference into the very list being changed.
 */
#include "settings/editor_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavisto {
namespace {

// Distinct items let a test tell which one moved or fell out: numbered(3) gives editor0, editor1,
// editor2.
std::vector<std::string> numbered(int count) {
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back("editor" + std::to_string(i));
  return items;
}

struct HistoryCase {
  const char* name;
  std::vector<std::string> items;
  int capacity;
  std::string current;
  std::vector<std::string> after;
};

TEST(EditorHistoryTest, PutsTheCurrentPathOnTop) {
  // The full list first loses editor9, then editor3 goes on top while its old copy stays, so it
  // appears twice among ten items.
  std::vector<std::string> fullAfterPick = {"editor3", "editor0", "editor1", "editor2", "editor3",
                                            "editor4", "editor5", "editor6", "editor7", "editor8"};
  const HistoryCase cases[] = {
      {"item 0 picked: nothing changes", numbered(10), 10, "editor0", numbered(10)},
      {"empty path, empty history: nothing changes", {}, 10, "", {}},
      {"first path", {}, 10, "vi", {"vi"}},
      {"room left: nothing is lost", {"a", "b"}, 10, "c", {"c", "a", "b"}},
      {"item 3 of a full history of 10", numbered(10), 10, "editor3", fullAfterPick},
      {"capacity 1 replaces the single item", {"a"}, 1, "b", {"b"}},
      {"over the capacity only one item goes", {"a", "b", "c"}, 2, "d", {"d", "a", "b"}},
      {"compared byte for byte", {"Gedit"}, 10, "gedit", {"gedit", "Gedit"}},
      {"blanks count", {"vi"}, 10, "vi ", {"vi ", "vi"}},
      {"an empty path goes on top of a history", {"a"}, 10, "", {"", "a"}},
  };
  for (const HistoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHistory history{c.items, c.capacity};
    UpdateEditorHistory(history, c.current);
    EXPECT_EQ(history.items, c.after);
    EXPECT_EQ(history.capacity, c.capacity);
  }
}

TEST(EditorHistoryTest, TheCurrentPathMayBeAnItemOfTheHistory) {
  EditorHistory history{{"a", "b"}, 10};
  // The argument refers to a string inside the vector, which the insert shifts. With room left
  // nothing is dropped, so b ends up both first and last.
  UpdateEditorHistory(history, history.items[1]);
  EXPECT_EQ(history.items, (std::vector<std::string>{"b", "a", "b"}));
  // The last item of a full history is deleted before the path goes on top.
  // (Paths long enough to live on the heap, so that a sanitizer sees a use after the delete.)
  const std::string a(40, 'a'), b(40, 'b'), c(40, 'c');
  // Three items at capacity 3: c is removed first, so the c on top can only come from a copy taken
  // before that.
  EditorHistory full{{a, b, c}, 3};
  UpdateEditorHistory(full, full.items[2]);
  EXPECT_EQ(full.items, (std::vector<std::string>{c, a, b}));
}

}  // namespace
}  // namespace tavisto
