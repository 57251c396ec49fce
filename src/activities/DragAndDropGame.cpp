/*
 * Runs the puzzle as a state machine that makes at most one transition per Update and times its
 * waits with _elapsedTime, which stands still while the portal is pending. Update goes from
 * Pregame through Waiting to Playing, where it polls the board. OnSolved then picks the ending by
 * the number of durations: three or more lead on through Finished and Postgame, two finish at
 * once. With durations 2, 5 and 10 the announcement comes 2 seconds after the player walks in, the
 * board 5 seconds later, and the post-game object gets 10 seconds.
 */
#include "activities/DragAndDropGame.h"

#include <cmath>
#include <stdexcept>

#include "activities/PortalBehaviour.h"
#include "activities/PuzzleManager.h"
#include "platform/media/Animation.h"
#include "platform/scene/Required.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneCheck.h"
#include "tour/GameEventHandler.h"
#include "tour/Timer.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(DragAndDropGame)

namespace {

// In the order of the enumerator values 0 to 4, so a new state needs its name at the matching
// position.
constexpr std::string_view kGameStateNames[] = {"Pregame", "Waiting", "Playing", "Finished", "Postgame"};

// Seconds rounded to the nearest whole number, halves to the even neighbour (12.5 -> 12).
long long SecondsRoundedHalfEven(float seconds) {
  // nearbyint follows the current rounding mode, half to even by default: 13.5 gives 14.
  return static_cast<long long>(std::nearbyint(static_cast<double>(seconds)));
}

}  // namespace

std::span<const std::string_view> EnumNames<DragAndDropGame::GameState>::Get() { return kGameStateNames; }

UIController& DragAndDropGame::UI() const { return Required(_UI, *this, "_UI"); }

void DragAndDropGame::CheckSceneData(SceneCheck& check) const {
  // Update reads entries 0 and 1 in every game; the third is optional and so not demanded here.
  if (_durations.size() < 2) {
    check.Problem("_durations",
                  "needs at least two durations (seconds before the announcement, seconds it stays), got " +
                      std::to_string(_durations.size()));
  }
  check.NeedsBeside<PortalBehaviour>("the game waits for the player to walk in");
  // Asking the template for the abstract PuzzleManager accepts either kind of board.
  const GameObject* board = _gamePrefab.get();
  if (board == nullptr) {
    check.Problem("_gamePrefab", "no puzzle board template is set");
  } else if (board->GetComponent<PuzzleManager>() == nullptr) {
    check.Problem("_gamePrefab", "the template \"" + board->name() +
                                     "\" carries no puzzle board (ConnectPairsGameManager or ShopGameManager) on its "
                                     "root");
  }
}

void DragAndDropGame::Start() {
  if (GameObject* canvas = scene().FindWithTag("Canvas")) _UI = canvas->GetComponent<UIController>();
  if (GameObject* controller = scene().FindWithTag("GameController")) _timer = controller->GetComponent<Timer>();
  _portalBehaviour = GetComponent<PortalBehaviour>();
  if (GameObject* post = _postGamePrefab.get()) post->SetActive(false);
  // Chosen by position: the same index OnSolved uses on the longer ending, so reordering the
  // children changes what is hidden and removed.
  if (GameObject* hidden = gameObject()->GetChild(2)) hidden->SetActive(false);
}

void DragAndDropGame::Update() {
  const PortalBehaviour& portal = Required(_portalBehaviour, *this, "_portalBehaviour");
  // Leaving before the time is added makes the first duration count from the walk through the
  // portal.
  if (portal.pending()) return;
  // The loader refuses such a scene; one built otherwise stops here rather than read past the end.
  if (_durations.size() < 2) throw std::runtime_error("DragAndDropGame: _durations needs at least two entries");
  _elapsedTime += DeltaTime();

  switch (_currentGameState) {
    case GameState::Pregame: {
      if (_elapsedTime < static_cast<float>(_durations[0])) return;
      Debug().Log("Drag and drop initiated Waiting");
      _currentGameState = GameState::Waiting;
      UI().ToggleUI(false, true);
      UI().SetTutorialText(_gameStartMessage);
      // Each wait starts from zero: a duration of 2 reached at 2.03 seconds drops the extra 0.03.
      _elapsedTime = 0;
      return;
    }
    case GameState::Waiting: {
      if (_elapsedTime < static_cast<float>(_durations[1])) return;
      Debug().Log("Drag and drop initiated Playing");
      Required(_timer, *this, "_timer").UpdateState(Timer::CurrentlyDoing::InGame);
      _currentGameState = GameState::Playing;
      UI().ToggleLocation(false);
      UI().ToggleTutorialText(false);
      const GameObject& board = Required(_gamePrefab, *this, "_gamePrefab");
      GameObject* game = scene().Instantiate(board);
      game->SetParent(gameObject(), /*keepWorldPose=*/true);
      _instantiatedGame = game;
      _puzzleManager = game->GetComponent<PuzzleManager>();
      // From here the clock measures playing time, which OnSolved logs.
      _elapsedTime = 0;
      return;
    }
    case GameState::Playing: {
      const PuzzleManager& board = Required(_puzzleManager, *this, "_puzzleManager");
      if (!board.gameFinished()) return;
      OnSolved();
      return;
    }
    case GameState::Finished: {
      Debug().Log("Initiating postgame spawn");
      _currentGameState = GameState::Postgame;
      UI().SetTutorialText(_postGameLine);
      if (GameObject* post = _postGamePrefab.get()) post->SetActive(true);
      // Reset here and not in OnSolved, so the third duration counts from the moment the object is
      // shown.
      _elapsedTime = 0;
      return;
    }
    case GameState::Postgame: {
      // Entry 2 exists because OnSolved comes this way only with three or more durations. The
      // comparison is strict: with 10, exactly 10.0 seconds still waits.
      if (!(_elapsedTime > static_cast<float>(_durations[2]))) return;
      UI().ToggleTutorialText(false);
      if (GameObject* post = _postGamePrefab.get()) {
        if (auto* animation = post->GetComponent<Animation>()) animation->Play();
      }
      Debug().Log("Ending Drag and Drop");
      SetEnabled(false);
      EndActivity();
      return;
    }
  }
}

void DragAndDropGame::OnSolved() {
  Debug().Log("Drag and drop ended. Time: " + std::to_string(SecondsRoundedHalfEven(_elapsedTime)));
  // Closes the in-game booking that Update opened just before it created the board.
  Required(_timer, *this, "_timer").UpdateState(Timer::CurrentlyDoing::AtLocation);
  UI().ToggleHelpButton(true);
  if (_durations.size() >= 3) {
    _currentGameState = GameState::Finished;
    if (GameObject* game = _instantiatedGame.get()) scene().Destroy(game);
    // Counted with the board still among the children; fewer than three leaves nothing to remove.
    if (GameObject* child = gameObject()->GetChild(2)) scene().Destroy(child);
    return;
  }
  Debug().Log("Ending DragAndDrop early");
  if (GameObject* game = _instantiatedGame.get()) scene().Destroy(game);
  UI().ToggleTutorialText(false);
  GameObject* post = _postGamePrefab.get();
  if (post == nullptr) {
    EndActivity();
  } else {
    // A copy: activating may run code that changes the children.
    const std::vector<GameObject*> children = gameObject()->children();
    for (GameObject* child : children) child->SetActive(false);
    // Activated after the loop, since the post-game object may itself be one of the children just
    // hidden.
    post->SetActive(true);
  }
  SetEnabled(false);
}

void DragAndDropGame::EndActivity() {
  GameObject* controller = scene().FindWithTag("GameController");
  GameEventHandler* events = controller != nullptr ? controller->GetComponent<GameEventHandler>() : nullptr;
  if (events == nullptr)
    throw std::runtime_error("DragAndDropGame: no GameEventHandler on the object tagged \"GameController\"");
  events->EndLocationActivity();
}

}  // namespace rada
