/*
 * Implements file storage directly on POSIX calls, turning a failed call into a StorageError that
 * carries the errno text. Replacing a file's content goes through WriteWholeFile, while Move
 * renames and then syncs the target's folder itself. Paths are used as given; the root folder is
 * not put in front of them.
 */
#include "platform/device/Storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/device/WholeFile.h"

namespace rada {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw StorageError("cannot " + what + " " + path + ": " + std::strerror(err));
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the part before the slash is empty, so the root folder is named outright.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes a rename in `folder` durable.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("open folder", folder, errno);
  const int rc = ::fsync(fd);
  // Saved before close, which may overwrite errno.
  const int err = errno;
  ::close(fd);
  if (rc != 0) Fail("sync folder", folder, err);
}

void WriteAll(int fd, std::string_view text, const std::string& path) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("write", path, errno);
    }
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

bool FileStorage::Exists(const std::string& path) const {
  struct stat st {};
  // Only regular files count, so a folder reads as not existing; stat follows links to their
  // target.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<uint64_t> FileStorage::FileSize(const std::string& path) const {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

void FileStorage::Create(const std::string& path) {
  // Without O_TRUNC an existing file keeps its content.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) Fail("create", path, errno);
  ::close(fd);
}

void FileStorage::WriteAllText(const std::string& path, std::string_view text) {
  WriteWholeFile(path, text, WholeFileOptions{.replace = true, .syncFolder = true});
}

std::string FileStorage::ReadAllText(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("open", path, errno);
  std::ostringstream out;
  // An empty file sets the fail bit on `out`, not on `in`, so it comes back as an empty string
  // rather than an error.
  out << in.rdbuf();
  if (in.bad()) Fail("read", path, errno);
  return out.str();
}

void FileStorage::Delete(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail("delete", path, errno);
}

void FileStorage::Move(const std::string& from, const std::string& to) {
  // rename works only within one file system; a target on another one throws.
  if (::rename(from.c_str(), to.c_str()) != 0) Fail("move", from, errno);
  SyncFolder(FolderOf(to));
}

void FileStorage::OverwriteInPlace(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("open", path, errno);
  try {
    WriteAll(fd, text, path);
  } catch (...) {
    ::close(fd);
    // Rethrown once the descriptor is closed, so a failed write does not leak it.
    throw;
  }
  ::close(fd);
}

}  // namespace rada
