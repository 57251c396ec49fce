/*
 * Opens and reads files given from outside, refusing what is not a regular file or is over the
 * limit. Open does the checks on behalf of both public ways in, and Read goes on to fill a string
 * or a byte vector from the descriptor. Failures come back as text, an empty string meaning
 * success.
 */
#include "loader/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rada {

namespace {

std::string TooLarge(FileLimit limit) {
  return "is larger than " + std::to_string(limit.bytes >> 20) + " MiB, the limit for " + limit.kind;
}

std::string Open(const std::filesystem::path& path, FileLimit limit, int& fd, uint64_t& size) {
  // Non-blocking, so that opening a FIFO does not wait for a writer before it is refused.
  fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return kCannotReadTheFile;
  struct stat st {};
  std::string reason;
  // The checks ask the open descriptor, not the path, so they describe the very file that is read
  // afterwards even if the path is replaced meanwhile.
  if (fstat(fd, &st) != 0) {
    reason = kCannotReadTheFile;
  } else if (S_ISDIR(st.st_mode)) {
    reason = "is a folder, not a file";
  } else if (!S_ISREG(st.st_mode)) {
    reason = "is not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > limit.bytes) {
    reason = TooLarge(limit);
  }
  if (!reason.empty()) {
    close(fd);
    fd = -1;
    return reason;
  }
  size = static_cast<uint64_t>(st.st_size);
  return "";
}

template <class Buffer>
std::string Read(const std::filesystem::path& path, FileLimit limit, Buffer& out) {
  out.clear();
  int fd = -1;
  uint64_t size = 0;
  std::string reason = Open(path, limit, fd, size);
  if (!reason.empty()) return reason;
  // The file may grow while it is read: read at most one byte past the limit to tell.
  out.resize(static_cast<size_t>(size) + 1);
  size_t used = 0;
  while (reason.empty()) {
    if (used == out.size()) {
      if (used > limit.bytes) {
        reason = TooLarge(limit);
        break;
      }
      // A full buffer does not mean the end of the file; only a read of 0 bytes does. A file
      // reported as 0 bytes starts with 1 byte of room, then gets 1 * 2 + 4096 = 4098, capped at
      // one past the limit.
      out.resize(std::min<uint64_t>(limit.bytes + 1, used * 2 + 4096));
    }
    const ssize_t n = read(fd, out.data() + used, out.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) reason = kCannotReadTheFile;
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  if (reason.empty() && used > limit.bytes) reason = TooLarge(limit);
  // Trims the spare room on success; on failure nothing of a partial read is left.
  out.resize(reason.empty() ? used : 0);
  close(fd);
  return reason;
}

}  // namespace

std::string OpenInputFile(const std::filesystem::path& path, FileLimit limit, int& fd, uint64_t& size) {
  return Open(path, limit, fd, size);
}

std::string ReadInputFile(const std::filesystem::path& path, FileLimit limit, std::string& out) {
  return Read(path, limit, out);
}

std::string ReadInputFile(const std::filesystem::path& path, FileLimit limit, std::vector<uint8_t>& out) {
  return Read(path, limit, out);
}

}  // namespace rada
