// The scenario steps of the puzzle boards: a finger drags a piece of the shown board by its
// label onto a slot, into the cart or to a screen point (the `drag` step's {"piece": ...} form;
// its {"from": ..., "to": ...} form stays with the navigation steps).

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "activities/ConnectPairsGameManager.h"
#include "activities/PuzzleManager.h"
#include "activities/PuzzlePiece.h"
#include "activities/ShopGameManager.h"
#include "host/device/Device.h"
#include "host/scenario/FingerGesture.h"
#include "host/scenario/Hud.h"
#include "host/scenario/ScenarioSteps.h"
#include "loader/Json.h"
#include "platform/scene/Scene.h"
#include "platform/ui/PointerEvents.h"

namespace rada {

namespace {

using json::Value;

// Used when the step gives no "seconds".
constexpr double kDefaultDragSeconds = 0.5;

std::string Guillemets(std::string_view s) { return "«" + std::string(s) + "»"; }
using json::Quoted;

// Where a dragged piece goes: the slot with this answer, the cart, or a screen point.
struct DragTarget {
  // The string is either a slot's answer or "cart". Which one it must be depends on the board
  // shown when the step runs, so Prepare decides that and not the parser.
  std::variant<std::string, Vec2> to;
};

// The board the player sees: the newest enabled board on a shown object.
PuzzleManager* ShownBoard(Scene& scene) {
  PuzzleManager* found = nullptr;
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy() || o->destroyPending()) continue;
    auto* board = o->GetComponent<PuzzleManager>();
    // The loop goes on after a match, so the last one in scene order wins, which is what makes a
    // newer board take precedence over an older one still shown.
    if (board != nullptr && board->enabled()) found = board;
  }
  return found;
}

class DragPieceStep final : public ScenarioStep {
 public:
  DragPieceStep(std::string label, DragTarget target, double seconds)
      : label_(std::move(label)), target_(std::move(target)), seconds_(seconds) {}

  bool Tick(Session& s) override {
    if (!begun_) {
      // Set before Prepare, so the piece and its target are looked up once. Afterwards the gesture
      // follows the fixed line between from_ and to_, even though the piece itself moves.
      begun_ = true;
      if (!Prepare(s)) return true;
      finger_ = FingerGesture({{from_, to_}}, FingerGesture::FramesFor(s, seconds_));
    }
    return finger_.Tick(s);
  }

 private:
  // Finds the piece and where it goes; false when the step has failed.
  bool Prepare(Session& s) {
    if (!s.running()) {
      s.Fail("the application is not running (start it first)");
      return false;
    }
    PuzzleManager* board = ShownBoard(s.scene());
    if (board == nullptr) {
      s.Fail("no puzzle board is shown");
      return false;
    }
    std::vector<PuzzlePiece*> pieces;
    board->gameObject()->GetComponentsInChildren(pieces);
    PuzzlePiece* piece = nullptr;
    std::string labels;
    for (PuzzlePiece* p : pieces) {
      if (!p->gameObject()->activeInHierarchy()) continue;
      // The labels of all active pieces are gathered for the failure message, so the loop does not
      // stop at a match. Where several pieces share a label, the first is taken.
      labels += (labels.empty() ? "" : ", ") + Guillemets(p->_label);
      if (piece == nullptr && p->_label == label_) piece = p;
    }
    if (piece == nullptr) {
      s.Fail("the shown board has no piece " + Guillemets(label_) +
             (labels.empty() ? "; it has none" : "; its pieces are " + labels));
      return false;
    }
    const Vec3 at = piece->transform().position();
    // The piece's position is used directly as a screen point, without Hud::FromLayout, which is
    // only for points written in a scenario.
    from_ = Vec2(at.x, at.y);
    GameObject* top = PointerEvents::ElementAt(s.scene(), from_);
    // The topmost element at that point must be the piece's own object. Anything else there, even
    // a child of the piece, would be hit first, so the step fails instead of dragging the wrong
    // thing.
    if (top != piece->gameObject()) {
      s.Fail("the piece " + Guillemets(label_) + " cannot be reached: " +
             (top != nullptr ? Quoted(top->name()) + " lies over it" : std::string("nothing takes a finger there")));
      return false;
    }
    // Tested before the kind of board, so a screen point works on each of them, including boards
    // that have neither slots nor a cart.
    if (const Vec2* point = std::get_if<Vec2>(&target_.to)) {
      to_ = Hud::FromLayout(s.scene(), *point);
      return true;
    }
    const std::string& name = std::get<std::string>(target_.to);
    if (auto* shop = dynamic_cast<ShopGameManager*>(board)) {
      const GameObject* cart = shop->_cartTransform.get();
      // Both failures share this branch, and the message tells a wrong name from a cart that is
      // not there.
      if (name != "cart" || cart == nullptr) {
        s.Fail(name != "cart" ? "the shop board takes \"cart\" or a screen point, got " + Quoted(name)
                              : std::string("the shop board has no cart"));
        return false;
      }
      const Vec3 c = cart->transform().position();
      to_ = Vec2(c.x, c.y);
      return true;
    }
    if (auto* pairs = dynamic_cast<ConnectPairsGameManager*>(board)) {
      std::string answers;
      for (const auto& slot : pairs->_slots) {
        answers += (answers.empty() ? "" : ", ") + Guillemets(slot.correctAnswer);
        const GameObject* place = slot.transform.get();
        // A slot without an object is passed over, though its answer is already in the list for
        // the message; a later slot with the same answer can still match.
        if (slot.correctAnswer != name || place == nullptr) continue;
        const Vec3 c = place->transform().position();
        to_ = Vec2(c.x, c.y);
        return true;
      }
      s.Fail("the board has no slot for " + Guillemets(name) + "; its slots take " + answers);
      return false;
    }
    s.Fail("the shown board takes only a screen point [x, y]");
    return false;
  }

  std::string label_;
  DragTarget target_;
  double seconds_;
  Vec2 from_{0, 0};
  Vec2 to_{0, 0};
  bool begun_ = false;
  FingerGesture finger_;
};

}  // namespace

void RegisterPuzzleSteps(StepRegistry& r) {
  // Registered as a form of "drag" keyed on "piece", so it stands beside the from/to form instead
  // of replacing it.
  r.AddForm("drag", "piece", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    a.ExpectOnlyKeys({"piece", "to", "seconds"}, "in step \"drag\" of a puzzle piece");
    const std::string& label = a.Get("piece").AsString();
    const Value& to = a.Get("to");
    DragTarget target;
    if (to.IsString()) {
      // An empty name is refused while parsing; whether any other name fits has to wait for the
      // board.
      if (to.AsString().empty()) to.Fail("expected a slot's answer, \"cart\" or a screen point [x, y], got \"\"");
      target.to = to.AsString();
    } else {
      const auto& xy = to.AsArray();
      if (xy.size() != 2) to.Fail("expected a slot's answer, \"cart\" or a screen point [x, y], got " + to.ToText());
      const Vec2 p(xy[0].AsFloat(), xy[1].AsFloat());
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) to.Fail("expected a screen point [x, y] in pixels");
      target.to = p;
    }
    double seconds = kDefaultDragSeconds;
    if (const Value* sv = a.Find("seconds")) {
      seconds = sv->AsNumber();
      // Zero is refused here, and so is NaN through the negated test; 60 itself is allowed.
      if (!(seconds > 0) || seconds > 60) sv->Fail("seconds must be above 0 and at most 60, got " + sv->ToText());
    }
    return std::make_unique<DragPieceStep>(label, std::move(target), seconds);
  });
}

}  // namespace rada
