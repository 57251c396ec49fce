// The scenario steps of the station activities: a tap on the screen or on placed content, the
// camera shutter button, the phone's clock, and what the gallery holds (tap, shutter, clock,
// expect {"photo": ...} / {"photos": N}).

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ar/ARPrefabManager.h"
#include "host/device/Device.h"
#include "host/scenario/FingerGesture.h"
#include "host/scenario/Hud.h"
#include "host/scenario/ScenarioSteps.h"
#include "loader/Json.h"
#include "platform/device/Clock.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada {

namespace {

using json::Value;

using json::Quoted;

// Reports the failure itself, so a caller only has to return true from Tick, which ends the step.
bool RequireRunning(Session& s) {
  if (s.running()) return true;
  s.Fail("the application is not running (start it first)");
  return false;
}

// Rounds to the nearest whole pixel for the message only: (12.6, 40.2) prints as [13, 40], while
// the checks use the unrounded point.
std::string PointText(Vec2 p) {
  return "[" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
         std::to_string(static_cast<int>(std::lround(p.y))) + "]";
}

// Where a tap on an object aims: the middle of its first collider (on it or below it), or
// its position when it has none.
Vec3 AimPoint(const GameObject& o) {
  // The center is in the local space of the object that carries the collider, which may be a
  // child, so that object's transform converts it and not the one of o.
  if (const auto* c = o.GetComponentInChildren<BoxCollider>())
    return c->gameObject()->transform().TransformPoint(c->center);
  return o.transform().position();
}

// ---- tap ----

class TapStep final : public ScenarioStep {
 public:
  // Takes either a point, with an empty template name, or no point and the template to aim at.
  TapStep(std::optional<Vec2> point, std::string templateName) : point_(point), template_(std::move(templateName)) {}

  // The first tick finds the target and checks it; from then on the ticks only advance the finger.
  // The target is not looked up again, so content that moves during the tap is not followed.
  bool Tick(Session& s) override {
    if (!begun_) {
      begun_ = true;
      if (!RequireRunning(s)) return true;
      if (point_) {
        // The conversion needs the scene, so it waits for a running application. It overwrites
        // point_, and begun_ keeps it from being applied twice.
        point_ = Hud::FromLayout(s.scene(), *point_);
      } else if (!Aim(s)) {
        // Aim has already reported why it found no point.
        return true;
      }
      const Vec2 p = *point_;
      const int32_t w = s.device().screen.width();
      const int32_t h = s.device().screen.height();
      // Written as a negation so that a NaN coordinate, which fails each comparison, is refused
      // too. The upper bounds are exclusive: with a width of 1080, x = 1079.5 passes and 1080 does
      // not.
      if (!(p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(w) && p.y < static_cast<float>(h))) {
        s.Fail("the point " + PointText(p) + " is off the screen of " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels");
        return true;
      }
      // Both ends of the path are the same point, so the finger stays in place.
      finger_ = FingerGesture({{p, p}}, 0);
    }
    return finger_.Tick(s);
  }

 private:
  // The screen point of the newest placed content made from the template.
  bool Aim(Session& s) {
    ARPrefabManager* manager = nullptr;
    const GameObject* target = nullptr;
    for (const auto& o : s.scene().objects()) {
      auto* m = o->GetComponent<ARPrefabManager>();
      if (m == nullptr) continue;
      manager = m;
      // There is no early exit: a later matching record replaces an earlier one, which is how the
      // newest instance wins. Records whose instance or prefab reference is empty are passed over.
      for (const ARObject& record : m->alreadyInstantiatedObjects()) {
        const GameObject* prefab = record.prefab.get();
        if (record.instantiatedGo && prefab != nullptr && prefab->name() == template_)
          target = record.instantiatedGo.get();
      }
    }
    // Content made directly, without the AR object manager, keeps its template's name.
    if (target == nullptr) {
      // Looks only at active objects without a parent, so a child that happens to share the
      // template's name is not taken. Here too the last match wins.
      for (const auto& o : s.scene().objects()) {
        if (o->parent() == nullptr && o->name() == template_ && o->activeInHierarchy()) target = o.get();
      }
    }
    if (target == nullptr) {
      s.Fail("no placed content made from " + Quoted(template_));
      return false;
    }
    const Camera* camera = manager != nullptr ? manager->_camera.get() : nullptr;
    if (camera == nullptr) {
      s.Fail("there is no AR camera to see " + Quoted(template_) + " through");
      return false;
    }
    const Vec3 p = camera->WorldToScreenPoint(AimPoint(*target));
    // A point at or behind the camera plane has no usable screen position. A point in front but
    // outside the view passes here and is caught by the bounds check in Tick.
    if (!(p.z > 0)) {
      s.Fail("the placed " + Quoted(template_) + " is behind the camera");
      return false;
    }
    // These are already screen pixels, so Tick does not send them through Hud::FromLayout.
    point_ = Vec2(p.x, p.y);
    return true;
  }

  std::optional<Vec2> point_;
  std::string template_;
  bool begun_ = false;
  FingerGesture finger_;
};

// ---- shutter ----

class ShutterStep final : public ScenarioStep {
 public:
  bool Tick(Session& s) override {
    if (!RequireRunning(s)) return true;
    std::string error;
    GameObject* o = Hud::Find(s.scene(), "_cameraShutterButton", error);
    if (o == nullptr) {
      s.Fail(error);
      return true;
    }
    Button* b = Hud::ButtonOf(*o);
    if (b == nullptr) {
      s.Fail("the camera shutter button has no button on it or below it");
      return true;
    }
    // Tested before the tap so that a hidden shutter gets its own message, not the general reason
    // from Hud::Tap.
    if (!b->gameObject()->activeInHierarchy()) {
      s.Fail("the camera shutter button is hidden; there is nothing to photograph yet");
      return true;
    }
    // Hud::Tap returns an empty text on success, otherwise the words that complete this sentence.
    if (const std::string why = Hud::Tap(s.scene(), *b); !why.empty()) s.Fail("the camera shutter button " + why);
    return true;
  }
};

// ---- clock ----

class ClockStep final : public ScenarioStep {
 public:
  explicit ClockStep(LocalDateTime at) : at_(at) {}
  bool Tick(Session& s) override {
    // Touches only the device and never the scene, so it does not ask for a running application.
    s.device().clock.Set(at_);
    return true;
  }

 private:
  LocalDateTime at_;
};

// ---- expect: the gallery ----

class ExpectPhotoStep final : public ScenarioStep {
 public:
  // Without a name the step compares the number of photos; with one it looks for that photo and
  // count is not used.
  ExpectPhotoStep(std::optional<std::string> name, std::optional<std::string> album, int count)
      : name_(std::move(name)), album_(std::move(album)), count_(count) {}

  bool Tick(Session& s) override {
    const FileGallery& gallery = s.device().gallery;
    const std::vector<std::string> all = gallery.AllPhotos();
    std::string held;
    for (const std::string& p : all) held += (held.empty() ? "" : ", ") + Quoted(p);
    const std::string seen = all.empty() ? "the gallery is empty" : "the gallery holds " + held;
    if (!name_) {
      if (static_cast<int>(all.size()) != count_) {
        s.Fail("expected " + std::to_string(count_) + " photo(s) in the gallery; " + seen);
      }
      return true;
    }
    for (const std::string& p : all) {
      const size_t slash = p.find('/');
      // Entries read as album/file: for "Trips/a.png" the slash is at 5, so the name is "a.png"
      // and the album "Trips". Without a slash, npos + 1 wraps to 0 and the whole entry is the
      // name.
      if (p.substr(slash + 1) != *name_ || (album_ && p.substr(0, slash) != *album_)) continue;
      // The first match decides; a photo of the same name in another album is not examined.
      CheckPng(s, gallery.root() / p);
      return true;
    }
    s.Fail("expected a photo " + Quoted(*name_) + (album_ ? " in the album " + Quoted(*album_) : "") + "; " + seen);
    return true;
  }

 private:
  static void CheckPng(Session& s, const std::filesystem::path& path) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::ifstream in(path, std::ios::binary);
    // Zero-filled, so a missing or short file leaves zeros that differ from the signature and is
    // reported by the same loop.
    char head[8] = {};
    in.read(head, 8);
    for (size_t i = 0; i < 8; ++i) {
      // Plain char may be signed, and 0x89 would then compare as -119 against 137; the cast
      // prevents that.
      if (static_cast<unsigned char>(head[i]) != kSignature[i]) {
        s.Fail("the photo " + path.string() + " is not a PNG file");
        return;
      }
    }
  }

  std::optional<std::string> name_;
  std::optional<std::string> album_;
  int count_;
};

std::unique_ptr<ScenarioStep> MakeTap(const StepSource& src) {
  const Value& a = src.argument;
  if (a.IsObject()) {
    a.ExpectOnlyKeys({"on"}, "in step \"tap\"");
    const std::string& name = a.Get("on").AsString();
    if (name.empty()) a.Get("on").Fail("expected the name of a template, got \"\"");
    return std::make_unique<TapStep>(std::nullopt, name);
  }
  if (!a.IsArray()) a.Fail("expected a screen point [x, y] in pixels or {\"on\": TEMPLATE}");
  const auto& xy = a.AsArray();
  if (xy.size() != 2) a.Fail("expected a screen point [x, y] in pixels, got " + a.ToText());
  const Vec2 p(xy[0].AsFloat(), xy[1].AsFloat());
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) a.Fail("expected a screen point [x, y] in pixels");
  return std::make_unique<TapStep>(p, "");
}

}  // namespace

// The photo forms of "expect" are registered by their key, beside the general "expect" that
// RegisterCoreSteps adds.
void RegisterActivitySteps(StepRegistry& r) {
  r.Add("tap", MakeTap);
  r.Add("shutter", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    if (a.IsObject()) {
      a.ExpectOnlyKeys({}, "in step \"shutter\"");
    } else if (!(a.IsBool() && a.AsBool())) {
      a.Fail("expected true or {}");
    }
    return std::make_unique<ShutterStep>();
  });
  r.Add("clock", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    std::string error;
    const auto at = SimClock::Parse(a.AsString(), error);
    // The next line dereferences the result, so it relies on Fail not returning.
    if (!at) a.Fail(error);
    return std::make_unique<ClockStep>(*at);
  });
  const StepFactory photo = [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    if (const Value* n = a.Find("photos")) {
      a.ExpectOnlyKeys({"photos"}, "in step \"expect\" of the gallery");
      const double count = n->AsNumber();
      // Refuses -1, 2.5 and NaN; the upper limit keeps the cast to int below within range.
      if (!(count >= 0) || count != std::floor(count) || count > 1e6) n->Fail("expected a number of photos, 0 or more");
      return std::make_unique<ExpectPhotoStep>(std::nullopt, std::nullopt, static_cast<int>(count));
    }
    a.ExpectOnlyKeys({"photo", "album"}, "in step \"expect\" of a photo");
    const std::string& name = a.Get("photo").AsString();
    if (name.empty()) a.Get("photo").Fail("expected a photo's file name, got \"\"");
    std::optional<std::string> album;
    if (const Value* al = a.Find("album")) album = al->AsString();
    return std::make_unique<ExpectPhotoStep>(name, album, 0);
  };
  // One factory serves both keys and tells them apart by the presence of "photos". A step that
  // gives both is refused there, as "photo" is then an extra key.
  r.AddForm("expect", "photo", photo);
  r.AddForm("expect", "photos", photo);
}

}  // namespace rada
