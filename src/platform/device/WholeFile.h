#pragma once
// Files written whole or not at all: a new temporary file beside the target, a full write, a
// flush to the disk, then a rename onto the name. A crash at any moment leaves the old file or the
// new one, never a torn one, and a link planted at either name is never written through.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rada {

struct WholeFileOptions {
  // False: a file already at the name stays, and the write fails with EEXIST.
  bool replace = true;
  // Syncs the folder after the rename, so that the new name itself survives a power cut.
  bool syncFolder = true;
};

// The temporary file a write of `name` goes through, in the same folder.
inline std::string TempNameFor(const std::string& name) { return name + ".tmp"; }
// Whether a folder entry is such a temporary file (one left by a write cut short).
inline bool IsTempName(std::string_view name) { return name.size() > 4 && name.substr(name.size() - 4) == ".tmp"; }

// Writes `bytes` as the file `name` in the open folder `folderFd`. Returns 0, or the errno of the
// step that failed with `error` saying what failed and why ("cannot write PATH: No space left on
// device"); `shownPath` is the name the message gives the file. Nothing is left behind on failure.
int WriteWholeFileAt(int folderFd, const std::string& name, std::string_view bytes, const WholeFileOptions& options,
                     const std::string& shownPath, std::string& error);

// The same for a path; throws StorageError with the message.
void WriteWholeFile(const std::string& path, std::string_view bytes, const WholeFileOptions& options = {});

inline std::string_view BytesOf(const std::vector<uint8_t>& v) {
  return {reinterpret_cast<const char*>(v.data()), v.size()};
}

}  // namespace rada
