#include "platform/device/Gallery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/device/WholeFile.h"

namespace rada {

namespace {

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) out += c == '\0' ? std::string("\\0") : std::string(1, c);
  return out + "\"";
}

// Opens (making it when missing) the folder `name` inside the open folder `parentFd`, never
// through a link: a link could lead the photos anywhere outside the data folder. -1 with the
// reason in `error` when it cannot.
int OpenFolderIn(int parentFd, const std::string& name, const std::filesystem::path& shown, std::string& error) {
  if (::mkdirat(parentFd, name.c_str(), 0755) == 0) {
    // A new folder's own name is made durable too, or a power cut could lose it with its photos.
    ::fsync(parentFd);
  } else if (errno != EEXIST) {
    error = "cannot make the album folder " + shown.string() + ": " + std::strerror(errno);
    return -1;
  }
  const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return fd;
  const int err = errno;
  struct stat st {};
  if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(shown, ec);
    error = "the folder " + shown.string() + " is a link" + (ec ? "" : " to " + target.string()) +
            "; photos are saved only in folders inside the data folder";
    return -1;
  }
  error = "cannot make the album folder " + shown.string() + ": " + std::strerror(err);
  return -1;
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::string Numbered(std::string_view name, int n) {
  const size_t dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string_view ext = stem.size() == name.size() ? std::string_view() : name.substr(dot);
  return std::string(stem) + "_" + std::to_string(n) + std::string(ext);
}

}  // namespace

std::string FileGallery::RefusalOf(std::string_view name) {
  if (name.empty()) return "an empty name";
  if (name.find('\0') != std::string_view::npos) return "the name " + Quoted(name) + " holds a NUL";
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return "the name " + Quoted(name) + " holds a path separator";
  if (name == "." || name.find("..") != std::string_view::npos) return "the name " + Quoted(name) + " holds \"..\"";
  return "";
}

bool FileGallery::SaveImage(std::string_view album, std::string_view fileName, const std::vector<uint8_t>& png,
                            std::string& savedAs, std::string& error) {
  savedAs.clear();
  if (std::string why = RefusalOf(album); !why.empty()) {
    error = "album refused: " + why;
    return false;
  }
  if (std::string why = RefusalOf(fileName); !why.empty()) {
    error = "file name refused: " + why;
    return false;
  }
  const std::filesystem::path folder = root_ / std::string(album);
  // No data folder given: the gallery folder lies in the working folder.
  const std::filesystem::path dataFolder = root_.has_parent_path() ? root_.parent_path() : ".";
  const Fd data{::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (data.fd < 0) {
    error = "cannot open the data folder " + dataFolder.string() + ": " + std::strerror(errno);
    return false;
  }
  const Fd gallery{OpenFolderIn(data.fd, root_.filename().string(), root_, error)};
  if (gallery.fd < 0) return false;
  const Fd albumFolder{OpenFolderIn(gallery.fd, std::string(album), folder, error)};
  if (albumFolder.fd < 0) return false;
  // A name already taken (by a photo or anything else, a link included) is left alone.
  constexpr WholeFileOptions kNewFile{.replace = false, .syncFolder = true};
  constexpr int kMaxTries = 1000;
  for (int n = 1; n <= kMaxTries; ++n) {
    const std::string name = n == 1 ? std::string(fileName) : Numbered(fileName, n);
    const int err = WriteWholeFileAt(albumFolder.fd, name, BytesOf(png), kNewFile, (folder / name).string(), error);
    if (err == 0) {
      savedAs = name;
      saved_.push_back(std::string(album) + "/" + name);
      return true;
    }
    if (err != EEXIST) return false;
  }
  error = "no free name for " + Quoted(fileName) + " in " + folder.string();
  return false;
}

std::vector<std::string> FileGallery::Photos(std::string_view album) const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(root_ / std::string(album), ec)) {
    const std::string name = e.path().filename().string();
    // A write cut short leaves only its temporary file, which is no photo.
    if (e.symlink_status(ec).type() == std::filesystem::file_type::regular && !IsTempName(name)) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> FileGallery::AllPhotos() const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& a : std::filesystem::directory_iterator(root_, ec)) {
    if (a.symlink_status(ec).type() != std::filesystem::file_type::directory) continue;
    const std::string album = a.path().filename().string();
    for (const std::string& name : Photos(album)) out.push_back(album + "/" + name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace rada
