// Frames as pictures in-process: a photo the game takes is written as the frame it was taken
// from, beside the numbered frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/cli/FrameRecorder.h"
#include "loader/Json.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// Runs a small scene in-process with a recorder attached and checks which pictures it wrote, in
// what order. The constructor writes the scene: a shutter button, and a second button that calls
// the toggle for it. The recorder is attached before the run and finished after it, and only then
// is its list of files read. Another test gives the recorder a folder it cannot create. Each test
// has its own temporary folder, removed by the destructor.
struct FrameRecorderTest : ::testing::Test {
  static void SetUpTestSuite() { RegisterAllSteps(); }

  fs::path dir = test::MakeTempFolder("rada-recorder-");

  FrameRecorderTest() {
    fs::create_directories(dir / "scene");
    std::ofstream(dir / "scene" / "scene.json") << R"j({
      "objects": [
        {"name": "GameController", "tag": "GameController", "components": [
          {"type": "ScreenshotHandler", "fields": {"_UI": {"object": "Canvas", "component": "UIController"}}}]},
        {"name": "Canvas", "tag": "Canvas", "components": [
          {"type": "UIController", "fields": {"_cameraShutterButton": "Pildista", "_helpButton": "Abi"}}
        ], "children": [
          {"name": "Pildista", "position": [540, 200, 0], "components": [
            {"type": "RectTransform", "fields": {"size": [300, 120]}},
            {"type": "Button", "fields": {"onClick": ["GameController/ScreenshotHandler.TakeScreenshot()"]}},
            {"type": "Text", "fields": {"text": "Pildista", "fontSize": 30}}]},
          {"name": "Näita", "components": [
            {"type": "Button", "fields": {"onClick": ["Canvas/UIController.ToggleCameraShutterButton(true)"]}}]},
          {"name": "Abi", "components": [{"type": "Button"}]}
        ]}
      ]})j";
  }
  ~FrameRecorderTest() override { fs::remove_all(dir); }
};

TEST_F(FrameRecorderTest, APhotoIsWrittenAsTheFrameItWasTakenFrom) {
  RunOptions o;
  o.scene = dir / "scene";
  o.dataDirectory = dir / "data";
  // The waits set the expected names: 0.5 s and 0.1 s put the photo at 0.6 s, and the last 0.5 s
  // carries the run to 1.1 s, just past the second frame at 1 s. A shorter last wait could end the
  // run before that frame.
  Scenario scenario = Scenario::Parse(
      R"j({"steps": [{"wait": 0.5}, {"press": "Näita"}, {"wait": 0.1}, {"shutter": true}, {"wait": 0.5}, {"expect": {"photos": 1}}]})j",
      "t.json", dir);
  ScenarioRunner runner(o, ComponentRegistry::Global());
  FrameRecorder frames(dir / "frames", 1.0);
  frames.Attach(runner);
  ASSERT_EQ(runner.Run(scenario), RunResult::Completed) << runner.failure();
  frames.Finish(runner);
  std::vector<std::string> names;
  for (const fs::path& p : frames.written()) names.push_back(p.filename().string());
  // One second of play: frames at its start and at 1 s, the photo at 0.6 s.
  EXPECT_EQ(names, (std::vector<std::string>{"frame-0001.png", "photo-1.png", "frame-0002.png"}));
  // The names alone would also match empty files, so the size is checked too.
  for (const fs::path& p : frames.written()) EXPECT_GT(fs::file_size(p), 1000u) << p;
}

TEST_F(FrameRecorderTest, AFolderThatCannotBeMadeIsRefused) {
  // A regular file stands where the parent folder would have to be, so creating the folder fails
  // whatever the user's rights are.
  std::ofstream(dir / "file") << "x";
  try {
    FrameRecorder frames(dir / "file" / "frames", 10);
    ADD_FAILURE() << "accepted a folder inside a file";
  } catch (const json::InputError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot make the frames folder"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace rada
