#include "detect/PictureViews.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace rada::detect {

namespace {

cv::Matx33d ToMatx(const Homography& h) { return cv::Matx33d(h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8]); }

// Light and the sensor: gain and offset, then a slight blur and grain, as every phone frame has.
void Expose(cv::Mat& frame, const ViewSpec& spec) {
  double gain = 1, offset = 0, grain = 4;
  switch (spec.light) {
    case Light::Normal:
      break;
    case Light::Dim:
      gain = 0.35, offset = 4, grain = 6;  // a dull evening: a dark frame with more gain noise
      break;
    case Light::Bright:
      gain = 1.2, offset = 35;  // full sun: washed out, the brightest parts clipped
      break;
  }
  frame.convertTo(frame, CV_8UC3, gain, offset);
  cv::GaussianBlur(frame, frame, cv::Size(0, 0), 0.8);
  cv::Mat noise(frame.size(), CV_16SC3);
  cv::RNG rng(spec.seed * 7919u + 17u);
  rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(grain));
  cv::Mat wide;
  frame.convertTo(wide, CV_16SC3);
  wide += noise;
  wide.convertTo(frame, CV_8UC3);
}

}  // namespace

std::string ViewSpec::Describe() const {
  std::string s = fmt::format("{:g} m {:g}°", distance, angle);
  if (pitch != 0) s += fmt::format(" leaning {:g}°", pitch);
  switch (light) {
    case Light::Normal:
      break;
    case Light::Dim:
      s += " dim";
      break;
    case Light::Bright:
      s += " bright";
      break;
  }
  if (covered) s += " covered";
  return s;
}

CameraIntrinsics PictureViews::Intrinsics() { return CameraIntrinsics::FromVerticalFov(kWidth, kHeight, kFieldOfView); }

Mat4 PictureViews::Pose(const ViewSpec& spec) {
  const Quat turn =
      glm::angleAxis(spec.angle * kDegToRad, Vec3(0, 1, 0)) * glm::angleAxis(-spec.pitch * kDegToRad, Vec3(1, 0, 0));
  return PoseMatrix(Vec3(0, 0, spec.distance), turn);
}

std::vector<ViewSpec> PictureViews::CheckViews() {
  std::vector<ViewSpec> views;
  uint32_t seed = 1;
  int side = 0;
  for (float d : {0.3f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f}) {
    for (float a : {0.0f, 15.0f, 30.0f, 45.0f, 60.0f}) {
      for (int condition = 0; condition < 4; ++condition) {
        ViewSpec v;
        v.distance = d;
        v.angle = (side++ % 2 == 0) ? a : -a;
        v.pitch = static_cast<float>(seed % 3) * 5.0f;  // held a little tilted now and then
        v.light = condition == 1 ? Light::Dim : condition == 2 ? Light::Bright : Light::Normal;
        v.covered = condition == 3;
        v.seed = seed++;
        views.push_back(v);
      }
    }
  }
  return views;
}

cv::Mat PictureViews::Background(uint32_t seed) {
  // Sky over the upper part, ground below, and a cluttered wall or board behind the picture:
  // blotches and strokes of random greys and colours, so a detector has features to refuse.
  cv::Mat frame(kHeight, kWidth, CV_8UC3);
  const int horizon = kHeight / 3;
  for (int y = 0; y < kHeight; ++y) {
    const double t = static_cast<double>(y) / kHeight;
    const cv::Scalar c = y < horizon ? cv::Scalar(235 - 60 * t, 200 - 40 * t, 150 - 30 * t)
                                     : cv::Scalar(60 + 30 * t, 110 + 20 * t, 70 + 10 * t);
    frame.row(y).setTo(c);
  }
  cv::RNG rng(seed * 2654435761u + 1u);
  cv::Mat blotches(kHeight / 8, kWidth / 8, CV_8UC3);
  rng.fill(blotches, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(40));
  cv::resize(blotches, blotches, frame.size(), 0, 0, cv::INTER_CUBIC);
  frame += blotches;
  const int shapes = 14 + static_cast<int>(rng.uniform(0, 10));
  for (int i = 0; i < shapes; ++i) {
    const cv::Scalar colour(rng.uniform(20, 230), rng.uniform(20, 230), rng.uniform(20, 230));
    const cv::Point a(rng.uniform(0, kWidth), rng.uniform(horizon / 2, kHeight));
    const cv::Point b(a.x + rng.uniform(-120, 120), a.y + rng.uniform(-80, 80));
    if (i % 3 == 0) {
      cv::line(frame, a, b, colour, rng.uniform(1, 5), cv::LINE_AA);
    } else if (i % 3 == 1) {
      cv::rectangle(frame, a, b, colour, cv::FILLED, cv::LINE_AA);
    } else {
      cv::circle(frame, a, rng.uniform(4, 40), colour, cv::FILLED, cv::LINE_AA);
    }
  }
  return frame;
}

cv::Mat PictureViews::Render(const cv::Mat& picture, float physicalWidth, const ViewSpec& spec) {
  cv::Mat colour;
  if (picture.channels() == 1) {
    cv::cvtColor(picture, colour, cv::COLOR_GRAY2BGR);
  } else if (picture.channels() == 4) {
    cv::cvtColor(picture, colour, cv::COLOR_BGRA2BGR);
  } else {
    colour = picture;
  }
  const CameraIntrinsics k = Intrinsics();
  // A lens gathers every texel it sees: the picture is first shrunk to about twice the pixels
  // it covers in the frame, then warped, so a far view is soft rather than speckled.
  const double covers = k.fx * physicalWidth / spec.distance;
  double shrink = std::min(1.0, 2.0 * covers / colour.cols);
  cv::Mat source = colour;
  if (shrink < 1) {
    cv::resize(colour, source, cv::Size(), shrink, shrink, cv::INTER_AREA);
    shrink = static_cast<double>(source.cols) / colour.cols;
  }
  const PictureSize size{source.cols, source.rows, physicalWidth};
  const cv::Matx33d h = ToMatx(HomographyFromPose(Pose(spec), k, size));
  cv::Mat frame = Background(spec.seed);
  cv::Mat warped, mask;
  cv::warpPerspective(source, warped, h, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  cv::Mat white(source.size(), CV_8UC1, cv::Scalar(255));
  cv::warpPerspective(white, mask, h, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  cv::threshold(mask, mask, 127, 255, cv::THRESH_BINARY);
  warped.copyTo(frame, mask);
  if (spec.covered) {
    // A hand over one side: a third of the picture's width, the whole height and a bit more.
    const double w = source.cols, ht = source.rows;
    const bool left = spec.seed % 2 == 0;
    const double x0 = left ? -0.1 * w : 0.67 * w, x1 = left ? 0.33 * w : 1.1 * w;
    std::vector<cv::Point2f> in = {{float(x0), float(-0.1 * ht)},
                                   {float(x1), float(-0.1 * ht)},
                                   {float(x1), float(1.1 * ht)},
                                   {float(x0), float(1.1 * ht)}},
                             out;
    cv::perspectiveTransform(in, out, cv::Mat(h));
    std::vector<cv::Point> poly;
    for (const cv::Point2f& p : out) poly.emplace_back(cvRound(p.x), cvRound(p.y));
    cv::fillConvexPoly(frame, poly, cv::Scalar(120, 150, 205), cv::LINE_AA);
  }
  Expose(frame, spec);
  return frame;
}

}  // namespace rada::detect
