#pragma once
// The simulated phone's screen capture: the software renderer's frame buffer, read back as RGBA,
// and the fast PNG encoder. A build without the renderer (RADA_HAS_RENDERER 0, WebAssembly) reads
// a plain frame of the asked size instead, so photos are still taken, named and saved; a desktop
// test can ask for plain frames too (SetPlainFrames).
//
// Nothing is drawn until a frame is asked for: the device asks in the scene's render step when a
// routine waits for the end of the frame, or when the host writes frames as pictures.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Capture.h"
#include "render/draw/CameraView.h"

#ifndef RADA_HAS_RENDERER
#define RADA_HAS_RENDERER 1
#endif

namespace rada {
// Why frames and `shot` are refused by a build without the renderer.
inline constexpr const char* kNoRenderer = "this build of rada has no renderer (WebAssembly): it draws no frames";
}  // namespace rada

namespace rada {

class Scene;
class Renderer;
class PngEncoder;

// What draws and encodes the screen, made on first use. A calibration thread keeps one for all
// of its runs, so that a run does not build its own (about 40 MiB and thousands of page faults).
struct CaptureTools {
  CaptureTools();
  CaptureTools(const CaptureTools&) = delete;
  CaptureTools& operator=(const CaptureTools&) = delete;
  ~CaptureTools();

#if RADA_HAS_RENDERER
  std::unique_ptr<Renderer> renderer;
#endif
  std::unique_ptr<PngEncoder> encoder;
  // Strips of a picture encoded at once: 2 puts a full-screen photo in one frame; 1 encodes on
  // the run's own thread, for many runs side by side.
  int encoderThreads = 2;
  // The last plain frame's PNG and its size in pixels: every plain frame of a size is the same
  // picture, so it is encoded once.
  std::vector<uint8_t> plainPng;
  int32_t plainWidth = 0;
  int32_t plainHeight = 0;
};

class SimCapture : public ICapture {
 public:
  SimCapture();
  SimCapture(const SimCapture&) = delete;
  SimCapture& operator=(const SimCapture&) = delete;
  ~SimCapture() override;

  // ---- ICapture ----
  bool ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) override;
  bool EncodeToPNG(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) override;
  // An opaque full-screen frame is encoded from the frame buffer's rows without a copy.
  bool EncodeScreenToPNG(const PixelRect& rect, RgbaImage& scratch, std::vector<uint8_t>& out,
                         std::string& error) override;

  // Draws with `tools` from now on, which outlive this capture; null: its own.
  void UseTools(CaptureTools* tools) { tools_ = tools != nullptr ? tools : &own_; }
  // For runs whose data folder is deleted unseen right after (calibration): nothing is drawn
  // or encoded, a read gives a blank 1 x 1 picture whatever the rectangle, and every photo is
  // that picture's PNG. The game goes through the same steps; only the pixels are missing.
  void SetThrowaway(bool throwaway) { throwaway_ = throwaway; }
  bool throwaway() const { return throwaway_; }
  // Plain frames in place of the renderer's: a read gives an opaque black picture of the asked
  // size (at most 16384 pixels a side) and nothing is drawn. Always on without the renderer.
  void SetPlainFrames(bool plain) { plain_ = plain || !RADA_HAS_RENDERER; }
  bool plainFrames() const { return plain_; }

  // Draws the scene's screen of width x height pixels now (the renderer is made on first use,
  // and again when the screen's size changes).
  void Render(const Scene& scene, const CameraView& view, int width, int height);
  // The host wants this frame drawn (it writes it as a picture); cleared after the frame.
  void RequestFrame() { frameRequested_ = true; }
  bool frameRequested() const { return frameRequested_; }
  void EndFrame() { frameRequested_ = false; }

  // Null until the first frame is drawn; always null without the renderer.
  const Renderer* renderer() const;
  Renderer* renderer();
  // Reads of the frame by the game so far (each photo is one).
  int64_t reads() const { return reads_; }

 private:
  CaptureTools own_;
  CaptureTools* tools_ = &own_;
  // The renderer's last frame, read back.
  bool ReadRendered(const PixelRect& rect, RgbaImage& out, std::string& error);

  bool throwaway_ = false;
  bool plain_ = !RADA_HAS_RENDERER;
  bool frameRequested_ = false;
  int64_t reads_ = 0;
};

}  // namespace rada
