#include "host/loader/SoundFile.h"

#include <sndfile.h>

#include <vector>

namespace rada {

bool SoundFile::ReadLength(const std::filesystem::path& path, float& seconds, std::string& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    error = sf_strerror(nullptr);
    return false;
  }
  bool ok = true;
  if (info.samplerate <= 0 || info.channels <= 0 || info.frames <= 0) {
    error = "it holds no sound";
    ok = false;
  } else {
    // The header's frame count is not proof of sound: a damaged stream must fail here, at load,
    // rather than when a line is voiced. Decode it once to the end.
    std::vector<float> buffer(static_cast<size_t>(info.channels) * 4096);
    sf_count_t decoded = 0;
    while (true) {
      const sf_count_t n = sf_readf_float(file, buffer.data(), 4096);
      if (n <= 0) break;
      decoded += n;
    }
    if (sf_error(file) != SF_ERR_NO_ERROR) {
      error = sf_strerror(file);
      ok = false;
    } else if (decoded == 0) {
      error = "it holds no sound";
      ok = false;
    } else {
      seconds = static_cast<float>(static_cast<double>(decoded) / info.samplerate);
    }
  }
  sf_close(file);
  return ok;
}

}  // namespace rada
