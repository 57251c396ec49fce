// Characters who talk, in a whole tour scene (game controller, HUD, AR object):
//  - one frame with 1, 10 and 100 characters in view, each in the middle of a spoken line: the
//    time of a frame, and heap allocations (malloc level) per frame in which no line starts;
//  - one frame in which every character starts a new line, for comparison.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "MallocCounter.h"
#include "activities/TalkScene.h"

namespace rada {
namespace {

using talktest::Line;

constexpr float kFrame = tourtest::kDt;

// A scene with `count` characters standing 2 m ahead of the camera, each with a conversation of
// `lines` lines of `lineSeconds` with a voice clip and a bubble.
struct Crowd {
  Crowd(int count, int lines, float lineSeconds) {
    tour.arPrefabManager->_camera = tour.scene.CreateObject("AR Camera")->AddComponent<Camera>();
    auto voice = talktest::Voice("ääs", lineSeconds);
    for (int i = 0; i < count; ++i) {
      GameObject* c = tour.scene.CreateObject("Tegelane " + std::to_string(i));
      c->transform().SetPosition(Vec3(0.01f * static_cast<float>(i % 10), 0, 2 + 0.01f * static_cast<float>(i / 10)));
      c->AddComponent<Animation>();
      c->AddComponent<AudioSource>();
      auto* d = c->AddComponent<DialogueController>();
      for (int l = 0; l < lines; ++l) {
        Line line = talktest::Says("Tere! " + std::to_string(l), lineSeconds, voice);
        line.isReplying = l % 3 == 1;
        d->_dialogues.push_back(line);
      }
      d->_idleAnimation = idle;
      d->_talkingAnimation = talking;
      d->_idleConversationAnimation = listening;
      GameObject* bubble = tour.scene.CreateObject("Mull", c);
      bubble->AddComponent<CanvasGroup>();
      tour.scene.CreateObject("Tekst", bubble)->AddComponent<Text>();
      d->_speechBubble = bubble;
      dialogues.push_back(d);
    }
    tour.scene.trace().SetKeepHistory(false);
    tour.scene.log().SetKeepHistory(false);
    tour.Start();
    tour.Tick(3);  // started, seen, the first line runs
  }
  tourtest::TourScene tour;
  AssetRef<AnimationClip> idle = talktest::Motion("Ootel");
  AssetRef<AnimationClip> talking = talktest::Motion("Räägib");
  AssetRef<AnimationClip> listening = talktest::Motion("Kuulab");
  std::vector<DialogueController*> dialogues;
};

void BM_TalkingFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // One line that outlasts the run: no line starts in the measured frames.
  Crowd crowd(count, 1, 1e9f);
  const long before = bench::MallocCount();
  for (auto _ : state) crowd.tour.scene.Tick(kFrame);
  const long allocations = bench::MallocCount() - before;
  for (const DialogueController* d : crowd.dialogues) {
    if (!d->_isCameraPointedAtCharacter || d->_index != 0) state.SkipWithError("a character is not talking");
  }
  state.counters["mallocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TalkingFrame)->Arg(1)->Arg(10)->Arg(100);

void BM_FrameWhereEveryLineStarts(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // Every line lasts a single frame, so each frame starts a line on every character.
  Crowd crowd(count, 1 << 16, 0.001f);
  for (DialogueController* d : crowd.dialogues) {
    for (Line& l : d->_dialogues) l.audioClip = nullptr;
  }
  const long before = bench::MallocCount();
  for (auto _ : state) crowd.tour.scene.Tick(kFrame);
  const long allocations = bench::MallocCount() - before;
  state.counters["mallocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWhereEveryLineStarts)->Arg(1)->Arg(10)->Arg(100)->Iterations(30000);

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
