// The picture detector on the demo tour's reference pictures, on one core: the time to look for
// all of them in one 480 x 640 camera frame (a picture in view at 0.5 to 1.5 m, or none), and
// the check's detection figures over its views: the share found within 1.5 m and 45°, the
// pictures found in views without one and the pictures taken for another.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "detect/PictureDetector.h"
#include "detect/PictureViews.h"
#include "host/camera/PictureCheck.h"
#include "host/camera/ReferencePictures.h"
#include "loader/SceneLoader.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "tour/Registration.h"

namespace rada {
namespace {

namespace fs = std::filesystem;
using detect::PictureViews;
using detect::ViewSpec;

const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

// The demo scene, loaded once: its reference pictures point into it.
struct Demo {
  Demo() {
    RegisterAllComponents();
    loader.LoadFile(scene, kVillage);
    pictures = ReferencePicturesOf(scene);
  }
  Scene scene;
  SceneLoader loader{ComponentRegistry::Global()};
  std::vector<ReferencePictureEntry> pictures;
};

Demo& TheDemo() {
  static Demo demo;
  return demo;
}

void BM_DetectFrame(benchmark::State& state) {
  cv::setNumThreads(1);
  Demo& demo = TheDemo();
  detect::PictureDetector detector;
  LearnPictures(detector, demo.pictures);
  // A picture in view in most frames, as at a station, and two frames with none.
  std::vector<cv::Mat> frames;
  uint32_t seed = 1;
  for (const ReferencePictureEntry& p : demo.pictures) {
    const cv::Mat picture = cv::imdecode(*p.bytes, cv::IMREAD_COLOR);
    ViewSpec v;
    v.distance = 0.5f + 0.1f * static_cast<float>(seed % 11);
    v.angle = static_cast<float>(seed % 4) * 12.0f;
    v.seed = seed++;
    frames.push_back(PictureViews::Render(picture, p.physicalWidth, v));
  }
  frames.push_back(PictureViews::Background(1000));
  frames.push_back(PictureViews::Background(1001));
  size_t i = 0, found = 0;
  for (auto _ : state) {
    found += detector.Detect(frames[i]).size();
    i = (i + 1) % frames.size();
  }
  state.counters["pictures"] = static_cast<double>(demo.pictures.size());
  state.counters["found_per_frame"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DetectFrame)->Unit(benchmark::kMillisecond);

void BM_CheckViews(benchmark::State& state) {
  cv::setNumThreads(1);
  Demo& demo = TheDemo();
  PictureCheckResult result;
  for (auto _ : state) result = PictureCheck().Run(demo.pictures);
  int goalViews = 0, goalFound = 0, views = 0, found = 0, confusions = 0, falseFinds = 0;
  for (const PictureCheckResult::Picture& p : result.pictures) {
    goalViews += p.goalViews, goalFound += p.goalFound, views += p.views, found += p.found;
    for (const auto& [name, n] : p.takenFor) confusions += n;
  }
  for (const auto& [name, n] : result.foundInEmpty) falseFinds += n;
  state.counters["goal_rate_pct"] = 100.0 * goalFound / std::max(1, goalViews);
  state.counters["all_rate_pct"] = 100.0 * found / std::max(1, views);
  state.counters["confusions"] = confusions;
  state.counters["false_in_empty"] = falseFinds;
  state.counters["empty_views"] = result.emptyViews;
}
BENCHMARK(BM_CheckViews)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
