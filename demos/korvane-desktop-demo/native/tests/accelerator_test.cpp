#include "shell/core/accelerator.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace korvane::shell {
namespace {

TEST(ParseAccelerator, MapsModifiersAndKeysToGtkNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"CmdOrCtrl+Shift+Space", "<Control><Shift>space"},
      {"commandorcontrol+alt+k", "<Control><Alt>k"},
      {"Ctrl+Control+A", "<Control>a"},  // a repeated modifier counts once
      {"Super+F12", "<Super>F12"},
      {"Meta+Option+7", "<Super><Alt>7"},
      {"Shift+Enter", "<Shift>Return"},
      {"Alt+PageDown", "<Alt>Page_Down"},
      {"Ctrl+ArrowUp", "<Control>Up"},
      {"Ctrl++", "<Control>plus"},
      {"Ctrl+-", "<Control>minus"},
      {"F24", "F24"},
      {"Escape", "Escape"},
  };
  for (const auto& [text, gtk] : cases) {
    SCOPED_TRACE(text);
    ParsedAccelerator parsed = parse_accelerator(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.gtk, gtk);
  }
}

// Every refusal begins with the one prefix by which the page tells a text that
// is no accelerator from a combination that cannot be taken.
TEST(ParseAccelerator, RejectsWhatIsNoAcceleratorWithAClearText) {
  const std::string long_text(2000, 'a');
  const std::pair<std::string, const char*> cases[] = {
      {"", "no key"},
      {"Ctrl+", "no key"},
      {"Ctrl+Shift", "no key after the modifiers"},
      {"Hyper+A", "unknown modifier \"Hyper\""},
      {"Foo+Bar", "unknown modifier \"Foo\""},
      {"Ctrl+Alt+K+J", "unknown modifier \"K\""},
      {"Ctrl+F25", "unknown key \"F25\""},
      {"Ctrl+F0", "unknown key \"F0\""},
      {"Ctrl+Spacebar", "unknown key \"Spacebar\""},
      {"Ctrl+\xc3\xa9", "unknown key \"\xc3\xa9\""},
      {"Ctrl++A", "empty modifier"},
      {long_text, "longer than 100 characters"},
      {"Ctrl+" + std::string(95, 'x') + "\xc3\xa9", "longer than 100 characters"},
  };
  for (const auto& [text, why] : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    ParsedAccelerator parsed = parse_accelerator(text);
    EXPECT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error, std::string(INVALID_ACCELERATOR) + why);
  }
  // 100 characters, 101 bytes: the limit counts characters.
  EXPECT_EQ(
      parse_accelerator("Ctrl+" + std::string(94, 'x') + "\xc3\xa9").error,
      std::string(INVALID_ACCELERATOR) + "unknown key \"" + std::string(94, 'x') + "\xc3\xa9\"");
}

// A grabbed key that types text would be taken from every program: as "A" it
// swallowed every "a" typed anywhere.
TEST(ParseAccelerator, AKeyThatTypesTextNeedsCtrlAltOrSuper) {
  const std::pair<const char*, const char*> refused[] = {
      {"A", "A"},
      {"a", "a"},
      {"7", "7"},
      {"Shift+A", "A"},
      {"Space", "Space"},
      {"Shift+Space", "Space"},
      {"Shift+=", "="},
      {",", ","},
      {"Shift+/", "/"},
      {"`", "`"},
      {"Shift+Plus", "Plus"},
      {"Shift++", "+"},
  };
  for (const auto& [text, key] : refused) {
    SCOPED_TRACE(text);
    EXPECT_EQ(
        parse_accelerator(text).error,
        fmt::format("{}\"{}\" types text; it needs Ctrl, Alt or Super", INVALID_ACCELERATOR, key));
  }
  for (const char* text : {"Ctrl+A", "Alt+7", "Super+Space", "Ctrl+Shift+A", "Meta+,", "F5",
                           "Shift+F5", "Escape", "Enter", "Shift+Tab", "Up"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse_accelerator(text).ok()) << parse_accelerator(text).error;
  }
}

}  // namespace
}  // namespace korvane::shell
