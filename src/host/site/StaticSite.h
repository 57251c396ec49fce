#pragma once
// host/site owns writing a tour as a static web site for phones (`rada web`).
//
// The site: the page's built files (index.html, its scripts, rada-page.js and rada-page.wasm),
// the tour's files under tour/ with their list (tour/files.json), a web app manifest with its
// icons, and a service worker (sw.js) that keeps every file for offline play, each by its
// content hash, so a new version fetches only what changed. Any static web server serves it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rada {

class StaticSite {
 public:
  // The files of the built page: rada-page.js, rada-page.wasm, index.html and src/app.js.
  static bool IsPageFolder(const std::filesystem::path& folder);
  // The page's built files for a program in `programFolder`: page/ next to it (the build tree),
  // or under the installed data folder (`dataFromProgram` relative to it). Empty when neither
  // has them.
  static std::filesystem::path FindPage(const std::filesystem::path& programFolder,
                                        const std::filesystem::path& dataFromProgram);

  // Writes the site into `out` (made when missing; files of an earlier site there are
  // replaced). Every file is written whole, and none outside `out`: only the regular files
  // below the tour's folder are copied, never through a link. Throws StorageError naming the
  // file and the reason, or std::invalid_argument for a folder that cannot hold the site.
  void Write(const std::filesystem::path& sceneFolder, const std::filesystem::path& pageFolder,
             const std::filesystem::path& out);

  // What the last Write wrote, as site paths ("tour/scene.json"), sorted.
  const std::vector<std::string>& files() const { return files_; }
  // The tour's files that were left out (links, scenarios, hidden files), as tour paths.
  const std::vector<std::string>& skipped() const { return skipped_; }

  // The content hash the service worker keys a file by: 16 hexadecimal digits.
  static std::string ContentHash(std::string_view bytes);

 private:
  struct Entry {
    std::string path;
    std::string hash;
  };
  void Put(const std::filesystem::path& out, const std::string& sitePath, std::string_view bytes);

  std::vector<Entry> entries_;
  std::vector<std::string> files_;
  std::vector<std::string> skipped_;
};

}  // namespace rada
