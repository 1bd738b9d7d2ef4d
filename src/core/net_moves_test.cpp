#include "core/net_moves.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavisto {
namespace {

using Move = std::pair<std::string, std::string>;
using Moves = std::vector<Move>;

Moves takeBack(NetMoves& net) {
  Moves back;
  net.takeBack([&back](std::string_view from, std::string_view to) { back.emplace_back(from, to); });
  return back;
}

Moves netUndo(const Moves& moves) {
  NetMoves net;
  for (const auto& [from, to] : moves) net.add(from, to);
  Moves back = takeBack(net);
  EXPECT_TRUE(net.isEmpty()) << "every file is back once taken back";
  return back;
}

TEST(NetMovesTest, EachFileGoesBackOnceFromWhereItIsToWhereItWas) {
  struct Case {
    const char* what;
    Moves moves;
    Moves back;
  };
  const Case cases[] = {
      {"nothing moved", {}, {}},
      {"independent moves are turned around, last first",
       {{"/d/a", "/d/x"}, {"/d/b", "/e/y"}},
       {{"/e/y", "/d/b"}, {"/d/x", "/d/a"}}},
      {"a swap through a temporary name",
       {{"/d/a", "/d/.~t"}, {"/d/b", "/d/a"}, {"/d/.~t", "/d/b"}},
       {{"/d/b", "/d/a"}, {"/d/a", "/d/b"}}},
      {"a cycle of three through a temporary name",
       {{"/d/a", "/d/.~t"}, {"/d/c", "/d/a"}, {"/d/b", "/d/c"}, {"/d/.~t", "/d/b"}},
       {{"/d/b", "/d/a"}, {"/d/a", "/d/c"}, {"/d/c", "/d/b"}}},
      {"a chain", {{"/d/b", "/d/c"}, {"/d/a", "/d/b"}}, {{"/d/b", "/d/a"}, {"/d/c", "/d/b"}}},
      {"a file moved twice", {{"/d/a", "/d/b"}, {"/e/x", "/e/y"}, {"/d/b", "/f/c"}},
       {{"/f/c", "/d/a"}, {"/e/y", "/e/x"}}},
      {"a file moved and moved back", {{"/d/a", "/d/b"}, {"/d/x", "/d/y"}, {"/d/b", "/d/a"}}, {{"/d/y", "/d/x"}}},
      {"a cycle moved back after one of its moves failed", {{"/d/a", "/d/.~t"}, {"/d/.~t", "/d/a"}}, {}},
      // a goes after b, which holds a's name until it goes back.
      {"a file moved twice, the name it left taken in between",
       {{"/d/a", "/d/x"}, {"/d/b", "/d/a"}, {"/d/x", "/d/c"}},
       {{"/d/a", "/d/b"}, {"/d/c", "/d/a"}}},
      // A file goes before the folder it lies in, so that its paths are as the moves left them.
      {"a file then its folder", {{"/d/f", "/d/g"}, {"/d", "/e"}}, {{"/e/g", "/e/f"}, {"/e", "/d"}}},
      {"a folder then a file in it, by the folder's new name",
       {{"/d", "/e"}, {"/e/f", "/e/g"}},
       {{"/e/g", "/e/f"}, {"/e", "/d"}}},
      {"a file moved into a folder that is renamed after",
       {{"/a", "/d/a"}, {"/d", "/e"}},
       {{"/e/a", "/a"}, {"/e", "/d"}}},
      {"a file moved out of a folder that is renamed after",
       {{"/d/a", "/a"}, {"/d", "/e"}},
       {{"/a", "/e/a"}, {"/e", "/d"}}},
      {"a folder renamed and renamed back around a file renamed in it",
       {{"/d", "/e"}, {"/e/f", "/e/g"}, {"/e", "/d"}},
       {{"/d/g", "/d/f"}}},
      {"a folder renamed twice around a file renamed in it",
       {{"/d", "/e"}, {"/e/f", "/e/g"}, {"/e", "/h"}},
       {{"/h/g", "/h/f"}, {"/h", "/d"}}},
      // c left p, p went into c, and c was renamed: p must leave c before c can go back into it.
      {"a folder that went into the folder it came from",
       {{"/p/c", "/c"}, {"/p", "/c/p"}, {"/c", "/x"}},
       {{"/x/p", "/p"}, {"/x", "/p/c"}}},
      // sub goes back into in, which lies inside it now: in leaves it first, with the cycle
      // it is part of (d, a, in and sub2 trade places), and sub follows.
      {"a folder that goes back into a folder inside it goes after that one left",
       {{"/f/sub2/w", "/f/sub"},
        {"/f/a", "/f/.~t"},
        {"/f/sub/in", "/f/a"},
        {"/f/sub2", "/f/sub/in"},
        {"/f/d", "/f/sub2"},
        {"/f/.~t", "/f/d"}},
       {{"/f/d", "/f/a"}, {"/f/a", "/f/sub/in"}, {"/f/sub/in", "/f/sub2"}, {"/f/sub2", "/f/d"}, {"/f/sub", "/f/sub2/w"}}},
      {"paths are spelled as given", {{"a//b", "c/"}, {"/", "/q"}}, {{"/q", "/"}, {"c/", "a//b"}}},
      {"a relative path is not the absolute one", {{"a", "b"}, {"/b", "/a"}}, {{"/a", "/b"}, {"b", "a"}}},
      {"a move into itself changes nothing", {{"/d", "/d/e"}, {"/d", "/d"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(netUndo(c.moves), c.back);
  }
}

TEST(NetMovesTest, IsEmptyWhenEveryFileIsBack) {
  NetMoves net;
  EXPECT_TRUE(net.isEmpty());
  net.add("/d/a", "/d/.~t");
  EXPECT_FALSE(net.isEmpty());
  net.add("/d/b", "/d/a");
  net.add("/d/a", "/d/b");
  EXPECT_FALSE(net.isEmpty()) << "a is at the temporary name";
  net.add("/d/.~t", "/d/a");
  EXPECT_TRUE(net.isEmpty());
  // A folder renamed and back: what is inside it moved with it.
  net.add("/d", "/e");
  net.add("/e/a", "/e/z");
  net.add("/e", "/d");
  EXPECT_FALSE(net.isEmpty());
  net.add("/d/z", "/d/a");
  EXPECT_TRUE(net.isEmpty());
  EXPECT_EQ(takeBack(net), Moves{});
}

// Moves that could not all have been made (a name moved from twice) give moves all the same,
// one per file the record knows of, and never loop.
TEST(NetMovesTest, MovesThatCannotAllHaveBeenMadeStillGiveOneMoveAFile) {
  EXPECT_EQ(netUndo({{"/d/a", "/d/b"}, {"/d/a", "/d/c"}}), (Moves{{"/d/c", "/d/a"}, {"/d/b", "/d/a"}}));
  NetMoves net;
  net.add("/d/a", "/d/b");
  net.add("/d/c", "/d/b");  // onto a file the record knows is there
  EXPECT_EQ(takeBack(net), (Moves{{"/d/b", "/d/c"}, {"/d/b", "/d/a"}}));
}

// 100,000 moves and more: a cycle of 50,000 files through temporary names, one after the
// other, and 50,000 swaps in a folder that is renamed at the end. Quadratic work would not
// end within the test's time.
TEST(NetMovesTest, AHundredThousandMoves) {
  constexpr int kCycle = 50000;
  const auto name = [](const char* stem, int i) { return std::string(stem) + std::to_string(i); };
  NetMoves net;
  for (int i = 0; i < kCycle; ++i) net.add(name("/c/a", i), name("/c/t", i));
  for (int i = 0; i < kCycle; ++i) net.add(name("/c/t", i), name("/c/a", (i + 1) % kCycle));
  for (int i = 0; i < 2 * kCycle; i += 2) {
    net.add(name("/d/s", i), "/d/.~t");
    net.add(name("/d/s", i + 1), name("/d/s", i));
    net.add("/d/.~t", name("/d/s", i + 1));
  }
  net.add("/d", "/e");
  const Moves back = takeBack(net);
  EXPECT_TRUE(net.isEmpty());
  ASSERT_EQ(back.size(), static_cast<std::size_t>(1 + 2 * kCycle + kCycle));
  // The swaps go back first, last first, each pair one after the other, in the folder as it is;
  // then the folder.
  EXPECT_EQ(back[0], (Move{name("/e/s", 2 * kCycle - 1), name("/e/s", 2 * kCycle - 2)}));
  EXPECT_EQ(back[1], (Move{name("/e/s", 2 * kCycle - 2), name("/e/s", 2 * kCycle - 1)}));
  EXPECT_EQ(back[2 * kCycle - 1], (Move{"/e/s0", "/e/s1"}));
  EXPECT_EQ(back[2 * kCycle], (Move{"/e", "/d"}));
  // Then the cycle as one: each file goes to the next one's name, the last to the first one's.
  const std::size_t cycle = 1 + 2 * kCycle;
  std::set<std::string> froms;
  for (std::size_t i = cycle; i < back.size(); ++i) {
    froms.insert(back[i].first);
    const std::string& nextFrom = back[i + 1 < back.size() ? i + 1 : cycle].first;
    ASSERT_EQ(back[i].second, nextFrom) << i;
  }
  EXPECT_EQ(froms.size(), static_cast<std::size_t>(kCycle));
  EXPECT_EQ(back[cycle], (Move{"/c/a0", name("/c/a", kCycle - 1)}));
}

}  // namespace
}  // namespace tavisto
