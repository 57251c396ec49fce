// The activity drivers the autopilot knows, in the order they play when one station's content
// carries several (the portal before the game behind it). Each keys on a component type by its
// registered name; a station whose content carries none of them is skipped.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "activities/ConnectPairsGameManager.h"
#include "activities/DragAndDropGame.h"
#include "activities/PortalBehaviour.h"
#include "activities/PuzzlePiece.h"
#include "activities/ShopGameManager.h"
#include "host/autopilot/ActivityDriver.h"
#include "host/autopilot/DialogueDriver.h"
#include "host/autopilot/LibleDriver.h"
#include "host/autopilot/SearchDriver.h"
#include "host/device/Device.h"
#include "loader/Json.h"
#include "host/scenario/Hud.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada {

namespace {

constexpr double kWalk = 1.4;  // metres per second, walking into a portal

// Walks into the portal until it opens.
class PortalDriver final : public ActivityDriver {
 public:
  std::string_view componentType() const override { return "PortalBehaviour"; }
  bool Tick(AutopilotHands& hands, Component& c) override {
    auto& portal = static_cast<PortalBehaviour&>(c);
    if (portal._isPortalTriggered) return true;
    if (step_.empty()) {
      SimARService& ar = hands.session().device().ar;
      Vec3 toward = portal.transform().position() - ar.cameraPosition();
      toward.y = 0;
      const float metres = glm::length(toward);
      if (metres > 1e-3f) {
        ar.SetCameraPose(ar.cameraPosition(), LookRotation(toward));
      }
      hands.Note(fmt::format("walking {:.1f} m into the portal", metres));
      step_ = fmt::format(R"({{"move": {{"by": [0, 0, {:.3f}], "speed": {}}}}})", metres + 0.5, kWalk);
    }
    if (!hands.Do(step_)) return false;
    // Walked through without it opening: the activity goes on without the driver.
    if (!portal._isPortalTriggered) hands.Note("walked through the portal; it did not open");
    return true;
  }

 private:
  std::string step_;
};

// Plays the puzzle board behind the portal: the wrong tries first (the model's, plus --wrong),
// then the answers that the board holds, hesitating before each piece.
class DragAndDropDriver final : public ActivityDriver {
 public:
  std::string_view componentType() const override { return "DragAndDropGame"; }
  bool Tick(AutopilotHands& hands, Component& c) override {
    auto& game = static_cast<DragAndDropGame&>(c);
    using State = DragAndDropGame::GameState;
    switch (game._currentGameState) {
      case State::Pregame:
      case State::Waiting:
        return false;
      case State::Finished:
      case State::Postgame:
        return true;
      case State::Playing:
        break;
    }
    PuzzleManager* board = game._puzzleManager.get();
    if (board == nullptr) return true;
    if (queue_.empty() && !planned_) Plan(hands, *board);
    while (!queue_.empty()) {
      if (!queue_.front()()) return false;
      queue_.erase(queue_.begin());
    }
    if (tries_ <= wrongTries_ && !solved_) {
      planned_ = false;  // the next pass, planned from the board as it stands now
    }
    return false;
  }

 private:
  using Action = std::function<bool()>;

  static std::string Drag(const std::string& label, const std::string& to) {
    return "{\"drag\": {\"piece\": " + json::Quote(label) + ", \"to\": " + to + "}}";
  }

  void Plan(AutopilotHands& hands, PuzzleManager& board) {
    planned_ = true;
    if (wrongTries_ < 0) wrongTries_ = hands.WrongTriesForBoard();
    const bool wrong = tries_ < wrongTries_;
    ++tries_;
    solved_ = !wrong;
    std::vector<PuzzlePiece*> pieces;
    board.gameObject()->GetComponentsInChildren(pieces);
    std::vector<std::string> steps;
    if (auto* shop = dynamic_cast<ShopGameManager*>(&board)) {
      std::vector<std::string> right(shop->_correctItems.begin(), shop->_correctItems.end());
      std::vector<std::string> basket = right;
      if (wrong) {
        // One good that is not on the list in place of one that is.
        for (PuzzlePiece* p : pieces) {
          if (std::find(right.begin(), right.end(), p->_label) != right.end()) continue;
          if (basket.empty())
            basket.push_back(p->_label);
          else
            basket.back() = p->_label;
          break;
        }
      }
      for (const std::string& label : basket) {
        bool inCart = false;
        for (const auto& in : shop->_itemsInCart) inCart |= in && in->_label == label;
        if (!inCart) steps.push_back(Drag(label, "\"cart\""));
      }
    } else if (auto* pairs = dynamic_cast<ConnectPairsGameManager*>(&board)) {
      std::vector<std::string> answers;
      for (const auto& slot : pairs->_slots) answers.push_back(slot.correctAnswer);
      // Pieces in a slot that is not theirs go aside first, so that every slot is free for its own.
      int aside = 0;
      for (const auto& slot : pairs->_slots) {
        const PuzzlePiece* in = slot.occupiedBy.get();
        if (in == nullptr || in->_label == slot.correctAnswer) continue;
        steps.push_back(Drag(in->_label, fmt::format("[{}, 400]", 200 + 150 * (aside++ % 5))));
      }
      std::vector<std::string> targets = answers;
      // A wrong try swaps the first two answers.
      if (wrong && targets.size() >= 2) std::swap(targets[0], targets[1]);
      for (size_t i = 0; i < answers.size(); ++i) {
        const PuzzlePiece* in = pairs->_slots[i].occupiedBy.get();
        if (in != nullptr && in->_label == targets[i] && !wrong) continue;
        steps.push_back(Drag(targets[i], json::Quote(answers[i])));
      }
    }
    hands.Note(wrong ? fmt::format("a wrong answer on the board ({} of {})", tries_, wrongTries_)
                     : std::string("the board's answer"));
    for (const std::string& s : steps) {
      // The player hesitates before each piece: which one, and where to.
      const std::string wait = fmt::format("{{\"wait\": {:.2f}}}", hands.people().hesitation.Draw(hands.Uniform()));
      queue_.push_back([&hands, wait] { return hands.Do(wait); });
      queue_.push_back([&hands, s] { return hands.Do(s); });
    }
    const Ref<GameObject> root(board.gameObject());
    queue_.push_back([&hands, root] {
      const GameObject* board = root.get();
      Button* check = board != nullptr ? Hud::ButtonCalling(hands.session().scene(), "CheckAnswers", board) : nullptr;
      if (check == nullptr) return true;
      hands.Press(*check->gameObject());
      return true;
    });
    // The board shows its verdict for a moment before it can be played again.
    queue_.push_back([&hands] { return hands.Do("{\"wait\": 2}"); });
  }

  std::vector<Action> queue_;
  bool planned_ = false;
  bool solved_ = false;
  int tries_ = 0;
  int wrongTries_ = -1;  // this board's, drawn when it is first planned
};

}  // namespace

std::vector<std::unique_ptr<ActivityDriver>> MakeActivityDrivers() {
  std::vector<std::unique_ptr<ActivityDriver>> drivers;
  drivers.push_back(std::make_unique<PortalDriver>());
  drivers.push_back(std::make_unique<DragAndDropDriver>());
  drivers.push_back(std::make_unique<DialogueDriver>());
  drivers.push_back(std::make_unique<SearchDriver>());
  // Lible's search follows his conversation.
  drivers.push_back(std::make_unique<LibleDriver>());
  return drivers;
}

}  // namespace rada
