// `rada play --camera` as a designer runs it: a video (or a folder of pictures) of the printed
// pictures stands for the phone's camera and starts the game and a station's activity, with no
// `picture` step in the scenario; and what a missing or unreadable video gets.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <string>

#include "detect/PictureViews.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;
using detect::PictureViews;
using detect::ViewSpec;

const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

// To the start point, where the camera shows the start marker; then to Koolimaja, where it shows
// the station's picture and Köster appears on the ground. No step holds a picture up.
constexpr const char* kScenario = R"({"steps": [
  {"heading": {"degrees": 120, "accuracy": 10}},
  {"gps": [58.68345, 26.5839]},
  {"until": {"log": "Reached destination Algus", "timeout": 30}},
  {"until": {"log": "Detected a marker. Gameplay enabled: False", "timeout": 20}},
  {"walk": {"to": "Koolimaja", "speed": 8}},
  {"until": {"log": "Reached destination Koolimaja", "timeout": 120}},
  {"turn": [35, 0, 0]},
  {"surface": 1.4},
  {"until": {"log": "Spawning prefab Köster on plane", "timeout": 30}}
]})";

struct CameraCliTest : ::testing::Test {
  fs::path dir = test::MakeTempFolder("rada-camera-");
  std::string err;
  std::string out;

  ~CameraCliTest() override { fs::remove_all(dir); }

  int Rada(const std::string& args) {
    const std::string cmd =
        std::string(RADA_BINARY) + " " + args + " >" + (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    err = test::Read(dir / "err.txt");
    out = test::Read(dir / "out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path WriteScenario() {
    const fs::path file = dir / "camera.scenario.json";
    std::ofstream(file) << kScenario;
    return file;
  }

  // One frame a second: the start marker for the first 8 seconds, then Koolimaja's picture,
  // held 0.4 to 0.7 m away and turned a little, for a minute.
  static std::vector<cv::Mat> Frames() {
    const cv::Mat init = cv::imread((kVillage / "markers" / "init.jpg").string());
    const cv::Mat school = cv::imread((kVillage / "markers" / "koolimaja.jpg").string());
    std::vector<cv::Mat> frames;
    for (uint32_t second = 0; second < 70; ++second) {
      ViewSpec v;
      v.distance = second < 8 ? 0.35f : 0.4f + 0.05f * static_cast<float>(second % 7);
      v.angle = static_cast<float>(second % 3) * 8.0f;
      v.seed = second + 1;
      frames.push_back(second < 8 ? PictureViews::Render(init, 0.15f, v) : PictureViews::Render(school, 0.21f, v));
    }
    return frames;
  }

  std::string PlayArgs(const fs::path& camera) {
    return "play --scenario " + WriteScenario().string() + " --data-dir " + (dir / "data").string() + " --log " +
           (dir / "log.txt").string() + " --camera " + camera.string();
  }
};

TEST_F(CameraCliTest, AVideoOfThePicturesStartsTheGameAndTheStation) {
  const fs::path video = dir / "walk.avi";
  {
    cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 1.0,
                           cv::Size(PictureViews::kWidth, PictureViews::kHeight));
    ASSERT_TRUE(writer.isOpened());
    for (const cv::Mat& f : Frames()) writer.write(f);
  }
  ASSERT_EQ(Rada(PlayArgs(video)), 0) << out << err;
  EXPECT_NE(out.find("The camera sees " + video.string() + " at 1 frames a second"), std::string::npos) << out;
  EXPECT_NE(out.find("The scenario ran to its end."), std::string::npos) << out;
  const std::string log = test::Read(dir / "log.txt");
  EXPECT_NE(log.find("Detected a marker. Gameplay enabled: False"), std::string::npos);
  EXPECT_NE(log.find("Spawning prefab Köster on plane"), std::string::npos);
}

TEST_F(CameraCliTest, AFolderOfPicturesIsACameraToo) {
  const fs::path folder = dir / "frames";
  fs::create_directory(folder);
  int n = 0;
  for (const cv::Mat& f : Frames()) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.jpg", n++);
    ASSERT_TRUE(cv::imwrite((folder / name).string(), f));
  }
  ASSERT_EQ(Rada(PlayArgs(folder) + " --camera-fps 1"), 0) << out << err;
  EXPECT_NE(test::Read(dir / "log.txt").find("Spawning prefab Köster on plane"), std::string::npos);
}

TEST_F(CameraCliTest, WithoutThePicturesInViewTheStationNeverStarts) {
  // The same walk, the camera on the sky and ground alone: the start marker is never seen.
  const fs::path folder = dir / "empty";
  fs::create_directory(folder);
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(cv::imwrite((folder / ("frame-" + std::to_string(i) + ".png")).string(), PictureViews::Background(i)));
  }
  EXPECT_EQ(Rada(PlayArgs(folder) + " --camera-fps 0.2"), 1) << out << err;
  EXPECT_NE(err.find("Detected a marker. Gameplay enabled: False"), std::string::npos) << err;
}

TEST_F(CameraCliTest, AMissingOrUnreadableVideoIsBadInput) {
  std::ofstream(dir / "not-a-video.avi") << "these are not frames";
  fs::create_directory(dir / "no-pictures");
  std::ofstream(dir / "no-pictures" / "notes.txt") << "nothing to see";
  const struct {
    fs::path camera;
    std::string message;
  } cases[] = {
      {dir / "missing.avi", "missing.avi: no such video file or folder"},
      {dir / "not-a-video.avi", "not-a-video.avi: cannot be read as a video"},
      {dir / "no-pictures", "no-pictures: the folder holds no .png or .jpg pictures"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Rada(PlayArgs(c.camera)), 2) << c.camera;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.find("OpenCV"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace rada
