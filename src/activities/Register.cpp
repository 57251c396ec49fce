/*
 * Enters the activity components in the registry, each under a string equal to its class name, and
 * gives some of them operations that can be found by name. The abstract PuzzleManager has no entry
 * of its own; its two concrete boards do.
 */
#include "activities/Register.h"

#include "activities/ConnectPairsGameManager.h"
#include "activities/DialogueController.h"
#include "activities/DragAndDropGame.h"
#include "activities/InnerMonologueHandler.h"
#include "activities/LibleController.h"
#include "activities/PortalBehaviour.h"
#include "activities/PuzzlePiece.h"
#include "activities/ScreenshotHandler.h"
#include "activities/SearchItemEnvironment.h"
#include "activities/ShopGameManager.h"
#include "activities/TootsiIsaBehaviour.h"
#include "activities/ViruTaluController.h"
#include "platform/scene/ComponentRegistry.h"

namespace rada {

void RegisterActivitiesComponents(ComponentRegistry& r) {
  r.Add<DialogueController>("DialogueController");
  r.Add<InnerMonologueHandler>("InnerMonologueHandler");
  r.Add<PortalBehaviour>("PortalBehaviour");
  r.Add<DragAndDropGame>("DragAndDropGame");
  // The method is a template argument and the name a separate string: renaming the method stops
  // the build here, while a changed string goes unnoticed by the compiler.
  r.Add<ConnectPairsGameManager>("ConnectPairsGameManager")
      .Operation<&ConnectPairsGameManager::CheckAnswers>("CheckAnswers");
  r.Add<ShopGameManager>("ShopGameManager").Operation<&ShopGameManager::CheckAnswers>("CheckAnswers");
  r.Add<PuzzlePiece>("PuzzlePiece");
  r.Add<ScreenshotHandler>("ScreenshotHandler").Operation<&ScreenshotHandler::TakeScreenshot>("TakeScreenshot");
  r.Add<SearchItemEnvironment>("SearchItemEnvironment");
  r.Add<ViruTaluController>("ViruTaluController");
  r.Add<LibleController>("LibleController");
  r.Add<TootsiIsaBehaviour>("TootsiIsaBehaviour");
}

}  // namespace rada
