#include "shell/gtk/opener.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace korvane::shell {
namespace {

namespace fs = std::filesystem;

TEST(OpenWithDefaultProgram, RefusesAPathHoldingNul) {
  // Cut at the NUL, each would name another path. Paths that do not exist, so
  // that a fault here opens nothing.
  for (const std::string& path :
       {std::string("/nonexistent-korvane/a\0b", 24), std::string("/nonexistent-korvane\0", 21)}) {
    EXPECT_EQ(open_with_default_program(path), "the path holds a NUL character");
  }
}

TEST(OpenWithDefaultProgram, SaysWhyAPathCannotBeReached) {
  std::string pattern = ::testing::TempDir() + "korvane-open-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string root = pattern;
  std::ofstream(root + "/file.txt").put('x');
  struct Case {
    const char* path;  // below root
    const char* why;
  };
  // Gone since the scan, in a folder gone too, and below a file; each named
  // like a text file, which a program would be found for.
  const Case cases[] = {
      {"/gone.txt", "No such file or directory"},
      {"/gone/inner.txt", "No such file or directory"},
      {"/file.txt/inner.txt", "Not a directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(open_with_default_program(root + c.path), c.why) << c.path;
  }
  fs::remove_all(root);
}

TEST(NamesOnDisk, FindsTheNamesThatAreNotValidUtf8) {
  std::string pattern = ::testing::TempDir() + "korvane-names-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string root = pattern;
  for (const char* folder : {"/dir\xff", "/twin\xff", "/twin\xfe"}) {
    fs::create_directory(root + folder);
  }
  for (const char* file : {"/bad\xff\xfeutf8.txt", "/dir\xff/in\xfener.txt", "/real\uFFFD.txt",
                           "/real\xff.txt", "/plain.txt"}) {
    std::ofstream(root + file).put('x');
  }

  struct Case {
    const char* shown;    // below root
    const char* on_disk;  // below root
  };
  const Case cases[] = {
      {"/bad\uFFFD\uFFFDutf8.txt", "/bad\xff\xfeutf8.txt"},
      // A folder (the open-folder key) and a file inside it: each piece in turn.
      {"/dir\uFFFD", "/dir\xff"},
      {"/dir\uFFFD/in\uFFFDner.txt", "/dir\xff/in\xfener.txt"},
      {"/dir\uFFFD/../bad\uFFFD\uFFFDutf8.txt", "/dir\xff/../bad\xff\xfeutf8.txt"},
      // Left as written: two entries read the same; a name that exists as
      // written (a real U+FFFD); no entry reads so; valid names.
      {"/twin\uFFFD", "/twin\uFFFD"},
      {"/real\uFFFD.txt", "/real\uFFFD.txt"},
      {"/bad\uFFFDutf8.txt", "/bad\uFFFDutf8.txt"},
      {"/none\uFFFD/bad\uFFFD\uFFFDutf8.txt", "/none\uFFFD/bad\uFFFD\uFFFDutf8.txt"},
      {"/plain.txt", "/plain.txt"},
      {"/dir\uFFFD/", "/dir\xff/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names_on_disk(root + c.shown), root + c.on_disk) << c.shown;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace korvane::shell
