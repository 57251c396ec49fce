#include "activities/ViruTaluController.h"

#include "activities/SearchItemEnvironment.h"
#include "platform/media/Audio.h"
#include "platform/scene/SceneCheck.h"

namespace rada {

RADA_COMPONENT_IMPL(ViruTaluController)

namespace {

// The count at which the search starts: one second after the bang.
constexpr float kSearchAt = -1;

}  // namespace

// The bang is its own audio source; the search it starts sits beside it.
void ViruTaluController::CheckSceneData(SceneCheck& check) const {
  check.NeedsBeside<AudioSource>();
  check.NeedsBeside<SearchItemEnvironment>();
}

void ViruTaluController::Start() {
  if (auto* search = GetComponent<SearchItemEnvironment>()) search->SetEnabled(false);
}

void ViruTaluController::Update() {
  _waitTime -= DeltaTime();
  if (_waitTime <= 0 && !_playedBang) {
    if (auto* audio = GetComponent<AudioSource>()) audio->Play();
    _playedBang = true;
    return;
  }
  if (_waitTime > kSearchAt) return;
  if (auto* search = GetComponent<SearchItemEnvironment>()) search->SetEnabled(true);
  SetEnabled(false);
}

}  // namespace rada
