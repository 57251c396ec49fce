#pragma once
// The camera of `rada play --camera`: frames of a video file, or of a folder of pictures, stand
// for what the phone's camera sees, and the picture detector decides which printed pictures the
// AR service reports. Frame n is seen from n / fps seconds of run time on; after the last frame
// the camera sees nothing. Printed pictures that a scenario's `picture` step holds up are still
// seen as well.

#include <filesystem>
#include <memory>
#include <string>

namespace rada {

class ScenarioRunner;

class CameraFeed {
 public:
  // A video file (any format OpenCV's videoio reads: MJPG in .avi, for one) or a folder of .png
  // and .jpg pictures taken in name order, `folderFps` a second. Throws json::InputError naming
  // the path when it is missing, empty or cannot be read.
  explicit CameraFeed(const std::filesystem::path& source, double folderFps = 30);
  ~CameraFeed();
  CameraFeed(const CameraFeed&) = delete;
  CameraFeed& operator=(const CameraFeed&) = delete;

  // Feeds the runner's AR service before every frame. The scene's reference pictures are
  // learned at the first frame.
  void Attach(ScenarioRunner& runner);

  double framesPerSecond() const;
  // Camera frames the detector has looked at so far.
  int framesDetected() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rada
