// The simulated phone's screen capture: the frame is drawn only when a routine waits for the
// end of the frame or the host asks for it, and the capture reads that frame.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/device/Device.h"
#include "platform/device/Capture.h"
#include "platform/scene/Routine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "render/Renderer.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

// Takes one photo of the screen's top-left 100 x 50 pixels when asked, as a screenshot
// routine does.
class Photographer : public Component {
  RADA_COMPONENT(Photographer)

 public:
  template <class Visit>
  void Fields(Visit&) {}

  void TakePhoto() { StartRoutine(Shoot()); }
  RgbaImage photo;
  std::string error;
  bool read = false;

 private:
  Routine Shoot() {
    co_await EndOfFrame{};
    read = scene().services().capture->ReadPixels(PixelRect{0, 2290, 100, 50}, photo, error);
  }
};
RADA_COMPONENT_IMPL(Photographer)

struct CaptureTest : ::testing::Test {
  std::filesystem::path dir = test::MakeTempFolder("rada-capture-");
  Device device{DeviceOptions{1.0f / 30, 1, dir, "et-EE"}};
  Scene scene;
  Photographer* photographer = nullptr;

  CaptureTest() {
    device.Attach(scene);
    scene.log().SetKeepHistory(false);
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->SetTag("Canvas");
    // A red square in the top-left corner of the screen.
    GameObject* corner = scene.CreateObject("Corner", canvas);
    corner->transform().SetLocalPosition(Vec3(50, 2315, 0));
    corner->AddComponent<RectTransform>()->size = Vec2(100, 50);
    corner->AddComponent<Image>()->color = Vec4(1, 0, 0, 1);
    photographer = scene.CreateObject("Photographer")->AddComponent<Photographer>();
    scene.FinishLoading();
  }
  ~CaptureTest() override { std::filesystem::remove_all(dir); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      device.BeforeFrame(scene, device.frameTime());
      scene.Tick(device.frameTime());
      device.AfterFrame(scene);
    }
  }
  int64_t drawn() const { return device.capture.renderer() ? device.capture.renderer()->framesDrawn() : 0; }
};

TEST_F(CaptureTest, NothingIsDrawnUntilAFrameIsWanted) {
  Frames(30);
  EXPECT_EQ(drawn(), 0);
  RgbaImage image;
  std::string error;
  EXPECT_FALSE(scene.services().capture->ReadPixels(PixelRect{0, 0, 1, 1}, image, error));
  EXPECT_EQ(error, "nothing has been rendered yet");
  // The host writes one frame: that frame alone is drawn.
  device.capture.RequestFrame();
  Frames(3);
  EXPECT_EQ(drawn(), 1);
}

TEST_F(CaptureTest, AScreenshotRoutineReadsTheFrameDrawnForIt) {
  Frames(2);
  photographer->TakePhoto();
  Frames(1);
  EXPECT_EQ(drawn(), 1);
  ASSERT_TRUE(photographer->read) << photographer->error;
  ASSERT_EQ(photographer->photo.width, 100);
  ASSERT_EQ(photographer->photo.height, 50);
  const std::vector<uint8_t>& px = photographer->photo.pixels;
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{255, 0, 0, 255}));
  Frames(10);
  EXPECT_EQ(drawn(), 1);

  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(scene.services().capture->EncodeToPNG(photographer->photo, png, error)) << error;
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

TEST_F(CaptureTest, EncodingAPictureWithTooFewBytesIsRefused) {
  RgbaImage image{10, 10, std::vector<uint8_t>(399)};
  std::vector<uint8_t> png;
  std::string error;
  EXPECT_FALSE(scene.services().capture->EncodeToPNG(image, png, error));
  EXPECT_EQ(error, "the picture's 399 bytes do not make 10 x 10 RGBA pixels");
}

TEST_F(CaptureTest, AThrowawayCaptureDrawsAndEncodesNothingButStillGivesAPhoto) {
  device.capture.SetThrowaway(true);
  photographer->TakePhoto();
  Frames(3);
  EXPECT_EQ(drawn(), 0);
  EXPECT_EQ(device.capture.renderer(), nullptr);
  ASSERT_TRUE(photographer->read) << photographer->error;
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(scene.services().capture->EncodeToPNG(photographer->photo, png, error)) << error;
  // A whole 1 x 1 PNG: signature, then the header chunk's width and height.
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ((std::vector<int>{png[19], png[23]}), (std::vector<int>{1, 1}));
}

// The width and height in a PNG file's header chunk; 0 x 0 when it is not a PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::vector<uint8_t>& png) {
  if (png.size() < 24 || std::string(png.begin() + 1, png.begin() + 4) != "PNG") return {0, 0};
  auto word = [&](size_t at) {
    return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
  };
  return {word(16), word(20)};
}

// As a build without the renderer captures: nothing is drawn, every read is a plain frame of the
// rectangle's size, and each screen's PNG has that size, however often or in whichever order.
TEST_F(CaptureTest, PlainFramesAreReadAtTheAskedSizeAndNothingIsDrawn) {
  device.capture.SetPlainFrames(true);
  photographer->TakePhoto();
  device.capture.RequestFrame();
  Frames(3);
  EXPECT_EQ(device.capture.renderer(), nullptr);
  ASSERT_TRUE(photographer->read) << photographer->error;
  EXPECT_EQ(photographer->photo.width, 100);
  EXPECT_EQ(photographer->photo.height, 50);
  const std::vector<uint8_t>& px = photographer->photo.pixels;
  ASSERT_EQ(px.size(), 100u * 50u * 4u);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{0, 0, 0, 255}));

  ICapture& capture = *scene.services().capture;
  RgbaImage scratch;
  std::vector<uint8_t> png;
  std::string error;
  using Size = std::pair<uint32_t, uint32_t>;
  for (const Size& size : {Size{1080, 2340}, Size{1080, 2340}, Size{64, 32}, Size{1080, 2340}}) {
    ASSERT_TRUE(
        capture.EncodeScreenToPNG(PixelRect{0, 0, int32_t(size.first), int32_t(size.second)}, scratch, png, error))
        << error;
    EXPECT_EQ(PngSize(png), size);
  }
  EXPECT_EQ(device.capture.reads(), 5);

  for (const PixelRect& bad : {PixelRect{0, 0, 0, 10}, PixelRect{-1, 0, 1080, 2340}, PixelRect{0, 0, 20000, 10}}) {
    EXPECT_FALSE(capture.ReadPixels(bad, scratch, error));
    EXPECT_FALSE(capture.EncodeScreenToPNG(bad, scratch, png, error));
    EXPECT_NE(error.find("is not a part of a screen"), std::string::npos) << error;
  }
  EXPECT_FALSE(capture.EncodeScreenToPNG(PixelRect{-1, 0, 1080, 2340}, scratch, png, error));
  EXPECT_EQ(error, "the screen could not be read: the rectangle -1, 0, 1080 x 2340 is not a part of a screen");
  EXPECT_EQ(device.capture.reads(), 5);
}

TEST_F(CaptureTest, BorrowedToolsOutliveTheCaptureAndServeTheNext) {
  CaptureTools tools;
  device.capture.UseTools(&tools);
  device.capture.RequestFrame();
  Frames(1);
  ASSERT_NE(tools.renderer, nullptr);
  EXPECT_EQ(tools.renderer->framesDrawn(), 1);
  EXPECT_EQ(device.capture.renderer(), tools.renderer.get());
  SimCapture next;
  next.UseTools(&tools);
  EXPECT_EQ(next.renderer(), tools.renderer.get());
}

}  // namespace
}  // namespace rada
