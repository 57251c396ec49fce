#pragma once
// A tour scene with one talking character in it: the character object carries an animation
// player, an audio source and a DialogueController, with a speech bubble (a canvas group with a
// text child) above it. The AR camera stands at the origin looking along +z.

#include <string>
#include <vector>

#include "activities/DialogueController.h"
#include "platform/scene/Camera.h"
#include "tour/TourScene.h"

namespace rada::talktest {

using Line = DialogueController::Dialogue;

inline AssetRef<AudioClip> Voice(const std::string& name, float length) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->length = length;
  return clip;
}

inline AssetRef<AnimationClip> Motion(const std::string& name, WrapMode mode = WrapMode::Default) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->length = 1;
  clip->wrapMode = mode;
  return clip;
}

inline Line Says(std::string text, float duration, AssetRef<AudioClip> voice = nullptr) {
  Line l;
  l.text = std::move(text);
  l.duration = duration;
  l.audioClip = std::move(voice);
  return l;
}

inline Line Replies(std::string text, float duration) {
  Line l = Says(std::move(text), duration);
  l.isReplying = true;
  return l;
}

class TalkScene {
 public:
  // Where a point at viewport (x, y) lies `depth` metres in front of the camera.
  Vec3 AtViewport(float x, float y, float depth = 2) const {
    const Ray r = camera->ScreenPointToRay(
        Vec2(x * static_cast<float>(camera->pixelWidth), y * static_cast<float>(camera->pixelHeight)));
    return r.GetPoint(depth / glm::dot(r.direction, Vec3(0, 0, 1)));
  }

  explicit TalkScene(std::vector<Line> lines, bool withBubble = true) {
    GameObject* cameraObject = tour.scene.CreateObject("AR Camera");
    camera = cameraObject->AddComponent<Camera>();
    tour.arPrefabManager->_camera = camera;

    character = tour.scene.CreateObject("Lible");
    character->transform().SetPosition(kBehind);
    animation = character->AddComponent<Animation>();
    audio = character->AddComponent<AudioSource>();
    dialogue = character->AddComponent<DialogueController>();
    dialogue->_dialogues = std::move(lines);
    dialogue->_idleAnimation = idle;
    dialogue->_talkingAnimation = talking;
    dialogue->_idleConversationAnimation = listening;
    if (withBubble) {
      GameObject* bubbleObject = tour.scene.CreateObject("Mull", character);
      bubble = bubbleObject->AddComponent<CanvasGroup>();
      bubble->alpha = 0.3f;
      bubbleText = tour.scene.CreateObject("Tekst", bubbleObject)->AddComponent<Text>();
      dialogue->_speechBubble = bubbleObject;
    }
  }

  void Start() { tour.Start(); }
  void Tick(int frames = 1) { tour.Tick(frames); }
  // Puts the character in the middle of the view and runs the frame that sees it.
  void Show() {
    character->transform().SetPosition(Vec3(0, 0, 2));
    Tick();
  }
  void RunUntilFinished(int maxFrames = 30 * 60) {
    for (int i = 0; i < maxFrames && dialogue->enabled(); ++i) Tick();
  }

  // Runs frames until the n-th line (from 1) has started.
  void TickUntilLine(size_t n, int maxFrames = 30 * 60) {
    for (int i = 0; i < maxFrames && Traces("Lible:").size() < n; ++i) Tick();
  }

  bool Logged(const std::string& text) { return tour.scene.log().Contains(text); }
  // Trace lines that start with `prefix`, and when they were written.
  std::vector<LogLine> Traces(const std::string& prefix) {
    std::vector<LogLine> out;
    for (const LogLine& l : tour.scene.trace().lines()) {
      if (l.text.rfind(prefix, 0) == 0) out.push_back(l);
    }
    return out;
  }
  std::string Tutorial() { return tour.PanelText("TutorialText"); }
  bool TutorialShown() { return tour.PanelShown("TutorialText"); }

  static constexpr Vec3 kBehind{0, 0, -2};

  tourtest::TourScene tour;
  Camera* camera = nullptr;
  GameObject* character = nullptr;
  Animation* animation = nullptr;
  AudioSource* audio = nullptr;
  DialogueController* dialogue = nullptr;
  CanvasGroup* bubble = nullptr;
  Text* bubbleText = nullptr;
  AssetRef<AnimationClip> idle = Motion("Ootel");
  AssetRef<AnimationClip> talking = Motion("Räägib");
  AssetRef<AnimationClip> listening = Motion("Kuulab");
};

}  // namespace rada::talktest
