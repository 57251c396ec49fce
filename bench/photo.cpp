// One whole photo at 1080 x 2340, as the shutter button takes it: the capture routine hides the
// HUD, reads the rendered frame back (the host's capture), encodes it as PNG (the renderer's fast
// encoder, two strips on two cores) and writes it into the gallery folder.
// The goal is the whole photo inside one 60 fps frame (16.7 ms) on 2 cores. The same photo with
// libpng's default encoder is measured in the same run; `ratio` is its time over ours (above 1
// is faster) and `size_ratio` our file's size over its (below 1 is smaller).

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "activities/ScreenshotHandler.h"
#include "host/device/SimCapture.h"
#include "platform/device/Capture.h"
#include "platform/device/Clock.h"
#include "platform/device/Culture.h"
#include "platform/device/Gallery.h"
#include "platform/device/Screen.h"
#include "platform/scene/ContentSprite.h"
#include "platform/scene/Scene.h"
#include "render/draw/CameraView.h"
#include "tour/PlayerTexts.h"
#include "tour/UIController.h"

namespace rada {
namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 2340;

// The host's capture with libpng's default encoder in place of the fast one; the read-back is
// the same.
class LibpngCapture : public ICapture {
 public:
  explicit LibpngCapture(SimCapture& frame) : frame_(frame) {}
  bool ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) override {
    return frame_.ReadPixels(rect, out, error);
  }
  bool EncodeToPNG(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) override {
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
  SimCapture& frame_;
};

struct Photo {
  double seconds = 0;  // per photo
  double bytes = 0;
};

// Takes photos through the screenshot handler of a small scene and times each from the press
// to the file on disk; the file is removed again outside the timing. The frame is the
// renderer's camera view of a black cat on the churchyard's grass, drawn once beforehand: the
// drawing belongs to the frame, not to the photo.
class PhotoScene {
 public:
  explicit PhotoScene(bool libpng) : folder_("rada-bench-photo"), gallery_(folder_.path()), libpng_(capture_) {
    Services& s = scene_.services();
    s.screen = &screen_;
    s.capture = libpng ? static_cast<ICapture*>(&libpng_) : &capture_;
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
    GameObject* cat = scene_.CreateObject("Must kass");
    cat->transform().SetPosition(Vec3(0, 0, 2.5f));
    cat->AddComponent<ContentSprite>()->height = 0.45f;
    scene_.FinishLoading();
    scene_.Tick(0);
    CameraView view;
    view.position = Vec3(0, 1.4f, 0);
    view.rotation = EulerToQuat(Vec3(15, 0, 0));
    view.surfaces = {0};
    capture_.Render(scene_, view, kWidth, kHeight);
  }

  // Seconds for one photo; 0 when it was not saved.
  double TakeOne() {
    const auto start = std::chrono::steady_clock::now();
    shots_->TakeScreenshot();
    scene_.Tick(0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!shots_->IsScreenshotTaken()) return 0;
    const std::filesystem::path album = gallery_.root() / std::string(PlayerTexts::Defaults().album);
    for (const std::string& name : gallery_.Photos(PlayerTexts::Defaults().album)) {
      bytes_ = static_cast<double>(std::filesystem::file_size(album / name));
      std::filesystem::remove(album / name);
    }
    return seconds;
  }
  double bytes() const { return bytes_; }
  SimCapture& capture() { return capture_; }

 private:
  bench::BenchFolder folder_;
  SimScreen screen_{kWidth, kHeight};
  FileGallery gallery_;
  SimCapture capture_;
  LibpngCapture libpng_;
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

// The three parts of a photo on their own, to see where its time goes.
void BM_PhotoPart(benchmark::State& state) {
  const int part = static_cast<int>(state.range(0));
  PhotoScene s(false);
  SimCapture& capture = s.capture();
  RgbaImage image;
  std::vector<uint8_t> png;
  std::string error, savedAs;
  capture.ReadPixels(PixelRect{0, 0, kWidth, kHeight}, image, error);
  capture.EncodeToPNG(image, png, error);
  bench::BenchFolder folder("rada-bench-photo-write");
  FileGallery gallery(folder.path());
  for (auto _ : state) {
    switch (part) {
      case 0:
        capture.ReadPixels(PixelRect{0, 0, kWidth, kHeight}, image, error);
        break;
      case 1:
        capture.EncodeToPNG(image, png, error);
        break;
      case 2:
        state.PauseTiming();
        std::filesystem::remove_all(gallery.root());
        state.ResumeTiming();
        gallery.SaveImage("Toots", "photo.png", png, savedAs, error);
        break;
    }
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetLabel(part == 0 ? "read-back" : part == 1 ? "PNG encode" : "file write");
}
BENCHMARK(BM_PhotoPart)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
