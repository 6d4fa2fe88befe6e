#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace korvane {

// The core's narrow window interface: the scanner sends its progress through it
// without knowing anything of the window shell (no GTK anywhere in the core).
class Window {
 public:
  virtual ~Window() = default;
  // Emits `event` with `payload` to this window's page; false when it could not be sent.
  virtual bool emit(std::string_view event, const nlohmann::json& payload) = 0;
};

}  // namespace korvane
