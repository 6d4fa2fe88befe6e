#include "scanner/directory_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace korvane {
namespace {

constexpr int DIRECTORY_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Folders kept open by a PosixLister: enough that a walk descending a chain
// opens each level from its parent, few enough to stay far below any limit
// on open descriptors.
constexpr std::size_t MAX_KEPT = 16;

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

ItemKind kind_of(int folder_fd, const dirent& item) {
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

PosixLister::~PosixLister() {
  for (const Kept& kept : kept_) ::close(kept.fd);
}

int PosixLister::list(const std::string& path, std::size_t depth, Listing& out) {
  out.clear();
  // The kernel would read the path only up to the NUL, and list another folder.
  if (path.find('\0') != std::string::npos) return ENOENT;
  // Folders at this depth or below it are no longer on the walk's path.
  while (!kept_.empty() && kept_.back().depth >= depth) {
    ::close(kept_.back().fd);
    kept_.pop_back();
  }
  int base = AT_FDCWD;
  std::string_view rest = path;
  if (!kept_.empty() && kept_.back().path_length < path.size()) {
    base = kept_.back().fd;
    rest.remove_prefix(kept_.back().path_length);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  }
  const int fd = open_folder(base, rest);
  if (fd < 0) return errno;
  // Keep the folder while its subfolders are listed. Failing to keep it
  // costs only time.
  const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int saved = errno;
    ::close(fd);
    if (kept >= 0) ::close(kept);
    return saved;
  }
  // readdir ends the listing at its end and at a read error alike: after an
  // error the rest of the folder cannot be read, so what was read is kept.
  bool has_folder = false;
  while (const dirent* item = ::readdir(dir)) {
    const char* name = item->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    const ItemKind kind = kind_of(fd, *item);
    has_folder = has_folder || kind == ItemKind::folder;
    out.add(name, kind);
  }
  ::closedir(dir);
  if (kept >= 0) {
    if (!has_folder) {
      ::close(kept);
    } else {
      if (kept_.size() == MAX_KEPT) {
        ::close(kept_.front().fd);
        kept_.erase(kept_.begin());
      }
      kept_.push_back(Kept{depth, path.size(), kept});
    }
  }
  return 0;
}

void append_to_path(std::string& folder_path, std::string_view name) {
  if (!folder_path.empty() && folder_path.back() != '/') folder_path += '/';
  folder_path.append(name);
}

}  // namespace korvane
