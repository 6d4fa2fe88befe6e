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

// Opens folder `path` for reading. The kernel refuses paths of PATH_MAX bytes
// or more, which a deep tree easily reaches, so a long path is opened piece by
// piece, each piece relative to the folder the previous one reached; at most
// two descriptors are open at any time.
int open_folder(const std::string& path) {
  if (path.size() < PATH_MAX) return ::open(path.c_str(), DIRECTORY_FLAGS);
  int base = AT_FDCWD;
  std::size_t start = 0;
  std::string piece;
  while (path.size() - start >= PATH_MAX) {
    const std::size_t cut = path.rfind('/', start + PATH_MAX - 1);
    if (cut == std::string::npos || cut <= start) {
      if (base != AT_FDCWD) ::close(base);
      errno = ENAMETOOLONG;
      return -1;
    }
    piece.assign(path, start, cut - start);
    const int next = ::openat(base, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int saved = errno;
    if (base != AT_FDCWD) ::close(base);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    base = next;
    start = cut + 1;
  }
  const int fd = ::openat(base, path.c_str() + start, DIRECTORY_FLAGS);
  const int saved = errno;
  ::close(base);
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

int PosixLister::list(const std::string& path, Listing& out) {
  out.clear();
  const int fd = open_folder(path);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int saved = errno;
    ::close(fd);
    return saved;
  }
  // readdir ends the listing at its end and at a read error alike: after an
  // error the rest of the folder cannot be read, so what was read is kept.
  while (const dirent* item = ::readdir(dir)) {
    const char* name = item->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    out.add(name, kind_of(fd, *item));
  }
  ::closedir(dir);
  return 0;
}

void join_path(std::string_view folder, std::string_view name, std::string& out) {
  out.assign(folder);
  if (!folder.empty() && folder.back() != '/') out += '/';
  out.append(name);
}

}  // namespace korvane
