// A tour of the designer's own: the Tartu tour of tests/data/tartu names its stations and says
// its texts in its own words, and `rada check` says what it makes of its identifiers, roles and
// texts.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

struct Result {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

Result Rada(const std::string& arguments) {
  const std::string command = std::string(RADA_BINARY) + " " + arguments + " 2>&1";
  Result r;
  FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

const fs::path kTartu = fs::path(RADA_TEST_DATA) / "tartu";

struct OwnTour : ::testing::Test {
  fs::path dir;
  void SetUp() override { dir = test::MakeTempFolder("rada-owntour-"); }
  void TearDown() override { fs::remove_all(dir); }

  // A copy of the Tartu tour whose scene.json has `from` replaced by `to`.
  fs::path TartuWith(const std::string& from, const std::string& to) {
    const fs::path scene = dir / "tartu";
    fs::copy(kTartu, scene, fs::copy_options::recursive);
    std::string text = test::Read(scene / "scene.json");
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    std::ofstream(scene / "scene.json", std::ios::binary | std::ios::trunc) << text;
    return scene;
  }
  // "FILE:LINE:COL" of the first occurrence of `text` in the copy's scene.json.
  std::string WhereIs(const fs::path& scene, const std::string& text) {
    const std::string file = test::Read(scene / "scene.json");
    const size_t at = file.find(text);
    size_t line = 1;
    size_t start = 0;
    for (size_t i = 0; i < at; ++i) {
      if (file[i] == '\n') {
        ++line;
        start = i + 1;
      }
    }
    return (scene / "scene.json").string() + ":" + std::to_string(line) + ":" + std::to_string(at - start + 1);
  }
};

// The scenario checks every HUD line on the way (the next station's name and address, the
// count-down, the waypoint text, the last button); the run says the end screen's sentences.
TEST_F(OwnTour, TartuPlaysToTheEndInItsOwnWords) {
  const fs::path log = dir / "log.txt";
  const Result r = Rada("play --scene " + kTartu.string() + " --scenario " + (kTartu / "tartu.scenario.json").string() +
                        " --data-dir " + (dir / "data").string() + " --log " + log.string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Sinus peitub 30% tartlast!"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Kõndisid 512 meetrit"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Lõpeta tuur"), std::string::npos) << r.output;
  const std::string lines = test::Read(log);
  for (const char* station : {"Reached destination Raekoja_plats", "Reached destination Kaarsild",
                              "Activity ended at Toomemägi", "User ended the game"}) {
    EXPECT_NE(lines.find(station), std::string::npos) << station;
  }
  // Nothing of the demo village reaches the player or the log.
  for (const char* demo :
       {"Pastoraat", "Koolimaja", "Algus", "Järgmine sihtpunkt", "Aadress:", "Võta Pitsu", "Tootsi", "Otsi köster"}) {
    EXPECT_EQ(r.output.find(demo), std::string::npos) << demo << " in\n" << r.output;
    EXPECT_EQ(lines.find(demo), std::string::npos) << demo;
  }
  EXPECT_FALSE(fs::exists(dir / "data" / "store.json"));
}

// The autopilot knows the tour from its scene alone: the roles come with the stations.
TEST_F(OwnTour, TheAutopilotPlaysTartuToItsEndScreen) {
  const Result r = Rada("play --autopilot --scene " + kTartu.string() + " --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("autopilot: the tour is over"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("% tartlast!"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("penalty points: 0"), std::string::npos) << r.output;  // nothing skipped

  // Pictures named otherwise than their stations: each station is shown one it has not seen.
  const fs::path renamed = TartuWith(R"("_name": "Kaarsild")", R"("_name": "sild")");
  std::string text = test::Read(renamed / "scene.json");
  const std::string toome = R"("_name": "Toomemägi")";
  text.replace(text.find(toome), toome.size(), R"("_name": "torn")");
  std::ofstream(renamed / "scene.json", std::ios::binary | std::ios::trunc) << text;
  const Result other = Rada("play --autopilot --scene " + renamed.string() + " --data-dir " + (dir / "data2").string());
  EXPECT_EQ(other.exitCode, 0) << other.output;
  EXPECT_NE(other.output.find("autopilot: the tour is over"), std::string::npos) << other.output;
  EXPECT_NE(other.output.find("penalty points: 0"), std::string::npos) << other.output;
}

// No limit on the route's length: 200 stations of the tour's own naming, on a serpentine of
// 20 by 10 points 100 m apart, each with its own picture and a character to listen to.
TEST_F(OwnTour, TheAutopilotPlaysARouteOfTwoHundredStations) {
  const fs::path scene = dir / "long";
  fs::copy(kTartu, scene, fs::copy_options::recursive);
  std::string text = test::Read(scene / "scene.json");
  std::string stations;
  std::string pictures;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "Peatus_" + std::to_string(1000 + i + 1).substr(1);
    const int row = i / 20;
    const int column = row % 2 == 0 ? i % 20 : 19 - i % 20;
    const std::string point =
        "[" + std::to_string(58.38 + 0.0009 * row) + ", " + std::to_string(26.72 + 0.0017 * column) + "]";
    stations += std::string(i == 0 ? "" : ",\n") + R"({"location": {"locationSelection": ")" + name +
                R"(", "coordinates": [)" + point + R"(]}, "arObject": {"prefab": )" +
                (i == 0 ? "null" : "\"Vanemuine\"") + "}}";
    if (i > 0) {
      pictures += R"(, {"_imageAsBytes": "kaarsild", "_name": ")" + name + R"(", "_physicalWidth": 0.21})";
    }
  }
  const size_t mapAt = text.find(R"("_locationMap": [)");
  const size_t mapEnd = text.find(R"("_texts")");
  ASSERT_TRUE(mapAt != std::string::npos && mapEnd != std::string::npos);
  text.replace(mapAt, mapEnd - mapAt, R"("_locationMap": [)" + stations + "],\n");
  // The start's picture stays; whatever width it is printed at, its entry ends at its closing brace.
  const size_t firstAt = text.find(R"({"_imageAsBytes": "init", "_name": "init", )");
  ASSERT_NE(firstAt, std::string::npos) << "the tour's first picture entry changed";
  const size_t firstEnd = text.find('}', firstAt);
  ASSERT_NE(firstEnd, std::string::npos);
  const size_t picturesAt = firstEnd + 1;
  const size_t picturesEnd = text.find("]}}", picturesAt);
  ASSERT_NE(picturesEnd, std::string::npos);
  text.replace(picturesAt, picturesEnd - picturesAt, pictures);
  std::ofstream(scene / "scene.json", std::ios::binary | std::ios::trunc) << text;

  const fs::path log = dir / "log.txt";
  const Result r = Rada("play --autopilot --scene " + scene.string() + " --data-dir " + (dir / "data").string() +
                        " --log " + log.string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("autopilot: the tour is over"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("penalty points: 0"), std::string::npos) << r.output;
  const std::string lines = test::Read(log);
  EXPECT_NE(lines.find("Reached destination Peatus_137"), std::string::npos);
  EXPECT_NE(lines.find("Activity ended at Peatus_200"), std::string::npos);
  EXPECT_NE(lines.find("No activities left"), std::string::npos);
}

TEST_F(OwnTour, CheckNotesAnOverriddenBuiltInRoleAndWarnsOfALostPlaceholder) {
  // A demo name taken over, with its marker role in place of the surface it has built in.
  const fs::path scene =
      TartuWith(R"("locationSelection": "Toomemägi",)", R"("locationSelection": "Koolimaja", "placement": "Marker",)");
  std::string text = test::Read(scene / "scene.json");
  text.replace(text.find("{percent}% tartlast"), 9, "palju");
  std::ofstream(scene / "scene.json", std::ios::binary | std::ios::trunc) << text;

  const Result r = Rada("check --scene " + scene.string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string note = WhereIs(scene, R"("Marker")") +
                           ": note: object \"GameController\", component \"GameEventHandler\", field "
                           "\"_locationMap[2].location.placement\": station Koolimaja: placement \"Marker\" "
                           "overrides the station's built-in role (\"Surface\")";
  EXPECT_NE(r.output.find(note), std::string::npos) << r.output;
  const std::string warning = WhereIs(scene, R"("Sinus peitub palju)") +
                              ": warning: object \"GameController\", component \"GameEventHandler\", field "
                              "\"_texts.result\": the text \"Sinus peitub palju% tartlast!\" has no {percent}";
  EXPECT_NE(r.output.find(warning), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("The tour is sound (with warnings)."), std::string::npos) << r.output;

  // The note is for the designer's check; a run plays on without it.
  const Result play =
      Rada("play --scene " + scene.string() + " --scenario " + (kTartu / "tartu.scenario.json").string() +
           " --data-dir " + (dir / "data").string() + " --max-time 1");
  EXPECT_EQ(play.output.find("note:"), std::string::npos) << play.output;
  EXPECT_NE(play.output.find("warning:"), std::string::npos) << play.output;
}

TEST_F(OwnTour, CheckWarnsOfAMonologueForAStationTheRouteDoesNotHave) {
  const fs::path scene =
      TartuWith(R"({"type": "Timer"},)", R"({"type": "Timer"}, {"type": "InnerMonologueHandler", "enabled": false,
        "fields": {"_monologues": [{"location": "Kaarsild", "dialogue": {"text": "Tuuline."}},
                                   {"location": "Kaarsld", "dialogue": {"text": "Hmm."}}]}},)");
  const Result r = Rada("check --scene " + scene.string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find(WhereIs(scene, R"("Kaarsld")") +
                          ": warning: object \"GameController\", component \"InnerMonologueHandler\", field "
                          "\"_monologues[1].location\": the route has no station \"Kaarsld\": this monologue never "
                          "plays"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("_monologues[0]"), std::string::npos) << r.output;
}

TEST_F(OwnTour, AnEmptyOrRepeatedIdentifierOrABadAlbumIsAnErrorAtItsPlace) {
  struct Case {
    const char* from;
    const char* to;
    const char* at;  // where the message points, a text of the changed file
    const char* message;
  };
  for (const Case c : {
           Case{R"("locationSelection": "Toomemägi")", R"("locationSelection": "")", R"("")",
                "field \"_locationMap[2].location.locationSelection\": a station needs an identifier of its own"},
           Case{R"("locationSelection": "Toomemägi")", R"("locationSelection": "Kaarsild")",
                R"("Kaarsild", "coordinates": [[58.37930)",
                "field \"_locationMap[2].location.locationSelection\": station Kaarsild is listed twice"},
           // No photo could ever be saved into it.
           Case{R"("album": "Tartu")", R"("album": "../Tartu")", R"("../Tartu")",
                "field \"_texts.album\": the gallery cannot hold the album \"../Tartu\""},
       }) {
    SCOPED_TRACE(c.to);
    fs::remove_all(dir / "tartu");
    const fs::path scene = TartuWith(c.from, c.to);
    const std::string scenario = " --scenario " + (kTartu / "tartu.scenario.json").string();
    for (const std::string& command :
         {"check --scene " + scene.string(), "play --quiet --scene " + scene.string() + scenario}) {
      const Result r = Rada(command);
      EXPECT_EQ(r.exitCode, 2) << r.output;
      EXPECT_NE(r.output.find(WhereIs(scene, c.at) + ": object \"GameController\", component \"GameEventHandler\", " +
                              c.message),
                std::string::npos)
          << r.output;
    }
  }
}

}  // namespace
}  // namespace rada
