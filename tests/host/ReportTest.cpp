// The HTML report of a run: opened in a real browser, and read back against the run's log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/report/RunRecorder.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/device/Gallery.h"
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
  // The run's two photos are decoded and shown, and the tour's map lies under the track.
  ASSERT_TRUE(std::regex_search(page, m, std::regex("data-photos-shown=\"(\\d+)\"")));
  EXPECT_EQ(m[1], "2");
  ASSERT_TRUE(std::regex_search(page, m, std::regex("data-map-picture-width=\"(\\d+)\"")));
  EXPECT_GT(std::stoi(m[1]), 300);
}

TEST_F(ReportTest, PhotosAreThumbnailsLinkedToTheGalleryAndEachPictureToItsStation) {
  const std::string html = Read(dir / "r.html");
  // Small: two JPEG thumbnails and the map, not two 2 MB PNGs.
  EXPECT_LT(html.size(), 600u * 1024u);
  const std::regex photo(
      "<figure id=\"photo-(\\d)\"><a href=\"file://([^\"]+)\"><img alt=\"Toots/([^\"]+)\" "
      "src=\"data:image/jpeg;base64,/9j/[^\"]+\"></a><figcaption>[^<]*<br>(\\d+) ([^ <]+) at ");
  int photos = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), photo); it != std::sregex_iterator(); ++it) {
    const std::smatch& p = *it;
    ++photos;
    std::string path = p[2];
    for (size_t at; (at = path.find("%3A")) != std::string::npos;) path.replace(at, 3, ":");
    EXPECT_EQ(fs::path(path), fs::absolute(dir / "data" / "gallery" / "Toots" / std::string(p[3])));
    EXPECT_TRUE(fs::exists(path)) << path;
    // The station's row links to the photo.
    EXPECT_NE(html.find("<a class=\"photo-link\" href=\"#photo-" + std::string(p[1]) + "\">"), std::string::npos);
  }
  EXPECT_EQ(photos, 2);
  EXPECT_NE(html.find("<image id=\"map-image\""), std::string::npos);
  // A leg per station reached after the start, with its distance and speed.
  const std::regex leg(
      "<tr class=\"leg-row\" data-name=\"[^\"]+\"><td>(\\d+)</td>.*?data-metres=\"([0-9.]+)\".*?"
      "<td class=\"speed\">([0-9.]+) m/s");
  int legs = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), leg); it != std::sregex_iterator(); ++it) {
    ++legs;
    EXPECT_GT(std::stod((*it)[2]), 20) << (*it)[0];
    EXPECT_NEAR(std::stod((*it)[3]), 1.4, 0.4) << "the autopilot walks at 1.2 to 1.6 m/s: " << (*it)[0];
  }
  EXPECT_EQ(legs, 10);
  // Conversations word for word, each under its station; the aspects with their targets.
  EXPECT_TRUE(std::regex_search(html, std::regex("<tr class=\"line\"><td>[0-9:]+</td><td>2 Koolimaja</td><td "
                                                 "class=\"speaker\">Köster</td><td class=\"text\">[^<]+</td>")));
  EXPECT_TRUE(std::regex_search(
      html, std::regex("<li class=\"aspect\" data-name=\"NavigatingSlow\">NavigatingSlow: \\d+ of 50 points "
                       "\\([0-9.]+ s\\); target: all at \\d+ s or less, none at \\d+ s or more</li>")));
  EXPECT_NE(html.find("id=\"station-time-note\""), std::string::npos);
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
      "class=\"spent\" data-seconds=\"([-0-9.]+)\">[^<]*</td><td class=\"ended\">([^<]*)</td><td "
      "class=\"pictures\">.*?</td></tr>");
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
  // The points on the slow walk depend on the autopilot's model of people.
  EXPECT_TRUE(std::regex_search(html, std::regex(">NavigatingSlow: \\d+ of 50 points \\(")));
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
  recorder.Finish("");
  const std::string html = recorder.Html();
  fs::remove_all(data);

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

TEST(Report, EmbedsOnlyThePhotosTheRunTookAsWholePngFilesInTheGallery) {
  RegisterAllSteps();
  const fs::path dir = test::MakeTempFolder("rada-report-photos-");
  const fs::path data = dir / "data";
  RunOptions options;
  options.scene = kVillage;
  options.dataDirectory = data;
  Scenario scenario = Scenario::Parse(R"({"steps": [{"wait": 1}]})", "short.json", kVillage);
  ScenarioRunner runner(options, ComponentRegistry::Global());
  RunRecorder recorder(runner);
  ASSERT_EQ(runner.Run(scenario), RunResult::Completed) << runner.failure();
  const std::string png = Read(kVillage / "pictures" / "toots.png");
  const std::vector<uint8_t> bytes(png.begin(), png.end());
  FileGallery& gallery = runner.device().gallery;
  std::string saved, error;
  for (const char* name : {"whole.png", "swapped.png", "text.png", "big.png"}) {
    ASSERT_TRUE(gallery.SaveImage("Toots", name, bytes, saved, error)) << error;
  }
  const fs::path album = gallery.root() / "Toots";
  std::ofstream(dir / "secret.txt") << "SECRET-PASSWORD";
  fs::remove(album / "swapped.png");
  fs::create_symlink(dir / "secret.txt", album / "swapped.png");
  std::ofstream(album / "text.png", std::ios::trunc) << "SECRET-TEXT, not a picture";
  fs::resize_file(album / "big.png", RunRecorder::kMaxPhotoBytes + 1);  // sparse
  // A picture in the gallery from before the run, and one anywhere else in the data folder.
  fs::copy_file(album / "whole.png", album / "earlier.png");
  fs::copy_file(album / "whole.png", data / "b.png");
  recorder.Finish("");
  const std::string html = recorder.Html();
  fs::remove_all(dir);

  EXPECT_EQ(html.find("SECRET"), std::string::npos);
  EXPECT_LT(html.size(), 400u * 1024u);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, std::regex("<img alt=\"Toots/whole.png\" src=\"data:image/jpeg;base64,/9j/")));
  EXPECT_EQ(html.find("earlier.png"), std::string::npos);
  EXPECT_EQ(html.find("b.png"), std::string::npos);
  const std::pair<std::string, std::string> notes[] = {
      {"swapped.png", "not embedded: it is no longer a file in the gallery"},
      {"text.png", "not embedded: not a PNG file"},
      {"big.png", "not embedded: " + std::to_string(RunRecorder::kMaxPhotoBytes + 1) +
                      " bytes, more than the 16 MiB a photo may have"},
  };
  for (const auto& [name, note] : notes) {
    const size_t at = html.find("<figcaption>Toots/" + name + "<br>");
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_NE(html.substr(at, html.find("</figure>", at) - at).find(note), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace rada
