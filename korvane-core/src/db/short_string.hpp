#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvane {

// An immutable byte string of exactly 24 bytes' footprint. Text of up to 24
// bytes lives inside the object; longer text lives in one heap block of
// exactly its length. Most file names are short, so most entries of the file
// database need no heap block for their name.
//
// Layout (24 bytes, no alignment requirement, so an entry packs tightly):
//   inline, 24 bytes: the 24 bytes themselves. Their last byte is below 0xC0,
//       which every UTF-8 text's last byte is (ASCII or a continuation byte).
//   inline, 0..23 bytes: the bytes, then byte 23 = 0xC0 + length.
//   heap: bytes 0..7 the block's address, 8..15 the length, byte 23 = 0xFF.
// A 24-byte text whose last byte is 0xC0 or above (not UTF-8) goes to the heap.
class ShortString {
 public:
  static constexpr std::size_t INLINE_CAPACITY = 24;

  ShortString() noexcept { bytes_[TAG] = INLINE_TAG; }
  explicit ShortString(std::string_view text);
  ShortString(const ShortString& other) : ShortString(other.view()) {}
  ShortString(ShortString&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[TAG] = INLINE_TAG;
  }
  ShortString& operator=(const ShortString& other) {
    ShortString copy(other);
    swap(copy);
    return *this;
  }
  // Not a swap: erasing from a T-tree node's array moves every later item
  // down by one, and a swap would carry each old text along the whole array.
  ShortString& operator=(ShortString&& other) noexcept {
    if (this != &other) {
      if (is_heap()) delete[] heap_data();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.bytes_[TAG] = INLINE_TAG;
    }
    return *this;
  }
  ~ShortString() {
    if (is_heap()) delete[] heap_data();
  }

  // Exchanges the two texts; both stay valid.
  void swap(ShortString& other) noexcept {
    unsigned char tmp[sizeof bytes_];
    std::memcpy(tmp, bytes_, sizeof bytes_);
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    std::memcpy(other.bytes_, tmp, sizeof bytes_);
  }

  std::string_view view() const noexcept {
    const unsigned char tag = bytes_[TAG];
    if (tag < INLINE_TAG) return {reinterpret_cast<const char*>(bytes_), INLINE_CAPACITY};
    if (tag == HEAP_TAG) return {heap_data(), heap_size()};
    return {reinterpret_cast<const char*>(bytes_), std::size_t{tag} - INLINE_TAG};
  }
  operator std::string_view() const noexcept { return view(); }
  std::size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return size() == 0; }

  // Whether the text lives in a heap block of its own.
  bool is_heap() const noexcept { return bytes_[TAG] == HEAP_TAG; }

  friend bool operator==(const ShortString& a, const ShortString& b) noexcept {
    return a.view() == b.view();
  }

 private:
  static constexpr std::size_t TAG = INLINE_CAPACITY - 1;
  static constexpr unsigned char INLINE_TAG = 0xC0;
  static constexpr unsigned char HEAP_TAG = 0xFF;

  char* heap_data() const noexcept {
    char* data;
    std::memcpy(&data, bytes_, sizeof data);
    return data;
  }
  std::size_t heap_size() const noexcept {
    std::size_t size;
    std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
    return size;
  }

  unsigned char bytes_[INLINE_CAPACITY];
};

static_assert(sizeof(ShortString) == ShortString::INLINE_CAPACITY);
static_assert(alignof(ShortString) == 1);

}  // namespace korvane
