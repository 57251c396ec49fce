// docs/first-tour.md as a designer follows it: its files written, its edits made and its commands
// run as the page gives them, in a folder of their own; the tour they make plays to the end screen.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

struct Block {
  int line = 0;          // of the opening fence
  std::string language;  // "sh", "csv", "json", "diff"
  std::string file;      // from "file=NAME" after the language; empty without one
  std::vector<std::string> lines;
};

// The fenced blocks of a Markdown file, in order.
std::vector<Block> Blocks(const fs::path& doc) {
  std::ifstream in(doc);
  EXPECT_TRUE(in) << doc;
  std::vector<Block> blocks;
  std::string line;
  bool open = false;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!open && line.starts_with("```") && line.size() > 3) {
      Block b;
      b.line = n;
      std::istringstream info(line.substr(3));
      info >> b.language;
      for (std::string word; info >> word;) {
        if (word.starts_with("file=")) b.file = word.substr(5);
      }
      blocks.push_back(b);
      open = true;
    } else if (open && line == "```") {
      open = false;
    } else if (open) {
      blocks.back().lines.push_back(line);
    }
  }
  EXPECT_FALSE(open) << doc << ": a block is not closed";
  return blocks;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// A diff block's change: its "-" lines become its "+" lines; they must stand in the file once.
std::string Applied(const std::string& text, const Block& b, const std::string& where) {
  std::vector<std::string> before, after;
  for (const std::string& l : b.lines) {
    if (l.empty()) continue;
    if (l[0] == '-' || l[0] == ' ') before.push_back(l.substr(1));
    if (l[0] == '+' || l[0] == ' ') after.push_back(l.substr(1));
  }
  const std::string from = Joined(before);
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << where << ": the lines to change are not in " << b.file << ":\n" << from;
  if (at == std::string::npos) return text;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << where << ": the lines to change stand twice in " << b.file;
  return text.substr(0, at) + Joined(after) + text.substr(at + from.size());
}

TEST(FirstTour, TheTutorialPlaysToTheEndScreenAsWritten) {
  const fs::path doc = fs::path(RADA_TEST_SOURCE_DIR) / "docs" / "first-tour.md";
  const std::vector<Block> blocks = Blocks(doc);
  const fs::path dir = test::MakeTempFolder("rada-first-tour-");
  // `rada` as the page writes it: the program of this build, first on the PATH.
  fs::create_directories(dir / "bin");
  fs::create_symlink(RADA_BINARY, dir / "bin" / "rada");

  int commands = 0, files = 0, edits = 0;
  std::string lastOutput;
  for (const Block& b : blocks) {
    const std::string where = "first-tour.md:" + std::to_string(b.line);
    if (b.language == "sh") {
      for (const std::string& command : b.lines) {
        const std::string shell = "cd '" + dir.string() + "' && PATH='" + (dir / "bin").string() + ":'\"$PATH\" " +
                                  command + " >out.txt 2>err.txt";
        const int status = std::system(shell.c_str());
        lastOutput = test::Read(dir / "out.txt");
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where << ": " << command << "\n"
                                                                   << lastOutput << test::Read(dir / "err.txt");
        ++commands;
      }
    } else if (b.language == "diff") {
      ASSERT_FALSE(b.file.empty()) << where << ": a change names its file";
      const std::string text = test::Read(dir / b.file);
      std::ofstream(dir / b.file, std::ios::binary) << Applied(text, b, where);
      ++edits;
    } else if (!b.file.empty()) {
      fs::create_directories((dir / b.file).parent_path());
      std::ofstream(dir / b.file, std::ios::binary) << Joined(b.lines);
      ++files;
    }
  }
  EXPECT_GE(commands, 5);
  EXPECT_GE(files, 3);
  EXPECT_GE(edits, 5);

  // The last command played the edited tour: the conversation, the photo of the hunt, the board
  // solved, and the end screen.
  for (const char* seen : {"Ei tea. Räägi!", "check: right", "The end screen shows:\n  Sinus peitub ", "% tõelist tartlast!"}) {
    EXPECT_NE(lastOutput.find(seen), std::string::npos) << seen << "\n" << lastOutput;
  }
  size_t photos = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir / "tartu-data" / "gallery" / "Toots", ec)) {
    photos += entry.path().extension() == ".png" ? 1 : 0;
  }
  EXPECT_EQ(photos, 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rada
