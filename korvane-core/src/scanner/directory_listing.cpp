#include "scanner/directory_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

namespace korvane {
namespace {

constexpr int DIRECTORY_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens folder `path`, relative to folder `base` (or the current folder), for
// reading. The kernel refuses paths of PATH_MAX bytes or more, which a deep
// tree easily reaches, so a long path is opened piece by piece, each piece
// relative to the folder the previous one reached; at most two descriptors of
// its own are open at any time.
int open_folder(int base, std::string_view path) {
  int at = base;
  std::string piece;
  while (path.size() >= PATH_MAX) {
    const std::size_t cut = path.rfind('/', PATH_MAX - 1);
    if (cut == std::string_view::npos || cut == 0) {
      if (at != base) ::close(at);
      errno = ENAMETOOLONG;
      return -1;
    }
    piece.assign(path.substr(0, cut));
    const int next = ::openat(at, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int saved = errno;
    if (at != base) ::close(at);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    at = next;
    path.remove_prefix(cut + 1);
  }
  piece.assign(path);
  const int fd = ::openat(at, piece.c_str(), DIRECTORY_FLAGS);
  const int saved = errno;
  if (at != base) ::close(at);
  errno = saved;
  return fd;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int keep() noexcept { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

ItemKind kind_of(int folder_fd, const dirent64& item) {
  switch (item.d_type) {
    case DT_DIR:
      return ItemKind::folder;
    case DT_UNKNOWN: {
      // Some file systems do not report types in their listings.
      struct stat st;
      if (::fstatat(folder_fd, item.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return ItemKind::failed;
      return S_ISDIR(st.st_mode) ? ItemKind::folder : ItemKind::file;
    }
    default:  // DT_LNK included: a link is never entered, whatever it points to
      return ItemKind::file;
  }
}

}  // namespace

int PosixLister::list(Kept parent, std::string_view where, bool keep, Listing& out, Kept& kept) {
  out.clear();
  kept = NOT_KEPT;
  // The kernel would read the path only up to the NUL, and list another folder.
  if (where.find('\0') != std::string_view::npos) return ENOENT;
  int fd = -1;
  if (parent == NOT_KEPT) {
    fd = open_folder(AT_FDCWD, where);
  } else {
    const std::string name(where);
    fd = ::openat(parent, name.c_str(), DIRECTORY_FLAGS);
  }
  if (fd < 0) return errno;
  // Closed on every way out, running out of memory included, unless kept.
  Descriptor open(fd);
  // Read straight into a buffer on this thread's stack: no stream to
  // allocate per folder, and nothing for the thread to free at its end (a
  // thread-local buffer's destructor must be registered, which aborts the
  // process when memory is short). A read error ends the listing like its
  // end: the rest of the folder cannot be read, so what was read is kept.
  alignas(dirent64) char buffer[64 * 1024];
  bool has_folder = false;
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* item = reinterpret_cast<const dirent64*>(buffer + at);
      at += item->d_reclen;
      const char* name = item->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      const ItemKind kind = kind_of(fd, *item);
      has_folder = has_folder || kind == ItemKind::folder;
      out.add(name, kind);
    }
  }
  if (keep && has_folder) kept = open.keep();
  return 0;
}

void PosixLister::release(Kept folder) {
  ::close(folder);
}

void append_to_path(std::string& folder_path, std::string_view name) {
  if (!folder_path.empty() && folder_path.back() != '/') folder_path += '/';
  folder_path.append(name);
}

}  // namespace korvane
