// Drawing one full frame of the phone's screen (1080 x 2340) on one core: the camera view and
// the HUD of the demo tour, as the scenario leaves them at a few moments of the demo walk; the
// frame's draw list alone, as the page makes it every frame, with its allocations; the
// demo walk written as pictures (`rada play --frames DIR --every 10`, and `--every 1` for its first
// 300 s) against the walk that draws nothing; and one picture's cost on the game's thread.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "AllocationCounter.h"
#include "BenchFolder.h"
#include "host/cli/FrameRecorder.h"
#include "host/cli/FrameWriter.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/device/WholeFile.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "render/PngEncoder.h"
#include "render/Renderer.h"
#include "tour/Registration.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

// The demo walk played up to `at` seconds of simulated time and held there, in a data folder of
// its own, so a benchmark can draw that moment again and again.
struct DemoHeldAt {
  bench::BenchFolder data;
  ScenarioRunner runner;

  DemoHeldAt(const std::string& folder, double at) : data(folder), runner(Options(data), Registry()) {
    runner.afterFrame.Add([at](ScenarioRunner& r) {
      if (r.time() >= at) r.Stop();
    });
    Scenario scenario = Scenario::LoadFile(kVillage / "demo.scenario.json");
    runner.Run(scenario);
  }

  static RunOptions Options(const bench::BenchFolder& folder) {
    RunOptions options;
    options.scene = kVillage;
    options.dataDirectory = folder.path();
    return options;
  }
  static const ComponentRegistry& Registry() {
    RegisterAllComponents();
    RegisterAllSteps();
    return ComponentRegistry::Global();
  }
};

// Frame draws at a moment of the demo walk: 30 s walking with the compass (HUD over sky and
// ground), 70 s a character talking, 250 s the map open.
void BM_DrawFrame(benchmark::State& state) {
  DemoHeldAt demo("rada-bench-render", static_cast<double>(state.range(0)));
  ScenarioRunner& runner = demo.runner;
  Device& device = runner.device();
  for (auto _ : state)
    device.capture.Render(runner.scene(), device.CameraViewNow(), device.screen.width(), device.screen.height());
  state.SetLabel(runner.CurrentStation());
}
BENCHMARK(BM_DrawFrame)->Arg(30)->Arg(70)->Arg(250)->Unit(benchmark::kMillisecond);

// The draw list of a frame at a moment of the demo walk, as the page makes it every frame (no
// camera picture: the video lies under the canvas), texts measured by the desktop's Pango. After
// a few frames of warm-up the list's buffers and the text layouts are kept: allocs_per_frame
// (malloc level) is the goal's figure, 0 for a screen whose texts do not change.
void BM_BuildDrawList(benchmark::State& state) {
  DemoHeldAt demo("rada-bench-draw-list", static_cast<double>(state.range(0)));
  ScenarioRunner& runner = demo.runner;
  const CameraView view = runner.device().CameraViewNow();
  Renderer renderer;
  DrawListBuilder& builder = renderer.builder();
  builder.options.cameraPicture = false;
  DrawList list;
  for (int i = 0; i < 3; ++i) builder.Build(runner.scene(), view, renderer.width(), renderer.height(), list);
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    builder.Build(runner.scene(), view, renderer.width(), renderer.height(), list);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
  state.counters["commands"] = list.commandCount();
  state.counters["bytes"] = static_cast<double>(list.size());
  state.SetLabel(runner.CurrentStation());
}
BENCHMARK(BM_BuildDrawList)->Arg(30)->Arg(70)->Arg(250)->Arg(1370)->Arg(2175)->Unit(benchmark::kMicrosecond);

// A printed picture held close, filling most of the view: the camera view's costliest frame.
void BM_DrawFrameHeldPicture(benchmark::State& state) {
  Scene scene;
  scene.FinishLoading();
  Renderer renderer;
  CameraView view;
  WorldPicture p;
  p.name = "Kirikuaed";
  p.position = view.position + Vec3(0, 0, 0.25f);
  p.rotation = EulerToQuat(Vec3(0, 180, 0));
  p.image = std::make_shared<Sprite>();
  p.image->width = 64;
  p.image->height = 64;
  p.image->pixels.resize(64 * 64 * 4);
  for (size_t i = 0; i < p.image->pixels.size(); ++i) p.image->pixels[i] = i % 4 == 3 ? 255 : (i * 37) % 256;
  view.pictures.push_back(p);
  for (auto _ : state) renderer.Render(scene, view);
}
BENCHMARK(BM_DrawFrameHeldPicture)->Unit(benchmark::kMillisecond);

// The demo walk, written as pictures every `every` seconds (0: no pictures at all), up to
// `limit` seconds of simulated time (the whole walk takes about 2,200).
void BM_DemoWalkFrames(benchmark::State& state) {
  RegisterAllComponents();
  RegisterAllSteps();
  const double every = static_cast<double>(state.range(0));
  const double limit = static_cast<double>(state.range(1));
  size_t pictures = 0;
  double simulated = 0;
  for (auto _ : state) {
    bench::BenchFolder data("rada-bench-walk");
    RunOptions options;
    options.scene = kVillage;
    options.dataDirectory = data.path() / "data";
    options.maxTime = limit;
    Scenario scenario = Scenario::LoadFile(kVillage / "demo.scenario.json");
    ScenarioRunner runner(options, ComponentRegistry::Global());
    std::optional<FrameRecorder> frames;
    if (every > 0) {
      frames.emplace(data.path() / "frames", every);
      frames->Attach(runner);
    }
    runner.Run(scenario);
    if (frames) {
      frames->Finish(runner);
      pictures = frames->written().size();
    }
    simulated = runner.time();
  }
  state.counters["pictures"] = static_cast<double>(pictures);
  state.counters["simulated_s"] = simulated;
}
BENCHMARK(BM_DemoWalkFrames)
    ->Args({0, 86400})
    ->Args({10, 86400})
    ->Args({0, 300})
    ->Args({1, 300})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// One frame written as a picture, as the game's thread pays for it: 0 encodes and writes it
// there (read-back, PNG, file), 1 hands the frame buffer's rows to the frame writer's threads.
// Batches of 32 pictures, the writer waited for at the end of each, so 1 shows the throughput of
// a run that makes pictures faster than they are written.
void BM_FramePicture(benchmark::State& state) {
  Scene scene;
  scene.FinishLoading();
  Renderer renderer;
  renderer.Render(scene, CameraView{});
  bench::BenchFolder folder("rada-bench-picture");
  constexpr int kBatch = 32;
  const bool queued = state.range(0) == 1;
  std::optional<FrameWriter> writer;
  if (queued) writer.emplace();
  PngEncoder encoder(2);
  RgbaImage image;
  std::vector<uint8_t> png;
  std::string error;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      const fs::path path = folder.path() / ("frame-" + std::to_string(i) + ".png");
      if (queued) {
        writer->Push(renderer.LastFrameRows(), path);
        continue;
      }
      renderer.ReadFrame(image);
      encoder.Encode(image.pixels.data(), image.width, image.height, png, error);
      WriteWholeFile(path.string(), BytesOf(png), WholeFileOptions{.replace = true, .syncFolder = false});
    }
    if (writer) writer->Finish();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.SetLabel(queued ? fmt::format("queued, {} writer threads", FrameWriter::DefaultThreads())
                        : "on the game's thread");
}
BENCHMARK(BM_FramePicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
