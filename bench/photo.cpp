// One whole photo at 1080 x 2340, as the shutter button takes it: the capture routine hides the
// HUD, reads the rendered frame back, encodes it as PNG and writes it into the gallery folder.
// The goal is the whole photo inside one 60 fps frame (16.7 ms) on 2 cores. The same photo with
// libpng's default encoder is measured in the same run; `ratio` is its time over ours (above 1
// is faster) and `size_ratio` our file's size over its (below 1 is smaller).

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "activities/ScreenshotHandler.h"
#include "navigation/UIController.h"
#include "platform/device/Capture.h"
#include "platform/device/Clock.h"
#include "platform/device/Culture.h"
#include "platform/device/Gallery.h"
#include "platform/device/Screen.h"
#include "platform/scene/Scene.h"
#include "render/PngEncoder.h"

namespace rada {
namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 2340;

// The camera view with placed content: sensor noise over sky and ground gradients, and a
// character standing on the ground.
std::vector<uint8_t> CameraLike() {
  std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
  std::mt19937 rng(3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 4];
      const int n = static_cast<int>(rng() % 13) - 6;
      const bool sky = y < kHeight * 45 / 100;
      const int t = sky ? y * 255 / kHeight : (y - kHeight / 2) * 255 / kHeight;
      const bool figure = x > 420 && x < 660 && y > 1100 && y < 1700;
      p[0] = static_cast<uint8_t>(std::clamp((figure ? 60 : sky ? 120 + t / 3 : 90 + t / 4) + n, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp((figure ? 40 : sky ? 170 + t / 4 : 120 - t / 5) + n, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp((figure ? 30 : sky ? 235 - t / 6 : 70 + x * 20 / kWidth) + n, 0, 255));
      p[3] = 255;
    }
  }
  return px;
}

// A rendered frame held as the renderer leaves it; the read-back copies it out.
class BenchCapture : public ICapture {
 public:
  explicit BenchCapture(bool libpng) : libpng_(libpng), frame_(CameraLike()), encoder_(2, 1) {}

  bool ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) override {
    if (rect.x != 0 || rect.y != 0 || rect.width != kWidth || rect.height != kHeight) {
      error = "only the whole screen";
      return false;
    }
    out.width = kWidth;
    out.height = kHeight;
    out.pixels.resize(frame_.size());  // kept by the caller between photos
    std::memcpy(out.pixels.data(), frame_.data(), frame_.size());
    return true;
  }
  bool EncodeToPNG(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) override {
    if (!libpng_) return encoder_.Encode(image.pixels.data(), image.width, image.height, out, error);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr);
    out.resize(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
      error = png.message;
      return false;
    }
    out.resize(size);
    return true;
  }

 private:
  bool libpng_;
  std::vector<uint8_t> frame_;
  PngEncoder encoder_;
};

struct Photo {
  double seconds = 0;  // per photo
  double bytes = 0;
};

// Takes photos through the screenshot handler of a small scene and times each from the press
// to the file on disk; the file is removed again outside the timing.
class PhotoScene {
 public:
  explicit PhotoScene(bool libpng) : folder_("rada-bench-photo"), gallery_(folder_.path()), capture_(libpng) {
    Services& s = scene_.services();
    s.screen = &screen_;
    s.capture = &capture_;
    s.gallery = &gallery_;
    s.clock = &clock_;
    s.culture = &culture_;
    GameObject* canvas = scene_.CreateObject("Canvas");
    canvas->SetTag("Canvas");
    auto* ui = canvas->AddComponent<UIController>();
    GameObject* gc = scene_.CreateObject("GameController");
    gc->SetTag("GameController");
    shots_ = gc->AddComponent<ScreenshotHandler>();
    shots_->_UI = ui;
    scene_.FinishLoading();
    scene_.Tick(0);
  }

  // Seconds for one photo; 0 when it was not saved.
  double TakeOne() {
    const auto start = std::chrono::steady_clock::now();
    shots_->TakeScreenshot();
    scene_.Tick(0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!shots_->IsScreenshotTaken()) return 0;
    const std::filesystem::path album = gallery_.root() / std::string(ScreenshotHandler::kAlbum);
    for (const std::string& name : gallery_.Photos(ScreenshotHandler::kAlbum)) {
      bytes_ = static_cast<double>(std::filesystem::file_size(album / name));
      std::filesystem::remove(album / name);
    }
    return seconds;
  }
  double bytes() const { return bytes_; }

 private:
  bench::BenchFolder folder_;
  SimScreen screen_{kWidth, kHeight};
  FileGallery gallery_;
  BenchCapture capture_;
  SimClock clock_;
  SimCulture culture_{"et-EE"};
  Scene scene_;
  ScreenshotHandler* shots_ = nullptr;
  double bytes_ = 0;
};

// The libpng photo, over three photos.
const Photo& LibpngPhoto() {
  static const Photo photo = [] {
    PhotoScene s(true);
    Photo p;
    for (int i = 0; i < 3; ++i) p.seconds += s.TakeOne() / 3;
    p.bytes = s.bytes();
    return p;
  }();
  return photo;
}

void BM_WholePhoto(benchmark::State& state) {
  const Photo& reference = LibpngPhoto();
  PhotoScene s(false);
  double total = 0;
  for (auto _ : state) {
    const double seconds = s.TakeOne();
    if (seconds == 0) {
      state.SkipWithError("the photo was not saved");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double perPhoto = total / static_cast<double>(state.iterations());
  state.counters["ms"] = perPhoto * 1000;
  state.counters["bytes"] = s.bytes();
  state.counters["ratio"] = reference.seconds / perPhoto;
  state.counters["size_ratio"] = s.bytes() / reference.bytes;
  state.counters["libpng_ms"] = reference.seconds * 1000;
  state.counters["libpng_bytes"] = reference.bytes;
}
BENCHMARK(BM_WholePhoto)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
