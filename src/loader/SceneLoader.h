#pragma once
// loader owns reading what a designer writes: the JSON reader, scene files and their
// fragments, and the pictures and sounds behind AssetDecoder.
//
// Reads scene files (docs/scene-format.md) into a Scene.
//
// The loader knows nothing of the game: it makes components by their registered names and
// sets their fields through their field lists. Loading runs in two passes: first every object,
// template, component and asset of the scene file and its included fragments is made, then the
// designer values are set, so a reference may name an object that comes later in the file.
//
// Bad input throws SceneErrors (a json::InputError) listing every fault the load found, each
// "FILE:LINE:COL: " and what is wrong, naming the object, the component and the field. A load
// goes on past a bad value, so that one run names every fault; each component's own scene
// check (platform/scene/SceneCheck.h) runs once every value is set.

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loader/AssetDecoder.h"
#include "loader/Json.h"
#include "platform/scene/Assets.h"

namespace rada {

class Scene;
class Component;
class ComponentRegistry;

// Every fault of one load, in the order found; what() is all of them, one a line.
class SceneErrors : public json::InputError {
 public:
  explicit SceneErrors(std::vector<std::string> messages);
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  static std::string JoinLines(const std::vector<std::string>& lines);
  std::vector<std::string> messages_;
};

class SceneLoader {
 public:
  // Pictures and sounds are read through `decoder` (which outlives the loader).
  explicit SceneLoader(const ComponentRegistry& registry, const AssetDecoder& decoder = AssetDecoder::Default());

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

  // What the components' scene checks of the last load warn of: the scene runs, likely not as
  // meant. `where` is "FILE:LINE:COL", `text` "object ..., component ..., field ...: what".
  struct Warning {
    std::string where;
    std::string text;
    bool note = false;  // informs rather than warns
  };
  const std::vector<Warning>& warnings() const { return warnings_; }
  // "FILE:LINE:COL" of where the last load's files set a field path of a component
  // ("_locationMap[2].location.coordinates"), or the deepest part of it they set, or the
  // component's declaration; empty for a component the last load did not make.
  std::string WhereIs(const Component& component, std::string_view fieldPath) const;

 private:
  friend class SceneLoadPass;
  void Load(Scene& scene, const std::function<json::Value()>& parse, const std::filesystem::path& dir);

  const ComponentRegistry& registry_;
  const AssetDecoder& decoder_;
  SoundCheck soundCheck_ = SoundCheck::Ends;
  // The last load's files, kept so that a check after the load can name places in them.
  std::deque<json::Value> documents_;
  std::map<const Component*, const json::Value*> declarations_;
  std::vector<std::string> errors_;
  std::vector<Warning> warnings_;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> fileCache_;
  // Whether each picture file decoded, by path: empty, or why not. A raw file that a sprite
  // also names is decoded once.
  std::map<std::string, std::string, std::less<>> pictureVerdicts_;
  // The assets of the last load by "kind:name"; overrides name them too.
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets_;
};

}  // namespace rada
