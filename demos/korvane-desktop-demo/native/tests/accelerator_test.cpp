#include "shell/core/accelerator.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <span>
#include <string>

namespace korvane::shell {
namespace {

using Taken = std::pair<const char*, const char*>;  // a text and its GTK form

void expect_taken(std::span<const Taken> cases) {
  for (const auto& [text, gtk] : cases) {
    SCOPED_TRACE(text);
    ParsedAccelerator parsed = parse_accelerator(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.gtk, gtk);
  }
}

TEST(ParseAccelerator, MapsModifiersAndKeysToGtkNames) {
  const Taken cases[] = {
      {"CmdOrCtrl+Shift+Space", "<Control><Shift>space"},
      {"commandorcontrol+alt+k", "<Control><Alt>k"},
      {"Ctrl+Control+A", "<Control>a"},  // a repeated modifier counts once
      {"Super+F12", "<Super>F12"},
      {"Meta+Option+7", "<Super><Alt>7"},
      {"Alt+Shift+Enter", "<Alt><Shift>Return"},
      {"Alt+PageDown", "<Alt>Page_Down"},
      {"Ctrl+ArrowUp", "<Control>Up"},
      {"Ctrl++", "<Control>plus"},
      {"Ctrl+-", "<Control>minus"},
      {"F24", "F24"},
      {"Shift+PrintScreen", "<Shift>Print"},
      {"Ctrl+Escape", "<Control>Escape"},
  };
  expect_taken(cases);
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
  for (const char* text :
       {"Ctrl+A", "Alt+7", "Super+Space", "Ctrl+Shift+A", "Meta+,", "F5", "Shift+F5"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse_accelerator(text).ok()) << parse_accelerator(text).error;
  }
}

// As "Enter" it took Enter from every program, this one included, for good:
// the stored hotkey is registered again at each start.
TEST(ParseAccelerator, AKeyThatEditsOrMovesThroughTextNeedsCtrlAltOrSuper) {
  const std::pair<const char*, const char*> refused[] = {
      {"Enter", "Enter"},       {"return", "return"},       {"Shift+Enter", "Enter"},
      {"Tab", "Tab"},           {"Shift+Tab", "Tab"},       {"BackSpace", "BackSpace"},
      {"Delete", "Delete"},     {"Escape", "Escape"},       {"Shift+Esc", "Esc"},
      {"Insert", "Insert"},     {"Home", "Home"},           {"Shift+End", "End"},
      {"PageUp", "PageUp"},     {"PageDown", "PageDown"},   {"Up", "Up"},
      {"Shift+Down", "Down"},   {"ArrowLeft", "ArrowLeft"}, {"Right", "Right"},
      {"Shift+Shift+Up", "Up"},
  };
  for (const auto& [text, key] : refused) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_accelerator(text).error,
              fmt::format("{}\"{}\" is needed for typing; it needs Ctrl, Alt or Super",
                          INVALID_ACCELERATOR, key));
  }
  // With Ctrl, Alt or Super they are taken; so are the keys that type nothing, bare.
  const Taken taken[] = {
      {"Ctrl+Enter", "<Control>Return"},
      {"Alt+Tab", "<Alt>Tab"},
      {"Super+Escape", "<Super>Escape"},
      {"Ctrl+Shift+Home", "<Control><Shift>Home"},
      {"Meta+Up", "<Super>Up"},
      {"Alt+Shift+PageDown", "<Alt><Shift>Page_Down"},
      {"Ctrl+Delete", "<Control>Delete"},
      {"F1", "F1"},
      {"Shift+F24", "<Shift>F24"},
      {"PrintScreen", "Print"},
      {"NumLock", "Num_Lock"},
      {"CapsLock", "Caps_Lock"},
  };
  expect_taken(taken);
}

}  // namespace
}  // namespace korvane::shell
