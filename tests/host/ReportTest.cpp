// The HTML report of a run: opened in a real browser, and read back against the run's log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "host/report/RunRecorder.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

using test::Read;

struct ReportTest : ::testing::Test {
  static fs::path dir;
  // One autopilot run of the demo with its report and log, shared by the tests.
  static void SetUpTestSuite() {
    dir = test::MakeTempFolder("rada-report-");
    const std::string cmd = std::string(RADA_BINARY) + " play --autopilot --quiet --seed 3 --data-dir " +
                            (dir / "data").string() + " --log " + (dir / "run.log").string() + " --report " +
                            (dir / "r.html").string() + " >" + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Read(dir / "out.txt");
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
};
fs::path ReportTest::dir;

TEST_F(ReportTest, OpensInABrowserWithTheRouteAndTheTrack) {
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
  const std::string base =
      "timeout 60 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
      "--user-data-dir=" +
      (dir / "profile").string() + " --window-size=1100,1600 ";
  const std::string url = "file://" + (dir / "r.html").string();
  const std::string shot =
      base + "--screenshot=" + (dir / "shot.png").string() + " " + url + " >" + (dir / "shot.txt").string() + " 2>&1";
  if (std::system(shot.c_str()) != 0 || !fs::exists(dir / "shot.png")) {
    GTEST_SKIP() << "chromium cannot start here: " << Read(dir / "shot.txt");
  }
  EXPECT_GT(fs::file_size(dir / "shot.png"), 20000u) << "a screenshot of a drawn page";

  // The page after its script ran, and what the console said meanwhile.
  const std::string dom = base + "--enable-logging=stderr --v=0 --dump-dom " + url + " >" +
                          (dir / "dom.html").string() + " 2>" + (dir / "console.txt").string();
  ASSERT_EQ(std::system(dom.c_str()), 0) << Read(dir / "console.txt");
  const std::string console = Read(dir / "console.txt");
  std::istringstream lines(console);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("CONSOLE") == std::string::npos) continue;
    EXPECT_EQ(line.find("Uncaught"), std::string::npos) << line;
    EXPECT_EQ(line.find("rror"), std::string::npos) << line;
  }
  const std::string page = Read(dir / "dom.html");
  // Every one of the eleven stations lies inside the drawn map, and the track has a length.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page, m, std::regex("data-stations-shown=\"(\\d+)\""))) << page.substr(0, 400);
  EXPECT_EQ(m[1], "11");
  ASSERT_TRUE(std::regex_search(page, m, std::regex("data-track-length=\"(\\d+)\"")));
  EXPECT_GT(std::stoi(m[1]), 1000);
  // The log filter ran: at first it shows every line.
  ASSERT_TRUE(std::regex_search(page, m, std::regex("id=\"log-count\">(\\d+) of (\\d+) lines")));
  EXPECT_EQ(m[1], m[2]);
  EXPECT_GT(std::stoi(m[2]), 100);
}

TEST_F(ReportTest, TheStationTableAgreesWithTheLog) {
  const std::string html = Read(dir / "r.html");
  // Arrival and activity of each station, from the log: SECONDS<TAB>LEVEL<TAB>TEXT.
  std::map<std::string, double> arrived;
  std::map<std::string, bool> skipped;
  std::string current;
  std::istringstream log(Read(dir / "run.log"));
  for (std::string line; std::getline(log, line);) {
    const double t = std::stod(line);
    const std::string text = line.substr(line.find('\t', line.find('\t') + 1) + 1);
    if (text.rfind("Reached destination ", 0) == 0) {
      current = text.substr(20);
      if (!arrived.count(current)) arrived[current] = t;
    }
    if (text == "Skipping location") skipped[current] = true;
  }
  ASSERT_EQ(arrived.size(), 11u);
  const std::regex row(
      "<tr class=\"station-row\" data-name=\"([^\"]+)\"><td>(\\d+)</td><td class=\"name\">[^<]*</td><td "
      "class=\"arrival\" data-seconds=\"([-0-9.]+)\">[^<]*</td><td class=\"nearest\">([0-9]+) m</td><td "
      "class=\"spent\" data-seconds=\"([-0-9.]+)\">[^<]*</td><td class=\"ended\">([^<]*)</td></tr>");
  int rows = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it) {
    const std::smatch& r = *it;
    const std::string name = r[1];
    ++rows;
    ASSERT_TRUE(arrived.count(name)) << name;
    EXPECT_NEAR(std::stod(r[3]), arrived[name], 0.04) << name;
    EXPECT_LE(std::stoi(r[4]), 15) << name << ": the walk came within reach of every station";
    if (name == "Algus") continue;
    EXPECT_GT(std::stod(r[5]), 0) << name;
    EXPECT_EQ(r[6], skipped[name] ? "skipped" : "ended") << name;
  }
  EXPECT_EQ(rows, 11);
  // The end screen's breakdown and the score are in the page.
  EXPECT_TRUE(std::regex_search(html, std::regex("<li>Sinus peitub \\d+% Tootsi!</li>")));
  EXPECT_NE(html.find("<li>NavigatingSlow: 50 of 50 points ("), std::string::npos);
  EXPECT_NE(html.find("<li>Penalty for skipped stations: 0 points</li>"), std::string::npos);
}

TEST(Report, AWalkThatNeverArrivesShowsHowNearItCame) {
  RegisterAllSteps();
  const fs::path data = test::MakeTempFolder("rada-report-near-");
  RunOptions options;
  options.scene = kVillage;
  options.dataDirectory = data;
  // From the start point most of the way toward the school, stopping some 50 m short of it.
  Scenario scenario = Scenario::Parse(R"({"steps": [
      {"heading": {"degrees": 120, "accuracy": 10}}, {"gps": [58.68345, 26.5839]},
      {"until": {"log": "Reached destination Algus"}}, {"picture": "init"},
      {"until": {"log": "Navigate to next destination"}}, {"picture": null},
      {"walk": {"points": [[58.6832, 26.5845]]}}, {"wait": 5}]})",
                                      "near.json", kVillage);
  ScenarioRunner runner(options, ComponentRegistry::Global());
  RunRecorder recorder(runner);
  ASSERT_EQ(runner.Run(scenario), RunResult::Completed) << runner.failure();
  // A photo in the gallery folder is embedded in the page.
  fs::create_directories(data / "gallery" / "Palamuse");
  fs::copy_file(kVillage / "pictures" / "toots.png", data / "gallery" / "Palamuse" / "foto.png");
  recorder.Finish("");
  const std::string html = recorder.Html();
  fs::remove_all(data);
  EXPECT_NE(html.find("<img alt=\"foto.png\" src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);

  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      html, m,
      std::regex("data-name=\"Koolimaja\"><td>2</td><td class=\"name\">Koolimaja</td><td class=\"arrival\" "
                 "data-seconds=\"-1.000\">not reached</td><td class=\"nearest\">(\\d+) m</td>")))
      << html.substr(html.find("stations-table"), 2000);
  const int nearest = std::stoi(m[1]);
  EXPECT_GT(nearest, 40);
  EXPECT_LT(nearest, 65);
  // On the map, a line from the walk's nearest point to the station, with the distance.
  EXPECT_NE(html.find("<line class=\"nearest\""), std::string::npos);
  EXPECT_NE(html.find(">nearest " + std::to_string(nearest) + " m</text>"), std::string::npos);
  // Only the station walked to has one: the start point was reached, the later ones never headed for.
  EXPECT_EQ(html.find("<line class=\"nearest\""), html.rfind("<line class=\"nearest\""));
}

}  // namespace
}  // namespace rada
