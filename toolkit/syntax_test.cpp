#include "toolkit/syntax.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quorvan::toolkit {
namespace {

// Strings long enough to live on the heap, so a lost, doubled or stale element
// shows under the sanitizers.
std::string word(int i) { return "element number " + std::to_string(i) + " of the list"; }

using List = SmallVec<std::string, 1>;

List list_of(int n) {
  List l;
  for (int i = 0; i < n; ++i) l.emplace_back(word(i));
  return l;
}

void expect_list(const List& l, int n) {
  ASSERT_EQ(l.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) EXPECT_EQ(l[i], word(i));
}

// Empty, in place, and on the heap: copies and moves keep every element, and
// the moved-from list is empty and usable.
TEST(SmallVec, CopiesAndMovesInPlaceAndOnTheHeap) {
  for (int n : {0, 1, 2, 5}) {
    List a = list_of(n);
    expect_list(a, n);

    List copy = a;
    expect_list(copy, n);
    expect_list(a, n);

    List moved = std::move(a);
    expect_list(moved, n);
    EXPECT_TRUE(a.empty());
    a.emplace_back(word(0));
    expect_list(a, 1);

    for (int m : {0, 1, 3}) {
      List target = list_of(m);
      target = copy;
      expect_list(target, n);
      List other = list_of(m);
      other = std::move(target);
      expect_list(other, n);
      EXPECT_TRUE(target.empty());
    }
  }
}

// An element appended from the list itself while the list grows.
TEST(SmallVec, AppendsItsOwnElementWhileGrowing) {
  List l = list_of(1);
  l.push_back(l[0]);
  l.push_back(l.back());
  ASSERT_EQ(l.size(), 3u);
  for (const std::string& s : l) EXPECT_EQ(s, word(0));
}

TEST(Opt, CopiesAreDeepAndEmptyStaysEmpty) {
  Opt<std::string> a;
  EXPECT_FALSE(a.has_value());
  Opt<std::string> b = a;
  EXPECT_FALSE(b);

  a = word(1);
  Opt<std::string> c = a;
  *a = word(2);
  EXPECT_EQ(*c, word(1));
  EXPECT_EQ(*a, word(2));

  c = std::nullopt;
  EXPECT_FALSE(c.has_value());
  c = a;
  a.reset();
  EXPECT_EQ(*c, word(2));
}

}  // namespace
}  // namespace quorvan::toolkit
