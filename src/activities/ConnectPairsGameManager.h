#pragma once
// The pairing board: every piece belongs in the slot whose answer is its label. A dropped piece
// snaps into the first free slot near it; once every slot is filled the check button shows, and
// checking marks the wrong slots red or, with none wrong, solves the board.

#include <optional>
#include <string>
#include <vector>

#include "activities/PuzzleManager.h"
#include "activities/PuzzlePiece.h"
#include "platform/scene/Ref.h"

namespace rada {

class GameObject;

class ConnectPairsGameManager : public PuzzleManager {
  RADA_COMPONENT(ConnectPairsGameManager)

 public:
  // A drop takes a slot whose centre lies less than this from it, in x and y; units of the
  // board's layout (screen pixels where the board is drawn at its own size), so a board fitted to
  // a smaller screen reaches as far across its slots.
  static constexpr float kSnapDistance = 200;

  struct Slot {
    Ref<GameObject> transform;  // the slot's place; its object carries the outline that marks it
    std::string correctAnswer;  // the label that belongs here, compared exactly
    Ref<PuzzlePiece> occupiedBy;

    template <class Visit>
    void Fields(Visit& v) {
      v("transform", transform, kPublic);
      v("correctAnswer", correctAnswer, kPublic);
      v("occupiedBy", occupiedBy, kPublic);
    }
  };

  Ref<GameObject> _checkAnswersButton;
  std::vector<Slot> _slots;         // in a fixed order that also decides ties
  std::vector<Slot> _wrongAnswers;  // from the last completion check, in slot order
  Ref<PuzzlePiece> _currentlyDragging;
  bool _gameFinished = false;

  template <class Visit>
  void Fields(Visit& v) {
    v("_checkAnswersButton", _checkAnswersButton, kPrivate);
    v("_slots", _slots, kPublic);
    v("_wrongAnswers", _wrongAnswers, kPrivate);
    v("_currentlyDragging", _currentlyDragging, kPrivate);
    v("_gameFinished", _gameFinished, kPrivate);
  }

  void Start() override;

  bool gameFinished() const override { return _gameFinished; }
  void SetGameFinished(bool finished) override { _gameFinished = finished; }
  PuzzlePiece* currentlyDragging() const override { return _currentlyDragging.get(); }
  void SetCurrentlyDragging(PuzzlePiece* piece) override { _currentlyDragging = piece; }
  std::optional<Vec2> CheckIfAnswerSlotted(Vec2 pos, PuzzlePiece& puzzlePiece) override;
  void CheckAnswers() override;

 private:
  void CheckIfGameComplete();
  void SetButtonShown(bool shown);
};

}  // namespace rada
