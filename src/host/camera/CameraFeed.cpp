#include "host/camera/CameraFeed.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <vector>

#include "detect/PictureDetector.h"
#include "host/camera/ReferencePictures.h"
#include "host/scenario/ScenarioRunner.h"
#include "loader/Json.h"
#include "platform/ar/ARTrackingSession.h"
#include "platform/ar/ImageTracker.h"
#include "platform/ar/PicturePose.h"
#include "platform/scene/Scene.h"

namespace rada {

namespace fs = std::filesystem;

struct CameraFeed::State {
  fs::path source;
  bool folder = false;
  std::vector<fs::path> pictures;  // a folder's, in name order
  cv::VideoCapture video;
  double fps = 30;
  long long shown = -1;    // index of the frame in `frame`
  long long grabbed = -1;  // the video's last frame read
  bool ended = false;      // past the last frame
  cv::Mat frame;
  bool detected = false;  // `frame` has been through the detector
  detect::PictureDetector detector;
  bool learned = false;
  ImageTracker tracker{detect::DetectorSettings::Embedded().lostAfterFrames};
  std::vector<ImageTracker::Sighting> sightings;  // of the frame shown
  int framesDetected = 0;

  // Moves the camera to frame `index`; false once past the last frame.
  bool Seek(long long index) {
    if (ended) return false;
    if (index == shown) return true;
    if (folder) {
      if (index >= static_cast<long long>(pictures.size())) return End();
      frame = cv::imread(pictures[static_cast<size_t>(index)].string(), cv::IMREAD_COLOR);
      if (frame.empty()) {
        throw json::InputError(pictures[static_cast<size_t>(index)].string() + ": cannot be read as a picture");
      }
    } else {
      // A video is read in order; frames between are skipped without decoding.
      while (grabbed + 1 < index) {
        if (!video.grab()) return End();
        ++grabbed;
      }
      if (!video.read(frame) || frame.empty()) return End();
      ++grabbed;
    }
    shown = index;
    detected = false;
    return true;
  }

  bool End() {
    ended = true;
    frame.release();
    sightings.clear();
    return false;
  }

  void Learn(const Scene& scene) {
    LearnPictures(detector, ReferencePicturesOf(scene));
    learned = true;
  }

  void Detect(float verticalFov) {
    detected = true;
    ++framesDetected;
    sightings.clear();
    const CameraIntrinsics camera = CameraIntrinsics::FromVerticalFov(frame.cols, frame.rows, verticalFov);
    for (const detect::Detection& d : detector.Detect(frame)) {
      const detect::ReferencePicture& ref = detector.pictures()[static_cast<size_t>(d.picture)];
      Homography h;
      for (size_t i = 0; i < 9; ++i) h[i] = d.homography.val[i];
      if (auto pose = PoseFromHomography(h, camera, {ref.size.width, ref.size.height, ref.physicalWidth})) {
        sightings.push_back({d.name, *pose});
      }
    }
  }
};

CameraFeed::CameraFeed(const fs::path& source, double folderFps) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.source = source;
  std::error_code ec;
  if (fs::is_directory(source, ec)) {
    s.folder = true;
    s.fps = folderFps;
    for (const fs::directory_entry& e : fs::directory_iterator(source, ec)) {
      std::string ext = e.path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (e.is_regular_file(ec) && (ext == ".png" || ext == ".jpg" || ext == ".jpeg")) s.pictures.push_back(e.path());
    }
    std::sort(s.pictures.begin(), s.pictures.end());
    if (s.pictures.empty()) throw json::InputError(source.string() + ": the folder holds no .png or .jpg pictures");
    return;
  }
  if (!fs::exists(source, ec)) throw json::InputError(source.string() + ": no such video file or folder");
  // OpenCV's own complaints about a file it cannot open would bury the one line that says so.
  cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
  // Only the backends that read files: asking every backend (CAP_ANY) also probes cameras over USB
  // and FireWire, which is slow and leaks inside those libraries.
  const bool opened = s.video.open(source.string(), cv::CAP_FFMPEG) ||
                      s.video.open(source.string(), cv::CAP_OPENCV_MJPEG) ||
                      s.video.open(source.string(), cv::CAP_GSTREAMER);
  if (!opened || !s.video.isOpened()) {
    throw json::InputError(source.string() + ": cannot be read as a video");
  }
  cv::Mat first;
  if (!s.video.read(first) || first.empty()) {
    throw json::InputError(source.string() + ": cannot be read as a video (no frame could be decoded)");
  }
  s.grabbed = 0;
  s.shown = 0;
  s.frame = first;
  const double fps = s.video.get(cv::CAP_PROP_FPS);
  s.fps = std::isfinite(fps) && fps > 0 && fps <= 1000 ? fps : 30;
}

CameraFeed::~CameraFeed() = default;

double CameraFeed::framesPerSecond() const { return state_->fps; }

int CameraFeed::framesDetected() const { return state_->framesDetected; }

void CameraFeed::Attach(ScenarioRunner& runner) {
  runner.beforeFrame.Add([this](ScenarioRunner& r) {
    State& s = *state_;
    if (!s.learned) s.Learn(r.scene());
    SimARService& ar = r.device().ar;
    const auto session = ar.currentSession();
    // The detector runs only while the AR service looks for pictures, as a phone's would.
    const bool looking = session && session->state() == ARTrackingSession::State::Running &&
                         session->runConfiguration().detectionImages &&
                         !session->runConfiguration().detectionImages->empty();
    const auto index = static_cast<long long>(std::floor(r.time() * s.fps + 1e-9));
    if (s.Seek(index) && looking && !s.detected) s.Detect(ar.fieldOfView());
    s.tracker.Update(looking ? s.sightings : std::vector<ImageTracker::Sighting>{});
    ar.SetCameraImages(s.tracker.images());
  });
}

}  // namespace rada
