// `rada play --frames` and `rada shot` as a user runs them on the demo tour: the pictures they
// write, and what bad options get.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

struct FramesCliTest : ::testing::Test {
  fs::path dir = test::MakeTempFolder("rada-frames-");
  std::string printed;  // the standard output
  std::string err;

  ~FramesCliTest() override { fs::remove_all(dir); }

  int Rada(const std::string& args) {
    const std::string cmd =
        std::string(RADA_BINARY) + " " + args + " >" + (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    printed = test::Read(dir / "out.txt");
    err = test::Read(dir / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The picture's size as libpng reads it; 0 x 0 when it does not read.
  static std::pair<int, int> PictureSize(const fs::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {0, 0};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {0, 0};
    return {static_cast<int>(image.width), static_cast<int>(image.height)};
  }
};

TEST_F(FramesCliTest, DemoWalkWritesNumberedFramesAndOneForEachEvent) {
  const fs::path frames = dir / "frames";
  ASSERT_EQ(
      Rada("play --quiet --data-dir " + (dir / "data").string() + " --frames " + frames.string() + " --every 100"), 0)
      << err;
  for (const char* name :
       {"frame-0001.png", "frame-0002.png", "arrival-2-Koolimaja.png", "picture-init.png", "picture-Kirikuaed.png",
        "content-4-Kirikuaed.png", "arrival-11-Õpetaja_Lauri_tuba.png", "end-screen.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PictureSize(frames / name), (std::pair{1080, 2340}));
  }
}

TEST_F(FramesCliTest, ShotDrawsTheFrameAtTheMoment) {
  const fs::path out = dir / "shot.png";
  ASSERT_EQ(Rada("shot --scene " + kVillage.string() + " --scenario " + (kVillage / "demo.scenario.json").string() +
                 " --at 12.5 " + out.string()),
            0)
      << err;
  EXPECT_EQ(PictureSize(out), (std::pair{1080, 2340}));
  EXPECT_EQ(printed.rfind("Wrote the frame at 12.", 0), 0u) << printed;
  EXPECT_NE(printed.find(" to " + out.string() + "\n"), std::string::npos) << printed;
}

TEST_F(FramesCliTest, BadOptionsAreRefusedWithAReason) {
  const std::string scene =
      " --scene " + kVillage.string() + " --scenario " + (kVillage / "demo.scenario.json").string();
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"play --quiet --frames " + (dir / "f").string() + " --every 0", 2, "--every"},
      {"shot" + scene + " --at -1 " + (dir / "x.png").string(), 2, "--at"},
      {"shot" + scene + " --at 1", 2, "OUT"},
      {"shot" + scene + " --at 1 " + (dir / "no" / "such" / "x.png").string(), 2,
       "x.png: the folder " + (dir / "no" / "such").string() + " does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Rada(c.args), c.code);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace rada
