#pragma once
// Reading the files a run is given (scene files, fragments, scenarios, assets, GPX tracks):
// only regular files, and only up to a limit per kind, so that a path to /dev/zero or a
// runaway file is refused instead of filling memory.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rada {

struct FileLimit {
  uint64_t bytes;
  const char* kind;  // "a scene or scenario file", for the message
};

inline constexpr FileLimit kSceneFileLimit{16u << 20, "a scene or scenario file"};  // 16 MiB
inline constexpr FileLimit kAssetFileLimit{64u << 20, "an asset file"};             // 64 MiB
inline constexpr FileLimit kGpxFileLimit{64u << 20, "a GPX file"};                  // 64 MiB

// The reason given when the file is missing or cannot be opened.
inline constexpr const char* kCannotReadTheFile = "cannot read the file";

// Reads the whole file into `out`. Returns empty on success, else why not: kCannotReadTheFile,
// "is a folder, not a file", "is not a regular file", or "is larger than 16 MiB, the limit for
// a scene or scenario file".
std::string ReadInputFile(const std::filesystem::path& path, FileLimit limit, std::string& out);
std::string ReadInputFile(const std::filesystem::path& path, FileLimit limit, std::vector<uint8_t>& out);

// Opens the file for a reader of its own (a decoder that seeks) with the same checks: `fd` is
// then open (close it) and `size` its size in bytes. Returns empty on success, else why not,
// as ReadInputFile says it; `fd` is then -1.
std::string OpenInputFile(const std::filesystem::path& path, FileLimit limit, int& fd, uint64_t& size);

}  // namespace rada
