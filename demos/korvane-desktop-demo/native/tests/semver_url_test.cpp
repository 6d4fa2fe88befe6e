/*
 * Checks that parse_semver reads all five parts of a full version and that parse_url splits host,
 * port and path, and that both refuse malformed text.
 */
#include <gtest/gtest.h>

#include "shell/core/app_context.hpp"

namespace korvane {
namespace {

TEST(ParseSemver, AcceptsOnlyWellFormedVersions) {
  EXPECT_EQ(parse_semver("10.20.30-rc.1+build.5"), (SemVer{10, 20, 30, "rc.1", "build.5"}));
  // Two parts, four parts, a leading zero, a non-number, an empty pre-release tag, an empty build
  // part and empty text.
  for (const char* bad : {"0.1", "0.1.0.0", "01.1.0", "0.1.x", "0.1.0-", "0.1.0+a..b", ""}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

TEST(ParseUrl, SplitsSchemeHostPortAndPath) {
  std::optional<Url> url = parse_url("http://localhost:1420/a/b");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host, "localhost");
  EXPECT_EQ(url->port, 1420);
  EXPECT_EQ(url->path, "/a/b");
  for (const char* bad : {"localhost:1420", "http://", "http://host:99999", "ht tp://x"}) {
    EXPECT_FALSE(parse_url(bad)) << bad;
  }
}

}  // namespace
}  // namespace korvane
