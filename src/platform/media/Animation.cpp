/*
 * Keeps a list of named states, each with a clock and a weight, and moves them on by the frame's
 * time. Play and CrossFade choose a target state and set weights, targets and fade rates; Update
 * then carries these out and ends states that have faded out or run their length. The designer's
 * clips join the list late, before the first lookup that may start a clip, so those paths go
 * through AddDesignerClips.
 */
#include "platform/media/Animation.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(Animation)

bool Animation::Loops(const AnimationClip& c) {
  switch (c.wrapMode) {
    case WrapMode::Loop:
    case WrapMode::PingPong:
    case WrapMode::ClampForever:
      return true;
    case WrapMode::Default:
    case WrapMode::Once:
      return false;
  }
  // Reached only when wrapMode holds a number that names no enumerator; such a clip plays once and
  // ends.
  return false;
}

void Animation::AddDesignerClips() {
  // The designer's clips are playable under their own names from the first call on, even
  // when a caller reaches this player before it has come alive.
  if (designerClipsAdded_) return;
  designerClipsAdded_ = true;
  for (const auto& c : clips) {
    // The first clip of a name wins, so a default clip that is also listed in clips gets one
    // state, not two.
    if (c && Find(c->name) == nullptr) states_.push_back(State{c->name, c});
  }
  if (clip && Find(clip->name) == nullptr) states_.push_back(State{clip->name, clip});
}

// The result points into states_, so it holds only until the next push_back there.
Animation::State* Animation::Find(std::string_view name) {
  auto it = std::find_if(states_.begin(), states_.end(), [&](const State& s) { return s.name == name; });
  return it != states_.end() ? &*it : nullptr;
}

const Animation::State* Animation::Find(std::string_view name) const {
  auto it = std::find_if(states_.begin(), states_.end(), [&](const State& s) { return s.name == name; });
  return it != states_.end() ? &*it : nullptr;
}

void Animation::AddClip(AssetRef<AnimationClip> newClip, std::string name) {
  AddDesignerClips();
  if (!newClip) return;
  if (State* s = Find(name)) {
    s->clip = std::move(newClip);
    return;
  }
  states_.push_back(State{std::move(name), std::move(newClip)});
}

// Sets only the clock and the playing flag; weight, target and fade rate are the caller's to set.
// The clip is never null here, since empty clips are kept out of states_.
void Animation::StartState(State& s) {
  s.time = 0;
  s.playing = true;
  if (gameObject() == nullptr) return;
  scene().trace().Log(fmt::format("animation {}: play {} ({:.2f} s)", gameObject()->name(), s.name, s.clip->length));
}

Animation::State* Animation::FindOrWarn(std::string_view name) {
  AddDesignerClips();
  State* s = Find(name);
  if (s == nullptr && gameObject() != nullptr) {
    Debug().Warning(fmt::format("Animation {}: no clip named {}", gameObject()->name(), name));
  }
  return s;
}

void Animation::CrossFade(std::string name, float fadeLength) {
  State* target = FindOrWarn(name);
  if (target == nullptr) return;
  // A fade of no length (or a NaN from bad data) is a cut.
  const bool cut = !(fadeLength > 0);
  for (State& s : states_) {
    if (&s == target) continue;
    if (!s.playing) continue;
    s.target = 0;
    // A fade of 0.5 s gives a rate of 2 per second: a full weight is gone after 0.5 s, a weight of
    // 0.5 already after 0.25 s.
    s.fadeRate = cut ? 0 : 1 / fadeLength;
    // Ended here rather than left to Update, so that IsPlaying is false for these clips as soon as
    // the call returns.
    if (cut) {
      s.weight = 0;
      s.playing = false;
      s.time = 0;
    }
  }
  // A target that still plays, even one fading out, keeps its weight as well as its time and turns
  // back toward 1.
  if (!target->playing) {
    target->weight = 0;
    StartState(*target);
  }
  target->target = 1;
  target->fadeRate = cut ? 0 : 1 / fadeLength;
  if (cut) target->weight = 1;
}

bool Animation::IsPlaying(std::string_view name) const {
  const State* s = Find(name);
  return s != nullptr && s->playing;
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.playing; });
}

void Animation::Play() {
  AddDesignerClips();
  if (!clip) return;
  Play(clip->name);
}

void Animation::Play(std::string name) {
  State* target = FindOrWarn(name);
  if (target == nullptr) return;
  for (State& s : states_) {
    if (&s == target) continue;
    // Target and fade rate may stay stale: Update skips stopped states, and both ways of starting
    // a clip set them anew.
    s.playing = false;
    s.weight = 0;
    s.time = 0;
  }
  if (!target->playing) StartState(*target);
  target->weight = 1;
  target->target = 1;
  target->fadeRate = 0;
}

void Animation::Stop() {
  for (State& s : states_) {
    s.playing = false;
    s.weight = 0;
    s.target = 0;
    s.time = 0;
  }
}

float Animation::Time(std::string_view name) const {
  const State* s = Find(name);
  return s != nullptr && s->playing ? s->time : 0;
}

void Animation::OnEnable() {
  AddDesignerClips();
  // A clip that a caller started before this step is not cut off by the default one.
  if (playAutomatically && clip && !isPlaying()) Play();
}

void Animation::Update() {
  const float dt = DeltaTime();
  for (State& s : states_) {
    if (!s.playing) continue;
    s.time += dt;
    if (s.fadeRate > 0) {
      const float step = s.fadeRate * dt;
      // The clamp stops the weight at its target: at rate 2 and a frame of 0.1 s, 0.9 goes to 1,
      // not 1.1.
      s.weight = s.weight < s.target ? std::min(s.target, s.weight + step) : std::max(s.target, s.weight - step);
    } else {
      s.weight = s.target;
    }
    // The test of the target keeps a clip that is only starting to fade in from weight 0 from
    // ending.
    const bool fadedOut = s.target == 0 && s.weight <= 0;
    const bool ended = !Loops(*s.clip) && s.time >= s.clip->length;
    if (fadedOut || ended) {
      s.playing = false;
      s.weight = 0;
      s.time = 0;
    }
  }
}

}  // namespace rada
