// Voice clips (WAV, FLAC, Ogg Vorbis) as the scene loader reads them: from a file, for their length.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/device/TempFolder.h"
#include "loader/AssetDecoder.h"
#include "tests/fuzz/Fuzz.h"

namespace {

// One file for the whole process, in memory when it can be, rewritten for every input; its folder
// goes at exit.
struct ClipFile {
  std::filesystem::path folder = rada::MakeTempFolder("rada-fuzz-sound-", rada::MemoryTempDirectory());
  std::string path = (folder / "clip").string();
  ~ClipFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

const std::string& ClipPath() {
  static const ClipFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ClipPath();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  close(fd);
  float seconds = -1;
  // Both checks: the quick one of a run and the whole decode of `rada check`, by both decoders
  // (libsndfile, and stb_vorbis of the WebAssembly build). A clip read is a length of sound; a
  // clip refused says why.
  for (const rada::AssetDecoder* decoder : {&rada::AssetDecoder::Native(), &rada::AssetDecoder::Stb()}) {
    for (const rada::SoundCheck check : {rada::SoundCheck::Ends, rada::SoundCheck::Whole}) {
      std::string error;
      rada::SoundFault fault = rada::SoundFault::None;
      const bool ok = decoder->ReadSoundLength(path, check, seconds, error, fault);
      if (ok && !(seconds > 0)) std::abort();
      if (!ok && (error.empty() || fault == rada::SoundFault::None)) std::abort();
    }
  }
  return 0;
}
