// `rada web`: the static site a phone opens, and what it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "host/site/StaticSite.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

struct StaticSiteTest : ::testing::Test {
  fs::path dir;
  fs::path page;
  fs::path tour;

  void SetUp() override {
    dir = test::MakeTempFolder("rada-site-");
    page = dir / "page";
    tour = dir / "tour";
    for (const char* f : {"rada-page.js", "rada-page.wasm", "index.html", "src/app.js", "src/devices/gps.js"}) {
      Write(page / f, std::string("// ") + f);
    }
    Write(tour / "scene.json", R"({"objects": []})");
    Write(tour / "pictures" / "Möldre.png", "png bytes");
    Write(tour / "demo.scenario.json", "{}");
    Write(tour / ".hidden", "x");
    Write(dir / "secret.txt", "not for the site");
    fs::create_symlink(dir / "secret.txt", tour / "linked.txt");
  }
  void TearDown() override { fs::remove_all(dir); }

  static void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
};

TEST_F(StaticSiteTest, WritesThePageTheTourTheManifestAndTheWorker) {
  const fs::path out = dir / "site";
  StaticSite site;
  site.Write(tour, page, out);
  const std::vector<std::string> want = {"icon-192.png",
                                         "icon-512.png",
                                         "index.html",
                                         "manifest.webmanifest",
                                         "rada-page.js",
                                         "rada-page.wasm",
                                         "src/app.js",
                                         "src/devices/gps.js",
                                         "sw.js",
                                         "tour/files.json",
                                         "tour/pictures/Möldre.png",
                                         "tour/scene.json"};
  EXPECT_EQ(site.files(), want);
  EXPECT_EQ(site.skipped(), (std::vector<std::string>{".hidden", "demo.scenario.json", "linked.txt"}));
  EXPECT_FALSE(fs::exists(out / "tour" / "linked.txt"));
  EXPECT_EQ(test::Read(out / "tour" / "pictures" / "Möldre.png"), "png bytes");

  // The page fetches exactly the tour's files into its file system.
  const auto files = nlohmann::json::parse(test::Read(out / "tour" / "files.json"));
  EXPECT_EQ(files["files"], (nlohmann::json{"pictures/Möldre.png", "scene.json"}));

  const auto manifest = nlohmann::json::parse(test::Read(out / "manifest.webmanifest"));
  EXPECT_EQ(manifest["display"], "standalone");
  EXPECT_EQ(manifest["orientation"], "portrait");
  EXPECT_EQ(manifest["start_url"], "./");
  ASSERT_EQ(manifest["icons"].size(), 2u);
  const std::string icon = test::Read(out / "icon-192.png");
  ASSERT_GT(icon.size(), 24u);
  EXPECT_EQ(icon.substr(1, 3), "PNG");
  // Width and height in the IHDR chunk, big-endian.
  EXPECT_EQ(static_cast<unsigned char>(icon[19]), 192);
  EXPECT_EQ(static_cast<unsigned char>(icon[23]), 192);

  // The worker keeps every other file of the site by its content hash, names as the page
  // requests them (%-escaped UTF-8).
  const std::string worker = test::Read(out / "sw.js");
  for (const std::string& f : site.files()) {
    if (f == "sw.js") continue;
    const std::string url = f == "tour/pictures/Möldre.png" ? "tour/pictures/M%C3%B6ldre.png" : f;
    EXPECT_NE(worker.find("\"" + url + "\": \"" + StaticSite::ContentHash(test::Read(out / f)) + "\""),
              std::string::npos)
        << f;
  }
  EXPECT_EQ(worker.find("sw.js\":"), std::string::npos);

  // A second write over the first: a changed file gets a new hash, the rest keep theirs.
  Write(tour / "scene.json", R"({"objects": [{"name": "A"}]})");
  StaticSite again;
  again.Write(tour, page, out);
  const std::string worker2 = test::Read(out / "sw.js");
  EXPECT_EQ(worker2.find(StaticSite::ContentHash(R"({"objects": []})")), std::string::npos);
  EXPECT_NE(worker2.find("\"index.html\": \"" + StaticSite::ContentHash("// index.html") + "\""), std::string::npos);
}

TEST_F(StaticSiteTest, NeverWritesOutsideTheSite) {
  StaticSite site;
  // Inside the tour, the site would be copied into itself.
  EXPECT_THROW(site.Write(tour, page, tour / "site"), std::invalid_argument);
  // A link planted where a folder of the site goes is refused, and nothing lands at its target.
  const fs::path out = dir / "site";
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(out);
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, out / "tour");
  EXPECT_THROW(site.Write(tour, page, out), std::invalid_argument);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  // The site's folder itself a link: refused too.
  fs::create_directory_symlink(elsewhere, dir / "linked-site");
  EXPECT_THROW(site.Write(tour, page, dir / "linked-site"), std::invalid_argument);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(StaticSiteTest, FindsThePageNextToTheProgramOrInTheDataFolder) {
  EXPECT_EQ(StaticSite::FindPage(dir, "../share/rada"), page);
  const fs::path bin = dir / "prefix" / "bin";
  fs::create_directories(bin);
  fs::create_directories(dir / "prefix" / "share" / "rada");
  fs::rename(page, dir / "prefix" / "share" / "rada" / "page");
  EXPECT_EQ(StaticSite::FindPage(bin, "../share/rada"), dir / "prefix" / "share" / "rada" / "page");
  fs::remove(dir / "prefix" / "share" / "rada" / "page" / "rada-page.wasm");
  EXPECT_EQ(StaticSite::FindPage(bin, "../share/rada"), fs::path());
}

struct WebCliTest : StaticSiteTest {
  std::string out;
  std::string err;
  int Rada(const std::string& args) {
    const std::string cmd =
        std::string(RADA_BINARY) + " " + args + " >" + (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    out = test::Read(dir / "out.txt");
    err = test::Read(dir / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// A tour `rada check` refuses is refused with the same messages, and nothing is written.
TEST_F(WebCliTest, RefusesWhatCheckRefuses) {
  Write(tour / "scene.json", "{\"objects\": [\n  {\"name\": 5}]}");
  ASSERT_EQ(Rada("check --scene " + tour.string()), 2);
  const std::string checkErrors = err;
  EXPECT_NE(checkErrors.find("scene.json:2:"), std::string::npos) << checkErrors;
  EXPECT_EQ(Rada("web --scene " + tour.string() + " " + (dir / "site").string()), 2);
  EXPECT_EQ(err, checkErrors);
  EXPECT_FALSE(fs::exists(dir / "site"));

  EXPECT_EQ(Rada("web --scene " + (dir / "nothing").string() + " " + (dir / "site").string()), 2);
  EXPECT_EQ(err, "rada: " + (dir / "nothing").string() + ": not a tour's folder (it has no scene.json)\n");
  EXPECT_NE(Rada("web --scene " + tour.string()), 0);  // OUT is required
}

// The desktop program has no page of its own next to it: it says so, and how to get one.
TEST_F(WebCliTest, SaysWhenThePageWasNeverBuilt) {
  const fs::path village = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
  if (StaticSite::FindPage(fs::path(RADA_BINARY).parent_path(), "../share/rada") != fs::path()) {
    GTEST_SKIP() << "this build has the page next to the program";
  }
  EXPECT_EQ(Rada("web --scene " + village.string() + " " + (dir / "site").string()), 2);
  EXPECT_NE(err.find("rada: the phone page is not built: "), std::string::npos) << err;
  EXPECT_NE(err.find("make web"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "site"));
}

}  // namespace
}  // namespace rada
