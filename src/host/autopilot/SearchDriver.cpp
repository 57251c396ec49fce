#include "host/autopilot/SearchDriver.h"

#include "activities/SearchItemEnvironment.h"
#include "loader/Json.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/GameObject.h"

namespace rada {

namespace {

constexpr double kRetrySeconds = 1;  // a photo that was not saved is tried again this much later
constexpr int kTries = 3;

}  // namespace

bool SearchDriver::Tick(AutopilotHands& hands, Component& component) {
  auto* search = dynamic_cast<SearchItemEnvironment*>(&component);
  return search == nullptr || Play(hands, *search);
}

bool SearchDriver::Play(AutopilotHands& hands, SearchItemEnvironment& search) {
  using GameState = SearchItemEnvironment::GameState;
  // Kept off until its time by another component (a bang first), or over.
  if (!search.enabled()) {
    if (search._state == GameState::Searching) return false;
    if (floor_) hands.Floor(false);
    return true;
  }
  const GameObject* prefab = search._prefabToBeSpawned.prefab.get();
  switch (search._state) {
    case GameState::Searching:
    case GameState::Spawning:
      // The player looks about until they find where the object stands, then at the floor
      // there, where it is put in front of them.
      if (foundAt_ < 0) foundAt_ = hands.session().time() + hands.people().findTime.Draw(hands.Uniform());
      if (hands.session().time() < foundAt_) return false;
      if (!floor_) {
        hands.Note("searching for " + (prefab != nullptr ? prefab->name() : std::string("the object")));
        hands.Floor(true);
        floor_ = true;
      }
      return false;
    case GameState::BeforePicture: {
      if (stepping_) {
        if (!hands.Do("{\"shutter\": true}")) return false;
        stepping_ = false;
        pressedAt_ = hands.session().time();
        ++tries_;
        return false;
      }
      if (tries_ > 0 && hands.session().time() - pressedAt_ < kRetrySeconds) return false;
      if (tries_ == kTries) {
        hands.Note("the photo was not saved; the player gives up on it");
        ++tries_;
      }
      if (tries_ > kTries) return false;
      hands.Note(tries_ == 0 ? "taking a photo" : "taking the photo again");
      stepping_ = true;
      return false;
    }
    case GameState::AfterPicture:
      return false;
    case GameState::WaitingForClick:
      if (prefab == nullptr) return true;
      if (!hands.Do("{\"tap\": {\"on\": " + json::Quote(prefab->name()) + "}}")) return false;
      hands.Note("tapped " + prefab->name());
      return false;
  }
  return false;
}

}  // namespace rada
