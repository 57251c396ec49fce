#pragma once
// Audio sources. Nothing is heard on the desktop; a source plays for its clip's length and a
// trace line records each start.

#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"

namespace rada {

class AudioSource : public Component {
  RADA_COMPONENT(AudioSource)

 public:
  AssetRef<AudioClip> clip;
  // Off unless the designer asks: a shared source holding a sound for later must stay quiet.
  bool playOnAwake = false;
  bool loop = false;
  float volume = 1;  // 0..1

  template <class Visit>
  void Fields(Visit& v) {
    v("clip", clip, kPublic);
    v("playOnAwake", playOnAwake, kPublic);
    v("loop", loop, kPublic);
    v("volume", volume, kPublic);
  }

  // Plays clip from its start, cutting off what this source played before (one-shots go on).
  // Without a clip nothing plays.
  void Play();
  void Stop();
  // Plays a clip once beside whatever plays; Stop ends it too.
  void PlayOneShot(AssetRef<AudioClip> oneShot);
  // The clip (or a one-shot) is still within its length; a looping clip plays until stopped.
  bool isPlaying() const;
  // Seconds into the main clip.
  float time() const { return time_; }

  void OnEnable() override;
  void Update() override;

 private:
  void Trace(const AudioClip& c) const;

  AssetRef<AudioClip> playingClip_;
  float time_ = 0;
  bool playing_ = false;
  std::vector<float> oneShotsLeft_;  // seconds each one-shot still plays
};

}  // namespace rada
