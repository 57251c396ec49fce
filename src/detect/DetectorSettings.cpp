/*
 * Turns the detector's JSON text into a DetectorSettings, checking each value it takes. Parse
 * starts from a default-constructed object and overwrites only what the text gives, so an absent
 * section or key keeps its default. Read handles the numbers with their limits, while the feature
 * kind and the homography method are compared with the names allowed. The first value refused
 * throws, so a caller does not receive a half-filled result. Embedded does this once for the
 * built-in text and shares the outcome.
 */
#include "detect/DetectorSettings.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace rada::detect {

// The text of detector.json, generated into the build (cmake/DetectorJson.cpp.in).
extern const char* const kDetectorJson;

namespace {

using nlohmann::json;

// Reads obj[section][key] into `out` when present; a number out of [lo, hi] is refused.
template <class T>
void Read(const json& root, const char* section, const char* key, T& out, double lo, double hi) {
  auto s = root.find(section);
  if (s == root.end()) return;
  // A missing section is fine, but one of the wrong type is refused, since its keys could not be
  // looked up.
  if (!s->is_object())
    throw std::invalid_argument(std::string("detector settings: \"") + section + "\" is not an object");
  auto v = s->find(key);
  if (v == s->end()) return;
  const std::string name = std::string(section) + "." + key;
  if (!v->is_number()) throw std::invalid_argument("detector settings: " + name + " is not a number");
  // Read as a double whatever T is, so the limits are tested on the number as written: 4096.5
  // against an upper limit of 4096 is refused, not first cut to 4096.
  const double d = v->get<double>();
  if (!std::isfinite(d) || d < lo || d > hi) {
    throw std::invalid_argument("detector settings: " + name + " = " + v->dump() + " is outside " + json(lo).dump() +
                                ".." + json(hi).dump());
  }
  // The check above has to come first, because converting a double that does not fit an integer
  // type is undefined. For an integer T the fraction is dropped: 640.9 is stored as 640.
  out = static_cast<T>(d);
}

}  // namespace

DetectorSettings DetectorSettings::Parse(std::string_view text) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // Rethrown as the type used for refused values, so callers handle a syntax error and a bad
    // setting alike.
    throw std::invalid_argument(std::string("detector settings: ") + e.what());
  }
  if (!root.is_object()) throw std::invalid_argument("detector settings: not a JSON object");
  DetectorSettings s;
  Read(root, "frame", "longSide", s.frameLongSide, 64, 4096);
  // A "features" entry that is not an object is passed over here and refused by the first Read of
  // that section below.
  if (auto f = root.find("features"); f != root.end() && f->is_object()) {
    if (auto k = f->find("kind"); k != f->end()) {
      // The comparison is exact, so "orb" in lower case is refused.
      if (!k->is_string() || (*k != "ORB" && *k != "AKAZE")) {
        throw std::invalid_argument("detector settings: features.kind is \"ORB\" or \"AKAZE\", not " + k->dump());
      }
      s.kind = k->get<std::string>();
    }
  }
  // As with "features", an entry of the wrong type is left for the Read calls of this section to
  // refuse.
  if (auto h = root.find("homography"); h != root.end() && h->is_object()) {
    if (auto m = h->find("method"); m != h->end()) {
      if (!m->is_string() || (*m != "RHO" && *m != "RANSAC")) {
        throw std::invalid_argument("detector settings: homography.method is \"RHO\" or \"RANSAC\", not " + m->dump());
      }
      s.homographyMethod = m->get<std::string>();
    }
  }
  // Keys are looked up by name and others are not reported, so a misspelt key leaves its field at
  // the default.
  Read(root, "features", "frameFeatures", s.frameFeatures, 10, 100000);
  Read(root, "features", "referenceFeatures", s.referenceFeatures, 10, 100000);
  Read(root, "features", "referenceLongSide", s.referenceLongSide, 64, 4096);
  Read(root, "features", "scaleFactor", s.scaleFactor, 1.01, 4);
  Read(root, "features", "levels", s.levels, 1, 32);
  Read(root, "features", "referenceLevels", s.referenceLevels, 1, 32);
  Read(root, "features", "referenceOctaves", s.referenceOctaves, 1, 8);
  Read(root, "features", "referenceSmallestSide", s.referenceSmallestSide, 16, 4096);
  Read(root, "features", "referenceTurn", s.referenceTurn, 0, 80);
  Read(root, "features", "edgeThreshold", s.edgeThreshold, 1, 256);
  Read(root, "features", "patchSize", s.patchSize, 2, 256);
  Read(root, "features", "fastThreshold", s.fastThreshold, 1, 255);
  Read(root, "match", "ratio", s.ratio, 0.01, 1);
  Read(root, "match", "maxDistance", s.maxDistance, 1, 1000);
  Read(root, "match", "screenFeatures", s.screenFeatures, 1, 100000);
  Read(root, "match", "screenMatches", s.screenMatches, 0, 100000);
  // A homography takes at least four point pairs, hence the lower limit of 4 here and for
  // minInliers.
  Read(root, "match", "minMatches", s.minMatches, 4, 100000);
  Read(root, "homography", "ransacPixels", s.ransacPixels, 0.1, 100);
  Read(root, "homography", "maxIterations", s.maxIterations, 1, 1000000);
  // Kept below 1 because the number of random samples needed grows without bound as the confidence
  // nears certainty.
  Read(root, "homography", "confidence", s.confidence, 0.5, 0.999999);
  Read(root, "homography", "minInliers", s.minInliers, 4, 100000);
  Read(root, "homography", "minInlierRatio", s.minInlierRatio, 0, 1);
  Read(root, "homography", "refinePixels", s.refinePixels, 0, 100);
  Read(root, "zoom", "factor", s.zoomFactor, 0, 8);
  Read(root, "zoom", "matches", s.zoomMatches, 1, 100000);
  Read(root, "zoom", "crop", s.zoomCrop, 0.5, 20);
  Read(root, "zoom", "features", s.zoomFeatures, 10, 100000);
  Read(root, "zoom", "maxSide", s.zoomMaxSide, 16, 4096);
  Read(root, "shape", "minAreaFraction", s.minAreaFraction, 0, 100);
  Read(root, "shape", "maxAreaFraction", s.maxAreaFraction, 0, 100);
  Read(root, "shape", "maxSideRatio", s.maxSideRatio, 1, 1000);
  Read(root, "shape", "maxCornerCosine", s.maxCornerCosine, 0, 1);
  Read(root, "tracking", "lostAfterFrames", s.lostAfterFrames, 1, 100000);
  Read(root, "check", "minFeatures", s.minFeatures, 0, 100000);
  Read(root, "check", "minSpread", s.minSpread, 0, 1);
  return s;
}

std::string_view DetectorSettings::EmbeddedText() { return kDetectorJson; }

// Parsed on the first call, and the reference stays valid for later ones. If Parse throws, the
// static is not initialised and the next call tries again.
const DetectorSettings& DetectorSettings::Embedded() {
  static const DetectorSettings settings = Parse(kDetectorJson);
  return settings;
}

}  // namespace rada::detect
