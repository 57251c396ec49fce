// The hidden-object activity: the search time, the placement, the photo and the pick-up by touch.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "SearchScene.h"

namespace rada::activitytest {
namespace {

using Variant = SearchItemEnvironment::Variant;
using GameState = SearchItemEnvironment::GameState;

TEST(SearchItem, SpawnerIsSwitchedOnInTheFirstFrameTheSearchTimeIsReached) {
  struct Case {
    int searchTime;
    int frame;  // the frame after the activity's start in which the spawner goes on
  };
  // 30 s of 1/30 s frames: the sum of 900 float frame times reaches 30 at frame 900 or 901.
  for (const Case c : {Case{0, 1}, Case{30, 900}}) {
    SearchScene s;
    s.Start();
    SearchItemEnvironment* search = s.AddSearch(Variant::Picture, c.searchTime);
    float sum = 0;
    int expected = 0;
    while (sum < static_cast<float>(c.searchTime) || expected == 0) {
      sum += kFrame;
      ++expected;
    }
    for (int frame = 1; frame < expected; ++frame) {
      s.Tick();
      ASSERT_FALSE(s.spawner->enabled()) << "search time " << c.searchTime << ", frame " << frame;
    }
    s.Tick();
    EXPECT_TRUE(s.spawner->enabled()) << "search time " << c.searchTime;
    EXPECT_EQ(s.Count("Started spawning on plane"), 1);
    EXPECT_EQ(search->_state, GameState::Spawning);
    EXPECT_NEAR(expected, c.frame, 1);
    EXPECT_EQ(s.TextOf(s.ui->_tutorialText), "Otsi püstol üles!");
  }
}

TEST(SearchItem, PictureIsTakenAtTheEndOfThePressedFrameWithoutTheHud) {
  SearchScene s;
  s.Start();
  SearchItemEnvironment* search = s.AddSearch(Variant::Picture, 0);
  ASSERT_TRUE(s.TickUntil([&] { return search->_state == GameState::BeforePicture; }));
  EXPECT_EQ(s.Count("Spawned prefab"), 1);
  // The spawner's own hint is cleared while it places the object.
  EXPECT_EQ(s.spawner->_tutorialText, "");
  s.Tick();
  ASSERT_TRUE(s.Shown(s.ui->_cameraShutterButton));
  EXPECT_EQ(s.gallery.AllPhotos().size(), 0u);

  s.PressShutter();
  s.Tick();
  // Saved at the end of the pressed frame; the button was not in the rendered frame.
  EXPECT_EQ(s.gallery.Photos("Toots").size(), 1u);
  EXPECT_EQ(search->_state, GameState::BeforePicture);
  s.Tick();
  EXPECT_EQ(search->_state, GameState::AfterPicture);
  EXPECT_EQ(s.Count("Activity ended at Kirikuaed"), 0);
  s.Tick();
  EXPECT_EQ(s.Count("Activity ended at Kirikuaed"), 1);
  EXPECT_FALSE(search->enabled());
  EXPECT_FALSE(s.spawner->enabled());
  EXPECT_FALSE(s.Shown(s.ui->_cameraShutterButton));
  EXPECT_TRUE(s.Shown(s.ui->_nextLocationButton));

  const std::vector<std::string> photos = s.gallery.Photos("Toots");
  ASSERT_EQ(photos.size(), 1u);
  const RgbaImage photo = ReadPng(s.gallery.root() / "Toots" / photos[0]);
  ASSERT_EQ(photo.width, s.screen.width());
  ASSERT_EQ(photo.height, s.screen.height());
  size_t red = 0;
  for (size_t i = 0; i < photo.pixels.size(); i += 4) red += photo.pixels[i] == 255 && photo.pixels[i + 1] == 0;
  EXPECT_EQ(red, 0u) << "the shutter button is in the photo";
  EXPECT_EQ(s.Count("Saved " + photos[0]), 1);
}

TEST(Screenshot, TwoCapturesAreReportedOnceAndASecondPhotoInTheSameSecondGetsAFreeName) {
  SearchScene s;
  s.Start();
  s.clock.Set({2026, 12, 23, 15, 4, 5});
  s.shots->TakeScreenshot();
  s.shots->TakeScreenshot();
  s.scene.Tick(0);  // a frame without time: both land in the same second
  EXPECT_TRUE(s.shots->IsScreenshotTaken());
  EXPECT_FALSE(s.shots->IsScreenshotTaken());
  EXPECT_EQ(s.gallery.Photos("Toots"),
            (std::vector<std::string>{"23.12.2026_15:04:05.png", "23.12.2026_15:04:05_2.png"}));
  EXPECT_EQ(s.Count("Saved 23.12.2026_15:04:05.png"), 1);
  EXPECT_EQ(s.Count("Saved 23.12.2026_15:04:05_2.png"), 1);
  // The HUD stays hidden after a photo; the station's end brings back what it needs.
  EXPECT_FALSE(s.Shown(s.ui->_helpButton));
  EXPECT_FALSE(s.Shown(s.ui->_tutorialText));
}

TEST(Screenshot, FileNameFollowsTheCulturesDateAndTime) {
  struct Case {
    const char* culture;
    LocalDateTime at;
    const char* name;
  };
  const Case cases[] = {
      {"et-EE", {2026, 12, 23, 15, 4, 5}, "23.12.2026_15:04:05.png"},
      {"en-US", {2026, 12, 23, 15, 4, 5}, "12.23.2026_3:04:05_PM.png"},
      {"en-US", {2027, 1, 2, 9, 0, 59}, "1.2.2027_9:00:59_AM.png"},
  };
  for (const Case& c : cases) {
    SearchScene s;
    s.culture.SetLocale(c.culture);
    s.Start();
    s.clock.Set(c.at);
    s.shots->TakeScreenshot();
    s.scene.Tick(0);
    EXPECT_EQ(s.gallery.Photos("Toots"), std::vector<std::string>{c.name}) << c.culture;
  }
  // Only blanks and slashes change.
  EXPECT_EQ(ScreenshotHandler::FileNameFor("a b/c:d.e f"), "a_b.c:d.e_f.png");
}

TEST(Screenshot, AFailedSaveKeepsTheActivityOpenAndTheRetrySucceeds) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fs::path& gallery)> block;  // makes the save fail
    std::string warning;                                 // how the warning starts
  };
  const Case cases[] = {
      {"a file in the gallery folder's place",
       [](const fs::path& gallery) { std::ofstream(gallery) << "not a folder"; },
       "Photo not saved: cannot make the album folder"},
      {"an album folder that is a link out of the data folder",
       [](const fs::path& gallery) {
         fs::create_directories(gallery);
         fs::create_directory_symlink(gallery.parent_path().parent_path(), gallery / "Toots");
       },
       "Photo not saved: the folder "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchScene s;
    s.Start();
    SearchItemEnvironment* search = s.AddSearch(Variant::Picture, 0);
    ASSERT_TRUE(s.TickUntil([&] { return search->_state == GameState::BeforePicture; }));
    s.Tick();
    c.block(s.gallery.root());
    const bool tutorialShown = s.Shown(s.ui->_tutorialText);
    s.PressShutter();
    s.Tick(3);
    const std::vector<std::string> warnings = s.Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
    EXPECT_EQ(s.CountStartingWith("Saved "), 0);
    EXPECT_EQ(search->_state, GameState::BeforePicture);
    EXPECT_TRUE(search->enabled());
    EXPECT_TRUE(s.Shown(s.ui->_cameraShutterButton));
    EXPECT_TRUE(s.Shown(s.ui->_helpButton));
    EXPECT_EQ(s.Shown(s.ui->_tutorialText), tutorialShown);
    EXPECT_EQ(s.Count("Activity ended at Kirikuaed"), 0);

    fs::remove(fs::is_symlink(s.gallery.root() / "Toots") ? s.gallery.root() / "Toots" : s.gallery.root());
    s.PressShutter();
    s.Tick(3);
    EXPECT_EQ(s.gallery.Photos("Toots").size(), 1u);
    EXPECT_EQ(s.Count("Activity ended at Kirikuaed"), 1);
  }
}

TEST(SearchItem, ClickPicksUpOnANewFirstTouchThatHitsAnyCollider) {
  enum class Tap { OnItem, OnOtherCollider, Miss, HeldFinger, SecondFinger };
  struct Case {
    Tap tap;
    bool picksUp;
  };
  const Case cases[] = {{Tap::OnItem, true},
                        {Tap::OnOtherCollider, true},
                        {Tap::Miss, false},
                        {Tap::HeldFinger, false},
                        {Tap::SecondFinger, false}};
  for (const Case& c : cases) {
    SearchScene s;
    // A crate to the right in the camera's view, nowhere near the item.
    GameObject* crate = s.scene.CreateObject("Kast");
    crate->AddComponent<BoxCollider>();
    crate->transform().SetPosition(Vec3(0.8f, 0, 6));
    s.Start();
    SearchItemEnvironment* search = s.AddSearch(Variant::Click, 0);
    ASSERT_TRUE(s.TickUntil([&] { return search->_state == GameState::WaitingForClick; }));
    EXPECT_EQ(s.TextOf(s.ui->_tutorialText), "Korja püstol üles!");
    EXPECT_FALSE(s.Shown(s.ui->_location));
    EXPECT_TRUE(s.Shown(s.ui->_helpButton));
    const Vec2 item = s.ItemOnScreen();
    const Vec3 crateAt = s.manager->_camera->WorldToScreenPoint(Vec3(0.8f, 0, 6));
    const Vec2 empty(5, static_cast<float>(s.screen.height()) - 5);  // sky
    switch (c.tap) {
      case Tap::OnItem:
        s.Touch(item);
        s.Tick();
        break;
      case Tap::OnOtherCollider:
        s.Touch(Vec2(crateAt.x, crateAt.y));
        s.Tick();
        break;
      case Tap::Miss:
        s.Touch(empty);
        s.Tick();
        break;
      case Tap::HeldFinger:
        // The finger came down before the item was there to pick up... and stays.
        s.Touch(item);
        s.input.EndFrame();
        s.Tick(3);
        break;
      case Tap::SecondFinger:
        s.Touch(empty, 0);
        s.Tick();
        // The first finger stays in the sky; a second one comes down on the item.
        s.Touch(item, 1);
        s.Tick(2);
        break;
    }
    const int registered = s.Count("Touch was registered");
    if (c.picksUp) {
      EXPECT_EQ(registered, 1);
      EXPECT_EQ(s.Count("Touch hit a collider"), 1);
      EXPECT_EQ(s.TextOf(s.ui->_locationInfo),
                "Oh sa juudas! Selle võtan ma küll kaasa ja näitan Viru veski juures poistele ka.");
      EXPECT_TRUE(s.Shown(s.ui->_nextLocationButton));
      EXPECT_FALSE(s.Shown(s.ui->_tutorialText));
      EXPECT_TRUE(s.sharedAudio->isPlaying());
      EXPECT_FALSE(search->enabled());
      EXPECT_FALSE(s.spawner->enabled());
      EXPECT_EQ(s.Count("Activity ended at Kirikuaed"), 1);
      s.Tick();
      EXPECT_TRUE(s.manager->alreadyInstantiatedObjects().empty());
    } else {
      EXPECT_EQ(s.Count("Touch hit a collider"), 0) << static_cast<int>(c.tap);
      EXPECT_EQ(registered, c.tap == Tap::Miss || c.tap == Tap::SecondFinger ? 1 : 0) << static_cast<int>(c.tap);
      EXPECT_EQ(search->_state, GameState::WaitingForClick);
      EXPECT_TRUE(search->enabled());
      EXPECT_FALSE(s.sharedAudio->isPlaying());
      EXPECT_EQ(s.manager->alreadyInstantiatedObjects().size(), 1u);
    }
  }
}

// A hunt of another tour: its own hint and reaction, and the photos in the tour's own album.
TEST(SearchItem, AHuntSaysItsOwnTextsAndPhotosGoToTheToursAlbum) {
  SearchScene s;
  s.events->_texts.album = "Tartu";
  s.Start();
  SearchItemEnvironment* search = s.AddSearch(Variant::Click, 0, "Otsi võti üles!");
  search->_pickUpHint = "Korja võti üles!";
  search->_pickUpReaction = "Nüüd saab värava lahti.";
  ASSERT_TRUE(s.TickUntil([&] { return search->_state == GameState::WaitingForClick; }));
  EXPECT_EQ(s.TextOf(s.ui->_tutorialText), "Korja võti üles!");
  s.Touch(s.ItemOnScreen());
  s.Tick();
  EXPECT_EQ(s.TextOf(s.ui->_locationInfo), "Nüüd saab värava lahti.");

  s.clock.Set({2026, 12, 23, 15, 4, 5});
  s.shots->TakeScreenshot();
  s.scene.Tick(0);
  EXPECT_EQ(s.gallery.Photos("Tartu"), std::vector<std::string>{"23.12.2026_15:04:05.png"});
  EXPECT_TRUE(s.gallery.Photos("Toots").empty());
}

TEST(ViruTalu, BangAfterTheWaitAndTheSearchASecondLater) {
  struct Case {
    float waitTime;
    int bangFrame;    // frames from the component's first frame, counting from 1
    int searchFrame;  // the frame in which the search is switched on
  };
  // 2 s of 1/30 s frames: the count reaches 0 at frame 60 or 61 and -1 at frame 90 or 91.
  for (const Case c : {Case{2, 60, 90}, Case{-1.5f, 1, 2}}) {
    SearchScene s;
    s.Start();
    SearchItemEnvironment* search = s.AddSearch(Variant::Picture, 0);
    auto* viru = search->gameObject()->AddComponent<ViruTaluController>();
    auto* bang = search->gameObject()->AddComponent<AudioSource>();
    auto clip = std::make_shared<AudioClip>();
    clip->length = 0.5f;
    bang->clip = clip;
    viru->_waitTime = c.waitTime;
    // The first frames whose summed frame times reach the wait, and one second more.
    float count = c.waitTime;
    int bangFrame = 0, searchFrame = 0;
    for (int frame = 1; searchFrame == 0; ++frame) {
      count -= kFrame;
      if (bangFrame == 0) {
        if (count <= 0) bangFrame = frame;
      } else if (count <= -1) {
        searchFrame = frame;
      }
    }
    int bangAt = 0, searchAt = 0;
    for (int frame = 1; frame <= 200 && searchAt == 0; ++frame) {
      s.Tick();
      if (bangAt == 0 && bang->isPlaying()) bangAt = frame;
      if (searchAt == 0 && search->enabled()) searchAt = frame;
    }
    EXPECT_EQ(bangAt, bangFrame) << c.waitTime;
    EXPECT_EQ(searchAt, searchFrame) << c.waitTime;
    EXPECT_NEAR(bangAt, c.bangFrame, 1) << c.waitTime;
    EXPECT_NEAR(searchAt, c.searchFrame, 1) << c.waitTime;
    EXPECT_FALSE(viru->enabled());
    EXPECT_TRUE(viru->_playedBang);
    // The search counts only once it runs: its spawner goes on in its own first frame.
    EXPECT_FALSE(s.spawner->enabled());
    s.Tick(2);
    EXPECT_TRUE(s.spawner->enabled());
  }
}

}  // namespace
}  // namespace rada::activitytest
