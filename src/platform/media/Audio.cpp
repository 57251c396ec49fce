/*
 * Keeps one clock for the main clip and a countdown for each one-shot, both moved on by Update.
 * Play restarts the clock and PlayOneShot adds a countdown without touching it, while Stop clears
 * both.
 */
#include "platform/media/Audio.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(AudioSource)

void AudioSource::Trace(const AudioClip& c) const {
  if (gameObject() == nullptr) return;
  scene().trace().Log(fmt::format("audio {}: play {} ({:.2f} s)", gameObject()->name(), c.name, c.length));
}

void AudioSource::Play() {
  if (!clip) return;
  playingClip_ = clip;
  time_ = 0;
  playing_ = true;
  Trace(*clip);
}

void AudioSource::Stop() {
  playing_ = false;
  playingClip_.reset();
  time_ = 0;
  oneShotsLeft_.clear();
}

void AudioSource::PlayOneShot(AssetRef<AudioClip> oneShot) {
  if (!oneShot) return;
  // Only the length is kept, so a one-shot counts down without holding its clip.
  oneShotsLeft_.push_back(oneShot->length);
  Trace(*oneShot);
}

bool AudioSource::isPlaying() const { return playing_ || !oneShotsLeft_.empty(); }

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::Update() {
  const float dt = DeltaTime();
  if (playing_) {
    time_ += dt;
    // The playing clip is the one Play started: a clip assigned since waits for the next Play.
    const float length = playingClip_ ? playingClip_->length : 0;
    if (time_ >= length) {
      if (loop && length > 0) {
        // Drops all whole lengths at once, so a frame longer than the clip still lands inside it:
        // with a 2 s clip, 5 s becomes 1 s.
        time_ -= length * static_cast<float>(static_cast<int>(time_ / length));
      } else {
        playing_ = false;
        time_ = 0;
      }
    }
  }
  for (float& left : oneShotsLeft_) left -= dt;
  std::erase_if(oneShotsLeft_, [](float left) { return left <= 0; });
}

}  // namespace rada
