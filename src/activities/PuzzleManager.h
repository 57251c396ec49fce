#pragma once
// The board of a drag-and-drop game: a flat screen-space board of draggable pieces, each with a
// text label. Positions on a board are screen pixels (x right, y up from the bottom-left corner of
// the screen; a board's canvas scaler fits its layout to the screen). The game polls
// gameFinished() and removes the board once it is true.

#include <optional>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"

namespace rada {

class PuzzlePiece;

class PuzzleManager : public Component {
 public:
  virtual bool gameFinished() const = 0;
  virtual void SetGameFinished(bool finished) = 0;
  // The piece whose drag was last reported.
  virtual PuzzlePiece* currentlyDragging() const = 0;
  virtual void SetCurrentlyDragging(PuzzlePiece* piece) = 0;
  // Where a piece dropped at `pos` comes to rest, or nothing when the board rejects the drop
  // (the piece then goes back to where it started).
  virtual std::optional<Vec2> CheckIfAnswerSlotted(Vec2 pos, PuzzlePiece& puzzlePiece) = 0;
  // The action of the board's check button.
  virtual void CheckAnswers() = 0;

 protected:
  // Screen pixels per unit of the board's layout: its root's scale across (1 for a board drawn
  // at its own size; a canvas scaler sets it); 1 where that is not a positive number.
  float BoardScale() const;
};

}  // namespace rada
