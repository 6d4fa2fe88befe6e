/*
 * Text that fits the inline layout is copied into the object with its length in the tag byte.
 * Other text is copied into a heap block, and the block's address and length fill the first 16
 * bytes.
 */
#include "db/short_string.hpp"

namespace korvane {

ShortString::ShortString(std::string_view text) {
  const std::size_t size = text.size();
  if (size < INLINE_CAPACITY ||
      (size == INLINE_CAPACITY && static_cast<unsigned char>(text.back()) < INLINE_TAG)) {
    if (size != 0) std::memcpy(bytes_, text.data(), size);
    // A full 24-byte text has no tag of its own: its last byte, kept below INLINE_TAG, serves as
    // the tag.
    if (size < INLINE_CAPACITY) bytes_[TAG] = static_cast<unsigned char>(INLINE_TAG + size);
    return;
  }
  char* data = new char[size];
  std::memcpy(data, text.data(), size);
  std::memcpy(bytes_, &data, sizeof data);
  std::memcpy(bytes_ + sizeof data, &size, sizeof size);
  bytes_[TAG] = HEAP_TAG;
}

}  // namespace korvane
