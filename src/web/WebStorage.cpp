/*
 * Applies each change to the file store first, then notes it by name for the page. TakeChanges
 * hands the notes over and empties the list.
 */
#include "web/WebStorage.h"

#include <algorithm>
#include <filesystem>

namespace rada {

void WebStorage::Create(const std::string& path) {
  const bool existed = files_.Exists(path);
  files_.Create(path);
  if (!existed) Changed(path, false);
}

void WebStorage::WriteAllText(const std::string& path, std::string_view text) {
  files_.WriteAllText(path, text);
  Changed(path, false);
}

void WebStorage::Delete(const std::string& path) {
  files_.Delete(path);
  Changed(path, true);
}

// Noted as a removal and a write. The order matters if both paths name one file: the later note
// wins, and it stays.
void WebStorage::Move(const std::string& from, const std::string& to) {
  files_.Move(from, to);
  Changed(from, true);
  Changed(to, false);
}

void WebStorage::Changed(const std::string& path, bool deleted) {
  const std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  std::filesystem::path root = std::filesystem::path(root_).lexically_normal();
  if (root.filename().empty()) root = root.parent_path();  // "/data/" is "/data"
  if (p.parent_path() != root) return;
  const std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..") return;
  // Writing a, writing b, then deleting a leaves b written, a deleted.
  std::erase_if(changes_, [&](const Change& c) { return c.name == name; });
  changes_.push_back({name, deleted});
}

std::vector<WebStorage::Change> WebStorage::TakeChanges() {
  std::vector<Change> out;
  out.swap(changes_);
  return out;
}

}  // namespace rada
