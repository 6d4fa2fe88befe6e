#pragma once

#include <cstddef>
#include <string_view>

namespace korvane::bench {

// Calls `fn(line)` for every line of `text`, without its line end ("\n" or
// "\r\n"); the last line needs no line end.
template <typename Fn>
void for_each_line(std::string_view text, Fn&& fn) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    fn(line);
  }
}

}  // namespace korvane::bench
