/*
 * Checks comesBeforeByName and SortedNames against the same hand-ordered lists, so that the
 * comparison and the sort by keys cannot drift apart unnoticed.
 */
#include "core/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavisto {
namespace {

// Each list is in the order a file manager shows; every pair of it must compare that way, and
// no name comes before itself.
TEST(NameOrderTest, SortsNamesAsAFileManagerDoes) {
  // 007, 07 and 7 have equal values and fall back to their bytes. The long shared beginning has 24
  // characters, more than the 16 bytes of a key, so those keys tie and the full comparison
  // decides. "x\0" needs its explicit length, and its zero byte ties with the padding of the key
  // of "x".
  const std::vector<std::vector<std::string>> orders = {
      {"photo_1", "photo_2", "photo_9", "photo_10", "photo_11", "photo_100"},
      {"a", "B", "c", "D"},
      {"file.TXT", "file.txt", "file2.txt"},
      {"007", "07", "7", "8", "70"},
      {"v1.9.2", "v1.10.0", "v1.10.1", "v2"},
      {"x", "x0", "x1", "xa"},
      {"-b", ".a", "0", "99", "_x", "a"},
      {"99999999999999999999998", "99999999999999999999999", "100000000000000000000000"},
      {"Zebra", "\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"\xff\xfe", "\xff\xff"},
      {"a_long_shared_beginning_1", "a_long_shared_beginning_2", "a_long_shared_beginning_10"},
      {"x", std::string("x\0", 2), "x0"},
  };
  for (const std::vector<std::string>& order : orders) {
    SCOPED_TRACE(order.front() + " ... " + order.back());
    for (std::size_t i = 0; i < order.size(); ++i) {
      EXPECT_FALSE(comesBeforeByName(order[i], order[i])) << order[i];
      // Covers every later name, not just the neighbour, so an order that is not transitive fails
      // here.
      for (std::size_t j = i + 1; j < order.size(); ++j) {
        EXPECT_TRUE(comesBeforeByName(order[i], order[j])) << order[i] << " before " << order[j];
        EXPECT_FALSE(comesBeforeByName(order[j], order[i])) << order[j] << " not before " << order[i];
      }
    }
    // Starts from the reverse order; as no two names tie, exactly one sorted result is possible.
    std::vector<std::string> shuffled(order.rbegin(), order.rend());
    std::sort(shuffled.begin(), shuffled.end(), comesBeforeByName);
    EXPECT_EQ(shuffled, order);
    SortedNames sorted;
    for (auto name = order.rbegin(); name != order.rend(); ++name) sorted.add(*name);
    sorted.sort();
    std::vector<std::string> listed;
    for (std::size_t i = 0; i < sorted.size(); ++i) listed.emplace_back(sorted[i]);
    EXPECT_EQ(listed, order) << "sorted by their keys";
  }
}

}  // namespace
}  // namespace tavisto
