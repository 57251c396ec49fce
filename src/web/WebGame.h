#pragma once
// The game as the phone page runs it: the browser's device services, the scene loaded from the
// tour's files, one frame per display frame at the real frame time, and what the page reads
// back after each frame (log lines, sounds to play, files to keep, photos to offer).
//
// The page's bindings (Bindings.cpp) are a thin layer over this class, so everything here runs
// and is tested natively too.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loader/SceneLoader.h"
#include "platform/device/Culture.h"
#include "platform/device/Gallery.h"
#include "platform/device/Screen.h"
#include "platform/physics/ContactTracker.h"
#include "platform/scene/Log.h"
#include "platform/ui/PointerEvents.h"
#include "render/draw/DrawList.h"
#include "render/draw/DrawListBuilder.h"
#include "web/CanvasTextMeasure.h"
#include "web/WebAR.h"
#include "web/WebCapture.h"
#include "web/WebClock.h"
#include "web/WebCompassService.h"
#include "web/WebInput.h"
#include "web/WebLocationService.h"
#include "web/WebStorage.h"
#include "web/WebWalker.h"

namespace rada {

class Scene;

struct WebGameOptions {
  std::filesystem::path scene;          // the tour's folder (with scene.json) or its scene file
  std::filesystem::path dataDirectory;  // the persistent data folder (store.json, gallery/)
  std::string language = "et-EE";       // navigator.language
  uint64_t seed = 1;
};

class WebGame {
 public:
  // Seconds: the desktop's frame time, for fast-forward and a first frame with no time before it.
  static constexpr float kFixedFrameTime = 1.0f / 30.0f;
  // A frame after the tab slept is at most this long (seconds), so a timer does not leap.
  static constexpr float kMaxFrameTime = 0.1f;

  explicit WebGame(WebGameOptions options);
  ~WebGame();
  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  // The culture for a browser language: the known culture of that name, or of that language
  // ("et" gives "et-EE"), and Estonian for any other.
  static std::string CultureFor(std::string_view language);

  // Loads the tour and starts the game. Empty when it runs; else what is wrong with the tour,
  // each fault on a line of its own ("FILE:LINE:COL: ...").
  std::string Start();
  bool running() const;

  // One frame of `seconds` (real time; not a number or not positive reads as the fixed frame
  // time, more than kMaxFrameTime as kMaxFrameTime).
  void Frame(double seconds);
  // Frames of the fixed frame time until `seconds` have passed, without waiting for the display.
  void FastForward(double seconds);
  // Seconds of game time since the start.
  double time() const;
  // The tab is closing: the game quits (and saves) as an app does.
  void Quit();
  // The page lost or regained the player's eyes (the tab hidden or shown again).
  void Focus(bool hasFocus);
  void SetScreen(double cssWidth, double cssHeight, double pixelRatio);

  // ---- Read back after each frame ----
  struct LogEntry {
    double time = 0;  // seconds of game time
    char level = 'I';
    std::string line;
  };
  std::vector<LogEntry> TakeLog();
  // Sound files to play, relative to the tour's folder, in the order they started.
  std::vector<std::string> TakeSounds();
  std::vector<WebStorage::Change> TakeWrites() { return storage.TakeChanges(); }
  struct Photo {
    std::string album;
    std::string name;
  };
  std::vector<Photo> TakePhotos();

  // ---- What the test panel and the browser tests read and do ----
  struct Station {
    std::string name;
    double latitude = 0;
    double longitude = 0;
  };
  // In route order, as the tour was loaded.
  const std::vector<Station>& stations() const { return stations_; }
  // The HUD's visible texts, in scene order.
  std::vector<std::string> Hud();
  // Shows a printed picture, held in front of the camera: by its reference-image name, or by a
  // station's number in route order (0 is the start point, whose picture is the start marker,
  // the first one the tour lists; 1 the first station after it). Empty when shown, else why not.
  std::string ShowPicture(const std::string& nameOrNumber);

  // The frame as the page draws it over the camera video: the HUD and the placed content, at
  // the screen's size in pixels. Its buffers are kept from frame to frame.
  const DrawList& Draw();
  // How the draw list measures texts: the page's canvas, once it hands its functions over.
  CanvasTextMeasure& textMeasure() { return measure_; }

  Scene* scene() { return scene_.get(); }

  // ---- The browser's device services ----
  WebLocationService location;
  WebCompassService compass;
  WebAR ar;
  // The player's steps and taps on portals move the camera, and the body riding on it.
  WebWalker walker{ar};
  WebInput input;
  SimScreen screen;
  WebClock clock;
  WebStorage storage;
  FileGallery gallery;
  WebCapture capture;
  SimCulture culture;

 private:
  void Attach(Scene& scene);
  void OnTrace(const LogLine& line);
  std::vector<std::string> PictureNames() const;

  WebGameOptions options_;
  SceneLoader loader_;
  CanvasTextMeasure measure_;
  DrawListBuilder builder_{measure_};
  DrawList drawList_;
  CameraView view_;
  std::unique_ptr<Scene> scene_;
  PointerEvents pointer_;
  ContactTracker contacts_;
  std::vector<LogEntry> log_;
  std::vector<std::string> sounds_;
  std::vector<Station> stations_;
  size_t photosTaken_ = 0;
};

}  // namespace rada
