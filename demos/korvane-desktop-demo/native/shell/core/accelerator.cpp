#include "shell/core/accelerator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace korvane::shell {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Modifier names and the GTK modifier each stands for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> MODIFIERS{{
    {"cmdorctrl", "<Control>"},
    {"commandorcontrol", "<Control>"},
    {"ctrl", "<Control>"},
    {"control", "<Control>"},
    {"cmd", "<Super>"},
    {"command", "<Super>"},
    {"super", "<Super>"},
    {"meta", "<Super>"},
    {"alt", "<Alt>"},
    {"option", "<Alt>"},
    {"shift", "<Shift>"},
}};

// Named keys (lower case) and their GDK key names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> NAMED_KEYS{{
    {"space", "space"},
    {"enter", "Return"},
    {"return", "Return"},
    {"tab", "Tab"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"arrowup", "Up"},
    {"arrowdown", "Down"},
    {"arrowleft", "Left"},
    {"arrowright", "Right"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"backspace", "BackSpace"},
    {"delete", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"},
    {"printscreen", "Print"},
    {"plus", "plus"},
    {"minus", "minus"},
    {"-", "minus"},
    {"=", "equal"},
    {"equal", "equal"},
    {",", "comma"},
    {"comma", "comma"},
    {".", "period"},
    {"period", "period"},
    {"/", "slash"},
    {";", "semicolon"},
    {"'", "apostrophe"},
    {"[", "bracketleft"},
    {"]", "bracketright"},
    {"\\", "backslash"},
    {"`", "grave"},
    {"numlock", "Num_Lock"},
    {"capslock", "Caps_Lock"},
}};

template <std::size_t N>
std::string_view find_name(
    const std::array<std::pair<std::string_view, std::string_view>, N>& table,
    std::string_view name) {
  for (const auto& [from, to] : table) {
    if (from == name) return to;
  }
  return {};
}

std::string key_name(std::string_view token) {
  std::string name = lower(token);
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) return name;
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
      std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int number = std::stoi(name.substr(1));
    if (number >= 1 && number <= 24 && name[1] != '0') return fmt::format("F{}", number);
  }
  return std::string(find_name(NAMED_KEYS, name));
}

// Counts characters, not bytes: the limit is one a user can read off the field.
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Whether the GDK key types a character: a letter, a digit, space or
// punctuation. Grabbed with no modifier but Shift, such a key would be taken
// from every program and never typed again.
bool types_text(std::string_view gtk_key) {
  if (gtk_key.size() == 1) return true;  // a letter or a digit
  constexpr std::array<std::string_view, 13> TEXT_KEYS{
      "space",     "plus",       "minus",       "equal",        "comma",     "period", "slash",
      "semicolon", "apostrophe", "bracketleft", "bracketright", "backslash", "grave"};
  return std::find(TEXT_KEYS.begin(), TEXT_KEYS.end(), gtk_key) != TEXT_KEYS.end();
}

// Whether the GDK key is one that typing needs besides the characters: to end
// a line, move between fields, delete, cancel, or move the caret. Grabbed with
// no modifier but Shift, it would stop working in every program, this one too.
bool edits_text(std::string_view gtk_key) {
  constexpr std::array<std::string_view, 14> EDITING_KEYS{
      "Return", "Tab", "BackSpace", "Delete", "Escape", "Insert",  "Home",
      "End",    "Up",  "Down",      "Left",   "Right",  "Page_Up", "Page_Down"};
  return std::find(EDITING_KEYS.begin(), EDITING_KEYS.end(), gtk_key) != EDITING_KEYS.end();
}

}  // namespace

ParsedAccelerator parse_accelerator(std::string_view text) {
  auto fail = [](std::string_view why) {
    return ParsedAccelerator{{}, fmt::format("{}{}", INVALID_ACCELERATOR, why)};
  };
  if (characters(text) > MAX_ACCELERATOR_CHARACTERS) {
    return fail(fmt::format("longer than {} characters", MAX_ACCELERATOR_CHARACTERS));
  }
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  while (true) {
    std::size_t plus = text.find('+', start);
    // A "+" right after a separator is the key itself ("Ctrl++").
    if (plus == start && plus + 1 == text.size() && !tokens.empty()) plus = std::string_view::npos;
    tokens.push_back(text.substr(start, plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  std::string modifiers;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    std::string_view gtk = find_name(MODIFIERS, lower(tokens[i]));
    if (gtk.empty()) {
      return fail(tokens[i].empty() ? std::string("empty modifier")
                                    : fmt::format("unknown modifier \"{}\"", tokens[i]));
    }
    if (modifiers.find(gtk) == std::string::npos) modifiers += gtk;
  }
  std::string_view key = tokens.back();
  if (key.empty()) return fail("no key");
  if (find_name(MODIFIERS, lower(key)).size() != 0) return fail("no key after the modifiers");
  std::string gtk_key = key == "+" ? "plus" : key_name(key);
  if (gtk_key.empty()) return fail(fmt::format("unknown key \"{}\"", key));
  if (modifiers.empty() || modifiers == "<Shift>") {
    if (types_text(gtk_key)) {
      return fail(fmt::format("\"{}\" types text; it needs Ctrl, Alt or Super", key));
    }
    if (edits_text(gtk_key)) {
      return fail(fmt::format("\"{}\" is needed for typing; it needs Ctrl, Alt or Super", key));
    }
  }
  return {modifiers + gtk_key, {}};
}

}  // namespace korvane::shell
