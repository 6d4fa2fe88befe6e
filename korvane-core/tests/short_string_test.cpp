#include "db/short_string.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace korvane {
namespace {

struct Case {
  std::string text;
  bool heap;
};

// Lengths around the inline limit, in bytes: 12 two-byte characters fill it exactly.
const std::vector<Case> CASES = {
    {"", false},
    {"a", false},
    {std::string(23, 'x'), false},
    {std::string(24, 'x'), false},
    {std::string(25, 'x'), true},
    {std::string(300, 'y'), true},
    {[] {
       std::string s;
       for (int i = 0; i < 12; ++i) s += "\xC3\xA9";  // é
       return s;
     }(),
     false},
    {[] {
       std::string s = "a";
       for (int i = 0; i < 12; ++i) s += "\xC3\xA9";
       return s;
     }(),
     true},
    // 24 bytes ending in a byte no UTF-8 text ends in: it cannot share the tag byte.
    {std::string(23, 'x') + "\xC3", true},
    {std::string(23, 'x') + "\xFF", true},
    {std::string("a\0b", 3), false},
};

TEST(ShortString, StoresEveryTextUnchanged) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.text.size());
    const ShortString s(c.text);
    EXPECT_EQ(s.view(), c.text);
    EXPECT_EQ(s.size(), c.text.size());
    EXPECT_EQ(s.is_heap(), c.heap);
  }
}

TEST(ShortString, CopiesMovesAndSwapsKeepEachTextOwnedOnce) {
  // Run under the sanitizers, this also catches double frees and leaks.
  for (const Case& a : CASES) {
    for (const Case& b : CASES) {
      ShortString x(a.text);
      ShortString y(b.text);
      ShortString copy(x);
      EXPECT_EQ(copy.view(), a.text);
      copy = y;
      EXPECT_EQ(copy.view(), b.text);
      EXPECT_EQ(y.view(), b.text);
      ShortString moved(std::move(x));
      EXPECT_EQ(moved.view(), a.text);
      EXPECT_TRUE(x.empty());
      moved = std::move(y);
      EXPECT_EQ(moved.view(), b.text);
      x.swap(moved);
      EXPECT_EQ(x.view(), b.text);
    }
  }
}

TEST(ShortString, GrowsInsideVectorsWithoutLosingTexts) {
  std::vector<ShortString> names;
  for (int i = 0; i < 1000; ++i)
    names.emplace_back(
        std::string(static_cast<std::size_t>(i % 40), static_cast<char>('a' + i % 26)));
  names.erase(names.begin(), names.begin() + 3);
  for (int i = 3; i < 1000; ++i) {
    EXPECT_EQ(names[static_cast<std::size_t>(i - 3)].view(),
              std::string(static_cast<std::size_t>(i % 40), static_cast<char>('a' + i % 26)));
  }
}

}  // namespace
}  // namespace korvane
