/*
 * Places dropped pieces in slots and judges the full board. A drop first frees the piece's old
 * slot and then looks for a new one; a taken slot leads to the completion check, which stores the
 * wrong slots and shows the button. CheckAnswers compares nothing itself and relies on that stored
 * list.
 */
#include "activities/ConnectPairsGameManager.h"

#include <fmt/format.h>

#include "platform/scene/Scene.h"
#include "platform/ui/Outline.h"

namespace rada {

RADA_COMPONENT_IMPL(ConnectPairsGameManager)

namespace {

const Vec4 kBlack(0, 0, 0, 1);
const Vec4 kRed(1, 0, 0, 1);

void Mark(const ConnectPairsGameManager::Slot& slot, Vec4 colour) {
  GameObject* o = slot.transform.get();
  if (o == nullptr) return;
  if (auto* outline = o->GetComponent<Outline>()) outline->effectColor = colour;
}

}  // namespace

void ConnectPairsGameManager::Start() {
  SetButtonShown(false);
  _gameFinished = false;
}

void ConnectPairsGameManager::SetButtonShown(bool shown) {
  if (GameObject* b = _checkAnswersButton.get()) b->SetActive(shown);
}

std::optional<Vec2> ConnectPairsGameManager::CheckIfAnswerSlotted(Vec2 pos, PuzzlePiece& puzzlePiece) {
  for (Slot& slot : _slots) {
    if (slot.occupiedBy != &puzzlePiece) continue;
    // Freed before the search, so the piece can land in its old slot again, and any red mark goes
    // with it.
    Mark(slot, kBlack);
    slot.occupiedBy = nullptr;
    break;
  }
  for (size_t i = 0; i < _slots.size(); ++i) {
    Slot& slot = _slots[i];
    GameObject* place = slot.transform.get();
    if (slot.occupiedBy || place == nullptr) continue;
    const Vec3 p = place->transform().position();
    const Vec2 at(p.x, p.y);
    // The first free slot in range wins, not the nearest: at scale 1, a slot 90 away beats a later
    // one 10 away. At scale 0.5 a distance of exactly 100 is already too far.
    if (!(glm::length(at - pos) < kSnapDistance * BoardScale())) continue;
    slot.occupiedBy = &puzzlePiece;
    scene().trace().Log(fmt::format("piece «{}» → slot {}", puzzlePiece._label, i + 1));
    CheckIfGameComplete();
    return at;
  }
  scene().trace().Log(fmt::format("piece «{}» → back", puzzlePiece._label));
  SetButtonShown(false);
  return std::nullopt;
}

void ConnectPairsGameManager::CheckIfGameComplete() {
  std::vector<Slot> wrong;
  for (const Slot& slot : _slots) {
    const PuzzlePiece* piece = slot.occupiedBy.get();
    if (piece == nullptr) {
      // One empty slot ends the check and leaves the previous wrong list as it was.
      SetButtonShown(false);
      return;
    }
    if (piece->_label != slot.correctAnswer) wrong.push_back(slot);
  }
  _wrongAnswers = std::move(wrong);
  SetButtonShown(true);
}

void ConnectPairsGameManager::CheckAnswers() {
  if (_wrongAnswers.empty()) {
    scene().trace().Log("check: right");
    _gameFinished = true;
    return;
  }
  // The list holds copies of the slots, but they refer to the same objects, so the board's own
  // outlines turn red.
  for (const Slot& slot : _wrongAnswers) Mark(slot, kRed);
  SetButtonShown(false);
  const size_t n = _wrongAnswers.size();
  scene().trace().Log(fmt::format("check: wrong, {} slot{}", n, n == 1 ? "" : "s"));
}

}  // namespace rada
