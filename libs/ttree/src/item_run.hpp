#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace korvane {

// The sorted items of one node: a single contiguous array that keeps its free
// room at the front as well as at the back. Ids arrive in ascending order, so
// the node that overflows gains an item at its back and loses its smallest at
// its front on every insertion; with room at both ends that costs a move of the
// whole run only once per `Slack` insertions instead of every time. Capacity
// grows by doubling up to one overflowing run plus `Slack`, so full nodes keep
// only a little unused room.
template <typename T, std::size_t MaxItems>
class ItemRun {
 public:
  using value_type = T;

  ItemRun() = default;
  ItemRun(const ItemRun&) = delete;
  ItemRun& operator=(const ItemRun&) = delete;
  ~ItemRun() {
    std::destroy(begin(), end());
    release(items_, capacity_);
  }

  T* begin() { return items_ + offset_; }
  T* end() { return begin() + size_; }
  const T* begin() const { return items_ + offset_; }
  const T* end() const { return begin() + size_; }
  const T* data() const { return begin(); }
  T& front() { return *begin(); }
  T& back() { return end()[-1]; }
  const T& front() const { return *begin(); }
  const T& back() const { return end()[-1]; }
  T& operator[](std::size_t i) { return begin()[i]; }
  const T& operator[](std::size_t i) const { return begin()[i]; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }

  T* insert(const T* pos, T&& item) {
    T* slot = make_room(static_cast<std::size_t>(pos - begin()), 1);
    ::new (static_cast<void*>(slot)) T(std::move(item));
    return slot;
  }

  // Inserts [first, last), which must not point into this run.
  template <typename It>
  void insert(const T* pos, It first, It last) {
    T* slot = make_room(static_cast<std::size_t>(pos - begin()),
                        static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first, ++slot) ::new (static_cast<void*>(slot)) T(*first);
  }

  void push_back(T&& item) { insert(end(), std::move(item)); }

  void erase(const T* pos) { erase(pos, pos + 1); }

  // Closes the gap from the shorter side.
  void erase(const T* first, const T* last) {
    const auto at = static_cast<std::size_t>(first - begin());
    const auto count = static_cast<std::size_t>(last - first);
    std::destroy(begin() + at, begin() + at + count);
    if (at < size_ - at - count) {
      relocate(begin(), at, begin() + count);
      offset_ += count;
    } else {
      relocate(begin() + at + count, size_ - at - count, begin() + at);
    }
    size_ -= count;
  }

 private:
  static constexpr std::size_t Slack = std::max<std::size_t>(1, (MaxItems + 1) / 16);
  static constexpr std::size_t FullCapacity = MaxItems + 1 + Slack;
  static constexpr std::size_t FirstCapacity = std::min<std::size_t>(8, FullCapacity);

  // Moves `count` items from `from` to `to` (the ranges may overlap), leaving
  // `from`'s slots without items.
  static void relocate(T* from, std::size_t count, T* to) {
    if (count == 0 || from == to) return;
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memmove(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(T));
    } else if (to < from) {
      for (std::size_t i = 0; i < count; ++i) relocate_one(from + i, to + i);
    } else {
      for (std::size_t i = count; i-- > 0;) relocate_one(from + i, to + i);
    }
  }

  static void relocate_one(T* from, T* to) {
    ::new (static_cast<void*>(to)) T(std::move(*from));
    from->~T();
  }

  static void release(T* items, std::size_t capacity) {
    if (items != nullptr)
      ::operator delete (items, capacity * sizeof(T), std::align_val_t{alignof(T)});
  }

  // Opens `count` free slots before the item at index `at` and returns the
  // first of them; the caller constructs items there. The shorter side of the
  // run moves; when that side has too little room, the whole run first moves
  // (into a larger array when the free room is short) to make it.
  T* make_room(std::size_t at, std::size_t count) {
    const bool toward_back = 2 * at >= size_;
    const std::size_t side_room = toward_back ? capacity_ - offset_ - size_ : offset_;
    if (side_room < count) {
      const std::size_t free_room = capacity_ - size_;
      if (free_room < count || (capacity_ < FullCapacity && free_room < capacity_ / 16 + count)) {
        const std::size_t capacity =
            std::max(std::clamp(2 * capacity_, FirstCapacity, FullCapacity), size_ + count);
        T* items =
            static_cast<T*>(::operator new (capacity * sizeof(T), std::align_val_t{alignof(T)}));
        move_run(items, capacity, placement(at, count, capacity - size_));
      } else {
        move_run(items_, capacity_, placement(at, count, free_room));
      }
    }
    if (toward_back) {
      relocate(begin() + at, size_ - at, begin() + at + count);
    } else {
      relocate(begin(), at, begin() - count);
      offset_ -= count;
    }
    size_ += count;
    return begin() + at;
  }

  // Where the run starts so that the side `at` opens toward has `count` slots
  // of the `free_room`: all of it behind an append or in front of a prepend,
  // else about half on each side.
  std::size_t placement(std::size_t at, std::size_t count, std::size_t free_room) const {
    if (2 * at >= size_) return at == size_ ? 0 : std::min(free_room / 2, free_room - count);
    return at == 0 ? free_room : std::max(free_room / 2, count);
  }

  void move_run(T* items, std::size_t capacity, std::size_t offset) {
    relocate(begin(), size_, items + offset);
    if (items != items_) {
      release(items_, capacity_);
      items_ = items;
      capacity_ = capacity;
    }
    offset_ = offset;
  }

  T* items_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t offset_ = 0;
  std::size_t size_ = 0;
};

}  // namespace korvane
