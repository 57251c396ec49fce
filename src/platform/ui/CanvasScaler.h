#pragma once
// Fits a screen-overlay canvas laid out for one screen to the screen the game runs on.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Math.h"

namespace rada {

class GameObject;

// How the scale factor follows the screen's size.
enum class ScreenMatchMode : int32_t {
  // Matches the width, the height or a blend of the two (matchWidthOrHeight).
  MatchWidthOrHeight,
  // The whole reference layout fits: the screen's shorter side (relative to it) decides, and
  // the other axis gets more room.
  Expand,
  // The screen is filled: the longer side decides, and the layout runs past the other.
  Shrink
};

template <>
struct EnumNames<ScreenMatchMode> {
  static std::span<const std::string_view> Get();
};

// On the root object of a screen-overlay canvas. The designer lays the canvas out in units of
// the reference resolution; every frame (and as soon as the object is made) the scaler reads
// the screen service's size and scales the root so that one canvas unit is scaleFactor() screen
// pixels, with the reference rectangle centred on the screen. So every rectangle, text and hit
// test follows, as they all go through the root's transform. A root with a rectangle of its own
// is the whole screen: its size becomes the screen's, in canvas units.
//
// Elements that carry an anchor (RectTransform::anchor) keep their distance to that point of
// the screen where the screen's shape leaves the canvas more room than the reference.
class CanvasScaler : public Component {
  RADA_COMPONENT(CanvasScaler)

 public:
  Vec2 referenceResolution{1080, 2340};  // canvas units, the screen the layout was made for
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;  // 0 matches the width, 1 the height; between them a blend

  template <class Visit>
  void Fields(Visit& v) {
    v("referenceResolution", referenceResolution, kPublic);
    v("screenMatchMode", screenMatchMode, kPublic);
    v("matchWidthOrHeight", matchWidthOrHeight, kPublic);
  }

  void Awake() override;
  void OnEnable() override { Apply(); }
  void Update() override { Apply(); }

  // Screen pixels per canvas unit, as last applied (1 before that or without a screen).
  float scaleFactor() const { return scaleFactor_; }
  // The screen in canvas units, as last applied.
  Vec2 canvasSize() const { return canvasSize_; }
  // The root's place in the reference layout (canvas units), as the scene put it.
  Vec3 referencePosition() const { return referencePosition_; }

  // Screen pixels per canvas unit for a screen (pixels) and a reference (canvas units); 1 where
  // either has no area. A blend is taken on a log scale, so that matching halfway between a
  // screen twice as wide and one half as high gives 1.
  static float ScaleFor(Vec2 screen, Vec2 reference, ScreenMatchMode mode, float match);

 private:
  void Apply();
  void Anchor(GameObject& object, Vec2 inherited, Vec2 room);

  Vec3 referencePosition_{0, 0, 0};  // the root's place as laid out, canvas units
  bool hasReference_ = false;
  float scaleFactor_ = 1;
  Vec2 canvasSize_{0, 0};
  // What the last fit was made for: a frame with the same screen, fields and objects (none
  // made or removed since, which could bring anchored elements) has nothing to move.
  struct Fit {
    Vec2 pixels{0, 0};
    Vec2 reference{0, 0};
    ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
    float match = 0;
    size_t objects = 0;
    bool operator==(const Fit&) const = default;
  };
  Fit fitted_;
  bool hasFit_ = false;
};

}  // namespace rada
