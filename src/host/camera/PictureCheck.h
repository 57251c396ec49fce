#pragma once
// `rada check --pictures`: will the tour's reference pictures be found by the camera? Each
// picture is seen in the check's views (PictureViews: 0.3 to 2 m, turned 0 to 60 degrees, dim,
// bright, covered) and the detector runs on every view; views of the background alone must show
// nothing.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "detect/DetectorSettings.h"
#include "host/camera/ReferencePictures.h"

namespace rada {

struct PictureCheckResult {
  // Views within this distance (metres) and angle (degrees) are the goal's.
  static constexpr float kGoalDistance = 1.5f;
  static constexpr float kGoalAngle = 45;
  static constexpr double kGoalRate = 0.95;

  struct Picture {
    std::string name;
    int features = 0;  // learned from the reference picture
    float spread = 0;  // the middle 90% of its features' box over the picture's area, 0..1
    int views = 0, found = 0;
    int goalViews = 0, goalFound = 0;
    float headOnDistance = 0;   // metres: the farthest distance to which it is found head-on
    float angleAtOneMetre = 0;  // degrees: the widest angle to which it is found at up to 1 m
    double poseError = 0;       // largest position error of a found view within the goal, share of the distance
    std::map<std::string, int> takenFor;  // views where another picture was reported, by its name
    bool Passes() const { return goalViews > 0 && goalFound >= kGoalRate * goalViews && takenFor.empty(); }
  };
  std::vector<Picture> pictures;
  int emptyViews = 0;                       // views of the background alone
  std::map<std::string, int> foundInEmpty;  // pictures reported there, by name
  int minFeatures = 0;                      // the thresholds of the plain and bunched warnings
  float minSpread = 0;

  // What the check prints: one line a picture, then the warnings and faults.
  std::vector<std::string> Lines() const;
  // Warnings ("warning: ...": too plain, bunched) and faults (not found often enough, taken for
  // another picture, found where there is none), each a line of its own.
  std::vector<std::string> Messages() const;
  bool Passes() const;
};

class PictureCheck {
 public:
  explicit PictureCheck(detect::DetectorSettings settings = detect::DetectorSettings::Embedded());

  // Views of every picture; with `writeViews`, each view is written there as a PNG file too.
  // Throws std::invalid_argument for a picture that cannot be learned, std::runtime_error for a
  // view that cannot be written.
  PictureCheckResult Run(const std::vector<ReferencePictureEntry>& pictures,
                         const std::filesystem::path& writeViews = {}) const;

 private:
  detect::DetectorSettings settings_;
};

}  // namespace rada
