/*
 * Plays a character's conversation line by line, starting when the camera first has the character
 * in view. Update waits for that sighting, then fades the bubble and counts time until the line's
 * duration is over; UpdateDialogue moves to the next line or, past the last, calls Finish. The
 * state is held in _index: -1 before the first line, the line's position while it runs, and the
 * number of lines once finished.
 */
#include "activities/DialogueController.h"

#include <fmt/format.h>

#include <algorithm>

#include "ar/ARPrefabManager.h"
#include "platform/media/Animation.h"
#include "platform/media/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneCheck.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "tour/GameEventHandler.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(DialogueController)

// A character speaks through the animation player and the audio source on its own object.
void DialogueController::CheckSceneData(SceneCheck& check) const {
  check.NeedsBeside<Animation>();
  check.NeedsBeside<AudioSource>();
}

// The animation player must be looked up before the idle animation is requested at the end, or
// nothing would play. The bubble's text is expected on its first child.
void DialogueController::Start() {
  _animationController = GetComponent<Animation>();
  if (GameObject* canvas = scene().FindWithTag("Canvas")) _UI = canvas->GetComponent<UIController>();
  if (GameObject* ar = scene().FindWithTag("AR")) _arPrefabManager = ar->GetComponent<ARPrefabManager>();
  _audioSource = GetComponent<AudioSource>();
  if (GameObject* bubble = _speechBubble.get()) {
    GameObject* first = bubble->GetChild(0);
    _textController = first != nullptr ? first->GetComponent<Text>() : nullptr;
    _canvasGroup = bubble->GetComponent<CanvasGroup>();
  }
  UpdateAnimation(_idleAnimation, true);
}

void DialogueController::Update() {
  if (!_isCameraPointedAtCharacter) {
    ARPrefabManager* ar = _arPrefabManager.get();
    if (ar == nullptr || !ar->CheckIfObjectInCameraViewport(transform().position(), kViewportMargin)) return;
    Debug().Log("Located gameObject " + gameObject()->name());
    if (UIController* ui = _UI.get()) {
      // Both texts go off before UpdateDialogue runs, because a first line that is a reply turns
      // the tutorial text on again.
      ui->ToggleLocationText(false);
      ui->ToggleTutorialText(false);
    }
    _isCameraPointedAtCharacter = true;
    UpdateDialogue();
    return;
  }
  // A conversation replaced after the sighting starts at its first line.
  if (_index < 0) {
    UpdateDialogue();
    return;
  }
  const auto index = static_cast<size_t>(_index);
  if (index >= _dialogues.size()) {
    // One that has run to its end and is switched on again stays finished, and says so by
    // switching off again: whoever waits for its end would otherwise wait for ever. The
    // station's activity was ended the first time.
    SetEnabled(false);
    return;
  }
  FadeSpeechBubble();
  _elapsedTime += DeltaTime();
  // Time past the duration is dropped, not carried over: with frames of 0.3 s, a 2 s line ends at
  // 2.1 s and the next starts from 0. At most one line ends per frame.
  if (_elapsedTime >= _dialogues[index].duration) UpdateDialogue();
}

// Leaves the sighting flag alone: a character already seen starts the new line on the next Update,
// an unseen one still waits for the camera. The enabled state is not touched either.
void DialogueController::OverrideDialogue(Dialogue newDialogue) {
  _dialogues.assign(1, std::move(newDialogue));
  _index = -1;
}

void DialogueController::UpdateDialogue() {
  _index += 1;
  _elapsedTime = 0;
  // With no lines at all, the first call gets here with _index 0 and finishes at once.
  if (_index >= static_cast<int32_t>(_dialogues.size())) {
    Finish();
    return;
  }
  Dialogue& line = _dialogues[static_cast<size_t>(_index)];
  if (line.audioClip) {
    if (AudioSource* audio = _audioSource.get()) {
      audio->clip = line.audioClip;
      audio->Play();
    }
    // A duration under one second gives way to the clip's length: 0 with a 4.2 s clip becomes 4.2,
    // while 1.0 stays. The result is kept in the stored line, and is set before TraceLine so that
    // the log shows the time really used.
    if (line.duration < 1.0f) line.duration = line.audioClip->length;
  }
  TraceLine(line);
  const bool ownClip = line.clip != nullptr;
  if (ownClip) UpdateAnimation(line.clip, false);
  // A reply is shown in the UI's tutorial text with the bubble off; the character's own words go
  // into the bubble. The line's own animation, if it has one, takes the place of the looping
  // default in both cases.
  if (line.isReplying) {
    ToggleSpeechBubble(false);
    if (!line.text.empty() && _UI) _UI->SetTutorialText(line.text);
    if (!ownClip) UpdateAnimation(_idleConversationAnimation, true);
  } else {
    ToggleSpeechBubble(true);
    if (_textController && !line.text.empty()) _textController->text = line.text;
    if (!ownClip) UpdateAnimation(_talkingAnimation, true);
  }
}

// Passing false for loop does not reset the wrap mode, so a clip that was looped before still
// loops. The clip is added under its own name first, since CrossFade finds it by that name.
void DialogueController::UpdateAnimation(const AssetRef<AnimationClip>& clip, bool loop) {
  if (!clip) return;
  if (loop) clip->wrapMode = WrapMode::Loop;
  Animation* player = _animationController.get();
  if (player == nullptr) return;
  player->AddClip(clip, clip->name);
  player->CrossFade(clip->name);
}

void DialogueController::FadeSpeechBubble() {
  _speechBubbleFade += DeltaTime() * (_isSpeechBubbleShown ? kFadeInRate : kFadeOutRate);
  // Only the alpha is clamped; the running sum may pass 0 or 1 until ToggleSpeechBubble sets it
  // again.
  if (CanvasGroup* group = _canvasGroup.get()) group->alpha = std::clamp(_speechBubbleFade, 0.0f, 1.0f);
}

void DialogueController::ToggleSpeechBubble(bool isShown) {
  _isSpeechBubbleShown = isShown;
  // The fade restarts from the opposite end, so a second spoken line in a row fades in anew.
  _speechBubbleFade = isShown ? 0.0f : 1.0f;
  if (_UI) _UI->ToggleTutorialText(!isShown);
}

void DialogueController::Finish() {
  SetEnabled(false);
  UpdateAnimation(_idleAnimation, true);
  if (_shouldEndLocationActivity) {
    GameObject* controller = scene().FindWithTag("GameController");
    if (auto* events = controller != nullptr ? controller->GetComponent<GameEventHandler>() : nullptr) {
      events->EndLocationActivity();
    }
  }
  // Update no longer reaches the fade once the lines are over, so the bubble is hidden outright
  // here.
  if (CanvasGroup* group = _canvasGroup.get()) group->alpha = 0;
}

void DialogueController::TraceLine(const Dialogue& line) const {
  // A designer following a conversation sees each line as it starts, with how long it stays.
  const std::string& shown = line.text.empty() ? std::string("…") : line.text;
  scene().trace().Log(fmt::format("{}: {} «{}» ({:.1f} s)", gameObject()->name(),
                                  line.isReplying ? "hears the reply" : "says", shown, line.duration));
}

}  // namespace rada
