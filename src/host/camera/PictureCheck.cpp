/*
 * Measures how well reference pictures can be recognised by rendering them into views and counting
 * what the detector reports. Run learns all the pictures into one detector first, so a view of one
 * picture can also show up as another, and both outcomes are tallied. It then tries backgrounds
 * that hold no picture. The warning thresholds are copied into the result, so Lines, Messages and
 * Passes work from the result alone and in any order.
 */
#include "host/camera/PictureCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <stdexcept>

#include "detect/PictureDetector.h"
#include "detect/PictureViews.h"
#include "platform/ar/PicturePose.h"

namespace rada {

namespace {

using detect::PictureViews;
using detect::ViewSpec;

constexpr int kEmptyViews = 40;

// The middle 90% of the keypoints' spread along x and y, as a share of the picture's area.
float Spread(const detect::ReferencePicture& p) {
  // Below ten keypoints the percentiles mean little, so the spread counts as 0. Messages leaves
  // such pictures out of the bunched warning, as they would otherwise always earn it.
  if (p.keypoints.size() < 10) return 0;
  std::vector<float> xs, ys;
  for (const cv::KeyPoint& k : p.keypoints) xs.push_back(k.pt.x), ys.push_back(k.pt.y);
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  // Cuts a twentieth off each end, so that a few stray keypoints cannot widen the box. With 100
  // keypoints lo is 5 and hi is 94; with fewer than 20 nothing is cut. x and y are sorted apart,
  // and a box half the width by 0.4 of the height gives 0.2.
  const size_t lo = xs.size() / 20, hi = xs.size() - 1 - xs.size() / 20;
  const float w = (xs[hi] - xs[lo]) / static_cast<float>(p.size.width);
  const float h = (ys[hi] - ys[lo]) / static_cast<float>(p.size.height);
  return std::clamp(w * h, 0.0f, 1.0f);
}

// A name fit for a file: letters and digits as they are, anything else an underscore.
std::string FileWord(const std::string& name) {
  // Bytes from 0x80 up stay, which keeps UTF-8 letters whole, and the cast to unsigned char keeps
  // isalnum within its valid range. "Old Town/1" becomes "Old_Town_1".
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    out += (std::isalnum(u) != 0 || u >= 0x80 || c == '-') ? c : '_';
  }
  return out;
}

// The folder must exist already: imwrite does not create it and returns false, which becomes an
// exception here and ends the whole run.
void Write(const std::filesystem::path& file, const cv::Mat& frame) {
  if (!cv::imwrite(file.string(), frame)) throw std::runtime_error(file.string() + ": cannot write the view");
}

}  // namespace

PictureCheck::PictureCheck(detect::DetectorSettings settings) : settings_(std::move(settings)) {}

// Each call builds its own detector from settings_, so nothing learned in one run carries over to
// the next.
PictureCheckResult PictureCheck::Run(const std::vector<ReferencePictureEntry>& pictures,
                                     const std::filesystem::path& writeViews) const {
  detect::PictureDetector detector(settings_);
  LearnPictures(detector, pictures);
  PictureCheckResult result;
  result.minFeatures = settings_.minFeatures;
  result.minSpread = settings_.minSpread;
  const std::vector<ViewSpec> views = PictureViews::CheckViews();
  const CameraIntrinsics camera = PictureViews::Intrinsics();
  // The index i links three things: the entry in the list, the detector's learned picture and the
  // number in Detection::picture. This holds because LearnPictures learns the entries in list
  // order.
  for (size_t i = 0; i < pictures.size(); ++i) {
    const detect::ReferencePicture& ref = detector.pictures()[i];
    const cv::Mat picture = cv::imdecode(*pictures[i].bytes, cv::IMREAD_COLOR);
    PictureCheckResult::Picture report;
    report.name = ref.name;
    report.features = static_cast<int>(ref.keypoints.size());
    report.spread = Spread(ref);
    // Found views by distance (head-on) and by angle (up to 1 m): [found, seen].
    std::map<float, std::pair<int, int>> byDistance, byAngle;
    // Numbers the files of one picture's views and starts again at 0 for the next, as in
    // "name-007.png".
    int index = 0;
    for (const ViewSpec& spec : views) {
      const cv::Mat frame = PictureViews::Render(picture, ref.physicalWidth, spec);
      if (!writeViews.empty()) {
        Write(writeViews / fmt::format("{}-{:03d}.png", FileWord(ref.name), index), frame);
      }
      ++index;
      const std::vector<detect::Detection> found = detector.Detect(frame);
      bool right = false;
      // A view can count both ways: found for its own picture and taken for another one seen in
      // the same frame.
      for (const detect::Detection& d : found) {
        if (d.picture == static_cast<int>(i)) {
          right = true;
          continue;
        }
        ++report.takenFor[d.name];
      }
      // The small margins keep views at exactly 1.5 m or 45 degrees within the goal despite float
      // rounding. Turns to either side count alike.
      const bool goal = spec.distance <= PictureCheckResult::kGoalDistance + 1e-4f &&
                        std::abs(spec.angle) <= PictureCheckResult::kGoalAngle + 1e-4f;
      ++report.views;
      report.found += right ? 1 : 0;
      if (goal) {
        ++report.goalViews;
        report.goalFound += right ? 1 : 0;
      }
      // The search cannot come up empty, because right is set only when such a detection exists. A
      // view whose homography gives no pose still counts as found and merely leaves poseError
      // alone. An error of 0.03 m at 1.5 m is recorded as 0.02.
      if (right && goal) {
        const detect::Detection& d = *std::find_if(
            found.begin(), found.end(), [&](const detect::Detection& x) { return x.picture == static_cast<int>(i); });
        Homography h;
        for (int r = 0; r < 9; ++r) h[static_cast<size_t>(r)] = d.homography.val[r];
        if (auto pose = PoseFromHomography(h, camera, {ref.size.width, ref.size.height, ref.physicalWidth})) {
          const Vec3 truth = PosePosition(PictureViews::Pose(spec));
          const double error = glm::length(PosePosition(*pose) - truth) / spec.distance;
          report.poseError = std::max(report.poseError, error);
        }
      }
      // A new map entry starts at zero found and zero seen. One view can enter both tables:
      // head-on at 1 m or nearer, it counts by distance and by angle.
      if (spec.angle == 0) {
        auto& [f, n] = byDistance[spec.distance];
        f += right ? 1 : 0, ++n;
      }
      if (spec.distance <= 1.0f + 1e-4f) {
        auto& [f, n] = byAngle[std::abs(spec.angle)];
        f += right ? 1 : 0, ++n;
      }
    }
    // The farthest distance (widest angle) up to which at least half the views are found.
    for (const auto& [d, fn] : byDistance) {
      // The map runs from near to far and the walk stops at the first distance that fails, so a
      // lucky find farther out does not count. Two found of four is enough, one of three is not.
      // If the nearest distance fails, the result stays 0.
      if (2 * fn.first < fn.second) break;
      report.headOnDistance = d;
    }
    for (const auto& [a, fn] : byAngle) {
      if (2 * fn.first < fn.second) break;
      report.angleAtOneMetre = a;
    }
    result.pictures.push_back(std::move(report));
  }
  // The background's number depends on e alone, from 100000 to 100039, whatever pictures are being
  // checked. Any detection here is a false find, and one frame may add several.
  for (int e = 0; e < kEmptyViews; ++e) {
    const cv::Mat frame = PictureViews::Background(static_cast<uint32_t>(100000 + e));
    ++result.emptyViews;
    for (const detect::Detection& d : detector.Detect(frame)) ++result.foundInEmpty[d.name];
  }
  return result;
}

std::vector<std::string> PictureCheckResult::Lines() const {
  std::vector<std::string> lines;
  for (const Picture& p : pictures) {
    // Without goal views the share is given as 0, which avoids dividing by zero.
    const double goal = p.goalViews > 0 ? 100.0 * p.goalFound / p.goalViews : 0;
    lines.push_back(
        fmt::format("{}: found in {} of {} views, {:.0f}% of those within {:g} m and {:g}°; head-on "
                    "up to {:g} m, at up to 1 m turned up to {:g}°",
                    p.name, p.found, p.views, goal, kGoalDistance, kGoalAngle, p.headOnDistance, p.angleAtOneMetre));
  }
  int falseFinds = 0;
  for (const auto& [name, n] : foundInEmpty) falseFinds += n;
  lines.push_back(fmt::format("Views without a picture: {}, pictures found in them: {}", emptyViews, falseFinds));
  return lines;
}

// Lines that start with "warning: " do not affect Passes; the others each describe something that
// makes it false.
std::vector<std::string> PictureCheckResult::Messages() const {
  std::vector<std::string> out;
  for (const Picture& p : pictures) {
    if (p.features < minFeatures) {
      out.push_back(
          fmt::format("warning: {}: only {} features ({} or more wanted): the picture is too plain to be "
                      "found reliably; give it more detail and contrast",
                      p.name, p.features, minFeatures));
    }
    if (p.features >= 10 && p.spread < minSpread) {
      out.push_back(
          fmt::format("warning: {}: its features are bunched in {:.0f}% of the picture: it is found only "
                      "while that part is in view; spread detail over the whole picture",
                      p.name, 100.0 * p.spread));
    }
    for (const auto& [other, n] : p.takenFor) {
      out.push_back(fmt::format("{} is taken for {} in {} of its {} views: the two pictures are too alike", p.name,
                                other, n, p.views));
    }
    // The same threshold as in Picture::Passes, so both must change together. Of 40 goal views 38
    // are needed, and 37 give this message.
    if (p.goalViews > 0 && p.goalFound < kGoalRate * p.goalViews) {
      out.push_back(fmt::format("{} is found in only {} of its {} views within {:g} m and {:g}° ({:.0f}% needed)",
                                p.name, p.goalFound, p.goalViews, kGoalDistance, kGoalAngle, 100 * kGoalRate));
    }
  }
  for (const auto& [name, n] : foundInEmpty) {
    out.push_back(
        fmt::format("{} is found in {} of {} views without any picture: it is too easily seen in a "
                    "plain background",
                    name, n, emptyViews));
  }
  return out;
}

// A single false find in a bare background fails the whole check, whichever picture it names. With
// an empty picture list all_of is true.
bool PictureCheckResult::Passes() const {
  if (!foundInEmpty.empty()) return false;
  return std::all_of(pictures.begin(), pictures.end(), [](const Picture& p) { return p.Passes(); });
}

}  // namespace rada
