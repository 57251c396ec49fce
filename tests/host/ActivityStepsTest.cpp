// The scenario steps of the station activities: the shutter button, the clock, taps and the
// gallery, on a small scene whose shutter button takes a photo.

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "loader/Json.h"
#include "platform/scene/ComponentRegistry.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// Runs scenarios inside the test process, each test on its own folder with a freshly written
// scene. Unlike a run of the binary, this gives the exact failure text to compare.
struct ActivityStepsTest : ::testing::Test {
  // The step names must be registered before any scenario is parsed, and once is enough for the
  // whole suite.
  static void SetUpTestSuite() { RegisterAllSteps(); }

  fs::path dir;

  void SetUp() override {
    dir = test::MakeTempFolder("rada-activity-steps-");
    fs::create_directories(dir / "scene");
    // The raw string needs its own delimiter j, because the click actions contain a parenthesis
    // followed by a quote, which would end a plain one. Position 540, 1170 is the middle of the
    // 1080 x 2340 screen, so the red button covers the pixel that ReadPng samples. Pressing
    // "Näita" shows the shutter button, which starts hidden.
    std::ofstream(dir / "scene" / "scene.json") << R"j({
      "objects": [
        {"name": "GameController", "tag": "GameController", "components": [
          {"type": "ScreenshotHandler", "fields": {"_UI": {"object": "Canvas", "component": "UIController"}}}]},
        {"name": "Canvas", "tag": "Canvas", "components": [
          {"type": "UIController", "fields": {"_cameraShutterButton": "Pildista", "_helpButton": "Abi"}}
        ], "children": [
          // A red shutter button in the middle of the screen.
          {"name": "Pildista", "position": [540, 1170, 0], "components": [
            {"type": "RectTransform", "fields": {"size": [300, 300]}},
            {"type": "Image", "fields": {"color": "#FF0000FF"}},
            {"type": "Button", "fields": {"onClick": ["GameController/ScreenshotHandler.TakeScreenshot()"]}}]},
          {"name": "Näita", "components": [
            {"type": "Button", "fields": {"onClick": ["Canvas/UIController.ToggleCameraShutterButton(true)"]}}]},
          {"name": "Abi", "components": [{"type": "Button"}]}
        ]}
      ]})j";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the steps; the failure message, or "" when they ran to their end.
  // plainFrames: the screen as a build without the renderer captures it.
  std::string Run(const std::string& steps, bool plainFrames = false) {
    RunOptions o;
    o.plainFrames = plainFrames;
    o.scene = dir / "scene";
    o.dataDirectory = dir / "data";
    Scenario scenario = Scenario::Parse("{\"steps\": [" + steps + "]}", "t.json", dir);
    ScenarioRunner runner(o, ComponentRegistry::Global());
    return runner.Run(scenario) == RunResult::Completed ? "" : runner.failure();
  }
};

// The size of a PNG file and the colour of its middle pixel; width 0 when it is not a PNG.
struct Picture {
  // Filled in only after a complete decode, so a file that opens but fails halfway also leaves the
  // width at 0.
  uint32_t width = 0, height = 0;
  uint8_t middle[4] = {};
};
Picture ReadPng(const fs::path& path) {
  Picture p;
  png_image png{};
  // libpng's simplified reader requires a zeroed structure with the version set before the first
  // call.
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return p;
  // Asking for RGBA makes libpng convert whatever the file holds to four bytes a pixel. It must be
  // set before the buffer is sized, since PNG_IMAGE_SIZE depends on the format.
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, px.data(), 0, nullptr)) return p;
  p.width = png.width;
  p.height = png.height;
  // For 1080 x 2340 this is (1170 * 1080 + 540) * 4 = 5056560, the first byte of the middle pixel.
  const size_t at = (static_cast<size_t>(png.height / 2) * png.width + png.width / 2) * 4;
  std::copy(px.begin() + static_cast<std::ptrdiff_t>(at), px.begin() + static_cast<std::ptrdiff_t>(at + 4), p.middle);
  return p;
}

// Without the renderer (WebAssembly) each press of the shutter still saves a photo, named by the
// clock: a PNG file of the whole screen, plain black.
TEST_F(ActivityStepsTest, WithoutTheRendererEveryPhotoIsAPlainFrameOfTheScreensSize) {
  // The shutter button is hidden again after a photo, so it has to be brought back with "Näita"
  // before the second. The clock is set just before each press because it supplies the file name,
  // day first. The two times fall on either side of a new year, so every part of the date changes
  // and the photos get separate names.
  EXPECT_EQ(Run(R"j(
    {"wait": 0.1},
    {"press": "Näita"},
    {"until": {"shown": "_cameraShutterButton", "timeout": 1}},
    {"clock": "2026-12-31T23:59:59"},
    {"shutter": true},
    {"until": {"log": "Saved 31.12.2026_23:59:59.png", "timeout": 1}},
    {"press": "Näita"},
    {"until": {"shown": "_cameraShutterButton", "timeout": 1}},
    {"clock": "2027-01-01T00:00:10"},
    {"shutter": true},
    {"until": {"log": "Saved 01.01.2027_00:00:10.png", "timeout": 1}},
    {"expect": {"photos": 2}})j",
                true),
            "");
  for (const char* name : {"31.12.2026_23:59:59.png", "01.01.2027_00:00:10.png"}) {
    SCOPED_TRACE(name);
    // Photos land under the data directory in gallery, then a folder named after the album.
    const Picture photo = ReadPng(dir / "data" / "gallery" / "Toots" / name);
    EXPECT_EQ(photo.width, 1080u);
    EXPECT_EQ(photo.height, 2340u);
    // Compared as ints so that a failure prints numbers rather than characters. The last value,
    // 255, means the black is opaque.
    EXPECT_EQ((std::vector<int>{photo.middle[0], photo.middle[1], photo.middle[2], photo.middle[3]}),
              (std::vector<int>{0, 0, 0, 255}));
  }
}

TEST_F(ActivityStepsTest, TheShutterSavesAPhotoOfTheScreenWithoutTheHud) {
  // The last step checks that the button is hidden after the photo; the pixel check below is what
  // shows it was left out of the picture.
  EXPECT_EQ(Run(R"j(
    {"wait": 0.1},
    {"press": "Näita"},
    {"until": {"shown": "_cameraShutterButton", "timeout": 1}},
    {"clock": "2026-12-31T23:59:59"},
    {"shutter": true},
    {"until": {"log": "Saved 31.12.2026_23:59:59.png", "timeout": 1}},
    {"expect": {"photo": "31.12.2026_23:59:59.png", "album": "Toots"}},
    {"expect": {"photos": 1}},
    {"expect": {"hud": "_cameraShutterButton", "visible": false}})j"),
            "");
  // The button is 300 x 300 around the sampled pixel, so had the HUD been captured this pixel
  // would be pure red.
  const Picture photo = ReadPng(dir / "data" / "gallery" / "Toots" / "31.12.2026_23:59:59.png");
  EXPECT_EQ(photo.width, 1080u);
  EXPECT_EQ(photo.height, 2340u);
  // The red button stood in the middle of the screen; the photo shows what was behind it.
  EXPECT_FALSE(photo.middle[0] > 200 && photo.middle[1] < 60 && photo.middle[2] < 60)
      << int(photo.middle[0]) << " " << int(photo.middle[1]) << " " << int(photo.middle[2]);
}

TEST_F(ActivityStepsTest, FailuresSayWhatWasExpected) {
  struct Case {
    const char* steps;
    const char* message;
  };
  // These steps parse and then fail while running, so each message carries the step's number and
  // name as well as its position. A step after {"wait": 0.1} starts 15 characters later, at column
  // 27. The tap at x = 1080 is off the screen because the width itself is already one past the
  // last pixel.
  const Case cases[] = {
      // The HUD hides the shutter button when it starts.
      {R"j({"wait": 0.1}, {"shutter": true})j",
       "t.json:1:27: step 2 (shutter): the camera shutter button is hidden; there is nothing to photograph yet"},
      {R"j({"tap": [1080, 10]})j",
       "t.json:1:12: step 1 (tap): the point [1080, 10] is off the screen of 1080 x 2340 pixels"},
      {R"j({"wait": 0.1}, {"tap": {"on": "Püstol"}})j",
       "t.json:1:27: step 2 (tap): no placed content made from \"Püstol\""},
      {R"j({"expect": {"photos": 1}})j",
       "t.json:1:12: step 1 (expect): expected 1 photo(s) in the gallery; the gallery is empty"},
      {R"j({"expect": {"photo": "a.png"}})j",
       "t.json:1:12: step 1 (expect): expected a photo \"a.png\"; the gallery is empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.steps), c.message) << c.steps;
}

TEST_F(ActivityStepsTest, BadArgumentsAreRefusedBeforeAnythingRuns) {
  struct Case {
    const char* steps;
    const char* message;
  };
  // These positions point at the faulty value, not at the start of the step: the clock's text
  // begins 10 characters into its step, at column 22, and the 1.5 sits 22 characters in, at column
  // 34. February 30 has the right form and is refused as a day that does not exist.
  const Case cases[] = {
      {R"j({"clock": "2026-02-30T10:00:00"})j", "t.json:1:22: there is no day 2026-02-30"},
      {R"j({"clock": "tomorrow"})j",
       "t.json:1:22: expected a local date and time as YYYY-MM-DDTHH:MM:SS, got \"tomorrow\""},
      {R"j({"tap": [1, 2, 3]})j", "t.json:1:20: expected a screen point [x, y] in pixels, got [1,2,3]"},
      {R"j({"expect": {"photos": 1.5}})j", "t.json:1:34: expected a number of photos, 0 or more"},
  };
  for (const Case& c : cases) {
    try {
      // Calls Parse directly instead of Run, which shows that the refusal needs no runner or scene
      // to be loaded.
      Scenario::Parse(std::string("{\"steps\": [") + c.steps + "]}", "t.json", dir);
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "accepted: " << c.steps;
    } catch (const json::InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.steps;
    }
  }
}

}  // namespace
}  // namespace rada
