// Walks of the demo tour played by `rada play` as a user runs it: a saved game resumed at
// station 2 and walked on by GPS or by recorded GPX tracks, and a tour closed halfway and
// finished after a restart. Each checks the exit code, the log file's lines in order, the save
// file and what the console prints at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "loader/Json.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// A game saved on the way from the start point to Koolimaja, as the game writes it: the start
// marker was scanned 35.5 s in, and the player has walked 40 m since.
constexpr const char* kSavedAtKoolimaja =
    R"({"totalElapsedTime":35.5,"timeSpentNavigatingSlow":35.5,"timeSpentNavigationFast":0,)"
    R"("timeSpentAtLocations":0,"timeSpentInGame":0,"currentlyDoing":0,"inAHaste":false,"penalty":0,)"
    R"("metersWalked":40,"currentLocationIndex":2,"currentlyAtLocation":false,"hasGameEnded":false})";

struct DemoRouteTest : ::testing::Test {
  fs::path dir;
  std::string out;
  std::string err;

  void SetUp() override {
    dir = test::MakeTempFolder("rada-demo-route-");
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path data() const { return dir / "data"; }

  static std::string Read(const fs::path& p) { return test::Read(p); }

  // Plays a scenario of scenes/village/scenarios on the demo scene; returns the exit code.
  int Play(const std::string& scenario) {
    const fs::path village = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
    const std::string cmd = std::string(RADA_BINARY) + " play --scene " + village.string() + " --scenario " +
                            (village / "scenarios" / scenario).string() + " --data-dir " + data().string() + " --log " +
                            (dir / "log.txt").string() + " >" + (dir / "out.txt").string() + " 2>" +
                            (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    out = Read(dir / "out.txt");
    err = Read(dir / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The texts of the log file's lines ("SECONDS<TAB>LEVEL<TAB>TEXT"), in order.
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::istringstream in(Read(dir / "log.txt"));
    for (std::string line; std::getline(in, line);) {
      const size_t level = line.find('\t');
      const size_t text = level == std::string::npos ? level : line.find('\t', level + 1);
      lines.push_back(text == std::string::npos ? line : line.substr(text + 1));
    }
    return lines;
  }

  // The stations named by "Reached destination " lines, in order.
  std::vector<std::string> Reached() const {
    const std::string prefix = "Reached destination ";
    std::vector<std::string> stations;
    for (const std::string& line : Log()) {
      if (line.rfind(prefix, 0) == 0) stations.push_back(line.substr(prefix.size()));
    }
    return stations;
  }

  json::Value Store() const { return json::ParseFile((data() / "store.json").string()); }
};

// Index of the first line at or after `from` that starts with `prefix`; the log's size if none.
size_t FindLine(const std::vector<std::string>& log, const std::string& prefix, size_t from = 0) {
  for (size_t i = from; i < log.size(); ++i) {
    if (log[i].rfind(prefix, 0) == 0) return i;
  }
  return log.size();
}

// Every example scenario as shipped, on an empty data folder, under both cultures the help
// names: each runs to its end.
TEST_F(DemoRouteTest, EveryShippedScenarioRunsToItsEndInBothCultures) {
  const fs::path village = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
  std::vector<fs::path> scenarios = {village / "demo.scenario.json"};
  for (const auto& e : fs::directory_iterator(village / "scenarios")) {
    if (e.path().extension() == ".json") scenarios.push_back(e.path());
  }
  std::sort(scenarios.begin(), scenarios.end());
  ASSERT_GE(scenarios.size(), 6u);
  for (const fs::path& scenario : scenarios) {
    for (const char* culture : {"et-EE", "en-US"}) {
      SCOPED_TRACE(scenario.filename().string() + " " + culture);
      fs::remove_all(data());
      const std::string cmd = std::string(RADA_BINARY) + " play --scene " + village.string() + " --scenario " +
                              scenario.string() + " --culture " + culture + " --data-dir " + data().string() + " >" +
                              (dir / "out.txt").string() + " 2>&1";
      const int status = std::system(cmd.c_str());
      EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << Read(dir / "out.txt");
      EXPECT_NE(Read(dir / "out.txt").find("The scenario ran to its end."), std::string::npos);
    }
  }
}

// A saved game resumed on its way to station 2, walked on by GPS, one GPX track per leg, or
// one GPX track past all three stations at once.
TEST_F(DemoRouteTest, ASavedGameResumesAtKoolimajaAndWalksOn) {
  struct Case {
    const char* scenario;
    std::vector<std::string> reached;
    int savedStation;  // currentLocationIndex in store.json after the run
  };
  const std::vector<std::string> all = {"Koolimaja", "Pastoraat", "Kirikuaed"};
  for (const Case& c :
       {Case{"resume-at-koolimaja.scenario.json", all, 5}, Case{"resume-gpx-legs.scenario.json", all, 5},
        // The route waits at Koolimaja for its activity: the other two are passed by.
        Case{"resume-gpx-whole.scenario.json", {"Koolimaja"}, 2}}) {
    SCOPED_TRACE(c.scenario);
    // The scenario's first step writes the save; nothing is put in place beforehand.
    fs::remove_all(data());

    ASSERT_EQ(Play(c.scenario), 0) << err;
    // Nothing on the standard error: the tracks replay on their own timestamps.
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find("The scenario ran to its end."), std::string::npos) << out;

    // The save is loaded as it was written, and the first step goes toward the saved station.
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "Savedata location: " + (data() / "store.json").string());
    EXPECT_EQ(log[1], std::string("LOADED: ") + kSavedAtKoolimaja);
    EXPECT_EQ(log[2], "Navigate to next destination");
    EXPECT_EQ(FindLine(log, "No savedata to deserialize"), log.size());
    EXPECT_EQ(FindLine(log, "Created a save file at "), log.size());
    EXPECT_EQ(Reached(), c.reached);

    const json::Value store = Store();
    EXPECT_EQ(store.Get("currentLocationIndex").AsInteger(), c.savedStation);
    EXPECT_FALSE(store.Get("hasGameEnded").AsBool());
    if (c.reached.size() == 3) {
      // The scan at Koolimaja starts the clock afresh: from there on three skips of 10 points,
      // and the walk to the churchyard, some 330 m as the crow flies (the detour through the
      // parsonage's waypoint counts as walked).
      EXPECT_EQ(store.Get("penalty").AsInteger(), 30);
      EXPECT_GE(store.Get("metersWalked").AsNumber(), 330);
      EXPECT_LE(store.Get("metersWalked").AsNumber(), 600);
      EXPECT_LT(store.Get("totalElapsedTime").AsNumber(), 300);
    } else {
      // No scan yet: the saved counters keep growing from where they were, by the 97 m to
      // Koolimaja less the last 10 m, within which the player has arrived.
      EXPECT_GE(store.Get("metersWalked").AsNumber(), 40 + 80);
      EXPECT_LE(store.Get("metersWalked").AsNumber(), 40 + 100);
      EXPECT_GT(store.Get("totalElapsedTime").AsNumber(), 35.5 + 60);
      EXPECT_EQ(store.Get("penalty").AsInteger(), 0);
    }
  }
}

TEST_F(DemoRouteTest, ATourClosedAtApteekResumesThereAndFinishes) {
  ASSERT_EQ(Play("quit-at-apteek.scenario.json"), 0) << err;

  // Every station once, Apteek twice: before the quit and again after the restart.
  EXPECT_EQ(Reached(), (std::vector<std::string>{"Algus", "Koolimaja", "Pastoraat", "Kirikuaed", "Apteek", "Apteek",
                                                 "Pagariäri", "Tuvikese_pood", "Palamuse_jahuveski", "Viru_veski",
                                                 "Möldre_Talu", "Õpetaja_Lauri_tuba"}));

  const std::vector<std::string> log = Log();
  // The first run starts a new game; the second loads the save of the first.
  const size_t fresh = FindLine(log, "No savedata to deserialize");
  ASSERT_LT(fresh, log.size());
  EXPECT_EQ(FindLine(log, "No savedata to deserialize", fresh + 1), log.size());
  const size_t arrived = FindLine(log, "Reached destination Apteek");
  const size_t restart = FindLine(log, "Savedata location: ", arrived);
  ASSERT_LT(restart, log.size()) << "no restart after the arrival at Apteek";
  ASSERT_LT(restart + 2, log.size());
  const std::string& loaded = log[restart + 1];
  EXPECT_EQ(loaded.rfind("LOADED: {", 0), 0u) << loaded;
  EXPECT_NE(loaded.find(R"("currentLocationIndex":5,)"), std::string::npos) << loaded;
  EXPECT_NE(loaded.find(R"("hasGameEnded":false)"), std::string::npos) << loaded;
  EXPECT_EQ(log[restart + 2], "Navigate to next destination");
  // The resumed game walks toward Apteek, finds the player there and goes on to the end.
  const size_t next = FindLine(log, "Reached destination ", restart);
  ASSERT_LT(next, log.size());
  EXPECT_EQ(log[next], "Reached destination Apteek");
  const size_t ended = FindLine(log, "User ended the game", restart);
  EXPECT_LT(ended, log.size());
  EXPECT_LT(FindLine(log, "NavigatingSlow: ", ended), log.size());

  // The end screen is printed and the save file is gone.
  EXPECT_NE(out.find("The end screen shows:\n  Sinus peitub "), std::string::npos) << out;
  EXPECT_NE(out.find("\n  Läbisid kokku "), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(data() / "store.json"));
  // The console traces the end screen's sound and its characters' action clips.
  EXPECT_NE(out.find("] audio EndScreen: play Fanfaar ("), std::string::npos) << out;
  EXPECT_NE(out.find("] animation Toots: play Toots_hüpe ("), std::string::npos) << out;
}

// `rada play` as a newcomer types it: the demo tour and its walk, in a fresh data folder of its
// own, even with a game left half-played in the user's data folder. The console prints what the
// end screen shows, then how the score came about; no next destination once the game has ended.
TEST_F(DemoRouteTest, PlayWithNoOptionsWalksTheDemoInAFreshDataFolder) {
  const fs::path home = dir / "home";
  fs::create_directories(home / ".local" / "share" / "rada");
  std::ofstream(home / ".local" / "share" / "rada" / "store.json") << kSavedAtKoolimaja;
  const std::string cmd = "env -u XDG_DATA_HOME HOME=" + home.string() + " " + RADA_BINARY + " play >" +
                          (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
  const int status = std::system(cmd.c_str());
  out = Read(dir / "out.txt");
  err = Read(dir / "err.txt");
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << err;

  const std::string fresh = "Playing with a fresh data folder: ";
  ASSERT_EQ(out.rfind(fresh, 0), 0u) << out;
  const fs::path data = out.substr(fresh.size(), out.find('\n') - fresh.size());
  EXPECT_NE(data.parent_path(), home / ".local" / "share");
  // The game ended and deleted its save: nothing in the folder to resume, so it is gone.
  EXPECT_FALSE(fs::exists(data)) << data;
  EXPECT_EQ(out.find("holds a save to resume"), std::string::npos) << out;

  // The end screen's two texts, then the breakdown; no log line comes in between.
  const size_t at = out.find("The end screen shows:\n");
  ASSERT_NE(at, std::string::npos) << out;
  std::istringstream lines(out.substr(at));
  std::vector<std::string> block;
  for (std::string l; std::getline(lines, l) && block.size() < 11;) block.push_back(l);
  ASSERT_EQ(block.size(), 11u) << out;
  EXPECT_TRUE(std::regex_match(block[1], std::regex("  Sinus peitub [0-9]+% Tootsi!"))) << block[1];
  EXPECT_TRUE(std::regex_match(block[2], std::regex("  Läbisid kokku [0-9]+ meetrit"))) << block[2];
  EXPECT_EQ(block[3], "The score's breakdown:");
  const char* aspects[] = {"NavigatingSlow", "NavigatingFast", "AtLocation", "InGame"};
  int sum = 0;
  for (int i = 0; i < 4; ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        block[4 + i], m, std::regex(std::string("  ") + aspects[i] + ": ([0-9]+) of [0-9]+ points \\([0-9.]+ s\\)")))
        << block[4 + i];
    sum += std::stoi(m[1]);
  }
  EXPECT_EQ(block[8], "  aspects together: " + std::to_string(sum) + " points, half of it: " + std::to_string(sum / 2));
  // The demo walk skips stations on purpose: 10 points each.
  std::smatch penalty, base;
  ASSERT_TRUE(
      std::regex_match(block[9], penalty, std::regex("  penalty points: ([0-9]+) \\(each skipped station costs 10\\)")))
      << block[9];
  ASSERT_TRUE(std::regex_match(block[10], base, std::regex("  base points: ([0-9]+)"))) << block[10];
  const int total = std::stoi(base[1]) + sum / 2 - std::stoi(penalty[1]);
  const int shown = total > 100 ? 100 : total < 2 ? 1 : total;
  EXPECT_NE(out.find("\n  " + std::string(base[1]) + " + " + std::to_string(sum / 2) + " - " + std::string(penalty[1]) +
                     " = " + std::to_string(total) + ", shown as " + std::to_string(shown) + "%\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(block[1], "  Sinus peitub " + std::to_string(shown) + "% Tootsi!");

  const size_t hud = out.find("the HUD shows:\n");
  ASSERT_NE(hud, std::string::npos) << out;
  EXPECT_EQ(out.find("Järgmine sihtpunkt", hud), std::string::npos) << out.substr(hud);
  EXPECT_EQ(out.find("Aadress", hud), std::string::npos) << out.substr(hud);
  EXPECT_NE(out.find("  Võta Pitsu\n", hud), std::string::npos) << out.substr(hud);
}

// The skipping walk: every activity skipped, no thoughts of Toots, the lowest score.
TEST_F(DemoRouteTest, SkippingEveryActivityEndsAtTheLowestScore) {
  ASSERT_EQ(Play("skip-all.scenario.json"), 0) << err;
  const std::vector<std::string> log = Log();
  EXPECT_EQ(FindLine(log, "Starting inner monologue"), log.size());
  EXPECT_LT(FindLine(log, "User ended the game"), log.size());
  EXPECT_NE(out.find("The end screen shows:\n  Sinus peitub 1% Tootsi!"), std::string::npos) << out;
}

}  // namespace
}  // namespace rada
