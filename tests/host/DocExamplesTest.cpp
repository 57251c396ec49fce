// The examples of docs/scene-format.md and docs/scenario-format.md load and run as they say.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "loader/Json.h"
#include "loader/SceneLoader.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// Pulls the fenced JSON blocks out of two Markdown pages and feeds them to the scene loader and
// the scenario runner. A block's first line decides its part: a fragment is written to a file for
// other examples to use, the scenario page's first block becomes the scene on disk, and each later
// block there says whether its run completes or fails. The fence's line number travels with the
// block so that a failure can name its place in the page.
struct Block {
  int line = 0;  // of the opening fence
  std::string text;
  std::string firstLine;
};

// The ```json blocks of a Markdown file.
std::vector<Block> JsonBlocks(const fs::path& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  std::vector<Block> blocks;
  std::string line;
  int n = 0;
  // Points into the vector. That holds because push_back, which may move the elements, runs only
  // while no block is open.
  Block* open = nullptr;
  while (std::getline(in, line)) {
    ++n;
    if (open == nullptr && line == "```json") {
      blocks.push_back(Block{n, "", ""});
      open = &blocks.back();
    } else if (open != nullptr && line == "```") {
      open = nullptr;
    } else if (open != nullptr) {
      // Empty text marks the first line, since even a blank line adds a newline. The marker line
      // stays in the text too, so the parser has to accept it.
      if (open->text.empty()) open->firstLine = line;
      open->text += line + "\n";
    }
  }
  EXPECT_EQ(open, nullptr) << file << ": a block is not closed";
  return blocks;
}

struct DocExamples : ::testing::Test {
  static void SetUpTestSuite() { RegisterAllSteps(); }

  fs::path dir;
  void SetUp() override { dir = test::MakeTempFolder("rada-docs-"); }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(DocExamples, SceneFormatExamplesLoad) {
  const fs::path doc = fs::path(RADA_TEST_SOURCE_DIR) / "docs" / "scene-format.md";
  const std::vector<Block> blocks = JsonBlocks(doc);
  ASSERT_GE(blocks.size(), 5u);
  // The pictures the examples name, and the fragments, side by side as in a scene folder.
  fs::copy(fs::path(RADA_TEST_DATA) / "scene-doc", dir, fs::copy_options::recursive);
  const std::string fragment = "// fragment: ";
  for (const Block& b : blocks) {
    // All fragments are written in a pass of their own, so an example may use one that stands
    // further down the page.
    if (b.firstLine.rfind(fragment, 0) == 0) std::ofstream(dir / b.firstLine.substr(fragment.size())) << b.text;
  }
  SceneLoader loader(ComponentRegistry::Global());
  int loaded = 0;
  for (const Block& b : blocks) {
    if (b.firstLine.rfind(fragment, 0) == 0) continue;
    // A fresh scene for each example, so no objects carry over from the one before.
    Scene scene;
    const std::string name = "scene-format.md:" + std::to_string(b.line);
    try {
      loader.LoadText(scene, b.text, name, dir);
      ++loaded;
    } catch (const json::InputError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // The count of blocks above includes fragments; this one counts only the examples that loaded.
  EXPECT_GE(loaded, 5);
}

TEST_F(DocExamples, ScenarioFormatExamplesRunAsTheySay) {
  const fs::path doc = fs::path(RADA_TEST_SOURCE_DIR) / "docs" / "scenario-format.md";
  const std::vector<Block> blocks = JsonBlocks(doc);
  ASSERT_FALSE(blocks.empty());
  ASSERT_EQ(blocks[0].firstLine, "// example scene");
  fs::create_directories(dir / "scene");
  std::ofstream(dir / "scene" / "scene.json") << blocks[0].text;
  int ran = 0;
  for (size_t i = 1; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    const bool shouldFail = b.firstLine.rfind("// fails", 0) == 0;
    ASSERT_TRUE(shouldFail || b.firstLine == "// runs to its end")
        << "scenario-format.md:" << b.line << ": say how the example ends";
    RunOptions options;
    options.scene = dir / "scene";
    // A folder for each example ("data1", "data2"), so that nothing saved by one run is resumed by
    // the next.
    options.dataDirectory = dir / ("data" + std::to_string(i));
    try {
      Scenario scenario = Scenario::Parse(b.text, "scenario-format.md:" + std::to_string(b.line), dir);
      ScenarioRunner runner(options, ComponentRegistry::Global());
      const RunResult r = runner.Run(scenario);
      // A "// fails" example must parse and then fail while running; an InputError counts against
      // it as well.
      EXPECT_EQ(r, shouldFail ? RunResult::Failed : RunResult::Completed)
          << "scenario-format.md:" << b.line << ": " << runner.failure();
      ++ran;
    } catch (const json::InputError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  EXPECT_GE(ran, 4);
}

}  // namespace
}  // namespace rada
