#pragma once
// Camera frames of a printed picture with known answers, as a phone held in front of it would
// see it: a pinhole camera (the same maths as the pose, PicturePose.h) looking at the picture
// from a distance and an angle, over a cluttered background, in some light, slightly blurred
// and noisy, sometimes partly covered. The designer's check, the tests and the benchmark make
// their views here.

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/ar/PicturePose.h"
#include "platform/scene/Math.h"

namespace rada::detect {

enum class Light { Normal, Dim, Bright };

struct ViewSpec {
  float distance = 1;  // metres from the camera to the picture's centre
  float angle = 0;     // degrees the picture is turned about its vertical axis, -89..89
  float pitch = 0;     // degrees the picture leans back about its horizontal axis
  Light light = Light::Normal;
  bool covered = false;  // a third of the picture behind a hand-like patch
  uint32_t seed = 1;     // background, noise, which side the cover is on

  // "1.25 m 45° dim covered"
  std::string Describe() const;
};

class PictureViews {
 public:
  // A portrait phone camera frame of kWidth x kHeight pixels, kFieldOfView degrees high.
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 640;
  static constexpr double kFieldOfView = 60;

  static CameraIntrinsics Intrinsics();
  // The picture's pose relative to the camera in a view (the scene's convention).
  static Mat4 Pose(const ViewSpec& spec);

  // The check's views: 0.3 to 2 m, turned 0 to 60 degrees (alternately left and right), in
  // normal, dim and bright light, and covered.
  static std::vector<ViewSpec> CheckViews();

  // A frame (BGR, kWidth x kHeight) of `picture` (BGR or grey), `physicalWidth` metres wide.
  static cv::Mat Render(const cv::Mat& picture, float physicalWidth, const ViewSpec& spec);
  // A frame of the background alone: no picture in it.
  static cv::Mat Background(uint32_t seed);
};

}  // namespace rada::detect
