#include "shell/accelerator.hpp"

#include <gtest/gtest.h>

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

TEST(ParseAccelerator, RejectsUnknownNamesWithAClearText) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "invalid accelerator \"\": no key"},
      {"Ctrl+", "invalid accelerator \"Ctrl+\": no key"},
      {"Ctrl+Shift", "invalid accelerator \"Ctrl+Shift\": no key after the modifiers"},
      {"Hyper+A", "invalid accelerator \"Hyper+A\": unknown modifier \"Hyper\""},
      {"Ctrl+F25", "invalid accelerator \"Ctrl+F25\": unknown key \"F25\""},
      {"Ctrl+F0", "invalid accelerator \"Ctrl+F0\": unknown key \"F0\""},
      {"Ctrl+Spacebar", "invalid accelerator \"Ctrl+Spacebar\": unknown key \"Spacebar\""},
      {"Ctrl++A", "invalid accelerator \"Ctrl++A\": empty modifier"},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    ParsedAccelerator parsed = parse_accelerator(text);
    EXPECT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error, error);
  }
}

}  // namespace
}  // namespace korvane::shell
