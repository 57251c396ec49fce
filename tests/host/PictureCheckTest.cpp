// The designer's check of reference pictures: what it says of a picture that is found, one too
// plain to be found, one whose detail sits in a corner, and two pictures alike.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "host/camera/PictureCheck.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// Builds JPEG byte vectors, runs PictureCheck over them and searches the text of the result for
// expected fragments. Pictures come from two sources: OpenCV images encoded in memory, and files
// of the village scene read byte for byte. Each entry is given the address of its vector, so the
// vectors have to stay alive and unmoved until Run returns. The second test also starts the built
// program, to see its exit code and its error text.
std::vector<uint8_t> Jpeg(const cv::Mat& picture) {
  std::vector<uint8_t> bytes;
  cv::imencode(".jpg", picture, bytes);
  return bytes;
}

// The parentheses around the file name matter: the result is built from a begin and an end
// iterator, so it holds the file's raw bytes, still compressed. A file that cannot be opened gives
// an empty vector.
std::vector<uint8_t> DemoPicture(const char* file) {
  std::ifstream in(fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village" / "markers" / file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Matches part of a line, so a caller can stop before a count that may vary, as in "found in ".
bool Says(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(PictureCheckTest, SaysWhichPicturesAreFoundAndWhichAreTooPlainBunchedOrAlike) {
  // A grey sheet with a small busy patch in its top-left corner.
  cv::Mat corner(384, 512, CV_8UC3, cv::Scalar(170, 170, 170));
  cv::Mat patch(90, 120, CV_8UC3);
  cv::randu(patch, cv::Scalar::all(0), cv::Scalar::all(255));
  cv::resize(patch, patch, cv::Size(), 1, 1);
  // The rectangle has the patch's own size, 120 wide and 90 high, so the copy writes through into
  // the sheet. The noise covers about 5.5% of it (10800 of 196608 pixels).
  patch.copyTo(corner(cv::Rect(10, 10, 120, 90)));
  const std::vector<uint8_t> windmill = DemoPicture("viru_veski.jpg");
  const std::vector<uint8_t> plain = Jpeg(cv::Mat(384, 512, CV_8UC3, cv::Scalar(200, 180, 160)));
  const std::vector<uint8_t> bunched = Jpeg(corner);
  // The first two entries share one vector: with identical bytes, nothing in the picture can tell
  // them apart.
  const std::vector<ReferencePictureEntry> pictures = {
      {"Viru_veski", &windmill, 0.21f},
      {"Veski koopia", &windmill, 0.21f},
      {"Tühi", &plain, 0.21f},
      {"Nurk", &bunched, 0.21f},
  };
  const PictureCheckResult result = PictureCheck().Run(pictures);
  const std::vector<std::string> messages = result.Messages();
  const std::vector<std::string> lines = result.Lines();
  ASSERT_EQ(result.pictures.size(), 4u);
  EXPECT_TRUE(Says(lines, "Viru_veski: found in ")) << lines[0];
  EXPECT_TRUE(Says(lines, "Views without a picture: 40, pictures found in them: 0")) << lines.back();
  // Twins: one is taken for the other (where both are found in one place, one is reported).
  EXPECT_TRUE(Says(messages, "Viru_veski is taken for Veski koopia in ") ||
              Says(messages, "Veski koopia is taken for Viru_veski in "))
      << testing::PrintToString(messages);
  EXPECT_TRUE(Says(messages, "warning: Tühi: only 0 features (150 or more wanted): the picture is too plain"));
  // An even colour offers no features, so no view can match; 95% of 96 views would be 91.2.
  EXPECT_TRUE(Says(messages, "Tühi is found in only 0 of its 96 views within 1.5 m and 45° (95% needed)"));
  EXPECT_TRUE(Says(messages, "warning: Nurk: its features are bunched in "));
  EXPECT_FALSE(Says(messages, "warning: Viru_veski"));
  EXPECT_FALSE(result.Passes());
  // Alone, the windmill's picture has no look-alike.
  const PictureCheckResult alone = PictureCheck().Run({pictures[0]});
  EXPECT_TRUE(alone.pictures[0].takenFor.empty());
  // Without this, an empty takenFor could just mean that the picture was never found.
  EXPECT_GT(alone.pictures[0].found, 60);
}

TEST(PictureCheckTest, WritesItsViewsWhenAskedAndRefusesAMissingFolder) {
  const fs::path dir = test::MakeTempFolder("rada-picture-check-");
  const std::vector<uint8_t> init = DemoPicture("init.jpg");
  PictureCheck().Run({{"init", &init, 0.15f}}, dir);
  size_t views = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    // Adds 1 for a PNG whose name starts with "init-" and 0 for anything else.
    views += e.path().filename().string().rfind("init-", 0) == 0 && e.path().extension() == ".png";
  }
  EXPECT_EQ(views, 160u);
  EXPECT_FALSE(cv::imread((dir / "init-000.png").string()).empty());
  const std::string cmd = std::string(RADA_BINARY) + " check --pictures --write-views " + (dir / "missing").string() +
                          " 2>" + (dir / "err.txt").string();
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(test::Read(dir / "err.txt").find("--write-views: " + (dir / "missing").string() + " is not a folder"),
            std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rada
