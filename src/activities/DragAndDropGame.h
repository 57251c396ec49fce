#pragma once
// A timed puzzle at a station, behind the portal on the same object: once the player has walked
// through, it waits, announces the game on the tutorial line, creates the puzzle board under this
// object and books in-game time until the board is solved. Then it either ends the station's
// activity (two durations) or shows the post-game object with "Õige! Anna kingsepale
// nahatükk." for a while first (three durations).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"

namespace rada {

class GameObject;
class PortalBehaviour;
class PuzzleManager;
class Timer;
class UIController;

class DragAndDropGame : public Component {
  RADA_COMPONENT(DragAndDropGame)

 public:
  enum class GameState : int32_t { Pregame = 0, Waiting = 1, Playing = 2, Finished = 3, Postgame = 4 };

  Ref<UIController> _UI;
  Ref<Timer> _timer;
  Ref<PortalBehaviour> _portalBehaviour;
  std::string _gameStartMessage;
  TemplateRef _gamePrefab;  // the board; its root carries a PuzzleManager
  Ref<GameObject> _instantiatedGame;
  Ref<GameObject> _postGamePrefab;  // a scene object shown after the game; may be empty
  // Seconds: [0] before the announcement, [1] the announcement before the board, [2] (optional)
  // the post-game object before the activity ends.
  std::vector<int32_t> _durations;
  float _elapsedTime = 0;  // seconds in the current state
  GameState _currentGameState = GameState::Pregame;
  Ref<PuzzleManager> _puzzleManager;
  std::string _postGameLine = "Õige! Anna kingsepale nahatükk.";  // the tutorial line once the board is solved

  template <class Visit>
  void Fields(Visit& v) {
    v("_UI", _UI, kPrivate);
    v("_timer", _timer, kPrivate);
    v("_portalBehaviour", _portalBehaviour, kPrivate);
    v("_gameStartMessage", _gameStartMessage, kPrivate);
    v("_gamePrefab", _gamePrefab, kPrivate);
    v("_instantiatedGame", _instantiatedGame, kPrivate);
    v("_postGamePrefab", _postGamePrefab, kPrivate);
    v("_durations", _durations, kPrivate);
    v("_elapsedTime", _elapsedTime, kPrivate);
    v("_currentGameState", _currentGameState, kPrivate);
    v("_puzzleManager", _puzzleManager, kPrivate);
    v("_postGameLine", _postGameLine, kPrivate);
  }

  void Start() override;
  void Update() override;
  void CheckSceneData(SceneCheck& check) const override;

 private:
  UIController& UI() const;
  void EndActivity();
  void OnSolved();
};

template <>
struct EnumNames<DragAndDropGame::GameState> {
  static std::span<const std::string_view> Get();
};

}  // namespace rada
