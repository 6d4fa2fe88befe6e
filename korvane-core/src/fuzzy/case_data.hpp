#pragma once

namespace korvane {

// Whether `c` is upper-case for word starts: 'A'..'Z' below U+0080, the
// Unicode Uppercase property (as of Unicode 14.0) from U+0080 on.
bool is_uppercase(char32_t c) noexcept;

// Whether `c` is lower-case for word starts: 'a'..'z' below U+0080, the
// Unicode Lowercase property (as of Unicode 14.0) from U+0080 on.
bool is_lowercase(char32_t c) noexcept;

}  // namespace korvane
