/*
 * Encodes RGB pixels into JPEG bytes with turbojpeg; the compressor handle and the buffer the
 * library allocates belong to a single call and are released whether the compression works or
 * fails.
 */
#include "host/report/JpegEncoder.h"

#include <turbojpeg.h>

#include <algorithm>

namespace rada {

std::string EncodeJpeg(const uint8_t* rgb, int width, int height, int quality, std::string& error) {
  tjhandle tj = tjInitCompress();
  if (tj == nullptr) {
    error = "the JPEG encoder could not start";
    return {};
  }
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(tj, rgb, width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, std::clamp(quality, 1, 100),
                             TJFLAG_FASTDCT);
  std::string out;
  if (rc == 0) {
    out.assign(reinterpret_cast<const char*>(jpeg), size);
  } else {
    // Read before tjDestroy, since the message is kept in the handle.
    error = std::string("the JPEG encoder failed: ") + tjGetErrorStr2(tj);
  }
  tjFree(jpeg);
  tjDestroy(tj);
  return out;
}

}  // namespace rada
