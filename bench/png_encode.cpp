// PNG encoding of full-screen pictures (1080 x 2340): the fast strip encoder at one and two
// threads against libpng at its default settings, measured in the same run. Each encoder case
// reports its size and time as ratios to libpng's (size_ratio below 1 is smaller, speedup above
// 1 is faster).

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "render/PngEncoder.h"
#include "render/Renderer.h"

namespace rada {
namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 2340;

// Sensor noise over sky and ground gradients, as the camera view shows.
std::vector<uint8_t> CameraLike() {
  std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
  std::mt19937 rng(3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 4];
      const int n = static_cast<int>(rng() % 13) - 6;
      const bool sky = y < kHeight * 45 / 100;
      const int t = sky ? y * 255 / kHeight : (y - kHeight / 2) * 255 / kHeight;
      p[0] = static_cast<uint8_t>(std::clamp((sky ? 120 + t / 3 : 90 + t / 4) + n, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp((sky ? 170 + t / 4 : 120 - t / 5) + n, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp((sky ? 235 - t / 6 : 70 + x * 20 / kWidth) + n, 0, 255));
      p[3] = 255;
    }
  }
  return px;
}

// A HUD frame: flat panels with text-like speckles on a plain background.
std::vector<uint8_t> FlatHud() {
  std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 4];
      const bool panel = y > 1500 && y < 1900 && x > 60 && x < 1020;
      const bool glyph = panel && (x / 3 + y / 5) % 11 == 0 && (y / 40) % 2 == 0;
      const uint8_t v = glyph ? 250 : panel ? 40 : 90;
      p[0] = v;
      p[1] = v;
      p[2] = static_cast<uint8_t>(panel ? v : 140);
      p[3] = 255;
    }
  }
  return px;
}

struct Reference {
  double seconds = 0;
  size_t bytes = 0;
};

std::vector<uint8_t> EncodeLibpng(const std::vector<uint8_t>& px) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// libpng's default encode of the picture, timed over three runs.
Reference MeasureLibpng(const std::vector<uint8_t>& px) {
  Reference r;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) r.bytes = EncodeLibpng(px).size();
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 3;
  return r;
}

// The renderer's own camera view: sky and grass with the sensor grain, no HUD.
std::vector<uint8_t> RenderedCameraView() {
  Scene scene;
  scene.FinishLoading();
  Renderer renderer;
  CameraView view;
  view.rotation = EulerToQuat(Vec3(10, 0, 0));
  renderer.Render(scene, view);
  RgbaImage frame;
  renderer.ReadFrame(frame);
  return frame.pixels;
}

const char* const kNames[] = {"camera-like", "flat HUD", "rendered camera view"};

const std::vector<uint8_t>& Picture(int which) {
  static const std::vector<uint8_t> pictures[] = {CameraLike(), FlatHud(), RenderedCameraView()};
  return pictures[which];
}

const Reference& LibpngReference(int which) {
  static const Reference references[] = {MeasureLibpng(Picture(0)), MeasureLibpng(Picture(1)),
                                         MeasureLibpng(Picture(2))};
  return references[which];
}

void BM_PngFast(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const std::vector<uint8_t>& px = Picture(which);
  const Reference& ref = LibpngReference(which);
  PngEncoder encoder(threads, 1);
  std::vector<uint8_t> out;
  std::string error;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    encoder.Encode(px.data(), kWidth, kHeight, out, error);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(out.data());
  }
  const double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(out.size());
  state.counters["size_ratio"] = static_cast<double>(out.size()) / static_cast<double>(ref.bytes);
  state.counters["speedup"] = ref.seconds / perFrame;
  state.counters["libpng_ms"] = ref.seconds * 1000;
  state.counters["libpng_bytes"] = static_cast<double>(ref.bytes);
  state.SetLabel(kNames[which]);
}
// (picture: 0 camera-like, 1 flat HUD, 2 the renderer's camera view; threads)
BENCHMARK(BM_PngFast)
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({2, 1})
    ->Args({2, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PngLibpngDefault(benchmark::State& state) {
  const std::vector<uint8_t>& px = Picture(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) bytes = EncodeLibpng(px).size();
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_PngLibpngDefault)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
