/*
 * Keeps the scanned entries in two T-trees: `files` holds each entry under its id, and `children`
 * holds one (parent, child) link per entry, so each folder's links sit together. add_file writes
 * to both trees; lookups search `files` by id, and get stops the process when the id is absent. A
 * folder's children come from the runs of its links, turned into EntryRefs only as iteration
 * reaches them. full_path climbs parent ids up to NO_PARENT, then joins the names in reverse.
 */
#include "db/file_db.hpp"

#include "fatal.hpp"

namespace korvane {

EntryRef ChildRange::iterator::operator*() const {
  // run_ picks the span and pos_ the link within it, so the entry is looked up only on
  // dereference.
  return range_->db_->get(range_->runs_[run_][pos_].child);
}

ChildRange EntryRef::children() const {
  return ChildRange(db, db.child_links(id));
}

std::vector<FileId> EntryRef::child_ids() const {
  std::vector<FileId> ids;
  db.for_each_child(id, [&](FileId child) { ids.push_back(child); });
  return ids;
}

FileDb::FileDb() : files(TTree<FileItem>::new_tree()), children(TTree<ChildLink>::new_tree()) {}

bool FileDb::file_id_exists(FileId id) const {
  return try_get(id) != nullptr;
}

FileId FileDb::add_file(FileId id, std::int32_t parent, std::string_view name, bool is_folder) {
  // The duplicate check comes before any insert, so a taken id leaves both trees unchanged.
  if (file_id_exists(id)) fatal("id already exists");
  const std::uint16_t flags = is_folder ? FileEntry::FOLDER_FLAG : 0;
  files.insert(FileItem{id, FileEntry{ShortString(name), parent, flags}}, false);
  if (!file_id_exists(id)) fatal("assertion failed: self.file_id_exists(id)");
  // The cast turns NO_PARENT (-1) into 0xFFFFFFFF, so root links sort after every folder's links.
  children.insert(ChildLink{static_cast<std::uint32_t>(parent), id}, false);
  return id;
}

FileId FileDb::add_root(FileId id, std::string_view name) {
  add_file(id, NO_PARENT, name, true);
  roots.push_back(id);
  return id;
}

EntryRef FileDb::root_entry() const {
  if (roots.empty()) fatal("index out of bounds: the len is 0 but the index is 0");
  return get(roots[0]);
}

EntryRef FileDb::get(FileId id) const {
  const FileEntry* entry = try_get(id);
  if (entry == nullptr) fatal("no entry found for key");
  return EntryRef{*entry, *this, id};
}

const FileEntry* FileDb::try_get(FileId id) const {
  // A hit gives a node and an index into that node's data array.
  const auto found = files.search([id](const FileItem& item) { return item.id <=> id; });
  if (!found) return nullptr;
  return &found->first->data[found->second].entry;
}

std::string FileDb::full_path(FileId id) const {
  std::vector<std::string_view> names;
  std::size_t size = 0;
  // NO_PARENT read as unsigned ends the climb. Example: entry 5 under 2 under root 0 collects
  // [name5, name2, root] and yields "root/name2/name5".
  for (std::uint32_t cur = id; cur != static_cast<std::uint32_t>(NO_PARENT);) {
    const FileEntry& entry = get(cur).entry;
    names.push_back(entry.name.view());
    // Each name reserves one extra byte for a separator, one more than the join needs.
    size += names.back().size() + 1;
    cur = static_cast<std::uint32_t>(entry.parent);
  }
  std::string path;
  path.reserve(size);
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (name != names.rbegin()) path += PATH_SEPARATOR;
    path += *name;
  }
  return path;
}

std::string FileDb::file_name(FileId id) const {
  return std::string(get(id).name());
}

std::vector<const TTree<FileItem>::Node*> FileDb::file_nodes_in_id_order() const {
  using Node = TTree<FileItem>::Node;
  std::vector<const Node*> nodes;
  std::vector<const Node*> pending;
  // An in-order walk with an explicit stack: it goes left as far as possible first, so the nodes
  // come out in ascending id.
  const Node* n = files.node();
  while (n != nullptr || !pending.empty()) {
    while (n != nullptr) {
      pending.push_back(n);
      n = n->left.node();
    }
    n = pending.back();
    pending.pop_back();
    if (!n->data.empty()) nodes.push_back(n);
    n = n->right.node();
  }
  return nodes;
}

void FileDb::check() const {
  files.check();
}

std::vector<std::span<const ChildLink>> FileDb::child_links(FileId parent) const {
  std::vector<std::span<const ChildLink>> runs;
  // The comparator looks at the parent alone. Because the links are ordered by parent and then
  // child, one folder's links form a single range, which may span several nodes, with one span per
  // node.
  children.collect_range([parent](const ChildLink& link) { return link.parent <=> parent; }, runs);
  return runs;
}

}  // namespace korvane
