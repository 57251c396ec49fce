#pragma once
// Toots's father: once the camera finds him, the DialogueController beside him starts talking;
// when his first voice line is over the HUD shows `_dialogue` for 12 s, and then the station's
// activity ends, however many lines he still has.

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace rada {

class ARPrefabManager;
class UIController;

class TootsiIsaBehaviour : public Component {
  RADA_COMPONENT(TootsiIsaBehaviour)

 public:
  static constexpr float kReplyTime = 12;  // seconds `_dialogue` stays before the activity ends

  Ref<ARPrefabManager> _arPrefabManager;
  Ref<UIController> _UI;
  std::string _tutorialText;                           // when set: only shown, nothing else happens
  std::string _dialogue;                               // shown in the location info box after the first voice line
  std::string _lookHint = "Vaata päris veski poole!";  // the tutorial line at start
  bool _isTalking = false;
  bool _isReplying = false;
  float _conversationLength = -1;  // seconds left of the current phase

  template <class Visit>
  void Fields(Visit& v) {
    v("_arPrefabManager", _arPrefabManager, kPrivate);
    v("_UI", _UI, kPrivate);
    v("_tutorialText", _tutorialText, kPrivate);
    v("_dialogue", _dialogue, kPrivate);
    v("_lookHint", _lookHint, kPrivate);
    v("_isTalking", _isTalking, kPrivate);
    v("_isReplying", _isReplying, kPrivate);
    v("_conversationLength", _conversationLength, kPrivate);
  }

  void Start() override;
  void CheckSceneData(SceneCheck& check) const override;
  void Update() override;

 private:
  // The length of the first line's voice clip; 0 with a warning when there is none.
  float FirstLineLength();
  UIController& UI() const;
};

}  // namespace rada
