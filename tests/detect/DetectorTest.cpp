// The picture detector on the demo tour's pictures: views with known answers (the right picture,
// its pose), frames the renderer drew on the demo walk, and views without any picture; and the
// thresholds file the page's worker reads too.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "detect/DetectorSettings.h"
#include "detect/PictureDetector.h"
#include "detect/PictureViews.h"
#include "platform/ar/PicturePose.h"
#include "support/TempFolder.h"

namespace rada::detect {
namespace {

namespace fs = std::filesystem;

const fs::path kMarkers = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village" / "markers";

// The demo's reference pictures as the scene names them, with their printed widths.
const struct {
  const char* name;
  const char* file;
  float width;
} kPictures[] = {
    {"init", "init.jpg", 0.15f},
    {"Koolimaja", "koolimaja.jpg", 0.21f},
    {"Pastoraat", "pastoraat.jpg", 0.21f},
    {"Apteek", "apteek.jpg", 0.21f},
    {"Palamuse_jahuveski", "palamuse_jahuveski.jpg", 0.21f},
    {"Pagariäri", "pagariari.jpg", 0.21f},
    {"Kirikuaed", "kirikuaed.jpg", 0.21f},
    {"Tuvikese_pood", "tuvikese_pood.jpg", 0.21f},
    {"Viru_veski", "viru_veski.jpg", 0.21f},
    {"Möldre_Talu", "moldre_talu.jpg", 0.21f},
    {"Õpetaja_Lauri_tuba", "opetaja_lauri_tuba.jpg", 0.21f},
};

struct DetectorTest : ::testing::Test {
  static void SetUpTestSuite() {
    detector = new PictureDetector();
    for (const auto& p : kPictures) {
      pictures.push_back(cv::imread((kMarkers / p.file).string()));
      detector->Learn(p.name, pictures.back(), p.width);
    }
  }
  static void TearDownTestSuite() {
    delete detector;
    pictures.clear();
  }
  static std::string Names(const std::vector<Detection>& found) {
    std::string s;
    for (const Detection& d : found) s += (s.empty() ? "" : ", ") + d.name;
    return s.empty() ? "nothing" : s;
  }
  static PictureDetector* detector;
  static std::vector<cv::Mat> pictures;
};
PictureDetector* DetectorTest::detector = nullptr;
std::vector<cv::Mat> DetectorTest::pictures;

TEST_F(DetectorTest, EachPictureIsFoundAloneWithItsPoseInViewsWithKnownAnswers) {
  const ViewSpec views[] = {
      {0.5f, 0, 0, Light::Normal, false, 11},   {0.75f, -20, 5, Light::Normal, false, 12},
      {1.0f, 30, 0, Light::Normal, false, 13},  {0.6f, 10, 0, Light::Dim, false, 14},
      {0.6f, -10, 0, Light::Bright, false, 15}, {0.5f, 15, 0, Light::Normal, true, 16},
  };
  int poses = 0, within = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    for (const ViewSpec& v : views) {
      const std::string what = std::string(kPictures[i].name) + " at " + v.Describe();
      const std::vector<Detection> found = detector->Detect(PictureViews::Render(pictures[i], kPictures[i].width, v));
      ASSERT_EQ(found.size(), 1u) << what << ": found " << Names(found);
      ASSERT_EQ(found[0].name, kPictures[i].name) << what;
      Homography h;
      for (size_t k = 0; k < 9; ++k) h[k] = found[0].homography.val[k];
      const auto pose =
          PoseFromHomography(h, PictureViews::Intrinsics(), {pictures[i].cols, pictures[i].rows, kPictures[i].width});
      ASSERT_TRUE(pose.has_value()) << what;
      const Mat4 truth = PictureViews::Pose(v);
      EXPECT_LT(glm::length(PosePosition(*pose) - PosePosition(truth)), 0.1f * v.distance) << what;
      const float angle =
          2 * std::acos(std::min(1.0f, std::abs(glm::dot(PoseRotation(*pose), PoseRotation(truth))))) * kRadToDeg;
      ++poses;
      if (angle < 5.0f) ++within;
      // A picture read as turned the wrong way round (the two poses a planar picture can show).
      EXPECT_LT(angle, 30.0f) << what << ": inliers " << found[0].inliers << " of " << found[0].matches;
    }
  }
  // The turn is the hard part of a pose from thirty-odd corners of a small picture: most views
  // get it within 5 degrees.
  EXPECT_GE(within, poses * 85 / 100) << within << " of " << poses << " views within 5°";
}

TEST_F(DetectorTest, AStationPictureIsFoundFarAndTurnedWithItsPlace) {
  // Held at arm's length and beyond, turned well away: the picture is some 55 to 80 pixels wide
  // in the frame and foreshortened.
  const ViewSpec views[] = {
      {1.5f, 45, 0, Light::Normal, false, 21},
      {1.5f, -45, 5, Light::Normal, false, 22},
      {1.25f, -45, 0, Light::Normal, false, 23},
  };
  for (size_t i = 1; i < pictures.size(); ++i) {
    for (const ViewSpec& v : views) {
      const std::string what = std::string(kPictures[i].name) + " at " + v.Describe();
      const std::vector<Detection> found = detector->Detect(PictureViews::Render(pictures[i], kPictures[i].width, v));
      ASSERT_EQ(Names(found), kPictures[i].name) << what;
      Homography h;
      for (size_t k = 0; k < 9; ++k) h[k] = found[0].homography.val[k];
      const auto pose =
          PoseFromHomography(h, PictureViews::Intrinsics(), {pictures[i].cols, pictures[i].rows, kPictures[i].width});
      ASSERT_TRUE(pose.has_value()) << what;
      const Mat4 truth = PictureViews::Pose(v);
      EXPECT_LT(glm::length(PosePosition(*pose) - PosePosition(truth)), 0.1f * v.distance) << what;
    }
  }
}

TEST_F(DetectorTest, NothingIsFoundWithoutAPicture) {
  // Sky, ground and clutter alone, and a grey frame, a black one and a white one.
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    EXPECT_EQ(Names(detector->Detect(PictureViews::Background(seed))), "nothing") << "background " << seed;
  }
  for (int grey : {0, 128, 255}) {
    const cv::Mat flat(PictureViews::kHeight, PictureViews::kWidth, CV_8UC3, cv::Scalar::all(grey));
    EXPECT_EQ(Names(detector->Detect(flat)), "nothing") << "grey " << grey;
  }
  EXPECT_TRUE(detector->Detect(cv::Mat()).empty());
}

TEST_F(DetectorTest, TheRenderersFramesOfTheDemoWalkShowTheHeldPictureAndNothingElse) {
  // The walk as `rada play --frames` draws it: the picture held up at each station is found, and
  // the frames of the HUD over sky and ground, of the AR content and of the end screen show none.
  const fs::path dir = test::MakeTempFolder("rada-detect-frames-");
  const std::string cmd = std::string(RADA_BINARY) + " play --quiet --data-dir " + (dir / "data").string() +
                          " --frames " + (dir / "frames").string() + " --every 100000";
  fs::create_directory(dir / "frames");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  int held = 0, empty = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir / "frames")) {
    const std::string file = e.path().filename().string();
    const std::vector<Detection> found = detector->Detect(cv::imread(e.path().string()));
    if (file.rfind("picture-", 0) == 0) {
      ++held;
      // The held picture, and at most the HUD's own picture of the next station in its panel at
      // the bottom (a real camera never sees the HUD).
      const std::string name = file.substr(8, file.size() - 12);
      std::vector<Detection> heldFound, others;
      for (const Detection& d : found) (d.name == name ? heldFound : others).push_back(d);
      EXPECT_EQ(Names(heldFound), name) << file;
      const cv::Size size = cv::imread(e.path().string()).size();
      for (const Detection& d : others) {
        for (const cv::Point2f& c : d.corners) EXPECT_GT(c.y, 0.7f * size.height) << file << ": " << d.name;
      }
    } else if (file.rfind("arrival-", 0) == 0 && file != "arrival-1-Algus.png") {
      // (Arriving at the start point the HUD still shows the start marker's picture.)
      ++empty;
      EXPECT_EQ(Names(found), "nothing") << file;
    } else if (file.rfind("content-", 0) == 0 || file == "end-screen.png" || file.rfind("photo-", 0) == 0) {
      ++empty;
      EXPECT_EQ(Names(found), "nothing") << file;
    }
  }
  fs::remove_all(dir);
  EXPECT_EQ(held, 11);
  EXPECT_GT(empty, 20);
}

TEST(DetectorSettingsTest, TheCompiledInFileIsReadAndBadValuesAreNamed) {
  const DetectorSettings& s = DetectorSettings::Embedded();
  const DetectorSettings parsed = DetectorSettings::Parse(DetectorSettings::EmbeddedText());
  EXPECT_EQ(s.frameLongSide, 640);
  EXPECT_EQ(parsed.minInliers, s.minInliers);
  EXPECT_EQ(parsed.kind, "ORB");
  // A key left out keeps its default.
  EXPECT_EQ(DetectorSettings::Parse(R"({"match": {"ratio": 0.7}})").ratio, 0.7f);
  EXPECT_EQ(DetectorSettings::Parse(R"({"match": {"ratio": 0.7}})").minInliers, DetectorSettings{}.minInliers);
  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {R"({"match": {"ratio": 1.5}})", "match.ratio = 1.5 is outside"},
      {R"({"homography": {"minInliers": "twelve"}})", "homography.minInliers is not a number"},
      {R"({"features": {"kind": "SIFT"}})", "features.kind is \"ORB\" or \"AKAZE\""},
      {R"({"frame": 640})", "\"frame\" is not an object"},
      {R"([1, 2])", "not a JSON object"},
      {R"({"frame": )", "detector settings: "},
  };
  for (const auto& b : bad) {
    try {
      DetectorSettings::Parse(b.text);
      ADD_FAILURE() << b.text << " was taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

TEST(PictureDetectorTest, AnEmptyPictureOrABadWidthIsRefusedByName) {
  PictureDetector d;
  EXPECT_THROW(d.Learn("blank", cv::Mat(), 0.2f), std::invalid_argument);
  const cv::Mat some(100, 100, CV_8UC1, cv::Scalar(90));
  for (float w : {0.0f, -1.0f, NAN}) EXPECT_THROW(d.Learn("Apteek", some, w), std::invalid_argument);
  try {
    d.LearnEncoded("Apteek", {1, 2, 3}, 0.2f);
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("Apteek"), std::string::npos);
  }
}

}  // namespace
}  // namespace rada::detect
