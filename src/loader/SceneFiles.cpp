/*
 * Reads one included fragment and builds the key that tells whether two include entries mean the
 * same file, placing read failures at the include entry.
 */
#include "loader/SceneFiles.h"

#include <system_error>

#include "loader/InputFile.h"

namespace rada {

std::string SceneFileKey(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  // Without a canonical path the key is only normalised as text, so "a/../b.json" still equals
  // "b.json", but links are not followed.
  if (ec || canonical.empty()) return path.lexically_normal().string();
  return canonical.string();
}

SceneFragment ReadSceneFragment(const json::Value& include, const std::filesystem::path& dir) {
  SceneFragment fragment;
  fragment.path = dir / include.AsString();
  fragment.key = SceneFileKey(fragment.path);
  std::string text;
  const std::string failed = ReadInputFile(fragment.path, kSceneFileLimit, text);
  if (failed == kCannotReadTheFile) {
    include.Fail("cannot read the included fragment " + json::Quoted(fragment.path.string()));
  }
  if (!failed.empty()) include.Fail("the included fragment " + json::Quoted(fragment.path.string()) + " " + failed);
  fragment.document = json::Parse(text, fragment.path.string());
  return fragment;
}

}  // namespace rada
