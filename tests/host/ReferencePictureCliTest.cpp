// The demo tour with a printed picture of another format, or a broken one, as `rada check` and
// `rada play` see it.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loader/ImageDecoder.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// Runs the built program against a private copy of the village scene whose Koolimaja picture has
// been exchanged for a PNG. KoolimajaAsPng redirects the scene to the new file name but only
// returns the bytes; WriteMarker has to store them before the program is started. Rada keeps the
// exit code, output and errors of one run, and the next call overwrites both texts.
struct ReferencePictureCliTest : ::testing::Test {
  fs::path dir;
  fs::path scene;
  std::string out;
  std::string err;

  // The tests rewrite ar.json and add a marker, so they work on a copy and leave the source tree
  // as it was.
  void SetUp() override {
    dir = test::MakeTempFolder("rada-marker-");
    scene = dir / "village";
    fs::copy(fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village", scene, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }

  int Rada(const std::string& args) {
    const std::string cmd =
        std::string(RADA_BINARY) + " " + args + " >" + (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    out = test::Read(dir / "out.txt");
    err = test::Read(dir / "err.txt");
    // std::system returns a wait status, not the exit code itself. A program ended by a signal
    // gives -1, which matches no expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Koolimaja's printed picture as a PNG file, the scene pointing at it.
  std::vector<uint8_t> KoolimajaAsPng() {
    const std::string jpeg = test::Read(scene / "markers" / "koolimaja.jpg");
    Sprite picture;
    std::string error;
    EXPECT_TRUE(ImageDecoder::Decode(std::vector<uint8_t>(jpeg.begin(), jpeg.end()), picture, error)) << error;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the size needed; the second call does the writing. The
    // row stride of 0 means rows packed without gaps, here 4 bytes per pixel.
    EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr), 0);
    std::vector<uint8_t> png(size);
    EXPECT_NE(png_image_write_to_memory(&image, png.data(), &size, 0, picture.pixels.data(), 0, nullptr), 0);
    png.resize(size);
    std::string ar = test::Read(scene / "ar.json");
    const std::string from = "markers/koolimaja.jpg";
    // Both names have the same length, so the columns in ar.json do not shift and the place
    // expected in the error still holds. If the old name were absent, replace would throw.
    ar.replace(ar.find(from), from.size(), "markers/koolimaja.png");
    std::ofstream(scene / "ar.json") << ar;
    return png;
  }
  void WriteMarker(const std::vector<uint8_t>& bytes) {
    std::ofstream(scene / "markers" / "koolimaja.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(ReferencePictureCliTest, APngPictureIsFoundAndABrokenOneIsRefusedAlikeByCheckAndPlay) {
  std::vector<uint8_t> png = KoolimajaAsPng();
  WriteMarker(png);
  EXPECT_EQ(Rada("check --scene " + scene.string()), 0) << out << err;
  EXPECT_EQ(Rada("play --scene " + scene.string() + " --data-dir " + (dir / "data").string()), 0) << err;
  EXPECT_NE(out.find("Köster: says «Tere, noormees!"), std::string::npos) << out;

  // Half the file keeps the PNG signature and header, so it is still recognised as PNG and fails
  // on its data instead.
  png.resize(png.size() / 2);
  WriteMarker(png);
  EXPECT_EQ(Rada("check --scene " + scene.string()), 2);
  // Saved now because the next call replaces err and out. Errors come first, so the prefix test
  // below looks at the start of the error text.
  const std::string checked = err + out;
  // A second data folder keeps the state saved by the successful play out of this run.
  EXPECT_EQ(Rada("play --scene " + scene.string() + " --data-dir " + (dir / "data2").string()), 2);
  const std::string played = err + out;
  EXPECT_EQ(played, checked);
  const std::string where = "rada: " + (scene / "ar.json").string() + ":40:31: ";
  EXPECT_EQ(played.rfind(where, 0), 0u) << played;
  EXPECT_NE(played.find("field \"_images[1]._imageAsBytes\": reference picture \"Koolimaja\": cannot decode \"" +
                        (scene / "markers" / "koolimaja.png").string() + "\": corrupt PNG data: "),
            std::string::npos)
      << played;
}

}  // namespace
}  // namespace rada
