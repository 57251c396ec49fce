#pragma once
// Lible, who has to be found and then talks: at start the tutorial line asks for him and his
// pick-up sound waits in the game controller's shared audio source; once the DialogueController
// beside him has finished, the station's next activity (a search) is created.

#include <string>

#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"

namespace rada {

class LibleController : public Component {
  RADA_COMPONENT(LibleController)

 public:
  TemplateRef _prefabToBeInstantiated;           // created when the conversation is over
  AssetRef<AudioClip> _audioClip;                // put into the shared audio source at start, not played
  std::string _searchHint = "Otsi Lible üles!";  // the tutorial line at start

  template <class Visit>
  void Fields(Visit& v) {
    v("_prefabToBeInstantiated", _prefabToBeInstantiated, kPrivate);
    v("_audioClip", _audioClip, kPrivate);
    v("_searchHint", _searchHint, kPrivate);
  }

  void Start() override;
  void CheckSceneData(SceneCheck& check) const override;
  void Update() override;
};

}  // namespace rada
