// The scenario steps of the camera's world: printed pictures in front of the lens, surfaces
// under the phone, where the camera looks and stands, the on-screen keyboard and typing into
// the offset tuning panel (picture, surface, look, turn, move, keyboard, type).

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ar/ARImageDetectionManager.h"
#include "ar/ARPrefabManager.h"
#include "ar/Debugger.h"
#include "host/device/Device.h"
#include "loader/Json.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ContentSprite.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada {

namespace {

using json::Value;

// Where a printed picture is held: this far in front of the lens, metres.
constexpr float kPictureDistance = 0.5f;
constexpr float kMaxSurfaceDepth = 10;  // metres below the camera
constexpr float kMaxMove = 1000;        // metres in one step; beyond this it is a typo
constexpr float kMaxSpeed = 10;         // metres per second of a walking move

using json::Quoted;

// Records the failure on the session and leaves the stopping to the caller. The steps here answer
// false by returning true from Tick, which ends the step instead of having it ticked again.
bool RequireRunning(Session& s) {
  if (s.running()) return true;
  s.Fail("the application is not running (start it first)");
  return false;
}

// Takes exactly three numbers. The indexing below relies on Value::Fail not returning, since a
// shorter array would otherwise be read past its end.
Vec3 ReadVec3(const Value& v, std::string_view what) {
  const auto& a = v.AsArray();
  if (a.size() != 3) v.Fail("expected " + std::string(what) + " [x, y, z], got " + v.ToText());
  return Vec3(a[0].AsFloat(), a[1].AsFloat(), a[2].AsFloat());
}

// Collects at most one T per object, in the order of the scene's object list. The pointers are
// borrowed from the scene, so the steps look them up anew in Tick and keep none of them in a
// member.
template <class T>
std::vector<T*> AllComponents(Scene& scene) {
  std::vector<T*> out;
  for (const auto& o : scene.objects()) {
    if (T* c = o->GetComponent<T>()) out.push_back(c);
  }
  return out;
}

// ---- picture ----

class PictureStep final : public ScenarioStep {
 public:
  explicit PictureStep(std::optional<std::string> name) : name_(std::move(name)) {}
  bool Tick(Session& s) override {
    SimARService& ar = s.device().ar;
    // Hiding comes before every check, so a step without a name clears the view even while the
    // application is not running, and a step that then fails has already taken the earlier picture
    // away.
    ar.HideAllPictures();
    if (!name_) return true;
    if (!RequireRunning(s)) return true;
    // The picture must be one the scene knows, or the step could never be seen.
    std::string known;
    bool found = false;
    // The loop does not stop at a match, because the same pass builds the list of names for the
    // failure message, over all managers in the scene.
    for (const ARImageDetectionManager* m : AllComponents<ARImageDetectionManager>(s.scene())) {
      for (const auto& entry : m->_images) {
        found |= entry._name == *name_;
        known += (known.empty() ? "" : ", ") + Quoted(entry._name);
      }
    }
    if (!found) {
      s.Fail("the scene has no reference picture " + Quoted(*name_) +
             (known.empty() ? "; it has none" : "; its pictures are " + known));
      return true;
    }
    // The pose is worked out once, from where the camera is in this tick: half a metre along its
    // own z axis and turned the same way as the camera. This step does not move the picture along
    // when the camera moves later.
    const Quat r = ar.cameraRotation();
    ar.ShowPicture(*name_, ar.cameraPosition() + r * Vec3(0, 0, kPictureDistance), r);
    return true;
  }

 private:
  std::optional<std::string> name_;
};

// ---- surface ----

class SurfaceStep final : public ScenarioStep {
 public:
  explicit SurfaceStep(std::optional<float> depth) : depth_(depth) {}
  bool Tick(Session& s) override {
    SimARService& ar = s.device().ar;
    // Earlier surfaces go first, so at most the one added here remains and a step without a depth
    // just removes them. The depth becomes a world height at this moment: a camera at y = 1.5 and
    // a depth of 1.2 put the surface at y = 0.3.
    ar.ClearSurfaces();
    if (depth_) ar.AddSurface(ar.cameraPosition().y - *depth_);
    return true;
  }

 private:
  std::optional<float> depth_;  // metres below the camera; none: no surface
};

// ---- look ----

class LookStep final : public ScenarioStep {
 public:
  explicit LookStep(std::optional<std::string> templateName) : name_(std::move(templateName)) {}
  bool Tick(Session& s) override {
    if (!RequireRunning(s)) return true;
    const GameObject* target = nullptr;
    // There is no early exit: a later match replaces an earlier one, so the last fitting record of
    // the last manager wins.
    for (const ARPrefabManager* m : AllComponents<ARPrefabManager>(s.scene())) {
      for (const ARObject& record : m->alreadyInstantiatedObjects()) {
        const GameObject* instance = record.instantiatedGo.get();
        const GameObject* prefab = record.prefab.get();
        // A record can outlast its instance, and such a record is passed over. One whose prefab is
        // gone can still be chosen, but just when no name was asked for.
        if (instance == nullptr) continue;
        if (!name_ || (prefab != nullptr && prefab->name() == *name_)) target = instance;
      }
    }
    if (target == nullptr) {
      s.Fail(name_ ? "no placed AR content made from " + Quoted(*name_) : std::string("no AR content is placed"));
      return true;
    }
    SimARService& ar = s.device().ar;
    // A player looks at a figure, not at its feet: aim at the middle of its picture.
    Vec3 aim = target->transform().position();
    if (const ContentSprite* figure = target->GetComponent<ContentSprite>(); figure != nullptr && figure->height > 0) {
      aim.y += figure->height * 0.5f;
    }
    const Vec3 toward = aim - ar.cameraPosition();
    // A direction of no length cannot be turned into a rotation, so a camera within 0.1 mm of the
    // aim point keeps its pose and the step still counts as done.
    if (glm::length(toward) < 1e-4f) return true;  // the camera stands on it: nothing to turn to
    ar.SetCameraPose(ar.cameraPosition(), LookRotation(toward));
    return true;
  }

 private:
  std::optional<std::string> name_;  // none: the newest placed content
};

// ---- turn and move ----

class PoseStep final : public ScenarioStep {
 public:
  // The kind decides how value_ is read: TurnBy uses its y alone, as degrees added to the yaw;
  // TurnTo takes it as whole Euler angles; MoveBy as an offset in the camera's level heading;
  // MoveTo as a world position.
  enum class Kind { TurnBy, TurnTo, MoveBy, MoveTo };
  // With a speed (metres per second) a move walks there over frames, so the player's body
  // passes through what lies on the way; without one it is there at once.
  PoseStep(Kind kind, Vec3 value, std::optional<float> speed = std::nullopt)
      : kind_(kind), value_(value), speed_(speed) {}
  bool Tick(Session& s) override {
    SimARService& ar = s.device().ar;
    const Vec3 p = ar.cameraPosition();
    const Quat r = ar.cameraRotation();
    switch (kind_) {
      case Kind::TurnBy: {
        // Pitch and roll are read back and passed on unchanged, so turning by 90 while looking
        // down still looks down afterwards.
        const Vec3 e = QuatToEuler(r);
        ar.SetCameraPose(p, EulerToQuat(Vec3(e.x, e.y + value_.y, e.z)));
        return true;
      }
      case Kind::TurnTo:
        ar.SetCameraPose(p, EulerToQuat(value_));
        return true;
      case Kind::MoveBy: {
        // Right, up and forward along the camera's heading, level.
        const Quat heading = EulerToQuat(Vec3(0, QuatToEuler(r).y, 0));
        // The goal is fixed in the first tick. Worked out again each frame it would run ahead of
        // the camera: a move of 2 m from z = 0 aims at z = 2, but from z = 1 it would aim at z = 3
        // and never arrive.
        if (!goal_) goal_ = p + heading * value_;
        return Walk(s, ar);
      }
      case Kind::MoveTo:
        if (!goal_) goal_ = value_;
        return Walk(s, ar);
    }
    return true;
  }

 private:
  // Moves the camera one frame's share towards goal_, which must be set before the call. The
  // rotation is read afresh every tick, so a turn made during the walk is kept. False asks for
  // another tick.
  bool Walk(Session& s, SimARService& ar) {
    const Vec3 p = ar.cameraPosition();
    const Vec3 left = *goal_ - p;
    const float step = speed_ ? *speed_ * s.frameTime() : 0;
    // At 1.5 m/s and a frame of 0.02 s a step is 0.03 m; once that much or less is left, the
    // camera is put exactly on the goal. This prevents overshooting and keeps a zero vector away
    // from normalize below.
    if (!speed_ || glm::length(left) <= step) {
      ar.SetCameraPose(*goal_, ar.cameraRotation());
      return true;
    }
    ar.SetCameraPose(p + glm::normalize(left) * step, ar.cameraRotation());
    return false;
  }

  Kind kind_;
  Vec3 value_;
  std::optional<float> speed_;
  std::optional<Vec3> goal_;
};

// ---- keyboard ----

class KeyboardStep final : public ScenarioStep {
 public:
  explicit KeyboardStep(bool shown) : shown_(shown) {}
  bool Tick(Session& s) override {
    s.device().screen.SetKeyboardVisible(shown_);
    return true;
  }

 private:
  bool shown_;
};

// ---- type ----

const char* const kTuningFields[] = {"_xPosOffset", "_yPosOffset", "_zPosOffset",
                                     "_xRotOffset", "_yRotOffset", "_zRotOffset"};

// Sets the text of one panel field directly on its Text element, without going through the
// on-screen keyboard.
class TypeStep final : public ScenarioStep {
 public:
  TypeStep(std::string field, std::string text) : field_(std::move(field)), text_(std::move(text)) {}
  bool Tick(Session& s) override {
    if (!RequireRunning(s)) return true;
    const auto tuners = AllComponents<Debugger>(s.scene());
    if (tuners.empty()) {
      s.Fail("the scene has no offset tuning panel (a Debugger component)");
      return true;
    }
    // With several panels in the scene, the first in object order gets the text.
    Debugger& d = *tuners.front();
    // Must stay in the same order as kTuningFields, and both must hold six entries: the loop below
    // finds the name's index in one and uses it in the other.
    Ref<Text>* fields[] = {&d._xPosOffset, &d._yPosOffset, &d._zPosOffset,
                           &d._xRotOffset, &d._yRotOffset, &d._zRotOffset};
    for (size_t i = 0; i < 6; ++i) {
      if (field_ != kTuningFields[i]) continue;
      if (!*fields[i]) {
        s.Fail("the tuning field " + Quoted(field_) + " has no text element in the scene");
        return true;
      }
      (*fields[i])->text = text_;
      return true;
    }
    return true;  // the factory checked the name
  }

 private:
  std::string field_;
  std::string text_;
};

// Null gives no name, which each step reads in its own way: "picture" shows nothing, "look" takes
// whatever was placed last. An empty string is refused so that it cannot pass for either a name or
// null.
std::optional<std::string> ReadOptionalName(const Value& a, std::string_view step) {
  if (a.IsNull()) return std::nullopt;
  const std::string& name = a.AsString();
  if (name.empty()) a.Fail("expected a name or null in step " + Quoted(step) + ", got \"\"");
  return name;
}

// The argument's form picks the meaning: 90 turns a quarter further from the present yaw, while
// [0, 90, 0] sets the whole rotation whatever it was before.
std::unique_ptr<ScenarioStep> MakeTurn(const StepSource& src) {
  const Value& a = src.argument;
  if (a.IsNumber()) {
    const float yaw = a.AsFloat();
    if (!std::isfinite(yaw)) a.Fail("expected degrees");
    return std::make_unique<PoseStep>(PoseStep::Kind::TurnBy, Vec3(0, yaw, 0));
  }
  return std::make_unique<PoseStep>(PoseStep::Kind::TurnTo, ReadVec3(a, "Euler angles in degrees"));
}

// A bare [x, y, z] is a relative move done at once; the object form is needed for a world position
// or a walking speed.
std::unique_ptr<ScenarioStep> MakeMove(const StepSource& src) {
  const Value& a = src.argument;
  PoseStep::Kind kind = PoseStep::Kind::MoveBy;
  const Value* v = &a;
  std::optional<float> speed;
  if (a.IsObject()) {
    a.ExpectOnlyKeys({"to", "by", "speed"}, "in step \"move\"");
    // Equal answers mean both keys are there or neither is, and both cases are refused, so the Get
    // below finds its key.
    if ((a.Find("to") != nullptr) == (a.Find("by") != nullptr)) a.Fail("step \"move\" takes either \"to\" or \"by\"");
    kind = a.Find("to") != nullptr ? PoseStep::Kind::MoveTo : PoseStep::Kind::MoveBy;
    v = &a.Get(kind == PoseStep::Kind::MoveTo ? "to" : "by");
    if (const Value* sv = a.Find("speed")) {
      const double m = sv->AsNumber();
      // Written as a negated comparison so that NaN is refused too. A speed of 0 would never bring
      // Walk to its goal.
      if (!(m > 0) || m > kMaxSpeed) sv->Fail("a walking speed is above 0 and at most 10 m/s, got " + sv->ToText());
      speed = static_cast<float>(m);
    }
  }
  const Vec3 m = ReadVec3(*v, "metres");
  // The limit is on the given numbers, not on the distance covered: with "to", going from x =
  // -1000 to x = 1000 passes although it is 2000 metres.
  if (!(std::fabs(m.x) <= kMaxMove && std::fabs(m.y) <= kMaxMove && std::fabs(m.z) <= kMaxMove)) {
    v->Fail("a move is at most " + std::to_string(static_cast<int>(kMaxMove)) + " metres along each axis");
  }
  return std::make_unique<PoseStep>(kind, m, speed);
}

}  // namespace

// Arguments are checked in these factories, where the JSON value can still be named in the
// message; whatever depends on the scene or the running application waits for Tick.
void RegisterArSteps(StepRegistry& r) {
  r.Add("picture", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    return std::make_unique<PictureStep>(ReadOptionalName(src.argument, "picture"));
  });
  r.Add("surface", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    if (a.IsNull()) return std::make_unique<SurfaceStep>(std::nullopt);
    const float depth = a.AsFloat();
    if (!(depth > 0) || depth > kMaxSurfaceDepth) {
      a.Fail("a surface lies above 0 and at most " + std::to_string(static_cast<int>(kMaxSurfaceDepth)) +
             " metres below the camera, got " + a.ToText());
    }
    return std::make_unique<SurfaceStep>(depth);
  });
  r.Add("look", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    return std::make_unique<LookStep>(ReadOptionalName(src.argument, "look"));
  });
  r.Add("turn", MakeTurn);
  r.Add("move", MakeMove);
  r.Add("keyboard", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    if (a.IsString()) {
      if (a.AsString() == "show") return std::make_unique<KeyboardStep>(true);
      if (a.AsString() == "hide") return std::make_unique<KeyboardStep>(false);
      a.Fail("expected \"show\" or \"hide\", got " + Quoted(a.AsString()));
    }
    // Anything that is not a string must be a boolean: true shows the keyboard like "show", false
    // hides it like "hide".
    return std::make_unique<KeyboardStep>(a.AsBool());
  });
  r.Add("type", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    a.ExpectOnlyKeys({"field", "text"}, "in step \"type\"");
    const Value& field = a.Get("field");
    bool known = false;
    std::string all;
    // Runs through all the names even after a match, since the message below lists them.
    // TypeStep::Tick counts on this check and does not report an unknown field itself.
    for (const char* f : kTuningFields) {
      known |= field.AsString() == f;
      all += (all.empty() ? "" : ", ") + Quoted(f);
    }
    if (!known) field.Fail("no tuning field " + Quoted(field.AsString()) + "; the fields are " + all);
    return std::make_unique<TypeStep>(field.AsString(), a.Get("text").AsString());
  });
}

}  // namespace rada
