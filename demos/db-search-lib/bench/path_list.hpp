#pragma once

#include <cstddef>
#include <string_view>

#include "db/file_db.hpp"

namespace korvane::bench {

// Fills the empty `db` with the tree that a list of paths describes, without
// touching the disk: root 0 named `root_name` (db-search-bench passes the
// empty name, which stands for the file-system root, so full paths read
// "/a/b"), then one entry per path component, numbered 2, 3, ...
// in order of first appearance, as the scanner numbers them. Paths are one a
// line, relative to that root (leading "/" are dropped, so absolute paths work
// too); empty components and blank lines are skipped. An entry is a folder
// when another path goes through it or its line ends in "/". A name that is
// not valid UTF-8 is stored with U+FFFD in place of each bad sequence.
// Returns the number of entries, the root included.
std::size_t add_path_list(FileDb& db, std::string_view root_name, std::string_view text);

}  // namespace korvane::bench
