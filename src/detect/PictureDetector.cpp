#include "detect/PictureDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define RADA_DETECT_X86 1
#endif

namespace rada::detect {

namespace {

void ToGrey(const cv::Mat& in, cv::Mat& out) {
  if (in.channels() == 1) {
    out = in;
  } else if (in.channels() == 4) {
    cv::cvtColor(in, out, cv::COLOR_BGRA2GRAY);
  } else {
    cv::cvtColor(in, out, cv::COLOR_BGR2GRAY);
  }
}

double Cross(cv::Point2f o, cv::Point2f a, cv::Point2f b) {
  return static_cast<double>(a.x - o.x) * (b.y - o.y) - static_cast<double>(a.y - o.y) * (b.x - o.x);
}

// Picture corners: top-left, top-right, bottom-right, bottom-left (clockwise on the screen).
std::array<cv::Point2f, 4> MapCorners(const cv::Matx33d& h, cv::Size size) {
  const double w = size.width, ht = size.height;
  const cv::Vec3d in[4] = {{0, 0, 1}, {w, 0, 1}, {w, ht, 1}, {0, ht, 1}};
  std::array<cv::Point2f, 4> out;
  for (int i = 0; i < 4; ++i) {
    const cv::Vec3d p = h * in[i];
    const double z = std::abs(p[2]) < 1e-12 ? 1e-12 : p[2];
    out[i] = cv::Point2f(static_cast<float>(p[0] / z), static_cast<float>(p[1] / z));
  }
  return out;
}

// The nearest and second nearest of `rows` descriptors (of `words` 64-bit words each) to
// `query` by Hamming distance; returns the nearest's row. The same loop twice: with the
// processor's population count where it has one, which is ten times faster than OpenCV's
// generic matcher, and plain.
template <int kWords>
__attribute__((always_inline)) inline size_t NearestTwoOf(const uint64_t* query, const uint64_t* rows, size_t n,
                                                          int& best, int& second) {
  int b = 1 << 30, s = 1 << 30;
  size_t at = 0;
  for (size_t r = 0; r < n; ++r, rows += kWords) {
    int d = 0;
    for (int i = 0; i < kWords; ++i) d += __builtin_popcountll(query[i] ^ rows[i]);
    if (d < b) {
      s = b, b = d, at = r;
    } else if (d < s) {
      s = d;
    }
  }
  best = b, second = s;
  return at;
}

size_t NearestTwoPlain(const uint64_t* q, const uint64_t* rows, size_t n, size_t words, int& best, int& second) {
  return words == 4 ? NearestTwoOf<4>(q, rows, n, best, second) : NearestTwoOf<8>(q, rows, n, best, second);
}

#if RADA_DETECT_X86
__attribute__((target("popcnt"))) size_t NearestTwoPopcnt(const uint64_t* q, const uint64_t* rows, size_t n,
                                                          size_t words, int& best, int& second) {
  return words == 4 ? NearestTwoOf<4>(q, rows, n, best, second) : NearestTwoOf<8>(q, rows, n, best, second);
}
#endif

#if RADA_DETECT_X86
// The same for ORB's 4-word descriptors, eight rows at a time: `blocks` holds the rows in blocks
// of 8, word w of the block's 8 rows side by side (PictureDetector::PackBlocks). The same result
// as the loop above, ties included: the two smallest distances and the first row of the smallest.
__attribute__((target("avx512f,avx512vpopcntdq"))) size_t NearestTwoBlocks(const uint64_t* q, const uint64_t* blocks,
                                                                           size_t n, int& best, int& second) {
  const __m512i q0 = _mm512_set1_epi64(static_cast<long long>(q[0]));
  const __m512i q1 = _mm512_set1_epi64(static_cast<long long>(q[1]));
  const __m512i q2 = _mm512_set1_epi64(static_cast<long long>(q[2]));
  const __m512i q3 = _mm512_set1_epi64(static_cast<long long>(q[3]));
  const __m512i far = _mm512_set1_epi64(1 << 30);
  const __m512i step = _mm512_set1_epi64(8);
  __m512i b = far, s = far, at = _mm512_setzero_si512();
  __m512i row = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  const size_t count = (n + 7) / 8;
  const auto tail = static_cast<__mmask8>(n % 8 == 0 ? 0xff : (1u << (n % 8)) - 1);
  for (size_t k = 0; k < count; ++k, blocks += 32) {
    __m512i d = _mm512_popcnt_epi64(_mm512_xor_si512(q0, _mm512_loadu_si512(blocks)));
    d = _mm512_add_epi64(d, _mm512_popcnt_epi64(_mm512_xor_si512(q1, _mm512_loadu_si512(blocks + 8))));
    d = _mm512_add_epi64(d, _mm512_popcnt_epi64(_mm512_xor_si512(q2, _mm512_loadu_si512(blocks + 16))));
    d = _mm512_add_epi64(d, _mm512_popcnt_epi64(_mm512_xor_si512(q3, _mm512_loadu_si512(blocks + 24))));
    if (k + 1 == count) d = _mm512_mask_mov_epi64(far, tail, d);
    const __mmask8 nearer = _mm512_cmplt_epi64_mask(d, b);
    const __mmask8 nearerThanSecond = _mm512_cmplt_epi64_mask(d, s);
    s = _mm512_mask_mov_epi64(s, nearerThanSecond, d);
    s = _mm512_mask_mov_epi64(s, nearer, b);
    b = _mm512_mask_mov_epi64(b, nearer, d);
    at = _mm512_mask_mov_epi64(at, nearer, row);
    row = _mm512_add_epi64(row, step);
  }
  alignas(64) int64_t lb[8], ls[8], la[8];
  _mm512_store_si512(lb, b);
  _mm512_store_si512(ls, s);
  _mm512_store_si512(la, at);
  int lane = 0;
  for (int i = 1; i < 8; ++i) {
    if (lb[i] < lb[lane] || (lb[i] == lb[lane] && la[i] < la[lane])) lane = i;
  }
  int64_t sec = ls[lane];
  for (int i = 0; i < 8; ++i) {
    if (i != lane) sec = std::min(sec, lb[i]);
  }
  best = static_cast<int>(lb[lane]);
  second = static_cast<int>(sec);
  return static_cast<size_t>(la[lane]);
}
#endif

}  // namespace

PictureDetector::NearestTwo PictureDetector::ChooseNearestTwo() {
#if RADA_DETECT_X86
  if (__builtin_cpu_supports("popcnt")) return &NearestTwoPopcnt;
#endif
  return &NearestTwoPlain;
}

bool PictureDetector::HasBlockMatcher() {
#if RADA_DETECT_X86
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq");
#else
  return false;
#endif
}

void PictureDetector::PackBlocks(const std::vector<uint64_t>& rows, std::vector<uint64_t>& out) const {
  const size_t n = rows.size() / words_, blocks = (n + 7) / 8;
  const size_t start = out.size();
  out.resize(start + blocks * 8 * words_, 0);
  for (size_t r = 0; r < n; ++r) {
    for (size_t w = 0; w < words_; ++w) out[start + (r / 8) * 8 * words_ + w * 8 + r % 8] = rows[r * words_ + w];
  }
}

PictureDetector::PictureDetector(DetectorSettings settings) : settings_(std::move(settings)) {
  frameFeatures_ = MakeFeatures(settings_.frameFeatures, settings_.levels);
  zoomFeatures_ = MakeFeatures(settings_.zoomFeatures, settings_.levels);
  // ORB's 256 bits, AKAZE's 486: whole 64-bit words a descriptor.
  words_ = settings_.kind == "AKAZE" ? 8 : 4;
  nearestTwo_ = ChooseNearestTwo();
  blocks_ = words_ == 4 && HasBlockMatcher();
}

void PictureDetector::PackDescriptors(const cv::Mat& descriptors, std::vector<uint64_t>& out) const {
  out.assign(static_cast<size_t>(descriptors.rows) * words_, 0);
  const size_t bytes = std::min(static_cast<size_t>(descriptors.cols), words_ * 8);
  for (int r = 0; r < descriptors.rows; ++r) {
    std::memcpy(&out[static_cast<size_t>(r) * words_], descriptors.ptr<uint8_t>(r), bytes);
  }
}

cv::Ptr<cv::Feature2D> PictureDetector::MakeFeatures(int maxFeatures, int levels) const {
  if (settings_.kind == "AKAZE") return cv::AKAZE::create();
  return cv::ORB::create(maxFeatures, settings_.scaleFactor, levels, settings_.edgeThreshold, 0, 2,
                         cv::ORB::HARRIS_SCORE, settings_.patchSize, settings_.fastThreshold);
}

void PictureDetector::LearnViews(const cv::Mat& grey, std::vector<cv::KeyPoint>& keypoints,
                                 cv::Mat& descriptors) const {
  const double scale = static_cast<double>(settings_.referenceLongSide) / std::max(grey.cols, grey.rows);
  cv::Mat scaled;
  if (std::abs(scale - 1) > 1e-6) {
    cv::resize(grey, scaled, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
  } else {
    scaled = grey;
  }
  cv::Ptr<cv::Feature2D> features = MakeFeatures(settings_.referenceFeatures, settings_.referenceLevels);
  // Seen head-on, and seen turned about the vertical axis (narrower by the turn's cosine: ORB's
  // corners and descriptors are not the same on a foreshortened picture).
  std::vector<double> squeezes = {1.0};
  if (settings_.referenceTurn > 0) squeezes.push_back(std::cos(settings_.referenceTurn * CV_PI / 180));
  const int pad = settings_.edgeThreshold;
  std::vector<cv::Mat> parts;
  cv::Mat view, octave, padded, d;
  std::vector<cv::KeyPoint> found;
  for (size_t v = 0; v < squeezes.size(); ++v) {
    const double squeeze = squeezes[v];
    if (squeeze < 1) {
      cv::resize(scaled, view, cv::Size(), squeeze, 1, cv::INTER_AREA);
    } else {
      view = scaled;
    }
    // Each octave with a budget of its own: in one deep pyramid ORB gives its smallest levels,
    // which far views match, only a handful of features.
    for (int o = 0; o < settings_.referenceOctaves; ++o) {
      const double shrink = std::ldexp(1.0, -o);
      if (o == 0) {
        octave = view;
      } else {
        cv::resize(view, octave, cv::Size(), shrink, shrink, cv::INTER_AREA);
      }
      if (std::max(octave.cols, octave.rows) < settings_.referenceSmallestSide) break;
      // A border of the picture's own edge pixels, so that corners near its edge are found too.
      cv::copyMakeBorder(octave, padded, pad, pad, pad, pad, cv::BORDER_REPLICATE);
      found.clear();
      features->detectAndCompute(padded, cv::noArray(), found, d);
      // Back into the picture's own pixels, so a homography maps those.
      const double sx = static_cast<double>(view.cols) / octave.cols / squeeze / scale;
      const double sy = static_cast<double>(view.rows) / octave.rows / scale;
      for (cv::KeyPoint& k : found) {
        k.pt.x = static_cast<float>((k.pt.x - pad) * sx);
        k.pt.y = static_cast<float>((k.pt.y - pad) * sy);
        k.size = static_cast<float>(k.size * sy);
        k.class_id = static_cast<int>(v);  // the view it was learned in
        keypoints.push_back(k);
      }
      if (!d.empty()) parts.push_back(d.clone());
    }
  }
  if (!parts.empty()) cv::vconcat(parts, descriptors);
}

int PictureDetector::Learn(std::string name, const cv::Mat& picture, float physicalWidth) {
  if (picture.empty()) throw std::invalid_argument("reference picture " + name + " has no pixels");
  if (!(physicalWidth > 0) || !std::isfinite(physicalWidth)) {
    throw std::invalid_argument("reference picture " + name + ": the width must be a positive number of metres");
  }
  ReferencePicture ref;
  ref.name = std::move(name);
  ref.physicalWidth = physicalWidth;
  ref.size = picture.size();
  cv::Mat grey;
  ToGrey(picture, grey);
  LearnViews(grey, ref.keypoints, ref.descriptors);
  const int index = static_cast<int>(pictures_.size());
  std::vector<uint64_t> packed;
  PackDescriptors(ref.descriptors, packed);
  referenceWords_.insert(referenceWords_.end(), packed.begin(), packed.end());
  pictureRows_.push_back(pictureRows_.back() + static_cast<size_t>(ref.descriptors.rows));
  pictureBlocks_.push_back(referenceBlocks_.size());
  if (blocks_) PackBlocks(packed, referenceBlocks_);
  pictures_.push_back(std::move(ref));
  return index;
}

int PictureDetector::LearnEncoded(std::string name, const std::vector<uint8_t>& bytes, float physicalWidth) {
  cv::Mat picture;
  if (!bytes.empty()) picture = cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
  if (picture.empty())
    throw std::invalid_argument("reference picture " + name + ": the bytes are no PNG or JPEG picture");
  return Learn(std::move(name), picture, physicalWidth);
}

int PictureDetector::NearestView(const cv::Matx33d& h, cv::Size size) const {
  if (settings_.referenceTurn <= 0) return 0;
  // How much narrower than high the picture looks at its centre: the lengths of the mapped
  // unit steps along x and along y there.
  const double cx = size.width / 2.0, cy = size.height / 2.0;
  auto at = [&](double x, double y) {
    const cv::Vec3d m = h * cv::Vec3d(x, y, 1);
    return cv::Point2d(m[0] / m[2], m[1] / m[2]);
  };
  const cv::Point2d c = at(cx, cy), dx = at(cx + 1, cy) - c, dy = at(cx, cy + 1) - c;
  const double ly = std::hypot(dy.x, dy.y);
  if (!(ly > 0)) return 0;
  const double narrow = std::hypot(dx.x, dx.y) / ly;
  const double turned = std::cos(settings_.referenceTurn * CV_PI / 180);
  return std::abs(narrow - turned) < std::abs(narrow - 1) ? 1 : 0;
}

bool PictureDetector::SaneShape(const std::array<cv::Point2f, 4>& c, cv::Size frame) const {
  // Convex and in the picture's own turning order: every corner turns the same way as the
  // picture's (clockwise on the screen, positive cross products with y down).
  for (int i = 0; i < 4; ++i) {
    if (!(Cross(c[i], c[(i + 1) % 4], c[(i + 2) % 4]) > 0)) return false;
  }
  double area = 0;
  for (int i = 0; i < 4; ++i) area += Cross(cv::Point2f(0, 0), c[i], c[(i + 1) % 4]);
  area *= 0.5;
  const double frameArea = static_cast<double>(frame.width) * frame.height;
  if (area < settings_.minAreaFraction * frameArea || area > settings_.maxAreaFraction * frameArea) return false;
  double shortest = 1e30, longest = 0;
  for (int i = 0; i < 4; ++i) {
    const cv::Point2f a = c[(i + 3) % 4] - c[i], b = c[(i + 1) % 4] - c[i];
    const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
    shortest = std::min(shortest, lb);
    longest = std::max(longest, lb);
    if (la <= 0 || lb <= 0) return false;
    const double cosine = (static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y) / (la * lb);
    if (std::abs(cosine) > settings_.maxCornerCosine) return false;
  }
  return longest <= settings_.maxSideRatio * shortest;
}

void PictureDetector::MatchPicture(size_t p, const std::vector<uint64_t>& words, const std::vector<int>& order,
                                   size_t from, size_t to, std::vector<std::pair<int, int>>& out) const {
  const size_t w = words_;
  const size_t begin = pictureRows_[p], end = pictureRows_[p + 1];
  for (size_t i = from; i < to; ++i) {
    const auto q = static_cast<size_t>(order[i]);
    int best = 0, second = 0;
#if RADA_DETECT_X86
    const size_t r =
        blocks_ ? NearestTwoBlocks(&words[q * w], &referenceBlocks_[pictureBlocks_[p]], end - begin, best, second)
                : nearestTwo_(&words[q * w], &referenceWords_[begin * w], end - begin, w, best, second);
#else
    const size_t r = nearestTwo_(&words[q * w], &referenceWords_[begin * w], end - begin, w, best, second);
#endif
    if (best <= settings_.maxDistance && static_cast<float>(best) < settings_.ratio * static_cast<float>(second)) {
      out.emplace_back(static_cast<int>(q), static_cast<int>(r));
    }
  }
}

bool PictureDetector::Zoom(size_t p, const cv::Mat& input, const cv::Matx33d& toFrame, Detection& d) {
  const auto& matches = byPicture_[p];
  // Where the picture may be: the middle of its matched frame features; how large: the middle
  // ratio of a matched frame feature's size to its picture feature's.
  std::vector<float> xs, ys, ratios;
  for (const auto& [q, r] : matches) {
    xs.push_back(frameKeypoints_[q].pt.x);
    ys.push_back(frameKeypoints_[q].pt.y);
    ratios.push_back(frameKeypoints_[q].size / std::max(1e-3f, pictures_[p].keypoints[r].size));
  }
  auto middle = [](std::vector<float>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const float cx = middle(xs), cy = middle(ys), ratio = middle(ratios);
  const cv::Size ps = pictures_[p].size;
  const int limit = std::min(input.cols, input.rows);
  if (limit < 32) return false;
  const int side = std::clamp(
      static_cast<int>(settings_.zoomCrop * ratio * static_cast<float>(std::max(ps.width, ps.height))), 32, limit);
  if (side > settings_.zoomMaxSide) return false;  // a picture that large has corners enough
  const int x0 = std::clamp(static_cast<int>(cx) - side / 2, 0, input.cols - side);
  const int y0 = std::clamp(static_cast<int>(cy) - side / 2, 0, input.rows - side);
  const double f = settings_.zoomFactor;
  cv::resize(input(cv::Rect(x0, y0, side, side)), zoomed_, cv::Size(), f, f, cv::INTER_LINEAR);
  zoomFeatures_->detectAndCompute(zoomed_, cv::noArray(), zoomKeypoints_, zoomDescriptors_);
  if (zoomDescriptors_.rows < settings_.minMatches) return false;
  PackDescriptors(zoomDescriptors_, zoomWords_);
  zoomOrder_.resize(static_cast<size_t>(zoomDescriptors_.rows));
  for (size_t q = 0; q < zoomOrder_.size(); ++q) zoomOrder_[q] = static_cast<int>(q);
  zoomMatches_.clear();
  MatchPicture(p, zoomWords_, zoomOrder_, 0, zoomOrder_.size(), zoomMatches_);
  if (static_cast<int>(zoomMatches_.size()) < settings_.minMatches) return false;
  const cv::Matx33d toInput(1 / f, 0, x0, 0, 1 / f, y0, 0, 0, 1);
  return Fit(p, zoomMatches_, zoomKeypoints_, toInput, cv::Size(input.cols, input.rows), toFrame, d);
}

bool PictureDetector::Fit(size_t p, const std::vector<std::pair<int, int>>& matches,
                          const std::vector<cv::KeyPoint>& keypoints, const cv::Matx33d& toInput, cv::Size inputSize,
                          const cv::Matx33d& toFrame, Detection& d) {
  std::vector<cv::Point2f>& from = fitFrom_;
  std::vector<cv::Point2f>& to = fitTo_;
  std::vector<unsigned char>& mask = mask_;
  from.clear();
  to.clear();
  for (const auto& [q, r] : matches) {
    from.push_back(pictures_[p].keypoints[r].pt);
    to.push_back(keypoints[q].pt);
  }
  const cv::Mat h = cv::findHomography(from, to, settings_.homographyMethod == "RHO" ? cv::RHO : cv::RANSAC,
                                       settings_.ransacPixels, mask, settings_.maxIterations, settings_.confidence);
  if (h.empty()) return false;
  const int inliers = cv::countNonZero(mask);
  if (inliers < settings_.minInliers || inliers < settings_.minInlierRatio * static_cast<float>(matches.size())) {
    return false;
  }
  // The robust fit only tells the inliers from the rest; the inliers together (least squares)
  // give the homography the pose is read from: those learned in the view (head-on or turned)
  // nearest to how narrow the picture looks, when there are enough, since features of the
  // other view sit a few pixels off there and tilt the pose.
  const int view = NearestView(cv::Matx33d(h), pictures_[p].size);
  int ofView = 0;
  for (size_t k = 0; k < mask.size(); ++k) {
    if (mask[k] != 0 && pictures_[p].keypoints[matches[k].second].class_id == view) ++ofView;
  }
  const bool oneView = ofView >= settings_.minInliers;
  refinedFrom_.clear();
  refinedTo_.clear();
  for (size_t k = 0; k < mask.size(); ++k) {
    if (mask[k] == 0) continue;
    if (oneView && pictures_[p].keypoints[matches[k].second].class_id != view) continue;
    refinedFrom_.push_back(from[k]);
    refinedTo_.push_back(to[k]);
  }
  cv::Mat refined = cv::findHomography(refinedFrom_, refinedTo_, 0);
  if (refined.empty()) refined = h;
  if (settings_.refinePixels > 0 && !refined.empty()) {
    // Once more with the inliers that the first fit places within a tighter error: features
    // learned in the picture's small octaves sit a few pixels off and pull the pose.
    const cv::Matx33d first(refined);
    size_t kept = 0;
    for (size_t k = 0; k < refinedFrom_.size(); ++k) {
      const cv::Vec3d m = first * cv::Vec3d(refinedFrom_[k].x, refinedFrom_[k].y, 1);
      if (std::abs(m[2]) < 1e-12) continue;
      const double dx = m[0] / m[2] - refinedTo_[k].x, dy = m[1] / m[2] - refinedTo_[k].y;
      if (dx * dx + dy * dy > static_cast<double>(settings_.refinePixels) * settings_.refinePixels) continue;
      refinedFrom_[kept] = refinedFrom_[k];
      refinedTo_[kept] = refinedTo_[k];
      ++kept;
    }
    if (static_cast<int>(kept) >= settings_.minInliers && kept < refinedFrom_.size()) {
      refinedFrom_.resize(kept);
      refinedTo_.resize(kept);
      const cv::Mat again = cv::findHomography(refinedFrom_, refinedTo_, 0);
      if (!again.empty()) refined = again;
    }
  }
  const cv::Matx33d hs = toInput * cv::Matx33d(refined);
  const std::array<cv::Point2f, 4> corners = MapCorners(hs, pictures_[p].size);
  if (!SaneShape(corners, inputSize)) return false;
  d.picture = static_cast<int>(p);
  d.name = pictures_[p].name;
  d.homography = toFrame * hs;
  d.corners = MapCorners(d.homography, pictures_[p].size);
  d.matches = static_cast<int>(matches.size());
  d.inliers = inliers;
  return true;
}

std::vector<Detection> PictureDetector::Detect(const cv::Mat& frame) {
  std::vector<Detection> found;
  if (frame.empty() || referenceWords_.empty()) return found;
  ToGrey(frame, grey_);
  const int longSide = std::max(grey_.cols, grey_.rows);
  double scale = 1;
  const cv::Mat* input = &grey_;
  if (longSide > settings_.frameLongSide) {
    scale = static_cast<double>(settings_.frameLongSide) / longSide;
    cv::resize(grey_, scaled_, cv::Size(), scale, scale, cv::INTER_AREA);
    input = &scaled_;
  }
  frameFeatures_->detectAndCompute(*input, cv::noArray(), frameKeypoints_, frameDescriptors_);
  if (frameDescriptors_.rows < 2) return found;
  PackDescriptors(frameDescriptors_, frameWords_);
  const size_t frameRows = static_cast<size_t>(frameDescriptors_.rows);

  // Good matches grouped by picture: (frame keypoint, reference keypoint).
  std::vector<std::vector<std::pair<int, int>>>& byPicture = byPicture_;
  byPicture.resize(pictures_.size());
  for (auto& m : byPicture) m.clear();
  // Screening: the strongest frame features first, against every picture; only a picture with
  // enough good matches among them is matched with the rest of the frame's features.
  order_.resize(frameRows);
  for (size_t q = 0; q < frameRows; ++q) order_[q] = static_cast<int>(q);
  std::stable_sort(order_.begin(), order_.end(),
                   [&](int a, int b) { return frameKeypoints_[a].response > frameKeypoints_[b].response; });
  const size_t screened = std::min(frameRows, static_cast<size_t>(settings_.screenFeatures));
  auto match = [&](size_t p, size_t from, size_t to) { MatchPicture(p, frameWords_, order_, from, to, byPicture[p]); };
  for (size_t p = 0; p < pictures_.size(); ++p) {
    if (pictureRows_[p + 1] - pictureRows_[p] < 2) continue;
    match(p, 0, screened);
    if (static_cast<int>(byPicture[p].size()) < settings_.screenMatches) continue;
    match(p, screened, frameRows);
    // In the frame's own feature order, as without screening.
    std::sort(byPicture[p].begin(), byPicture[p].end());
  }

  const cv::Size inputSize(input->cols, input->rows);
  const cv::Matx33d unscale(1 / scale, 0, 0, 0, 1 / scale, 0, 0, 0, 1);
  const cv::Matx33d same = cv::Matx33d::eye();
  // The picture with the most good matches that is not found: looked for once more in an
  // enlarged crop of the frame around its matches (a far picture is too small for its corners).
  int zoomPicture = -1;
  size_t zoomMatches = 0;
  for (size_t p = 0; p < pictures_.size(); ++p) {
    const auto& matches = byPicture[p];
    Detection d;
    if (static_cast<int>(matches.size()) >= settings_.minMatches &&
        Fit(p, matches, frameKeypoints_, same, inputSize, unscale, d)) {
      found.push_back(std::move(d));
    } else if (matches.size() > zoomMatches) {
      zoomPicture = static_cast<int>(p);
      zoomMatches = matches.size();
    }
  }
  if (settings_.zoomFactor > 1 && zoomPicture >= 0 && static_cast<int>(zoomMatches) >= settings_.zoomMatches) {
    Detection d;
    if (Zoom(static_cast<size_t>(zoomPicture), *input, unscale, d)) found.push_back(std::move(d));
  }
  std::sort(found.begin(), found.end(), [](const Detection& a, const Detection& b) { return a.inliers > b.inliers; });
  // Two pictures over one place: the weaker is the stronger's features taken for its own.
  std::vector<Detection> kept;
  for (Detection& d : found) {
    bool overlaps = false;
    for (const Detection& k : kept) {
      std::vector<cv::Point2f> a(d.corners.begin(), d.corners.end()), b(k.corners.begin(), k.corners.end()), inter;
      if (cv::intersectConvexConvex(a, b, inter) > 0.5 * std::min(cv::contourArea(a), cv::contourArea(b))) {
        overlaps = true;
      }
    }
    if (!overlaps) kept.push_back(std::move(d));
  }
  return kept;
}

}  // namespace rada::detect
