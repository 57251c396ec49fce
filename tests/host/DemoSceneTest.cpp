// The demo tour loads and its demo scenario runs to its end.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/Hud.h"
#include "host/Scenario.h"
#include "host/ScenarioRunner.h"
#include "host/ScenarioSteps.h"
#include "platform/ComponentRegistry.h"
#include "platform/Scene.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

TEST(DemoScene, TheDemoScenarioRunsToItsEnd) {
  RegisterAllSteps();
  const fs::path village = fs::path(RADA_SOURCE_DIR) / "scenes" / "village";
  const fs::path data = fs::temp_directory_path() / "rada-demo-scene-test";
  fs::remove_all(data);
  RunOptions options;
  options.scene = village;
  options.dataDirectory = data;
  Scenario scenario = Scenario::LoadFile(village / "demo.scenario.json");
  ScenarioRunner runner(options, ComponentRegistry::Global());
  ASSERT_EQ(runner.Run(scenario), RunResult::Completed) << runner.failure();
  // The four tagged objects of the scene wiring are there.
  ASSERT_TRUE(runner.running());
  for (const char* tag : {"GameController", "AR", "Canvas", "ARSession"}) {
    EXPECT_NE(runner.scene().FindWithTag(tag), nullptr) << tag;
  }
  EXPECT_FALSE(Hud::VisibleTexts(runner.scene()).empty());
  fs::remove_all(data);
}

}  // namespace
}  // namespace rada
