// Characters who talk, in a whole tour scene (game controller, HUD, AR object):
//  - one frame with 1, 10 and 100 characters in view, each in the middle of a spoken line: the
//    time of a frame, and heap allocations (malloc level) per frame in which no line starts;
//  - one frame in which every character starts a new line, for comparison;
//  - the demo walk of the village tour: heap allocations in its frames during a conversation
//    in which no line starts and nothing is logged.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchFolder.h"
#include "activities/TalkScene.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "tour/Registration.h"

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
  const long before = bench::AllocationCount();
  for (auto _ : state) crowd.tour.scene.Tick(kFrame);
  const long allocations = bench::AllocationCount() - before;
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
  const long before = bench::AllocationCount();
  for (auto _ : state) crowd.tour.scene.Tick(kFrame);
  const long allocations = bench::AllocationCount() - before;
  state.counters["mallocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWhereEveryLineStarts)->Arg(1)->Arg(10)->Arg(100)->Iterations(30000);

// True while some character has been seen and has lines left.
bool SomeoneTalks(Scene& scene) {
  for (const auto& o : scene.objects()) {
    const auto* d = o->GetComponent<DialogueController>();
    if (d != nullptr && d->enabled() && d->_isCameraPointedAtCharacter) return true;
  }
  return false;
}

void BM_DemoWalkConversationFrames(benchmark::State& state) {
  RegisterAllComponents();
  RegisterAllSteps();
  const auto village = std::filesystem::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
  double quietFrames = 0, quietAllocations = 0, lineFrames = 0;
  for (auto _ : state) {
    bench::BenchFolder data("rada-bench-talk-walk");
    RunOptions options;
    options.scene = village;
    options.dataDirectory = data.path();
    ScenarioRunner runner(options, ComponentRegistry::Global());
    bool lineStarted = false;
    size_t logLines = 0;
    long mark = bench::AllocationCount();
    runner.onTrace.Add([&](double, const std::string& text) {
      if (text.find(": says «") != std::string::npos || text.find(": hears the reply «") != std::string::npos)
        lineStarted = true;
    });
    runner.onFrame.Add([&](ScenarioRunner& r) {
      const long allocations = bench::AllocationCount() - mark;
      const size_t lines = r.scene().log().lines().size();
      if (SomeoneTalks(r.scene())) {
        if (lineStarted) {
          ++lineFrames;
        } else if (lines == logLines) {
          ++quietFrames;
          quietAllocations += static_cast<double>(allocations);
        }
      }
      lineStarted = false;
      logLines = lines;
      mark = bench::AllocationCount();
    });
    Scenario scenario = Scenario::LoadFile(village / "demo.scenario.json");
    if (runner.Run(scenario) != RunResult::Completed) {
      state.SkipWithError(runner.failure().c_str());
      break;
    }
  }
  state.counters["quiet_talking_frames"] = quietFrames / static_cast<double>(state.iterations());
  state.counters["mallocs_per_quiet_frame"] = quietFrames > 0 ? quietAllocations / quietFrames : 0;
  state.counters["line_start_frames"] = lineFrames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DemoWalkConversationFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
