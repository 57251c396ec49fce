#pragma once
// The simulated phone's screen capture: the software renderer's frame buffer, read back as RGBA,
// and the fast PNG encoder.
//
// Nothing is drawn until a frame is asked for: the device asks in the scene's render step when a
// routine waits for the end of the frame, or when the host writes frames as pictures.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Capture.h"
#include "render/CameraView.h"

namespace rada {

class Scene;
class Renderer;
class PngEncoder;

class SimCapture : public ICapture {
 public:
  SimCapture();
  SimCapture(const SimCapture&) = delete;
  SimCapture& operator=(const SimCapture&) = delete;
  ~SimCapture() override;

  // ---- ICapture ----
  bool ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) override;
  bool EncodeToPNG(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) override;

  // Draws the scene's screen now (the renderer is made on first use).
  void Render(const Scene& scene, const CameraView& view);
  // The host wants this frame drawn (it writes it as a picture); cleared after the frame.
  void RequestFrame() { frameRequested_ = true; }
  bool frameRequested() const { return frameRequested_; }
  void EndFrame() { frameRequested_ = false; }

  // Null until the first frame is drawn.
  const Renderer* renderer() const { return renderer_.get(); }
  // Reads of the frame by the game so far (each photo is one).
  int64_t reads() const { return reads_; }

 private:
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<PngEncoder> encoder_;
  bool frameRequested_ = false;
  int64_t reads_ = 0;
};

}  // namespace rada
