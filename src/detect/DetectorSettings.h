#pragma once
// detect owns finding the tour's printed pictures in camera frames (OpenCV): the thresholds,
// learning the reference pictures, matching a frame against them. Only the desktop host links it.
//
// The detector's thresholds, read from detector.json. The file is compiled into the program and
// read as it is by the phone page's detector worker, so both detectors use the same numbers; its
// keys stay as they are (a new threshold is a new key).

#include <string>
#include <string_view>

namespace rada::detect {

struct DetectorSettings {
  // "frame": a camera frame is scaled down so that its long side is this many pixels.
  int frameLongSide = 640;

  // "features": ORB corners and binary descriptors.
  std::string kind = "ORB";        // "ORB" or "AKAZE"
  int frameFeatures = 600;         // at most this many a frame
  int referenceFeatures = 1000;    // at most this many a reference picture
  int referenceLongSide = 512;     // pixels: a reference picture is scaled to this before learning
  float scaleFactor = 1.2f;        // between pyramid levels
  int levels = 3;                  // pyramid levels in a frame
  int referenceLevels = 12;        // in a reference picture, each of its octaves
  int referenceOctaves = 1;        // the picture learned again at half, a quarter ... of its size
  int referenceSmallestSide = 48;  // pixels: no octave with a shorter long side
  float referenceTurn = 0;         // degrees; > 0: also learned as seen turned this far (0 = not)
  int edgeThreshold = 15;          // pixels left out at the border
  int patchSize = 15;              // pixels, the descriptor's patch
  int fastThreshold = 12;          // grey levels, 0..255

  // "match": a frame feature's two nearest descriptors of one picture.
  float ratio = 0.8f;        // best distance below this share of the second best; else ambiguous
  int maxDistance = 64;      // bits of the descriptor that may differ in a good match
  int screenFeatures = 150;  // strongest frame features every picture is screened with
  int screenMatches = 2;     // good matches among those that earn a picture the full match
  int minMatches = 10;       // good matches a picture needs before a homography is tried

  // "homography": from reference pixels to frame pixels, robust to wrong matches.
  std::string homographyMethod = "RHO";  // "RHO" (PROSAC, many times faster) or "RANSAC"
  double ransacPixels = 4.0;             // reprojection error of an inlier, frame pixels
  int maxIterations = 2000;
  double confidence = 0.995;
  int minInliers = 12;
  float minInlierRatio = 0.3f;  // inliers over the picture's good matches
  float refinePixels = 0;       // > 0: refitted on the inliers the first fit places this close

  // "zoom": the picture with the most good matches that is not found, looked for again in a crop
  // of the frame around them, enlarged: a far picture is too small in the frame for its corners.
  float zoomFactor = 0;    // the crop enlarged this many times; 1 or less: no second look
  int zoomMatches = 4;     // good matches the picture needs for the second look
  float zoomCrop = 1.6f;   // the crop's side over the picture's long side as its matches suggest
  int zoomFeatures = 500;  // ORB features at most in the enlarged crop
  int zoomMaxSide = 200;   // pixels of the working frame: no second look at a larger crop

  // "shape": the picture's corners mapped into the frame.
  float minAreaFraction = 0.003f;  // of the frame's area
  float maxAreaFraction = 4.0f;    // a picture held close may overflow the frame
  float maxSideRatio = 6.0f;       // longest over shortest side of the quadrilateral
  float maxCornerCosine = 0.94f;   // |cos| of every corner angle: between about 20 and 160 degrees

  // "tracking": a picture not found this many frames in a row is lost.
  int lostAfterFrames = 10;

  // "check": what the designer's check calls too plain or bunched.
  int minFeatures = 150;   // features learned from a reference picture
  float minSpread = 0.2f;  // the middle 90% of the features' box over the picture's area, 0..1

  // The settings of detector.json as compiled in.
  static const DetectorSettings& Embedded();
  // The text of detector.json as compiled in.
  static std::string_view EmbeddedText();
  // Reads a detector.json text; a key left out keeps its default. Throws std::invalid_argument
  // naming the key for a value of the wrong kind or out of range.
  static DetectorSettings Parse(std::string_view text);
};

}  // namespace rada::detect
