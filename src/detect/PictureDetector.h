#pragma once
// Finds the tour's printed pictures in camera frames.
//
// The algorithm, step by step (the phone page's worker does the same with opencv-js, with the
// thresholds of detector.json, named here in brackets):
//  1. Learning, once a picture at load: the picture in grey, scaled so that its long side is
//     [features.referenceLongSide] pixels. It is learned in views: head-on, and, when
//     [features.referenceTurn] > 0 degrees, as seen turned that far about its vertical axis
//     (the scaled picture resized to cos(turn) of its width, the height kept; left and right
//     turns look alike). Each view in octaves: the view itself, then resized (INTER_AREA) to a
//     half, a quarter ..., [features.referenceOctaves] in all, leaving out any whose long side
//     is below [features.referenceSmallestSide] pixels. Each octave gets a border of
//     [features.edgeThreshold] pixels repeating its edge (BORDER_REPLICATE) and its own ORB
//     run: [features.referenceLevels] pyramid levels of [features.scaleFactor], at most
//     [features.referenceFeatures], with [features.edgeThreshold], [features.patchSize] and
//     [features.fastThreshold]. (One deep pyramid gives its smallest levels, which far views
//     match, only a handful of features.) Keypoints are mapped back into the picture's own
//     pixels (minus the border, times the octave's and the view's shrink, over the scaling),
//     the descriptors of all views and octaves kept together, with the picture's physical
//     width (metres) and its name.
//  2. A frame: in grey, scaled down so that its long side is [frame.longSide] pixels (a smaller
//     frame is used as it is); ORB features as in 1 but on [features.levels] levels and at most
//     [features.frameFeatures].
//  3. Matching, picture by picture: every frame descriptor against that picture's descriptors
//     (brute force, Hamming distance), its two nearest there; kept for the picture when the
//     nearest is at most [match.maxDistance] bits away and below [match.ratio] times the
//     second nearest. (Pictures of one tour share their frames and captions, so a ratio over
//     all pictures at once would refuse most good matches.) Screening first: the frame's
//     [match.screenFeatures] strongest features (by corner response) are matched against every
//     picture, and only a picture with at least [match.screenMatches] good matches among them
//     is matched with the rest of the frame's features.
//  4. For each picture with at least [match.minMatches] matches: a robust homography from the
//     picture's pixels to the frame's ([homography.method]: "RHO", OpenCV's PROSAC-based
//     estimator, or "RANSAC"), [homography.ransacPixels] reprojection error,
//     [homography.maxIterations], [homography.confidence]. Found when the inliers are at least
//     [homography.minInliers] and at least [homography.minInlierRatio] of that picture's
//     matches, and the picture's four corners mapped into the frame make a sane shape:
//     a convex quadrilateral in the picture's own order (not folded, not mirrored), whose area
//     is between [shape.minAreaFraction] and [shape.maxAreaFraction] of the frame's, whose
//     longest side is at most [shape.maxSideRatio] times its shortest, and none of whose
//     corner angles has a cosine beyond +-[shape.maxCornerCosine]. The shape and the result use
//     the homography fitted by least squares (method 0) to the inliers learned in the view
//     whose narrowing is nearest the picture's under the robust fit (at the picture's centre,
//     the mapped length of a step along x over that of a step along y, against 1 for head-on
//     and cos([features.referenceTurn]) for turned), when those are at least
//     [homography.minInliers], else to all inliers; then, when [homography.refinePixels] > 0,
//     fitted once more to those of them that the first fit maps within that many pixels of
//     their frame feature, when they are at least [homography.minInliers].
//  5. A second look, when [zoom.factor] > 1: of the pictures not found in 4, the one with the
//     most good matches of 3 (the first such in learning order on a tie), when it has at least
//     [zoom.matches]. Its matches give where it may be, the median x and the median y of their
//     frame features, and how large: r = the median of (frame feature size / picture feature
//     size, ORB's KeyPoint.size; a picture feature's size is mapped into the picture's pixels
//     like its position). The crop is a square of side [zoom.crop] * r * the picture's long side
//     (whole pixels, at least 32, at most the frame's short side), centred there and moved
//     inside the frame; none when that side is above [zoom.maxSide]. The crop is enlarged
//     [zoom.factor] times (INTER_LINEAR); ORB as in 2 but at most [zoom.features]; every one
//     of its features matched in that picture alone as in 3 (no screening); with at least
//     [match.minMatches] matches, the fit and the tests of 4, the shape measured in the frame
//     of 2 (the crop's pixels mapped back: divided by the factor, plus the crop's corner).
//  6. Result: the found pictures, most inliers first, each with its homography from the
//     picture's pixels to the pixels of the frame as given (before the scaling of step 2).
//     Two pictures found over the same place: only the one with more inliers is kept.
// The pose and the found / tracking / lost bookkeeping are the AR service's (platform/ar), and
// free of OpenCV.

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <string>
#include <vector>

#include "detect/DetectorSettings.h"

namespace rada::detect {

struct Detection {
  int picture = -1;  // index in learning order
  std::string name;
  cv::Matx33d homography;              // picture pixels -> frame pixels (of the frame as given)
  std::array<cv::Point2f, 4> corners;  // the picture's corners in the frame: top-left, clockwise
  int matches = 0;                     // good matches of step 3
  int inliers = 0;
};

// A learned reference picture.
struct ReferencePicture {
  std::string name;
  float physicalWidth = 0;              // metres
  cv::Size size;                        // pixels of the picture as given
  std::vector<cv::KeyPoint> keypoints;  // in the picture's own pixels
  cv::Mat descriptors;
};

class PictureDetector {
 public:
  explicit PictureDetector(DetectorSettings settings = DetectorSettings::Embedded());

  // Learns a picture (BGR or grey pixels). Returns its index. Throws std::invalid_argument for
  // an empty picture or a width that is not a positive number of metres.
  int Learn(std::string name, const cv::Mat& picture, float physicalWidth);
  // Decodes the bytes of a PNG or JPEG file and learns it; throws std::invalid_argument naming
  // the picture when the bytes are no picture.
  int LearnEncoded(std::string name, const std::vector<uint8_t>& bytes, float physicalWidth);

  // The pictures found in a frame (BGR or grey), most inliers first.
  std::vector<Detection> Detect(const cv::Mat& frame);

  const std::vector<ReferencePicture>& pictures() const { return pictures_; }
  const DetectorSettings& settings() const { return settings_; }

 private:
  cv::Ptr<cv::Feature2D> MakeFeatures(int maxFeatures, int levels) const;
  // ORB features of a reference picture (grey) in every view and octave it is learned in.
  void LearnViews(const cv::Mat& grey, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors) const;
  // The view (0 head-on, 1 turned) whose narrowing is nearest the picture's under `h`.
  int NearestView(const cv::Matx33d& h, cv::Size size) const;
  // Good matches of frame features words[order[from..to)] in picture p, appended to `out`.
  void MatchPicture(size_t p, const std::vector<uint64_t>& words, const std::vector<int>& order, size_t from, size_t to,
                    std::vector<std::pair<int, int>>& out) const;
  // The robust fit and the shape test of picture p from matches with `keypoints`, whose pixels
  // `toInput` maps to the working frame's (of `inputSize`) and `toFrame` that to the given frame's.
  bool Fit(size_t p, const std::vector<std::pair<int, int>>& matches, const std::vector<cv::KeyPoint>& keypoints,
           const cv::Matx33d& toInput, cv::Size inputSize, const cv::Matx33d& toFrame, Detection& d);
  // Picture p looked for again in an enlarged crop of the working frame around its matches.
  bool Zoom(size_t p, const cv::Mat& input, const cv::Matx33d& toFrame, Detection& d);
  bool SaneShape(const std::array<cv::Point2f, 4>& c, cv::Size frame) const;

  using NearestTwo = size_t (*)(const uint64_t* query, const uint64_t* rows, size_t n, size_t words, int& best,
                                int& second);
  static NearestTwo ChooseNearestTwo();
  // Whether the processor compares eight descriptors at once (AVX-512 with its population count).
  static bool HasBlockMatcher();
  void PackDescriptors(const cv::Mat& descriptors, std::vector<uint64_t>& out) const;
  // Appends packed rows in blocks of eight rows, word by word (the eight-at-once matcher's order).
  void PackBlocks(const std::vector<uint64_t>& rows, std::vector<uint64_t>& out) const;

  DetectorSettings settings_;
  cv::Ptr<cv::Feature2D> frameFeatures_, zoomFeatures_;
  std::vector<ReferencePicture> pictures_;
  // Every picture's descriptors packed into 64-bit words, one picture after the other;
  // picture p has rows pictureRows_[p] up to pictureRows_[p + 1].
  size_t words_ = 4;
  std::vector<uint64_t> referenceWords_;
  std::vector<size_t> pictureRows_{0};
  NearestTwo nearestTwo_ = nullptr;
  // The same descriptors in blocks of eight rows (PackBlocks), picture p from pictureBlocks_[p].
  bool blocks_ = false;
  std::vector<uint64_t> referenceBlocks_;
  std::vector<size_t> pictureBlocks_;
  // Reused every frame.
  cv::Mat grey_, scaled_;
  std::vector<cv::KeyPoint> frameKeypoints_;
  cv::Mat frameDescriptors_;
  std::vector<uint64_t> frameWords_;
  std::vector<int> order_;  // frame features, strongest first
  std::vector<cv::Point2f> refinedFrom_, refinedTo_;
  std::vector<std::vector<std::pair<int, int>>> byPicture_;
  std::vector<cv::Point2f> fitFrom_, fitTo_;
  std::vector<unsigned char> mask_;
  cv::Mat zoomed_, zoomDescriptors_;
  std::vector<cv::KeyPoint> zoomKeypoints_;
  std::vector<uint64_t> zoomWords_;
  std::vector<int> zoomOrder_;
  std::vector<std::pair<int, int>> zoomMatches_;
};

}  // namespace rada::detect
