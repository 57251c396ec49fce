#include "platform/device/WholeFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Compat.h"
#include "platform/device/Storage.h"

namespace rada {

namespace {

int Failed(const char* what, const std::string& path, int err, std::string& error) {
  error = std::string("cannot ") + what + " " + path + ": " + std::strerror(err);
  return err;
}

int WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

// Moves the temporary file onto the name; without `replace` an existing file there stays.
int Publish(int folderFd, const std::string& temp, const std::string& name, bool replace) {
  if (replace) return ::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) == 0 ? 0 : errno;
  const int renamed = RenameNoReplaceAt(folderFd, temp.c_str(), folderFd, name.c_str());
  if (renamed == 0) return 0;
  if (renamed != EINVAL && renamed != ENOSYS) return renamed;
  // A file system without the no-replace rename: a hard link fails just as well on a taken name.
  if (::linkat(folderFd, temp.c_str(), folderFd, name.c_str(), 0) != 0) return errno;
  ::unlinkat(folderFd, temp.c_str(), 0);
  return 0;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

int WriteWholeFileAt(int folderFd, const std::string& name, std::string_view bytes, const WholeFileOptions& options,
                     const std::string& shownPath, std::string& error) {
  const std::string temp = TempNameFor(name);
  const std::string shownTemp = TempNameFor(shownPath);
  // A file of our own, made new: never one that is already there, and never through a link,
  // which could point anywhere. What stands at the name (a write cut short, a planted link) is
  // removed first; unlinking a link removes the link, not what it points to.
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(folderFd, temp.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST) {
    if (::unlinkat(folderFd, temp.c_str(), 0) != 0 && errno != ENOENT)
      return Failed("remove the old", shownTemp, errno, error);
    fd = ::openat(folderFd, temp.c_str(), kFlags, 0644);
  }
  if (fd < 0) return Failed("create", shownTemp, errno, error);
  int err = WriteAll(fd, bytes);
  const char* step = "write";
  if (err == 0 && ::fsync(fd) != 0) {
    err = errno;
    step = "sync";
  }
  if (::close(fd) != 0 && err == 0) {
    err = errno;
    step = "close";
  }
  if (err == 0) {
    err = Publish(folderFd, temp, name, options.replace);
    step = options.replace ? "replace" : "save";
    if (err != 0) {
      ::unlinkat(folderFd, temp.c_str(), 0);
      return Failed(step, shownPath, err, error);
    }
  }
  if (err != 0) {
    ::unlinkat(folderFd, temp.c_str(), 0);
    return Failed(step, shownPath, err, error);
  }
  if (options.syncFolder && ::fsync(folderFd) != 0) return Failed("sync the folder of", shownPath, errno, error);
  return 0;
}

void WriteWholeFile(const std::string& path, std::string_view bytes, const WholeFileOptions& options) {
  const std::string folder = FolderOf(path);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) throw StorageError("cannot open folder " + folder + ": " + std::strerror(errno));
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string error;
  const int err = WriteWholeFileAt(dir, name, bytes, options, path, error);
  ::close(dir);
  if (err != 0) throw StorageError(error);
}

}  // namespace rada
