#pragma once
// The photo gallery: saves PNG pictures into named albums; and the desktop one, which keeps
// them in folders under the data folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rada {

class IGallery {
 public:
  virtual ~IGallery() = default;
  // Saves a PNG file's bytes into an album under a file name. A name already taken is not
  // overwritten: the picture gets the first free name "<stem>_2<ext>", "<stem>_3<ext>", ….
  // True with the name it was saved under in `savedAs`; false with the reason in `error` when
  // nothing was saved (a refused album or name, a folder that cannot be written, a full disk).
  virtual bool SaveImage(std::string_view album, std::string_view fileName, const std::vector<uint8_t>& png,
                         std::string& savedAs, std::string& error) = 0;
};

// Writes <data folder>/gallery/<album>/<name> whole (a temporary file, synced, renamed; the folder
// synced). Album and file names are single folder entries: empty names, path separators, "." and
// "..", and NUL are refused, and so is a gallery or album folder that is a link.
class FileGallery : public IGallery {
 public:
  explicit FileGallery(std::filesystem::path dataDirectory) : root_(std::move(dataDirectory) / "gallery") {}

  bool SaveImage(std::string_view album, std::string_view fileName, const std::vector<uint8_t>& png,
                 std::string& savedAs, std::string& error) override;

  const std::filesystem::path& root() const { return root_; }
  // The file names of an album, sorted; empty when it has none.
  std::vector<std::string> Photos(std::string_view album) const;
  // Every photo of every album, as "<album>/<name>", sorted.
  std::vector<std::string> AllPhotos() const;

  // The photos saved through this gallery, as "<album>/<name>", in order.
  const std::vector<std::string>& saved() const { return saved_; }

  // Why a name cannot be a single folder entry, or empty when it can.
  static std::string RefusalOf(std::string_view name);

 private:
  std::filesystem::path root_;
  std::vector<std::string> saved_;
};

}  // namespace rada
