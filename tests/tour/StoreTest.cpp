/*
 * Checks how progress is written to the save file and restored, mostly by placing a file on disk,
 * starting a scene and looking at the handlers, the log and the file afterwards. Start loads the
 * file first and then takes the navigation step, which saves again, so a file read after Start is
 * already the rewritten one. The saved number is the station the player is heading for. Unusable
 * files are moved aside, a finished game deletes its file, and nothing is written before the load
 * or without a route.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "TourScene.h"
#include "platform/Compat.h"

namespace rada {
namespace {

using tourtest::ReadFile;
using tourtest::TourScene;
using tourtest::WriteFile;

// Builds the exact text of a save file, so tests can compare whole files byte for byte. Field
// order and number format are part of the comparison: a total of 321.5 is written as 321.5 and
// zero as 0. Fields without a parameter have the values of a fresh game.
std::string SaveText(int32_t index, float total = 0, const std::string& haste = "false") {
  char totalText[32];
  auto [end, ec] = ToChars(totalText, totalText + sizeof totalText, total);
  // ToChars writes no terminating zero, so the string is built from the range up to the returned
  // end.
  return std::string("{\"totalElapsedTime\":") + std::string(totalText, end) +
         ",\"timeSpentNavigatingSlow\":0,\"timeSpentNavigationFast\":0,\"timeSpentAtLocations\":0,"
         "\"timeSpentInGame\":0,\"currentlyDoing\":0,\"inAHaste\":" +
         haste + ",\"penalty\":0,\"metersWalked\":0,\"currentLocationIndex\":" + std::to_string(index) +
         ",\"currentlyAtLocation\":false,\"hasGameEnded\":false}";
}

// True when `expected` appear in `lines` in this order, other lines between them allowed.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  auto it = lines.begin();
  for (const std::string& e : expected) {
    it = std::find(it, lines.end(), e);
    if (it == lines.end()) return false;
    // Stepping past the match makes a text listed twice need two separate lines.
    ++it;
  }
  return true;
}

TEST(Store, FirstRunLogsThePathAndCreatesTheFile) {
  TourScene t;
  t.Start();
  const std::string path = t.savePath();
  EXPECT_EQ(t.store->saveFilePath(), path);
  EXPECT_TRUE(InOrder(
      t.Lines(), {"Savedata location: " + path, "No savedata to deserialize", path, "Created a save file at " + path}));
  // The file already names station 1 because the first navigation step saved it; the counters are
  // still zero.
  EXPECT_EQ(ReadFile(path), SaveText(1));
  EXPECT_FALSE(t.imageDetection->_canGameStart);
  EXPECT_TRUE(t.store->hasLoaded());
  EXPECT_TRUE(t.Lines(LogLevel::Warning).empty());

  // A later save rewrites the file without the creation lines.
  t.scene.log().Clear();
  t.timer->_timeSpentNavigatingSlow = 12.5f;
  // 0.1f has no exact binary value, so the check below needs the shortest text that reads back as
  // the same float, not a long run of digits.
  t.timer->_metersWalked = 0.1f;
  t.store->SaveState();
  EXPECT_FALSE(t.scene.log().Contains("Created a save file at " + path));
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("\"timeSpentNavigatingSlow\":12.5,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"metersWalked\":0.1,"), std::string::npos) << text;
}

TEST(Store, ResumesAtTheSavedStation) {
  struct Case {
    int32_t saved;
    int32_t current;
    bool canGameStart;
  };
  // Resuming neither advances nor repeats: a saved 5 is station 5 again. Numbers below 1 start at
  // station 1, and the smallest int32_t is included because subtracting one from it would
  // overflow. The game can start right away only from station 2 on, as station 1 still waits for
  // its start marker.
  const Case cases[] = {{5, 5, true},  {2, 2, true},   {1, 1, false},
                        {0, 1, false}, {-7, 1, false}, {std::numeric_limits<int32_t>::min(), 1, false},
                        {11, 11, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    TourScene t;
    WriteFile(t.savePath(), SaveText(c.saved, 321.5f, "true"));
    t.Start();
    EXPECT_TRUE(t.scene.log().Contains("LOADED: " + SaveText(c.saved, 321.5f, "true")));
    EXPECT_EQ(t.nav->currentLocationIndex, c.current);
    EXPECT_FALSE(t.nav->currentlyAtLocation);
    EXPECT_EQ(t.imageDetection->_canGameStart, c.canGameStart);
    EXPECT_TRUE(t.timer->_inAHaste);
    // The start asks for slow walking, and the restored haste turns that into fast walking, so the
    // flag must be in place before the first step.
    EXPECT_EQ(t.timer->_currentlyDoing, Timer::CurrentlyDoing::NavigatingFast);  // the haste was restored
    // The frames run by Start may add to the restored total, hence a lower bound.
    EXPECT_GE(t.timer->_totalElapsedTime, 321.5f);
    EXPECT_TRUE(t.Lines(LogLevel::Warning).empty());
  }
}

TEST(Store, ResumesWhateverTheOrderOfTheComponents) {
  // If the handler stepped before the store had loaded, it would go to station 1 and save that
  // over the 5. Both component orders must therefore load first.
  for (const bool storeFirst : {false, true}) {
    SCOPED_TRACE(storeFirst ? "Store listed first" : "Store listed last");
    TourScene t(tourtest::TestRoute(), storeFirst);
    WriteFile(t.savePath(), SaveText(5));
    t.Start();
    EXPECT_EQ(t.nav->currentLocationIndex, 5);
    EXPECT_EQ(t.nav->currentLocation.locationSelection, LocationSelection::Palamuse_jahuveski);
    EXPECT_TRUE(t.imageDetection->_canGameStart);
    EXPECT_TRUE(t.Lines(LogLevel::Warning).empty());
    // Quitting saves once more, which shows that the resumed number also survives the next write.
    t.scene.Quit();
    EXPECT_EQ(nlohmann::json::parse(ReadFile(t.savePath()))["currentLocationIndex"], 5);
  }
}

TEST(Store, WithoutARouteTheSaveIsKept) {
  TourScene t(std::vector<LocationSelection>{});
  WriteFile(t.savePath(), SaveText(5));
  t.Start();
  // An explicit save, a loss of focus, a frame and a quit are each an occasion to write; after all
  // of them the file must still be the same bytes.
  t.store->SaveState();
  t.scene.PostFocus(false);
  t.Tick();
  t.scene.Quit();
  EXPECT_EQ(ReadFile(t.savePath()), SaveText(5));
  // An empty route must not pass for a finished one, since finishing would delete the save.
  EXPECT_FALSE(t.scene.log().Contains("User ended the game"));
  const std::vector<std::string> warnings = t.Lines(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "The route is empty: the game cannot start, and the save file " + t.savePath() + " is kept as it is");
}

TEST(Store, PlantedLinkAtTheTemporaryNameIsNotFollowed) {
  TourScene t;
  const std::string victim = t.folder.path() + "/precious.txt";
  WriteFile(victim, "precious");
  // Opening the temporary name for writing in the ordinary way would follow the link and overwrite
  // the file it points to. The save must replace the link and leave its target alone.
  std::filesystem::create_symlink(victim, FileStorage::TempPathFor(t.savePath()));
  t.Start();
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_EQ(ReadFile(t.savePath()), SaveText(1));
  // symlink_status looks at the name itself instead of following it, so a leftover link would be
  // noticed whatever it points to.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(FileStorage::TempPathFor(t.savePath()))));
  EXPECT_TRUE(t.Lines(LogLevel::Warning).empty());
}

TEST(Store, SaveCopiesWhetherThePlayerStandsAtTheStation) {
  TourScene t;
  t.Start();
  t.ArriveAt(3);
  t.store->SaveState();
  nlohmann::json saved = nlohmann::json::parse(ReadFile(t.savePath()));
  EXPECT_EQ(saved["currentLocationIndex"], 3);
  EXPECT_EQ(saved["currentlyAtLocation"], true);
  t.WalkTo(4);  // the step saves before the walk begins: still at the station just left
  saved = nlohmann::json::parse(ReadFile(t.savePath()));
  EXPECT_EQ(saved["currentLocationIndex"], 4);
  EXPECT_EQ(saved["currentlyAtLocation"], true);
  t.store->SaveState();
  EXPECT_EQ(nlohmann::json::parse(ReadFile(t.savePath()))["currentlyAtLocation"], false);
}

TEST(Store, SavedNumberPastTheEndFinishesAtOnce) {
  TourScene t;
  // 12 is one past the last of 11 stations and counts as a completed route, so the start goes
  // straight to the finish. A number further out, such as 999 below, starts the game over instead.
  WriteFile(t.savePath(), SaveText(12));
  t.Start();
  EXPECT_TRUE(t.scene.log().Contains("User ended the game"));
  EXPECT_FALSE(t.saveExists());
  EXPECT_TRUE(t.store->hasGameEnded);
}

TEST(Store, SaveBeforeTheLoadWritesNothing) {
  TourScene t;
  // Loading the scene runs no frame, so the store has not read its file yet. A save at this point
  // would put fresh values over progress that was never loaded; the first frame loads, and its
  // step then writes.
  t.scene.FinishLoading();
  t.store->SaveState();
  t.store->OnApplicationQuit();
  EXPECT_FALSE(t.saveExists());
  t.Tick();
  EXPECT_TRUE(t.saveExists());
}

TEST(Store, AfterTheFinishNoSaveBringsTheFileBack) {
  TourScene t;
  t.Start();
  t.ArriveAt(11);
  ASSERT_TRUE(t.saveExists());
  // A temporary file left by an interrupted save has to go together with the save itself.
  WriteFile(FileStorage::TempPathFor(t.savePath()), "left over");
  t.nav->NavigateToNextDestination(false);
  EXPECT_FALSE(t.saveExists());
  EXPECT_FALSE(std::filesystem::exists(FileStorage::TempPathFor(t.savePath())));
  t.store->SaveState();  // a focus change
  t.Tick(3);
  t.scene.Quit();
  EXPECT_FALSE(t.saveExists());
}

TEST(Store, QuitSavesTheProgress) {
  TourScene t;
  t.Start();
  t.WalkTo(4);
  // The penalty changes after the step to station 4 has saved, so only the save on quitting can
  // bring the 30 into the file.
  t.timer->_penalty = 30;
  t.scene.Quit();
  const std::string text = ReadFile(t.savePath());
  EXPECT_NE(text.find("\"penalty\":30,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"currentLocationIndex\":4,"), std::string::npos) << text;
}

TEST(Store, FileOfAnEndedGameIsDeletedByTheFirstSave) {
  TourScene t;
  std::string text = SaveText(6);
  // 20 is the length of the replaced text, so the closing brace after it stays.
  text.replace(text.find("\"hasGameEnded\":false"), 20, "\"hasGameEnded\":true");
  WriteFile(t.savePath(), text);
  t.Start();
  EXPECT_TRUE(t.scene.log().Contains("LOADED: " + text));
  // The flag is restored with the other fields, and the save made by the first step then deletes
  // the file instead of writing it. The session itself goes on at station 6.
  EXPECT_FALSE(t.saveExists());
  EXPECT_EQ(t.nav->currentLocationIndex, 6);
  t.WalkTo(7);
  t.store->SaveState();
  EXPECT_FALSE(t.saveExists());
}

TEST(Store, MissingKeysKeepTheSceneValues) {
  TourScene t;
  // Values set before the load stand for those the scene came with. The file has neither of these
  // keys, so both must reach the timer unchanged, and the unknown key is passed over without a
  // warning.
  t.store->penalty = 7;
  t.store->metersWalked = 42;
  WriteFile(t.savePath(), R"({"currentLocationIndex":3,"timeSpentInGame":5,"unknownKey":[1,2]})");
  t.Start();
  EXPECT_EQ(t.timer->_penalty, 7);
  EXPECT_EQ(t.timer->_metersWalked, 42.0f);
  EXPECT_GE(t.timer->_timeSpentInGame, 5.0f);
  EXPECT_EQ(t.nav->currentLocationIndex, 3);
  EXPECT_TRUE(t.Lines(LogLevel::Warning).empty());
}

// The reader takes any JSON number: a fraction for an integer is cut toward zero rather than
// costing the player the whole save.
TEST(Store, FractionForAnIntegerIsCutTowardZero) {
  TourScene t;
  WriteFile(t.savePath(), R"({"penalty":2.5,"currentLocationIndex":5.0,"currentlyDoing":1.9})");
  t.Start();
  // 2.5 becomes 2, and 5.0 stays station 5.
  EXPECT_EQ(t.timer->_penalty, 2);
  EXPECT_EQ(t.nav->currentLocationIndex, 5);
  EXPECT_TRUE(t.Lines(LogLevel::Warning).empty());
  // Without a .bad file, the save was accepted and not moved aside.
  EXPECT_FALSE(std::filesystem::exists(t.savePath() + ".bad"));
}

TEST(Store, UnusableFileIsMovedAsideAndTheGameStartsOver) {
  struct Case {
    const char* name;
    std::string text;
    const char* reason;  // a part of the warning
  };
  // Most of these cases carry station 5, so a load that applied some fields before failing would
  // show. 1e39 is valid JSON but above the largest float, about 3.4e38. The 70 KiB of spaces would
  // also fail as JSON, so its reason shows that the size is checked first. In the last case \xC3
  // opens a two-byte character, and \x28 cannot continue it.
  const std::vector<Case> cases = {
      {"empty", "", "not valid JSON"},
      {"truncated", SaveText(5).substr(0, 60), "not valid JSON"},
      {"not JSON", "save me", "not valid JSON"},
      {"an array", "[1,2,3]", "not a JSON object"},
      {"string for a number", R"({"penalty":"10","currentLocationIndex":5})", "\"penalty\": expected an integer"},
      {"true for a number", R"({"currentLocationIndex":true})", "\"currentLocationIndex\": expected an integer"},
      {"number for a flag", R"({"inAHaste":1,"currentLocationIndex":5})", "\"inAHaste\": expected true or false"},
      {"1e39 for a float", R"({"metersWalked":1e39,"currentLocationIndex":5})", "out of range for a 32-bit float"},
      {"70 KiB of spaces", std::string(70 * 1024, ' '), "more than a save file can be"},
      {"invalid UTF-8", "{\"x\":\"\xC3\x28\",\"currentLocationIndex\":5}", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TourScene t;
    // An older .bad file must give way to the new one, otherwise the move would fail the second
    // time a save is unusable.
    WriteFile(t.savePath() + ".bad", "an older bad file");
    WriteFile(t.savePath(), c.text);
    t.Start();
    const auto warnings = t.Lines(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(t.savePath()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("moved it to " + t.savePath() + ".bad"), std::string::npos) << warnings[0];
    EXPECT_EQ(ReadFile(t.savePath() + ".bad"), c.text);
    EXPECT_TRUE(t.Lines(LogLevel::Error).empty());
    EXPECT_EQ(t.nav->currentLocationIndex, 1);
    EXPECT_EQ(t.timer->_penalty, 0);
    EXPECT_FALSE(t.imageDetection->_canGameStart);
    EXPECT_EQ(ReadFile(t.savePath()), SaveText(1));  // a clean save replaced it
  }
}

TEST(Store, StationBeyondTheRouteStartsOver) {
  TourScene t;
  std::string text = SaveText(999);
  // The penalty of 30 is there to be lost: starting over has to drop every restored value, not
  // just the station. The 11 is the length of the replaced text.
  text.replace(text.find("\"penalty\":0"), 11, "\"penalty\":30");
  WriteFile(t.savePath(), text);
  t.Start();
  const auto warnings = t.Lines(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("station 999"), std::string::npos) << warnings[0];
  EXPECT_EQ(t.nav->currentLocationIndex, 1);
  EXPECT_EQ(t.timer->_penalty, 0);
  EXPECT_EQ(t.Lines(LogLevel::Error), std::vector<std::string>{});
}

TEST(Store, ActivityOutsideTheEnumerationAdvancesOnlyTheTotal) {
  TourScene t;
  WriteFile(t.savePath(), R"({"currentlyDoing":9,"currentLocationIndex":3})");
  t.Start();
  // The start's step asks for slow walking; a restored 9 shows only until then.
  EXPECT_EQ(t.timer->_currentlyDoing, Timer::CurrentlyDoing::NavigatingSlow);
  // The value is set again by hand because the first step has already replaced the one from the
  // file. It is saved as the plain number 9, so an unknown state passes through a save unchanged.
  t.timer->_currentlyDoing = static_cast<Timer::CurrentlyDoing>(9);
  t.store->SaveState();
  EXPECT_NE(ReadFile(t.savePath()).find("\"currentlyDoing\":9,"), std::string::npos);
  const float slow = t.timer->_timeSpentNavigatingSlow;
  const float total = t.timer->_totalElapsedTime;
  // Thirty frames are about one second; the margin of 0.1 absorbs rounding. The counters are
  // compared with values taken just before, as Start has already run some time.
  t.Tick(30);
  EXPECT_EQ(t.timer->_timeSpentNavigatingSlow, slow);
  EXPECT_GT(t.timer->_totalElapsedTime, total + 0.9f);
}

TEST(Store, NonFiniteCounterIsSavedAsZeroWithAWarning) {
  TourScene t;
  t.Start();
  t.timer->_metersWalked = std::numeric_limits<float>::quiet_NaN();
  t.timer->_timeSpentInGame = std::numeric_limits<float>::infinity();
  // JSON has no way to write NaN or infinity, so each such field becomes 0 with its own warning.
  // The warnings come in the order of the fields in the file, not in the order they were set here.
  t.store->SaveState();
  const std::string text = ReadFile(t.savePath());
  EXPECT_NE(text.find("\"metersWalked\":0,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"timeSpentInGame\":0,"), std::string::npos) << text;
  const auto warnings = t.Lines(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "Save field timeSpentInGame is not a finite number; saved as 0");
  EXPECT_EQ(warnings[1], "Save field metersWalked is not a finite number; saved as 0");
  EXPECT_TRUE(nlohmann::json::accept(text));
}

// A child process saves as fast as it can and is killed at a random moment; whatever the
// moment, the file afterwards is one whole state that was written.
TEST(Store, SurvivesBeingKilledWhileSaving) {
  tourtest::TempFolder folder;
  const std::string path = folder.path() + "/store.json";
  WriteFile(path, SaveText(1, 0));
  // The fixed seed makes the sequence of delays repeat from run to run.
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> delayMicros(0, 5000);
  int roundsThatWrote = 0;
  for (int round = 0; round < 200; ++round) {
    // Through this pipe the child reports its first save; a delay counted from the fork could end
    // before the child had written anything.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      TourScene t;
      // The child is killed, so its scene's own folder would outlive it: it saves in the parent's.
      std::filesystem::remove(t.folder.path());
      t.scene.SetPersistentDataPath(folder.path());
      // With the timer off, frames add nothing to the counters, so every state differs from
      // SaveText(1) only in the total set below.
      t.timer->SetEnabled(false);
      t.Start();
      for (int i = 1;; ++i) {
        // The total tells which round wrote the file: round 7 writes 7001, 7002 and so on. Whole
        // numbers of this size are exact in a float.
        t.timer->_totalElapsedTime = static_cast<float>(round * 1000 + i);
        t.store->SaveState();
        if (i == 1) {
          // The parent's clock starts once this round's first state is on disk.
          const char byte = 1;
          // _exit ends the child at once, without running the test program's exit handlers a
          // second time.
          if (write(ready[1], &byte, 1) != 1) _exit(3);
        }
      }
    }
    // The parent must close its own writing end: if the child dies early, read then returns 0 and
    // the test fails instead of waiting forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    usleep(static_cast<useconds_t>(delayMicros(random)));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone before the file is read, and leaves no zombie process
    // behind.
    waitpid(child, &status, 0);
    ASSERT_TRUE(std::filesystem::exists(path)) << "round " << round;
    const std::string text = ReadFile(path);
    nlohmann::json j;
    ASSERT_NO_THROW(j = nlohmann::json::parse(text)) << "round " << round << ": " << text;
    ASSERT_TRUE(j.contains("totalElapsedTime")) << text;
    const float total = j["totalElapsedTime"].get<float>();
    // Rebuilding the whole text from its own total catches a file that parses but mixes two states
    // or has bytes left over.
    EXPECT_EQ(text, SaveText(1, total)) << "round " << round;
    if (total > static_cast<float>(round * 1000)) ++roundsThatWrote;
  }
  // Every child got as far as its own saves, so the kills landed among writes.
  EXPECT_EQ(roundsThatWrote, 200);
}

}  // namespace
}  // namespace rada
