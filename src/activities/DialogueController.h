#pragma once
// A character that talks. It waits until the camera points at it, then plays its conversation
// line by line: the line's voice, its text in the speech bubble above the character (or, for a
// reply of the player's own figure, in the HUD's tutorial line) and a talking or listening
// animation. After the last line the character idles, the component switches itself off and,
// unless told otherwise, the station's activity is over. Others read the enabled flag as "the
// conversation still runs".

#include <string>
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"
#include "platform/scene/Math.h"

namespace rada {

class GameObject;
class Text;
class CanvasGroup;
class UIController;
class ARPrefabManager;
class Animation;
class AudioSource;

class DialogueController : public Component {
  RADA_COMPONENT(DialogueController)

 public:
  // One line of a conversation.
  struct Dialogue {
    std::string text;  // empty: the text shown stays
    AssetRef<AudioClip> audioClip;
    // Seconds the line stays. With audio, a value below 1 becomes the clip's length when the
    // line starts, and is stored back.
    float duration = 0;
    bool isReplying = false;       // the player's figure replies: tutorial line, the character listens
    AssetRef<AnimationClip> clip;  // replaces the talking or listening loop for this line

    template <class Visit>
    void Fields(Visit& v) {
      v("text", text, kPublic);
      v("audioClip", audioClip, kPublic);
      v("duration", duration, kPublic);
      v("isReplying", isReplying, kPublic);
      v("clip", clip, kPublic);
    }
  };

  // The band of the camera test: viewport x within 0.2..0.8, y within -0.5..1.5, in front.
  static constexpr Vec3 kViewportMargin{-0.2f, 0.5f, 0.0f};
  static constexpr float kFadeInRate = 6;    // per second: opaque after 1/6 s
  static constexpr float kFadeOutRate = -4;  // per second: transparent after 0.25 s

  Ref<GameObject> _speechBubble;  // carries a canvas group; its child 0 carries the text
  Ref<Text> _textController;
  Ref<CanvasGroup> _canvasGroup;
  Ref<UIController> _UI;
  Ref<ARPrefabManager> _arPrefabManager;
  Ref<Animation> _animationController;
  Ref<AudioSource> _audioSource;
  std::vector<Dialogue> _dialogues;
  AssetRef<AnimationClip> _idleAnimation;
  AssetRef<AnimationClip> _idleConversationAnimation;
  AssetRef<AnimationClip> _talkingAnimation;
  bool _shouldEndLocationActivity = true;
  int32_t _index = -1;  // -1: not started; the number of lines: finished
  float _elapsedTime = 0;
  float _speechBubbleFade = 1;
  bool _isSpeechBubbleShown = true;
  bool _isCameraPointedAtCharacter = false;

  template <class Visit>
  void Fields(Visit& v) {
    v("_speechBubble", _speechBubble, kPrivate);
    v("_textController", _textController, kPrivate);
    v("_canvasGroup", _canvasGroup, kPrivate);
    v("_UI", _UI, kPrivate);
    v("_arPrefabManager", _arPrefabManager, kPrivate);
    v("_animationController", _animationController, kPrivate);
    v("_audioSource", _audioSource, kPrivate);
    v("_dialogues", _dialogues, kPublic);
    v("_idleAnimation", _idleAnimation, kPrivate);
    v("_idleConversationAnimation", _idleConversationAnimation, kPrivate);
    v("_talkingAnimation", _talkingAnimation, kPrivate);
    v("_shouldEndLocationActivity", _shouldEndLocationActivity, kPrivate);
    v("_index", _index, kPrivate);
    v("_elapsedTime", _elapsedTime, kPrivate);
    v("_speechBubbleFade", _speechBubbleFade, kPrivate);
    v("_isSpeechBubbleShown", _isSpeechBubbleShown, kPrivate);
    v("_isCameraPointedAtCharacter", _isCameraPointedAtCharacter, kPrivate);
  }

  void Start() override;
  void CheckSceneData(SceneCheck& check) const override;
  void Update() override;

  // The conversation becomes exactly this one line, not yet started. Meant for a conversation
  // that has not begun (the monologue sets it on the avatar's template before placing it).
  void OverrideDialogue(Dialogue newDialogue);

 private:
  void UpdateDialogue();
  void UpdateAnimation(const AssetRef<AnimationClip>& clip, bool loop);
  void FadeSpeechBubble();
  void ToggleSpeechBubble(bool isShown);
  void Finish();
  void TraceLine(const Dialogue& line) const;
};

}  // namespace rada
