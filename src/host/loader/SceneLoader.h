#pragma once
// host/loader owns reading what a designer writes: the JSON reader, scene files and their
// fragments, and the pictures and sounds behind AssetDecoder.
//
// Reads scene files (docs/scene-format.md) into a Scene.
//
// The loader knows nothing of the game: it makes components by their registered names and
// sets their fields through their field lists. Loading runs in two passes: first every object,
// template, component and asset of the scene file and its included fragments is made, then the
// designer values are set, so a reference may name an object that comes later in the file.
//
// Bad input throws json::InputError with "FILE:LINE:COL: " and what is wrong, naming the
// object, the component and the field.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "host/loader/AssetDecoder.h"
#include "host/loader/Json.h"
#include "platform/scene/Assets.h"

namespace rada {

class Scene;
class ComponentRegistry;

class SceneLoader {
 public:
  // Pictures and sounds are read through `decoder` (which outlives the loader).
  explicit SceneLoader(const ComponentRegistry& registry, const AssetDecoder& decoder = AssetDecoder::Native());

  // Loads DIR/scene.json (when `path` is a folder) or the file itself, with its includes, into
  // a scene that is still loading. Relative file names in it are read from its own folder.
  void LoadFile(Scene& scene, const std::filesystem::path& path);
  // The same for text in memory; `fileName` names it in messages, includes and asset files
  // are read from `directory`.
  void LoadText(Scene& scene, std::string_view text, const std::string& fileName,
                const std::filesystem::path& directory);

  // A change of scene data made after loading, before the first frame:
  //   {"object": "GameController", "component": "Timer", "field": "penalty", "value": 60}
  //   {"object": "Canvas/Skip", "active": false}
  //   {"object": "AR", "component": "ImageDetection", "enabled": false}
  void ApplyOverride(Scene& scene, const json::Value& entry);

  // How much of each sound file is decoded (SoundCheck::Ends unless told): `rada check` decodes
  // them whole to find damage in the middle of a stream.
  void SetSoundCheck(SoundCheck check) { soundCheck_ = check; }

  // Decoded pictures and read files are kept across loads (a scenario's `start` reloads the
  // scene); the key is the file's path.
  size_t cachedFiles() const { return fileCache_.size(); }
  // An asset of the last load by kind ("sprite", "text", ...) and name, or null.
  std::shared_ptr<Asset> FindAsset(std::string_view kind, std::string_view name) const;

 private:
  friend class SceneLoadPass;
  const ComponentRegistry& registry_;
  const AssetDecoder& decoder_;
  SoundCheck soundCheck_ = SoundCheck::Ends;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> fileCache_;
  // Whether each picture file decoded, by path: empty, or why not. A raw file that a sprite
  // also names is decoded once.
  std::map<std::string, std::string, std::less<>> pictureVerdicts_;
  // The assets of the last load by "kind:name"; overrides name them too.
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets_;
};

}  // namespace rada
