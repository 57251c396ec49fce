// The demo tour loads and its demo scenario, the whole walk, runs to its end: its log is the
// checked-in golden playthrough, line for line. After a deliberate change of behaviour, rerun
// with RADA_UPDATE_GOLDEN=1 and review the difference of tests/data/golden/demo.log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/scenario/EndScreenReport.h"
#include "host/scenario/Hud.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

TEST(DemoScene, TheDemoScenarioRunsToItsEnd) {
  RegisterAllSteps();
  const fs::path village = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
  const fs::path data = test::MakeTempFolder("rada-demo-scene-");
  RunOptions options;
  options.scene = village;
  options.dataDirectory = data;
  fs::create_directories(data);
  options.logFile = (data / "demo.log").string();
  Scenario scenario = Scenario::LoadFile(village / "demo.scenario.json");
  ScenarioRunner runner(options, ComponentRegistry::Global());
  ASSERT_EQ(runner.Run(scenario), RunResult::Completed) << runner.failure();
  // The four tagged objects of the scene wiring are there.
  ASSERT_TRUE(runner.running());
  for (const char* tag : {"GameController", "AR", "Canvas", "ARSession"}) {
    EXPECT_NE(runner.scene().FindWithTag(tag), nullptr) << tag;
  }
  EXPECT_FALSE(Hud::VisibleTexts(runner.scene()).empty());

  // The end screen is up with its texts and the four rated aspects; the save file is gone.
  const std::optional<EndScreenReport> end = ReadEndScreen(runner.scene());
  ASSERT_TRUE(end.has_value());
  ASSERT_EQ(end->texts.size(), 2u);
  EXPECT_EQ(end->texts[0].rfind("Sinus peitub ", 0), 0u) << end->texts[0];
  EXPECT_EQ(end->texts[1].rfind("Läbisid kokku ", 0), 0u) << end->texts[1];
  ASSERT_EQ(end->aspects.size(), 4u);
  // The two puzzles' playing time is booked as in-game time.
  EXPECT_EQ(end->aspects[3].name, "InGame");
  EXPECT_GT(end->aspects[3].seconds, 5.0f);
  EXPECT_FALSE(fs::exists(data / "store.json"));

  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const fs::path golden = fs::path(RADA_TEST_DATA) / "golden" / "demo.log";
  // The data folder's path is the machine's; the golden log names it DATA.
  std::string log = read(data / "demo.log");
  for (size_t at = 0; (at = log.find(data.string(), at)) != std::string::npos;)
    log.replace(at, data.string().size(), "DATA");
  if (std::getenv("RADA_UPDATE_GOLDEN") != nullptr) {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << log;
  }
  const std::string expected = read(golden);
  ASSERT_FALSE(expected.empty()) << "no golden log at " << golden;
  // Compare line by line, so that a difference names its line.
  std::istringstream a(log), b(expected);
  std::string la, lb;
  int line = 0;
  while (true) {
    const bool ga = static_cast<bool>(std::getline(a, la));
    const bool gb = static_cast<bool>(std::getline(b, lb));
    ++line;
    if (!ga && !gb) break;
    ASSERT_EQ(la, lb) << "demo.log differs from the golden playthrough at line " << line;
  }
  fs::remove_all(data);
}

}  // namespace
}  // namespace rada
