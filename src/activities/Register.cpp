#include "activities/Register.h"

#include "activities/ConnectPairsGameManager.h"
#include "activities/DialogueController.h"
#include "activities/DragAndDropGame.h"
#include "activities/InnerMonologueHandler.h"
#include "activities/PortalBehaviour.h"
#include "activities/PuzzlePiece.h"
#include "activities/ShopGameManager.h"
#include "platform/scene/ComponentRegistry.h"

namespace rada {

void RegisterActivitiesComponents(ComponentRegistry& r) {
  r.Add<DialogueController>("DialogueController");
  r.Add<InnerMonologueHandler>("InnerMonologueHandler");
  r.Add<PortalBehaviour>("PortalBehaviour");
  r.Add<DragAndDropGame>("DragAndDropGame");
  r.Add<ConnectPairsGameManager>("ConnectPairsGameManager")
      .Operation<&ConnectPairsGameManager::CheckAnswers>("CheckAnswers");
  r.Add<ShopGameManager>("ShopGameManager").Operation<&ShopGameManager::CheckAnswers>("CheckAnswers");
  r.Add<PuzzlePiece>("PuzzlePiece");
}

}  // namespace rada
