/*
 * Checks how the length of a sound file is read and judged, running the same cases through the
 * libsndfile decoder and the stb one. A test writes a real WAV, FLAC or Ogg file into its own
 * temporary folder, may then cut, overwrite or enlarge it, and compares the verdict, the fault
 * kind and the error text of ReadSoundLength. The last test goes one level up, through
 * SceneLoader, and checks the whole message with its position in the JSON. The decoder under test
 * is the test parameter, and FLAC cases branch on it because the stb one refuses that format.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loader/AssetDecoder.h"
#include "loader/Json.h"
#include "loader/SceneLoader.h"
#include "loader/SoundFile.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// At this rate 5 s are 110250 samples, or 220500 bytes of 16-bit mono.
constexpr int kRate = 22050;

// A tone with a little noise (so that the encoders cannot squeeze it to nothing).
void WriteSound(const fs::path& path, int format, double seconds, int rate = kRate) {
  // For writing, libsndfile takes the rate, channel count and format from this struct, so they
  // must be set before sf_open.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // ASSERT_NE works only in a function returning void, so the helper cannot hand back a status.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<size_t>(seconds * rate));
  uint32_t noise = 1;
  for (size_t i = 0; i < samples.size(); ++i) {
    // Unsigned arithmetic wraps, so this is a repeatable generator: the fixed seed gives the same
    // samples on each run. The top 8 bits over 2550 add 0 to 0.1, which keeps a sample between
    // -0.3 and 0.4, clear of clipping.
    noise = noise * 1664525u + 1013904223u;
    samples[i] = 0.3f * std::sin(static_cast<float>(i) * 0.05f) + static_cast<float>(noise >> 24) / 2550.0f;
  }
  // In pieces: libvorbis's encoder fails on minutes of sound handed over at once.
  for (size_t at = 0; at < samples.size(); at += 4096) {
    // The last piece is shorter: 110250 samples make 26 pieces of 4096 and one of 3754. With one
    // channel, frames and samples are the same count.
    sf_writef_float(f, samples.data() + at, static_cast<sf_count_t>(std::min<size_t>(4096, samples.size() - at)));
  }
  // Closing completes the header and the last encoded data, so it must happen before the file is
  // cut or read.
  sf_close(f);
}

// Keeps the first part of the file. A header at the start survives, so it goes on claiming the
// full length.
void CutTo(const fs::path& path, double fraction) {
  fs::resize_file(path, static_cast<uintmax_t>(static_cast<double>(fs::file_size(path)) * fraction));
}

// Outcome of one ReadSoundLength call. The seconds start at -1, which is no length, so a test can
// see whether a failed call wrote to them.
struct Read {
  bool ok;
  float seconds;
  std::string error;
};

// Both decoders pass the same cases: libsndfile, and stb_vorbis with WAV headers read directly.
class SoundFileTest : public ::testing::TestWithParam<const AssetDecoder*> {
 protected:
  void SetUp() override { dir = test::MakeTempFolder("rada-sound-"); }
  void TearDown() override { fs::remove_all(dir); }

  const AssetDecoder& decoder() const { return *GetParam(); }
  // Compares addresses, which works because Stb() hands out the same object that the suite was
  // instantiated with.
  bool IsStb() const { return GetParam() == &AssetDecoder::Stb(); }

  Read Length(const fs::path& path, SoundCheck check) const {
    Read r{false, -1, ""};
    SoundFault fault = SoundFault::None;
    r.ok = decoder().ReadSoundLength(path, check, r.seconds, r.error, fault);
    // Checked on each call made through this helper: success and the absence of a fault must go
    // together.
    EXPECT_EQ(r.ok, fault == SoundFault::None) << path;
    return r;
  }

  fs::path dir;
};

constexpr const char* kNoFlac = "FLAC sound is not decoded in this build; use WAV or Ogg Vorbis";

constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

// Both checks must accept a whole file and refuse a cut one. For the WAV with a 44-byte header, a
// third of 220544 bytes is 73514, leaving 73470 bytes of sound: 36735 samples, or 1.666 s.
TEST_P(SoundFileTest, WholeFilesGiveTheirLengthAndCutOnesAreRefusedNamingBothLengths) {
  struct Case {
    const char* name;
    int format;
    const char* cut;  // the error for the file cut to a third, from its start
  };
  const Case cases[] = {
      {"a.wav", kWav, "its header says 5.000 s, but 1.666 s of sound decode (the file is cut short)"},
      {"a.flac", kFlac, "its header says 5.000 s, but "},
      {"a.ogg", kOgg, "the stream's last page is missing (the file is cut short); "},
  };
  for (const Case& c : cases) {
    const fs::path file = dir / c.name;
    WriteSound(file, c.format, 5.0);
    // The refusal is the entire result for this pair, so the cutting below is skipped.
    if (IsStb() && c.format == kFlac) {
      const Read refused = Length(file, SoundCheck::Ends);
      EXPECT_FALSE(refused.ok);
      EXPECT_EQ(refused.error, kNoFlac);
      continue;
    }
    for (SoundCheck check : {SoundCheck::Ends, SoundCheck::Whole}) {
      const Read whole = Length(file, check);
      EXPECT_TRUE(whole.ok) << c.name << ": " << whole.error;
      EXPECT_NEAR(whole.seconds, 5.0f, 1e-4f) << c.name;
    }
    CutTo(file, 1.0 / 3.0);
    for (SoundCheck check : {SoundCheck::Ends, SoundCheck::Whole}) {
      const Read cut = Length(file, check);
      EXPECT_FALSE(cut.ok) << c.name;
      // Searching backwards from position 0 can match only at the start, so this tests a prefix.
      // The FLAC and Ogg texts stop before the part that depends on how much the encoder had
      // written by the cut.
      EXPECT_EQ(cut.error.rfind(c.cut, 0), 0u) << c.name << ": " << cut.error;
      EXPECT_EQ(cut.seconds, -1) << c.name;
    }
  }
}

// libsndfile checks every FLAC frame; the stb build reads no FLAC at all.
TEST_P(SoundFileTest, DamageInTheMiddleIsFoundWhenDecodedWhole) {
  if (IsStb()) GTEST_SKIP() << "FLAC is refused whole in the stb build";
  const fs::path file = dir / "a.flac";
  WriteSound(file, kFlac, 5.0);
  {
    // Opening for both reading and writing keeps the old contents; output mode alone would
    // truncate the file. The enclosing block closes the stream, so the junk is on disk before the
    // decoder reads.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(fs::file_size(file) / 2));
    const std::string junk(4000, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  // The file keeps its size, beginning and end, so the quick check notices nothing; only decoding
  // it whole meets the junk.
  EXPECT_TRUE(Length(file, SoundCheck::Ends).ok);
  const Read whole = Length(file, SoundCheck::Whole);
  EXPECT_FALSE(whole.ok);
  EXPECT_EQ(whole.error.rfind("its header says 5.000 s, but ", 0), 0u) << whole.error;
  EXPECT_NE(whole.error.find("cut short or damaged"), std::string::npos) << whole.error;
}

TEST_P(SoundFileTest, SizeAndLengthLimitsHoldBeforeDecoding) {
  // A sparse file far past the asset limit: refused by its size, never read.
  const fs::path huge = dir / "huge.wav";
  WriteSound(huge, kWav, 0.5);
  fs::resize_file(huge, 4ull << 30);
  SoundFault fault = SoundFault::None;
  float seconds = -1;
  std::string error;
  EXPECT_FALSE(decoder().ReadSoundLength(huge, SoundCheck::Whole, seconds, error, fault));
  EXPECT_EQ(fault, SoundFault::Unreadable);
  EXPECT_EQ(error, "is larger than 64 MiB, the limit for an asset file");

  // Ten minutes and a second, at a low rate to keep the file small.
  for (const auto& [name, format] : {std::pair{"long.flac", kFlac}, std::pair{"long.wav", kWav}}) {
    if (IsStb() && format == kFlac) continue;
    const fs::path talk = dir / name;
    // 601 s at 8000 samples a second are 9616000 bytes as 16-bit WAV, well under 64 MiB, so it is
    // the length limit that answers and not the size limit.
    WriteSound(talk, format, SoundFile::kMaxSeconds + 1, 8000);
    EXPECT_FALSE(decoder().ReadSoundLength(talk, SoundCheck::Ends, seconds, error, fault)) << name;
    EXPECT_EQ(fault, SoundFault::TooLong) << name;
    EXPECT_EQ(error, "lasts 601.000 s, more than the 600 s a clip may last") << name;
  }

  // The variables are reused: fault still holds TooLong from the loop, so this also shows that a
  // call sets it anew.
  EXPECT_FALSE(decoder().ReadSoundLength(dir, SoundCheck::Ends, seconds, error, fault));
  EXPECT_EQ(fault, SoundFault::Unreadable);
  EXPECT_EQ(error, "is a folder, not a file");
}

// As the designer reads it: the asset, the file and what is wrong, at the file's name.
TEST_P(SoundFileTest, TheSceneLoaderNamesTheAssetTheFileAndBothLengths) {
  WriteSound(dir / "cut.wav", kWav, 5.0);
  CutTo(dir / "cut.wav", 1.0 / 3.0);
  WriteSound(dir / "long.flac", kFlac, SoundFile::kMaxSeconds + 1, 8000);
  WriteSound(dir / "long.ogg", kOgg, SoundFile::kMaxSeconds + 1, 8000);
  struct Case {
    const char* file;
    std::string message;
  };
  const Case cases[] = {
      {"cut.wav", "cannot decode \"" + (dir / "cut.wav").string() +
                      "\" as WAV, FLAC or Ogg Vorbis sound: its header says 5.000 s, but 1.666 s of sound decode (the "
                      "file is cut short)"},
      {"long.flac",
       IsStb() ? "cannot decode \"" + (dir / "long.flac").string() + "\" as WAV, FLAC or Ogg Vorbis sound: " + kNoFlac
               : "the sound file \"" + (dir / "long.flac").string() +
                     "\" lasts 601.000 s, more than the 600 s a clip may last"},
      {"long.ogg",
       "the sound file \"" + (dir / "long.ogg").string() + "\" lasts 601.000 s, more than the 600 s a clip may last"},
  };
  for (const Case& c : cases) {
    // The message must not depend on how thoroughly the loader was told to check.
    for (SoundCheck check : {SoundCheck::Ends, SoundCheck::Whole}) {
      // A new loader and scene for each attempt keep a failed load from influencing the next one.
      SceneLoader loader(ComponentRegistry::Global(), decoder());
      loader.SetSoundCheck(check);
      Scene scene;
      try {
        loader.LoadText(scene,
                        std::string(R"({"assets": [{"name": "a", "kind": "audio", "file": ")") + c.file + "\"}]}",
                        "s.json", dir);
        // Reached only when LoadText returns without throwing.
        ADD_FAILURE() << c.file << " was taken";
      } catch (const json::InputError& e) {
        // Column 52 is the opening quote of the file's name in the one-line JSON, so the error
        // points at the value and not at the asset's start.
        EXPECT_EQ(std::string(e.what()), "s.json:1:52: audio asset \"a\": " + c.message);
      }
    }
  }
}

// Runs each test above once per decoder; the function gives the runs readable suffixes in place of
// an index.
INSTANTIATE_TEST_SUITE_P(Decoders, SoundFileTest, ::testing::Values(&AssetDecoder::Native(), &AssetDecoder::Stb()),
                         [](const auto& info) { return info.param == &AssetDecoder::Stb() ? "Stb" : "Native"; });

}  // namespace
}  // namespace rada
