/*
 * Waits until the character's position is in the camera's view, starts the conversation beside it,
 * and then times two phases with the one countdown _conversationLength. _isTalking and _isReplying
 * say which phase it is in: first the length of the first voice clip, then kReplyTime with
 * _dialogue on the HUD. After the second phase the station's activity ends and the component
 * switches itself off.
 */
#include "activities/TootsiIsaBehaviour.h"

#include <optional>

#include "activities/DialogueController.h"
#include "ar/ARPrefabManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Required.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneCheck.h"
#include "tour/GameEventHandler.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(TootsiIsaBehaviour)

UIController& TootsiIsaBehaviour::UI() const { return Required(_UI, *this, "_UI"); }

// The father starts the conversation of the character he is.
void TootsiIsaBehaviour::CheckSceneData(SceneCheck& check) const { check.NeedsBeside<DialogueController>(); }

void TootsiIsaBehaviour::Start() {
  if (GameObject* ar = scene().FindWithTag("AR")) _arPrefabManager = ar->GetComponent<ARPrefabManager>();
  if (GameObject* canvas = scene().FindWithTag("Canvas")) _UI = canvas->GetComponent<UIController>();
  if (!_tutorialText.empty()) {
    UI().SetTutorialText(_tutorialText);
    // Switched off here, Update never runs, so this component neither starts the conversation nor
    // ends the activity.
    SetEnabled(false);
    return;
  }
  UI().SetTutorialText(_lookHint);
}

float TootsiIsaBehaviour::FirstLineLength() {
  const auto* dialogue = GetComponent<DialogueController>();
  // An empty conversation is tested before front(), which must not be called on an empty list.
  const AudioClip* voice =
      dialogue != nullptr && !dialogue->_dialogues.empty() ? dialogue->_dialogues.front().audioClip.get() : nullptr;
  if (voice != nullptr) return voice->length;
  Debug().Warning("TootsiIsaBehaviour on " + gameObject()->name() +
                  ": the first line of its conversation has no voice clip; the text follows at once");
  return 0;
}

void TootsiIsaBehaviour::Update() {
  if (!_isTalking) {
    ARPrefabManager& manager = Required(_arPrefabManager, *this, "_arPrefabManager");
    if (!manager.CheckIfObjectInCameraViewport(transform().position(), std::nullopt)) return;
    Debug().Log("Located gameObject " + gameObject()->name());
    if (auto* dialogue = GetComponent<DialogueController>()) dialogue->SetEnabled(true);
    // Without a reply text there is nothing to time: the conversation has been started, and this
    // component steps back without ending the activity.
    if (_dialogue.empty()) {
      SetEnabled(false);
      return;
    }
    _isTalking = true;
    // Falls through into the countdown in the same frame, so a length of 0 shows the text at once.
    _conversationLength = FirstLineLength();
  }
  if (!_isReplying) {
    _conversationLength -= DeltaTime();
    if (_conversationLength > 0) return;
    UI().SetLocationText(_dialogue);
    // Starts afresh from kReplyTime: with a 4 s clip the text appears after about 4 s and the
    // activity ends after about 16 s.
    _conversationLength = kReplyTime;
    _isReplying = true;
    return;
  }
  _conversationLength -= DeltaTime();
  if (_conversationLength > 0) return;
  GameObject* controller = scene().FindWithTag("GameController");
  GameEventHandler* events = controller != nullptr ? controller->GetComponent<GameEventHandler>() : nullptr;
  Required(Ref<GameEventHandler>(events), *this, "the GameEventHandler of \"GameController\"").EndLocationActivity();
  SetEnabled(false);
}

}  // namespace rada
