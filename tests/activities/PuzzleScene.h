#pragma once
// A small scene for the puzzle tests: the HUD canvas with the panels the game shows and hides,
// the game controller with the timer and the game event handler, and a player's body that the
// test walks into portals. Boards lie at the origin, so their world positions are screen pixels.
// Time runs by Tick(); contacts and pointer events are delivered with each frame's events.

#include <map>
#include <string>
#include <vector>

#include "activities/ConnectPairsGameManager.h"
#include "activities/DragAndDropGame.h"
#include "activities/PortalBehaviour.h"
#include "activities/PuzzlePiece.h"
#include "activities/ShopGameManager.h"
#include "platform/media/Animation.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/GameEventHandler.h"
#include "tour/LocationNavigationHandler.h"
#include "tour/Timer.h"
#include "tour/UIController.h"

namespace rada::puzzletest {

constexpr float kDt = 1.0f / 30.0f;

class PuzzleScene {
 public:
  PuzzleScene() {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->SetTag("Canvas");
    ui = canvas->AddComponent<UIController>();
    ui->_tutorialText = Panel("TutorialText", canvas);
    ui->_location = Panel("Location", canvas);
    ui->_helpButton = Panel("HelpButton", canvas);
    ui->_compass = Panel("Compass", canvas);
    ui->_nextLocationButton = Panel("NextLocationButton", canvas);
    GameObject* controller = scene.CreateObject("GameController");
    controller->SetTag("GameController");
    timer = controller->AddComponent<Timer>();
    controller->AddComponent<LocationNavigationHandler>();
    controller->AddComponent<GameEventHandler>();
    body = scene.CreateObject("Body");
    body->AddComponent<BoxCollider>()->size = Vec3(0.4f);
    body->transform().SetPosition(Vec3(0, 0, -10));
  }

  void Tick(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) {
      contacts.Step(scene);
      scene.Tick(dt);
    }
  }
  void Seconds(float s, float dt = kDt) { Tick(static_cast<int>(s / dt + 0.5f), dt); }

  // The finger's path: down on `from`, through `to`, up at `to`; one frame each.
  void Drag(Vec2 from, Vec2 to) {
    pointer.Down(scene, 0, from);
    Tick();
    pointer.Move(scene, 0, (from + to) * 0.5f);
    Tick();
    pointer.Move(scene, 0, to);
    Tick();
    pointer.Up(scene, 0, to);
    Tick();
  }
  void Tap(Vec2 at) {
    pointer.Down(scene, 0, at);
    pointer.Up(scene, 0, at);
    Tick();
  }

  // A board element with a rectangle at a screen point.
  GameObject* Element(const std::string& name, GameObject* parent, Vec2 at, Vec2 size = Vec2(100, 100)) {
    GameObject* o = parent->isTemplate() ? scene.CreateTemplate(name, parent) : scene.CreateObject(name, parent);
    o->transform().SetPosition(Vec3(at.x, at.y, 0));
    o->AddComponent<RectTransform>()->size = size;
    return o;
  }
  PuzzlePiece* Piece(PuzzleManager* board, GameObject* root, const std::string& label, Vec2 at) {
    GameObject* o = Element(label, root, at);
    auto* piece = o->AddComponent<PuzzlePiece>();
    piece->_label = label;
    piece->_puzzleManager = board;
    GameObject* sign = o->isTemplate() ? scene.CreateTemplate("Silt", o) : scene.CreateObject("Silt", o);
    sign->AddComponent<Text>();
    return piece;
  }
  GameObject* CheckButton(PuzzleManager* board, GameObject* root, Vec2 at) {
    GameObject* o = Element("Kontrolli", root, at, Vec2(300, 100));
    o->AddComponent<Button>()->AddListener([board] { board->CheckAnswers(); });
    return o;
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const LogLine& l : scene.log().lines()) out.push_back(l.text);
    return out;
  }
  bool Logged(const std::string& text) {
    for (const LogLine& l : scene.log().lines()) {
      if (l.text == text) return true;
    }
    return false;
  }
  // The trace lines of drops and checks so far, and forgets them.
  std::vector<std::string> TakeTraces() {
    std::vector<std::string> out;
    for (const LogLine& l : scene.trace().lines()) out.push_back(l.text);
    scene.trace().Clear();
    return out;
  }
  // The station's activity has been ended.
  bool ActivityEnded() {
    for (const LogLine& l : scene.log().lines()) {
      if (l.text.rfind("Activity ended at ", 0) == 0) return true;
    }
    return false;
  }
  std::string Tutorial() const {
    const GameObject* t = ui->_tutorialText.get();
    return t->activeInHierarchy() ? t->GetComponent<Text>()->text : "(hidden)";
  }

  Scene scene;
  ContactTracker contacts;
  PointerEvents pointer;
  UIController* ui = nullptr;
  Timer* timer = nullptr;
  GameObject* body = nullptr;

 private:
  GameObject* Panel(const std::string& name, GameObject* parent) {
    GameObject* o = scene.CreateObject(name, parent);
    o->AddComponent<Text>();
    return o;
  }
};

inline Vec2 At(const GameObject* o) {
  const Vec3 p = o->transform().position();
  return Vec2(p.x, p.y);
}

}  // namespace rada::puzzletest
