#include "platform/device/Gallery.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rada {

namespace {

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) out += c == '\0' ? std::string("\\0") : std::string(1, c);
  return out + "\"";
}

// Writes all bytes to a new file; false with errno set when any part fails. A file left half
// written is removed, so a full disk leaves no broken picture behind.
bool WriteNew(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, bool& taken) {
  taken = false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    taken = errno == EEXIST;
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = n < 0 ? errno : ENOSPC;
      ::close(fd);
      ::unlink(path.c_str());
      errno = e;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(path.c_str());
    errno = e;
    return false;
  }
  return true;
}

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
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot make the album folder " + folder.string() + ": " + ec.message();
    return false;
  }
  constexpr int kMaxTries = 1000;
  for (int n = 1; n <= kMaxTries; ++n) {
    const std::string name = n == 1 ? std::string(fileName) : Numbered(fileName, n);
    bool taken = false;
    if (WriteNew(folder / name, png, taken)) {
      savedAs = name;
      return true;
    }
    if (!taken) {
      error = "cannot write " + (folder / name).string() + ": " + std::strerror(errno);
      return false;
    }
  }
  error = "no free name for " + Quoted(fileName) + " in " + folder.string();
  return false;
}

std::vector<std::string> FileGallery::Photos(std::string_view album) const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(root_ / std::string(album), ec)) {
    if (e.is_regular_file(ec)) out.push_back(e.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> FileGallery::AllPhotos() const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& a : std::filesystem::directory_iterator(root_, ec)) {
    if (!a.is_directory(ec)) continue;
    const std::string album = a.path().filename().string();
    for (const std::string& name : Photos(album)) out.push_back(album + "/" + name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace rada
