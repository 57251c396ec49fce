#include "tour/Store.h"

#include <algorithm>
#include <cstdint>

#include "ar/ImageDetection.h"
#include "platform/device/Storage.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/JsonFields.h"
#include "platform/scene/Scene.h"
#include "tour/LocationNavigationHandler.h"
#include "tour/Timer.h"

namespace rada {

RADA_COMPONENT_IMPL(Store)

namespace {

template <class T>
T* FindOnGameController(Scene& scene) {
  GameObject* controller = scene.FindWithTag("GameController");
  return controller != nullptr ? controller->GetComponent<T>() : nullptr;
}

}  // namespace

IStorage& Store::storage() {
  if (IStorage* s = scene().services().storage) return *s;
  // A scene without a storage service (a bare test scene) keeps its files under the data path.
  if (!_fallbackStorage) _fallbackStorage = std::make_shared<FileStorage>(scene().persistentDataPath());
  return *_fallbackStorage;
}

void Store::OnEnable() {
  std::string folder = scene().persistentDataPath();
  if (folder.empty() && scene().services().storage != nullptr)
    folder = scene().services().storage->persistentDataPath();
  _saveFilePath = folder + "/" + kFileName;
  Debug().Log("Savedata location: " + _saveFilePath);
}

const std::type_info* Store::StartsAfter() const { return &typeid(LocationNavigationHandler); }

bool Store::HasRoute() {
  auto* navigation = FindOnGameController<LocationNavigationHandler>(scene());
  if (navigation == nullptr || !navigation->activeLocations.empty()) return true;
  if (!_warnedNoRoute) {
    _warnedNoRoute = true;
    Debug().Warning("The route is empty: the game cannot start, and the save file " + _saveFilePath +
                    " is kept as it is");
  }
  return false;
}

void Store::Start() {
  LoadState();
  _hasLoaded = true;
  // Without a route there is no station to resume at; a step now would end or break the game
  // and a save would overwrite the player's progress.
  if (!HasRoute()) return;
  if (auto* navigation = GetComponent<LocationNavigationHandler>()) navigation->NavigateToNextDestination(true);
  // At the start point only the start marker may start the game.
  if (GameObject* ar = scene().FindWithTag("AR")) {
    if (auto* detection = ar->GetComponent<ImageDetection>()) detection->_canGameStart = currentLocationIndex > 1;
  }
}

void Store::OnApplicationQuit() { SaveState(); }

void Store::ReadSaveFile() {
  IStorage& files = storage();
  if (!files.Exists(_saveFilePath)) {
    Debug().Log("No savedata to deserialize");
    return;
  }
  const std::optional<uint64_t> size = files.FileSize(_saveFilePath);
  if (size && *size > kMaxFileSize) {
    MoveAside("is " + std::to_string(*size) + " bytes, more than a save file can be (" + std::to_string(kMaxFileSize) +
              ")");
    return;
  }
  std::string text;
  try {
    text = files.ReadAllText(_saveFilePath);
  } catch (const StorageError& e) {
    MoveAside(std::string("cannot be read (") + e.what() + ")");
    return;
  }
  if (text.size() > kMaxFileSize) {
    MoveAside("is more than " + std::to_string(kMaxFileSize) + " bytes");
    return;
  }
  try {
    ReadPublicFieldsJson(*this, text);
  } catch (const JsonFieldsError& e) {
    MoveAside(std::string("is not a usable save (") + e.what() + ")");
    return;
  }
  Debug().Log("LOADED: " + text);
}

void Store::MoveAside(const std::string& why) {
  const std::string bad = _saveFilePath + ".bad";
  Debug().Warning("Save file " + _saveFilePath + " " + why + "; moved it to " + bad + " and starting a new game");
  try {
    storage().Move(_saveFilePath, bad);
  } catch (const StorageError& e) {
    Debug().Warning(std::string("Could not move the save file aside: ") + e.what());
  }
}

void Store::LoadState() {
  // The scene's values, to fall back on when the file turns out to be unusable.
  const std::string sceneValues = WritePublicFieldsJson(*this);
  ReadSaveFile();

  auto* timer = FindOnGameController<Timer>(scene());
  auto* navigation = FindOnGameController<LocationNavigationHandler>(scene());
  if (navigation != nullptr && !navigation->activeLocations.empty()) {
    const auto stations = static_cast<int64_t>(navigation->activeLocations.size());
    // N + 1 means the last station was done; anything beyond comes from a longer route.
    if (currentLocationIndex > stations + 1) {
      Debug().Warning("Save file " + _saveFilePath + " names station " + std::to_string(currentLocationIndex) +
                      " but the route has " + std::to_string(stations) + "; starting a new game");
      ReadPublicFieldsJson(*this, sceneValues);
    }
  }

  if (timer != nullptr) {
    TrySave(timer->_totalElapsedTime, totalElapsedTime);
    TrySave(timer->_timeSpentNavigatingSlow, timeSpentNavigatingSlow);
    TrySave(timer->_timeSpentNavigatingFast, timeSpentNavigationFast);
    TrySave(timer->_timeSpentAtLocations, timeSpentAtLocations);
    TrySave(timer->_timeSpentInGame, timeSpentInGame);
    TrySave(timer->_currentlyDoing, currentlyDoing);
    TrySave(timer->_inAHaste, inAHaste);
    TrySave(timer->_penalty, penalty);
    TrySave(timer->_metersWalked, metersWalked);
  }
  if (navigation != nullptr) {
    // The start's navigation step adds one again, making the saved station current once more.
    // Any number below 1 resumes at station 1; computed wide so that the lowest integer cannot
    // wrap round to the highest.
    TrySave(navigation->currentLocationIndex,
            static_cast<int32_t>(std::max<int64_t>(int64_t{currentLocationIndex} - 1, -1)));
    TrySave(navigation->currentlyAtLocation, currentlyAtLocation);
  }
}

void Store::SaveState() {
  if (!_hasLoaded) return;
  if (hasGameEnded) {
    Reset();
    return;
  }
  if (!HasRoute()) return;
  if (auto* timer = FindOnGameController<Timer>(scene())) {
    TrySave(totalElapsedTime, timer->_totalElapsedTime);
    TrySave(timeSpentNavigatingSlow, timer->_timeSpentNavigatingSlow);
    TrySave(timeSpentNavigationFast, timer->_timeSpentNavigatingFast);
    TrySave(timeSpentAtLocations, timer->_timeSpentAtLocations);
    TrySave(timeSpentInGame, timer->_timeSpentInGame);
    TrySave(currentlyDoing, timer->_currentlyDoing);
    TrySave(inAHaste, timer->_inAHaste);
    TrySave(penalty, timer->_penalty);
    TrySave(metersWalked, timer->_metersWalked);
  }
  if (auto* navigation = FindOnGameController<LocationNavigationHandler>(scene())) {
    TrySave(currentLocationIndex, navigation->currentLocationIndex);
    TrySave(currentlyAtLocation, navigation->currentlyAtLocation);
  }

  std::vector<std::string> nonFinite;
  const std::string text = WritePublicFieldsJson(*this, &nonFinite);
  for (const std::string& key : nonFinite) {
    Debug().Warning("Save field " + key + " is not a finite number; saved as 0");
  }
  IStorage& files = storage();
  try {
    const bool creating = !files.Exists(_saveFilePath);
    if (creating) Debug().Log(_saveFilePath);
    // The write creates the file through a temporary one, so an empty save file never exists;
    // the file is reported created once it is there.
    files.WriteAllText(_saveFilePath, text);
    if (creating) Debug().Log("Created a save file at " + _saveFilePath);
  } catch (const StorageError& e) {
    Debug().Warning(std::string("Progress not saved: ") + e.what());
  }
}

void Store::Reset() {
  IStorage& files = storage();
  try {
    if (files.Exists(_saveFilePath)) files.Delete(_saveFilePath);
    // A write cut short by a crash can leave its temporary file behind.
    const std::string temp = FileStorage::TempPathFor(_saveFilePath);
    if (files.Exists(temp)) files.Delete(temp);
  } catch (const StorageError& e) {
    Debug().Warning(std::string("Could not delete the save file: ") + e.what());
  }
}

}  // namespace rada
