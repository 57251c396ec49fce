#pragma once
// Keeps the progress of a game in "store.json" in the persistent data folder, so that a closed
// application resumes at the station it left. The twelve public fields are the file's contents.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/scene/Component.h"
#include "tour/Timer.h"

namespace rada {

class IStorage;
class FileStorage;

class Store : public Component {
  RADA_COMPONENT(Store)

 public:
  static constexpr const char* kFileName = "store.json";
  // A save file is a few hundred bytes; anything much larger is not ours.
  static constexpr size_t kMaxFileSize = 64 * 1024;

  float totalElapsedTime = 0;         // seconds
  float timeSpentNavigatingSlow = 0;  // seconds
  float timeSpentNavigationFast = 0;  // seconds
  float timeSpentAtLocations = 0;     // seconds
  float timeSpentInGame = 0;          // seconds
  Timer::CurrentlyDoing currentlyDoing = Timer::CurrentlyDoing::NavigatingSlow;
  bool inAHaste = false;
  int32_t penalty = 0;               // points
  float metersWalked = 0;            // metres
  int32_t currentLocationIndex = 0;  // station number, from 1
  bool currentlyAtLocation = false;
  bool hasGameEnded = false;

  template <class Visit>
  void Fields(Visit& v) {
    v("_saveFilePath", _saveFilePath, kPrivate);
    v("_hasLoaded", _hasLoaded, kPrivate);
    v("totalElapsedTime", totalElapsedTime, kPublic);
    v("timeSpentNavigatingSlow", timeSpentNavigatingSlow, kPublic);
    v("timeSpentNavigationFast", timeSpentNavigationFast, kPublic);
    v("timeSpentAtLocations", timeSpentAtLocations, kPublic);
    v("timeSpentInGame", timeSpentInGame, kPublic);
    v("currentlyDoing", currentlyDoing, kPublic);
    v("inAHaste", inAHaste, kPublic);
    v("penalty", penalty, kPublic);
    v("metersWalked", metersWalked, kPublic);
    v("currentLocationIndex", currentLocationIndex, kPublic);
    v("currentlyAtLocation", currentlyAtLocation, kPublic);
    v("hasGameEnded", hasGameEnded, kPublic);
  }

  void OnEnable() override;
  // The start loads the saved station into the route that LocationNavigationHandler builds in
  // its own start, so it runs after that one whatever the order of the two in the scene.
  const std::type_info* StartsAfter() const override;
  void Start() override;
  void OnApplicationQuit() override;

  void SaveState();
  void LoadState();
  void Reset();

  const std::string& saveFilePath() const { return _saveFilePath; }
  bool hasLoaded() const { return _hasLoaded; }

 private:
  template <class T>
  static void TrySave(T& to, const T& from) {
    to = from;
  }

  IStorage& storage();
  // Reads the file into the fields; a file we cannot use is moved aside with a warning and
  // the fields keep their scene values.
  void ReadSaveFile();
  void MoveAside(const std::string& why);
  // True when the navigation handler has a route to save a station of; warns once otherwise.
  bool HasRoute();

  std::string _saveFilePath;
  bool _hasLoaded = false;
  bool _warnedNoRoute = false;
  std::shared_ptr<FileStorage> _fallbackStorage;  // only when the device has no storage service
};

}  // namespace rada
