#pragma once
// A bang, then the hidden-object activity: counts `_waitTime` down, plays its own audio source
// when it reaches 0, and a second later switches on the SearchItemEnvironment beside it.

#include "platform/scene/Component.h"

namespace rada {

class ViruTaluController : public Component {
  RADA_COMPONENT(ViruTaluController)

 public:
  float _waitTime = 0;  // seconds until the bang; keeps counting below 0
  bool _playedBang = false;

  template <class Visit>
  void Fields(Visit& v) {
    v("_waitTime", _waitTime, kPrivate);
    v("_playedBang", _playedBang, kPrivate);
  }

  void Start() override;
  void CheckSceneData(SceneCheck& check) const override;
  void Update() override;
};

}  // namespace rada
