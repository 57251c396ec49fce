#pragma once
// The files a scene is made of: its scene file and the fragments it includes, read the same way
// by the scene loader and by `rada check`, so both refuse the same file with the same message.

#include <filesystem>
#include <string>

#include "loader/Json.h"

namespace rada {

struct SceneFragment {
  std::filesystem::path path;
  // The path as it counts for "included twice": the canonical one where there is one.
  std::string key;
  json::Value document;
};

// Reads the fragment that an entry of a scene file's "include" array names, relative to `dir`
// (the including file's folder). Throws json::InputError at the entry's position: "expected a
// string", "cannot read the included fragment "PATH"", "the included fragment
// "PATH" is not a regular file", or the fragment's own JSON error.
SceneFragment ReadSceneFragment(const json::Value& include, const std::filesystem::path& dir);

// The key of a file for telling one included twice; never throws (a name too long for the file
// system keeps its normalised spelling).
std::string SceneFileKey(const std::filesystem::path& path);

}  // namespace rada
