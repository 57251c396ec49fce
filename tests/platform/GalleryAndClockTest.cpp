// The desktop gallery and the simulated clock.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/device/TempFolder.h"
#include "platform/device/Clock.h"
#include "platform/device/Gallery.h"

namespace rada {
namespace {

// Fixes the folder name prefix so a test can declare one without arguments. Each test declares it
// before the gallery, so it is destroyed after the gallery that was given its path.
class TempFolder : public ScopedTempFolder {
 public:
  TempFolder() : ScopedTempFolder("rada-gallery-") {}
};

TEST(Gallery, RefusesNamesThatAreNotOneFolderEntry) {
  TempFolder folder;
  FileGallery gallery(folder.path());
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G'};
  std::string saved, error;
  // The explicit length 7 keeps the NUL byte and what follows it. Built from the literal alone,
  // the string would end at "x" and test an ordinary name.
  for (const std::string& name : {std::string("a/b.png"), std::string("..png"), std::string("..\\x.png"),
                                  std::string("x\0y.png", 7), std::string("")}) {
    EXPECT_FALSE(gallery.SaveImage("Toots", name, png, saved, error)) << name;
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
  }
  // The album name is checked as well. From inside the gallery folder, "../Toots" would lead to a
  // Toots folder beside it, which is where the existence check below looks.
  EXPECT_FALSE(gallery.SaveImage("../Toots", "a.png", png, saved, error));
  EXPECT_TRUE(gallery.AllPhotos().empty());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Toots"));
  // The same bytes under plain names go through, so the refusals above came from the names.
  ASSERT_TRUE(gallery.SaveImage("Toots", "a.png", png, saved, error)) << error;
  EXPECT_EQ(saved, "a.png");
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "gallery" / "Toots" / "a.png"));
}

TEST(Gallery, ATakenNameIsNeverOverwritten) {
  TempFolder folder;
  FileGallery gallery(folder.path());
  std::string saved, error;
  // Each save carries a different byte under the same name. The number goes before the extension
  // and starts at 2, and the caller learns the name really used from `saved`.
  ASSERT_TRUE(gallery.SaveImage("Toots", "a.png", {1}, saved, error));
  ASSERT_TRUE(gallery.SaveImage("Toots", "a.png", {2}, saved, error));
  EXPECT_EQ(saved, "a_2.png");
  ASSERT_TRUE(gallery.SaveImage("Toots", "a.png", {3}, saved, error));
  EXPECT_EQ(saved, "a_3.png");
  EXPECT_EQ(gallery.Photos("Toots"), (std::vector<std::string>{"a.png", "a_2.png", "a_3.png"}));
  // Still one byte: the later saves were not appended to the first file either.
  EXPECT_EQ(std::filesystem::file_size(folder.path() / "gallery" / "Toots" / "a.png"), 1u);
}

TEST(Gallery, AFolderThatIsALinkIsRefusedAndNothingIsWrittenThroughIt) {
  namespace fs = std::filesystem;
  struct Case {
    const char* link;  // under the data folder
  };
  // The link stands once for the gallery's root folder and once for the album inside it, so both
  // levels of the path have to be checked.
  for (const Case c : {Case{"gallery"}, Case{"gallery/Toots"}}) {
    SCOPED_TRACE(c.link);
    TempFolder folder;
    const fs::path data = folder.path() / "data";
    const fs::path outside = folder.path() / "outside";
    // Only the parent is made, "data" or "data/gallery", because a link cannot be created where a
    // folder already stands.
    fs::create_directories((data / c.link).parent_path());
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, data / c.link);
    FileGallery gallery(data);
    std::string saved, error;
    EXPECT_FALSE(gallery.SaveImage("Toots", "a.png", {1, 2, 3}, saved, error));
    EXPECT_NE(error.find((data / c.link).string() + " is a link to " + outside.string()), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(gallery.saved().empty());
    // Once the link is gone the same save goes through.
    fs::remove(data / c.link);
    // Removing the link left its target alone, so the gallery now has to create the real folders
    // itself. The same gallery object is used again: a refusal does not stick, and the failed try
    // adds no entry to saved().
    ASSERT_TRUE(gallery.SaveImage("Toots", "a.png", {1, 2, 3}, saved, error)) << error;
    EXPECT_EQ(gallery.saved(), std::vector<std::string>{"Toots/a.png"});
  }
}

TEST(Gallery, APhotoIsWholeOrAbsentAndALinkAtItsNameIsLeftAlone) {
  namespace fs = std::filesystem;
  TempFolder folder;
  FileGallery gallery(folder.path());
  const fs::path album = folder.path() / "gallery" / "Toots";
  fs::create_directories(album);
  // A write cut short left its temporary file: no photo.
  std::ofstream(album / "old.png.tmp") << "half";
  const fs::path victim = folder.path() / "victim.txt";
  std::ofstream(victim) << "precious";
  // The name is taken by a link to an existing file outside the album, so the photo has to move on
  // to a_2.png.
  fs::create_symlink(victim, album / "a.png");
  std::string saved, error;
  ASSERT_TRUE(gallery.SaveImage("Toots", "a.png", {7, 7}, saved, error)) << error;
  EXPECT_EQ(saved, "a_2.png");
  // "precious" is 8 bytes; writing through the link would have left the photo's 2.
  EXPECT_EQ(fs::file_size(victim), 8u);
  EXPECT_EQ(fs::file_size(album / "a_2.png"), 2u);
  EXPECT_FALSE(fs::exists(album / "a_2.png.tmp"));
  // Neither the link nor the leftover counts as a photo.
  EXPECT_EQ(gallery.Photos("Toots"), std::vector<std::string>{"a_2.png"});
}

TEST(Clock, ReadsAndAdvancesTheLocalDateAndTime) {
  SimClock clock;
  EXPECT_EQ(SimClock::Format(clock.Now()), "2026-12-23T15:04:05");
  std::string error;
  const auto t = SimClock::Parse("2026-12-31T23:59:59", error);
  ASSERT_TRUE(t) << error;
  clock.Set(*t);
  // The text shows whole seconds only. The first half second leaves it at 23:59:59 and the second
  // completes the step into the new year, so the clock must keep the fraction between calls.
  clock.Advance(0.5);
  EXPECT_EQ(SimClock::Format(clock.Now()), "2026-12-31T23:59:59");
  clock.Advance(0.5);
  EXPECT_EQ(SimClock::Format(clock.Now()), "2027-01-01T00:00:00");
  // 59 days are January's 31 and the 28 of February 2027, which is no leap year, so the date lands
  // on March 1.
  clock.Advance(86400.0 * 59);
  EXPECT_EQ(SimClock::Format(clock.Now()), "2027-03-01T00:00:00");

  struct Bad {
    const char* text;
    const char* error;
  };
  for (const Bad& b : {Bad{"2026-12-23 15:04:05", "expected a local date and time as YYYY-MM-DDTHH:MM:SS"},
                       Bad{"2026-02-29T10:00:00", "there is no day 2026-02-29"},
                       Bad{"2026-12-23T24:00:00", "there is no time of day 24:00:00"},
                       Bad{"2026-12-23T15:04", "expected a local date and time"}}) {
    EXPECT_FALSE(SimClock::Parse(b.text, error)) << b.text;
    // rfind from position 0 can match only at the start, so each expected text is a prefix and the
    // message may go on after it.
    EXPECT_EQ(error.rfind(b.error, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace rada
