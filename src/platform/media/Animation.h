#pragma once
// platform/media owns what plays over time: animation players, audio sources and their clips.
//
// A clip-based animation player. Clips play under names; a cross-fade moves the weight from
// the clips that play to a new one over a time. A clip whose wrap mode is Loop, PingPong or
// ClampForever plays until another is played; any other plays for its length and stops.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"

namespace rada {

class Animation : public Component {
  RADA_COMPONENT(Animation)

 public:
  AssetRef<AnimationClip> clip;  // the default clip
  bool playAutomatically = true;
  std::vector<AssetRef<AnimationClip>> clips;  // playable under their own names

  // Seconds a cross-fade takes when the caller gives no time.
  static constexpr float kDefaultFadeLength = 0.3f;

  template <class Visit>
  void Fields(Visit& v) {
    v("clip", clip, kPublic);
    v("playAutomatically", playAutomatically, kPublic);
    v("clips", clips, kPublic);
  }

  // Adds a clip under a name; a clip already under that name is replaced, and if it was
  // playing the new one plays on from the same time. An empty clip is ignored.
  void AddClip(AssetRef<AnimationClip> newClip, std::string name);
  // Fades the named clip in and every other clip out over fadeLength seconds. A clip that is
  // already playing goes on from where it is; otherwise it starts from its beginning. An
  // unknown name logs a warning and changes nothing.
  void CrossFade(std::string name, float fadeLength);
  void CrossFade(std::string name) { CrossFade(std::move(name), kDefaultFadeLength); }
  bool IsPlaying(std::string_view name) const;
  // Any clip plays.
  bool isPlaying() const;
  // The default clip, at once, stopping every other.
  void Play();
  void Play(std::string name);
  void Stop();
  // Seconds into the named clip (0 when it does not play).
  float Time(std::string_view name) const;

  void OnEnable() override;
  void Update() override;

 private:
  struct State {
    std::string name;
    AssetRef<AnimationClip> clip;
    float time = 0;      // seconds since the clip started
    float weight = 0;    // 0..1
    float target = 0;    // the weight a fade moves toward
    float fadeRate = 0;  // weight per second; 0 = jump to target
    bool playing = false;
  };

  void AddDesignerClips();
  State* Find(std::string_view name);
  const State* Find(std::string_view name) const;
  // The state of a clip by name, after taking in the designer's clips; warns when there is none.
  State* FindOrWarn(std::string_view name);
  void StartState(State& s);
  static bool Loops(const AnimationClip& c);

  std::vector<State> states_;
  bool designerClipsAdded_ = false;
};

}  // namespace rada
