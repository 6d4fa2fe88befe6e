#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace korvane {

// A file built into the executable: its key, its bytes (Brotli-packed for the
// page assets, raw for the images) and its size once unpacked.
struct EmbeddedFile {
  std::string_view key;
  std::span<const unsigned char> bytes;
  std::size_t unpacked_size;
};

}  // namespace korvane
