/*
 * Registers system-wide key combinations through keybinder and routes each press back to the page
 * as its accelerator text. Entries are keyed by the GTK keystring parsed from that text, with the
 * owner recorded so one page's combinations can be dropped together. on_key receives this object
 * as its data and looks up the pressed keystring.
 */
#include "shell/gtk/shortcuts.hpp"

#include <fmt/format.h>
#include <keybinder.h>

#include "shell/core/accelerator.hpp"

namespace korvane::shell {

Shortcuts::Shortcuts(Pressed pressed) : pressed_(std::move(pressed)) {
  keybinder_init();
}

Shortcuts::~Shortcuts() {
  for (const auto& [keystring, bound] : bound_) keybinder_unbind(keystring.c_str(), on_key);
}

std::optional<std::string> Shortcuts::add(const std::string& accelerator, const void* owner) {
  ParsedAccelerator parsed = parse_accelerator(accelerator);
  if (!parsed.ok()) return parsed.error;
  // Two texts that parse to one keystring count as the same combination.
  if (bound_.contains(parsed.gtk)) {
    return fmt::format("{}\"{}\" is registered already", SHORTCUT_UNAVAILABLE, accelerator);
  }
  if (!keybinder_bind(parsed.gtk.c_str(), on_key, this)) {
    return fmt::format("{}another program holds \"{}\"", SHORTCUT_UNAVAILABLE, accelerator);
  }
  // Stored only after keybinder accepts the binding, so bound_ holds live bindings alone.
  bound_.emplace(parsed.gtk, Bound{accelerator, owner});
  return std::nullopt;
}

void Shortcuts::remove(const std::string& accelerator) {
  ParsedAccelerator parsed = parse_accelerator(accelerator);
  if (!parsed.ok()) return;
  auto found = bound_.find(parsed.gtk);
  if (found == bound_.end()) return;
  keybinder_unbind(found->first.c_str(), on_key);
  bound_.erase(found);
}

void Shortcuts::remove_all(const void* owner) {
  for (auto it = bound_.begin(); it != bound_.end();) {
    if (it->second.owner == owner) {
      keybinder_unbind(it->first.c_str(), on_key);
      // erase returns the next iterator, which keeps the loop valid while it removes entries.
      it = bound_.erase(it);
    } else {
      ++it;
    }
  }
}

void Shortcuts::on_key(const char* keystring, void* self) {
  auto& shortcuts = *static_cast<Shortcuts*>(self);
  auto found = shortcuts.bound_.find(keystring);
  if (found != shortcuts.bound_.end()) shortcuts.pressed_(found->second.accelerator);
}

}  // namespace korvane::shell
