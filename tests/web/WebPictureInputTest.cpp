// What the page's picture detector finds, as the game then sees it: the demo tour on the page's
// services, the start marker found in a camera frame, kept while briefly unseen, lost after.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/TempFolder.h"
#include "web/PictureInput.h"
#include "web/WebGame.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

class PictureInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(game_.Start(), "");
    input_.Load(*game_.scene());
  }

  bool Logged(const std::string& line) {
    for (const WebGame::LogEntry& e : game_.TakeLog()) log_.push_back(e.line);
    return std::find(log_.begin(), log_.end(), line) != log_.end();
  }

  // The start point of the demo, then frames until the game waits for the start marker.
  void ArriveAtStart() {
    game_.location.SetState(WebLocationState::On);
    for (int i = 0; i < 300 && !Logged("Reached destination Algus"); ++i) {
      game_.location.SetFix(58.68345, 26.5839, 4, i / 30.0);
      game_.Frame(WebGame::kFixedFrameTime);
    }
    ASSERT_TRUE(Logged("Reached destination Algus"));
  }

  // The homography a 640 x 480 camera frame shows the picture with, `distance` metres straight
  // ahead, facing the camera.
  Homography Ahead(const std::string& name, float distance) {
    const auto& pictures = input_.pictures();
    const auto it = std::find_if(pictures.begin(), pictures.end(), [&](const auto& p) { return p.name == name; });
    EXPECT_NE(it, pictures.end()) << name;
    return HomographyFromPose(PoseMatrix(Vec3(0, 0, distance), Quat(1, 0, 0, 0)), PictureInput::Camera(640, 480),
                              PictureSize{it->pixelWidth, it->pixelHeight, it->physicalWidth});
  }

  ScopedTempFolder data_{"rada-pictures-"};
  WebGame game_{WebGameOptions{fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village", data_.path(), "et-EE", 1}};
  PictureInput input_{game_.ar};
  std::vector<std::string> log_;
};

TEST_F(PictureInputTest, TheTourPicturesAreWhatTheDetectorLearns) {
  ASSERT_EQ(input_.pictures().size(), 11u);
  const PictureInput::Picture& init = input_.pictures().front();
  EXPECT_EQ(init.name, "init");
  EXPECT_FLOAT_EQ(init.physicalWidth, 0.21f);
  EXPECT_EQ(init.pixelWidth, 512);
  EXPECT_EQ(init.pixelHeight, 384);
  EXPECT_FALSE(init.file->bytes.empty());
  const nlohmann::json listed = nlohmann::json::parse(input_.PicturesJson());
  ASSERT_EQ(listed.size(), 11u);
  EXPECT_EQ(listed[10].dump(), R"({"name":"Õpetaja_Lauri_tuba","pixelHeight":384,"pixelWidth":512,"width":0.21})");
}

// The start marker found in a frame is the scan that starts the game; it stays where it was
// seen while unseen for fewer frames than the tracking allows, and is lost after.
TEST_F(PictureInputTest, TheStartMarkerFoundStartsTheGameAndIsLostWhenLongUnseen) {
  ArriveAtStart();
  input_.SetLostAfterFrames(3);
  ASSERT_EQ(input_.FrameJson(R"({"width": 640, "height": 480, "found": []})"), "");
  input_.Frame(640, 480, {{"init", Ahead("init", 0.5f)}});
  for (int i = 0; i < 3; ++i) game_.Frame(WebGame::kFixedFrameTime);
  EXPECT_TRUE(Logged("Detected a marker. Gameplay enabled: False"));

  ASSERT_EQ(game_.ar.pictures().count("init"), 1u);
  const Vec3 seen = game_.ar.pictures().at("init").position;
  const Vec3 expected = game_.ar.cameraPosition() + game_.ar.cameraRotation() * Vec3(0, 0, 0.5f);
  EXPECT_LT(glm::length(seen - expected), 0.05f) << "10% of the distance";

  input_.Frame(640, 480, {});
  input_.Frame(640, 480, {{"Kirikuaed", Homography{}}});  // degenerate: no picture there
  EXPECT_EQ(game_.ar.pictures().count("init"), 1u) << "unseen for two frames";
  EXPECT_EQ(game_.ar.pictures().count("Kirikuaed"), 0u);
  input_.Frame(640, 480, {});
  EXPECT_EQ(game_.ar.pictures().count("init"), 0u) << "lost after three";
}

// What the page hands over is checked; a frame that cannot be read changes nothing.
TEST_F(PictureInputTest, AFrameThatCannotBeReadIsRefusedWithWhy) {
  struct Case {
    const char* json;
    const char* why;
  };
  for (const Case c : {
           Case{"[", "a detector frame that is no JSON object"},
           Case{R"({"found": []})", "a detector frame without its width and height"},
           Case{R"({"width": 1e20, "height": 480})", "a detector frame of other than 1 to 16384 pixels a side"},
           Case{R"({"width": 640, "height": 480, "found": [{"name": "init"}]})",
                "a found picture without its name and 9 homography numbers"},
           Case{R"({"width": 640, "height": 480, "found": [{"name": "init", "homography": [1,0,0,0,1,0,0,0,"x"]}]})",
                "a homography of other things than numbers"},
       }) {
    EXPECT_EQ(input_.FrameJson(c.json), c.why) << c.json;
  }
  EXPECT_TRUE(game_.ar.pictures().empty());
  EXPECT_EQ(input_.FrameJson(R"({"width": 640, "height": 480, "found": [{"name": "Nowhere",
      "homography": [1,0,0,0,1,0,0,0,1]}]})"),
            "");
  EXPECT_TRUE(game_.ar.pictures().empty()) << "a picture the tour does not have";
}

}  // namespace
}  // namespace rada
