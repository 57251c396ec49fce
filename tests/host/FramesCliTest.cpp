// `rada play --frames` and `rada shot` as a user runs them on the demo tour: the pictures they
// write, and what bad options get.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "render/draw/DrawListReader.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// Runs the built program through the shell and judges it by its exit code, its two output streams
// and the files it leaves. The fixture's helper captures the streams, and pictures are decoded in
// full with libpng, so a file counts only if it is whole. The tests cover numbered and event
// frames, leftovers of an earlier run, a write that fails midway, screen sizes, the draw list
// beside a shot, and refused options.
const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

struct FramesCliTest : ::testing::Test {
  fs::path dir = test::MakeTempFolder("rada-frames-");
  std::string err;
  std::string out;

  ~FramesCliTest() override { fs::remove_all(dir); }

  // `prefix` goes before the program in a shell command line ("ulimit -f 100; exec").
  int Rada(const std::string& args, const std::string& prefix = "") {
    // A prefix ending in "exec" makes the shell replace itself with the program, which keeps the
    // limits and ignored signals set before it. The paths are not quoted, so they must hold no
    // spaces.
    const std::string cmd = prefix + " " + std::string(RADA_BINARY) + " " + args + " >" + (dir / "out.txt").string() +
                            " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    // Both files are overwritten by the next call, so out and err describe the latest command
    // only.
    err = test::Read(dir / "err.txt");
    out = test::Read(dir / "out.txt");
    // The exit code, or -1 when the shell itself did not exit normally; no expected code is
    // negative.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The PNG files in a folder, and whether every one reads as a whole picture.
  static std::pair<size_t, bool> Pictures(const fs::path& folder) {
    size_t n = 0;
    bool whole = true;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.path().extension() != ".png") continue;
      ++n;
      // Once one picture fails, the && skips decoding the rest, but they are still counted. The
      // size is fixed, so this suits only runs without --screen.
      whole = whole && PictureSize(e.path()) == std::pair{1080, 2340};
    }
    return {n, whole};
  }

  // The picture's size as libpng reads it; 0 x 0 when it does not read.
  static std::pair<int, int> PictureSize(const fs::path& file) {
    png_image image{};
    // libpng's simplified reader wants the version set and the rest of the struct zeroed before
    // the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {0, 0};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(image));
    // Beginning the read yields the size from the header alone; decoding the pixels is what
    // exposes a file cut short. At 1080 x 2340 the RGBA buffer takes 1080 * 2340 * 4 = 10,108,800
    // bytes.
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
    // A missing file needs no check of its own: it does not open, reads as 0 x 0 and fails here.
    EXPECT_EQ(PictureSize(frames / name), (std::pair{1080, 2340}));
  }
}

TEST_F(FramesCliTest, AnEarlierRunsFramesGoAndALinkIsNotWrittenThrough) {
  const fs::path frames = dir / "frames";
  fs::create_directories(frames);
  for (const char* old : {"frame-0999.png", "content-3-Vana.png", "photo-7.png", "end-screen.png.tmp"}) {
    std::ofstream(frames / old) << "an earlier run's";
  }
  std::ofstream(frames / "notes.txt") << "the user's";
  std::ofstream(dir / "victim.txt") << "precious";
  // The link bears the name of the first frame, so a write that followed it would overwrite
  // victim.txt.
  fs::create_symlink(dir / "victim.txt", frames / "frame-0001.png");
  ASSERT_EQ(Rada("play --data-dir " + (dir / "data").string() + " --frames " + frames.string() + " --every 100"), 0)
      << err;
  // Five are the four planted files, the .tmp among them, and the link; notes.txt is neither
  // counted nor removed.
  EXPECT_NE(out.find("Removed 5 pictures an earlier run left in " + frames.string() + "\n"), std::string::npos) << out;
  EXPECT_EQ(test::Read(dir / "victim.txt"), "precious");
  EXPECT_FALSE(fs::is_symlink(frames / "frame-0001.png"));
  EXPECT_EQ(test::Read(frames / "notes.txt"), "the user's");
  for (const char* gone : {"frame-0999.png", "content-3-Vana.png", "photo-7.png", "end-screen.png.tmp"}) {
    EXPECT_FALSE(fs::exists(frames / gone)) << gone;
  }
  // Kirikuaed places content twice: two pictures, the second under a name of its own.
  EXPECT_EQ(PictureSize(frames / "content-4-Kirikuaed.png"), (std::pair{1080, 2340}));
  EXPECT_EQ(PictureSize(frames / "content-4-Kirikuaed-2.png"), (std::pair{1080, 2340}));
  // "Wrote N pictures" counts the files there are, every one whole.
  const auto [count, whole] = Pictures(frames);
  EXPECT_TRUE(whole);
  EXPECT_NE(out.find("Wrote " + std::to_string(count) + " pictures into " + frames.string() + "\n"), std::string::npos)
      << out;
}

TEST_F(FramesCliTest, AFrameThatCannotBeWrittenSaysWhyAndLeavesNoTornFile) {
  // Going over the limit normally kills a process with SIGXFSZ. With that signal ignored, the
  // write returns an error instead, which the program can report with exit code 2.
  const fs::path frames = dir / "frames";
  // A file size limit of 512 KiB: a frame (about 1 MB) fails midway, as on a full disk.
  ASSERT_EQ(Rada("play --quiet --data-dir " + (dir / "data").string() + " --frames " + frames.string(),
                 "trap '' XFSZ; ulimit -f 1024; exec"),
            2)
      << err;
  // Two encoder threads: whichever frame of the start failed first is named.
  EXPECT_TRUE(std::regex_search(err, std::regex("cannot write " + frames.string() + "/[^:]+\\.png: File too large")))
      << err;
  // Frames finished before the failure may stay, but whatever is in the folder must be a whole
  // picture.
  for (const auto& e : fs::directory_iterator(frames)) {
    EXPECT_EQ(PictureSize(e.path()), (std::pair{1080, 2340})) << e.path() << ": a torn or temporary file";
  }
}

TEST_F(FramesCliTest, ShotDrawsTheFrameAtTheMoment) {
  const fs::path shot = dir / "shot.png";
  ASSERT_EQ(Rada("shot --scene " + kVillage.string() + " --scenario " + (kVillage / "demo.scenario.json").string() +
                 " --at 12.5 " + shot.string()),
            0)
      << err;
  EXPECT_EQ(PictureSize(shot), (std::pair{1080, 2340}));
  // Only "12." is compared, because the frame drawn need not fall exactly on the 12.5 s asked for.
  EXPECT_EQ(out.rfind("Wrote the frame at 12.", 0), 0u) << out;
  EXPECT_NE(out.find(" to " + shot.string() + "\n"), std::string::npos) << out;
}

TEST_F(FramesCliTest, FramesAndShotsAreOfTheScreenAsked) {
  for (const auto& [w, h] : {std::pair{1170, 2532}, std::pair{720, 1600}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const fs::path shot = dir / ("shot-" + size + ".png");
    ASSERT_EQ(Rada("shot --screen " + size + " --at 150 " + shot.string()), 0) << err;
    EXPECT_EQ(PictureSize(shot), (std::pair{w, h}));
    const fs::path frames = dir / size;
    fs::create_directories(frames);
    ASSERT_EQ(Rada("play --screen " + size + " --frames " + frames.string() + " --every 600"), 0) << err;
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(frames)) {
      ++n;
      EXPECT_EQ(PictureSize(e.path()), (std::pair{w, h})) << e.path();
    }
    // Without this the loop above would pass on an empty folder.
    EXPECT_GT(n, 3u) << size;
    EXPECT_TRUE(fs::exists(frames / "end-screen.png")) << size;
  }
}

// The page's canvas is checked against these two files (web/tests/draw.test.mjs).
TEST_F(FramesCliTest, ShotWritesTheFramesDrawListBesideItsPicture) {
  const fs::path shot = dir / "walk.png", list = dir / "walk.bin";
  ASSERT_EQ(Rada("shot --scene " + kVillage.string() + " --at 180 --draw-list " + list.string() + " " + shot.string()),
            0)
      << err;
  EXPECT_EQ(PictureSize(shot), (std::pair{1080, 2340}));
  const std::string bytes = test::Read(list);
  DrawListReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error)) << error;
  EXPECT_EQ(reader.header().width, 1080);
  std::vector<std::string> paths;
  for (uint32_t i = 0; i < reader.header().imageCount; ++i) {
    ImageEntry e;
    ASSERT_TRUE(reader.Image(i, e));
    // The entry gives the path as a position and a length, so the length goes along when it is
    // copied.
    paths.emplace_back(reader.String(e.path, e.pathLength));
  }
  // Sorted so that the order of the images in the list does not matter.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"map/village-map.png", "markers/pastoraat.jpg"}))
      << "picture paths relative to the tour's folder";
  // The picture's own folder exists here, so the refusal can only come from the draw list's path.
  EXPECT_EQ(Rada("shot --scene " + kVillage.string() + " --at 1 --draw-list " + (dir / "no" / "x.bin").string() + " " +
                 shot.string()),
            2);
  EXPECT_NE(err.find("x.bin: the folder " + (dir / "no").string() + " does not exist"), std::string::npos) << err;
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
    // Has to come before the check of the message, since this call fills err.
    EXPECT_EQ(Rada(c.args), c.code);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace rada
