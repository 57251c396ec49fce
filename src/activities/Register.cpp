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
#include "platform/media/Animation.h"
#include "platform/media/Audio.h"
#include "platform/scene/ComponentRegistry.h"

namespace rada {

void RegisterActivitiesComponents(ComponentRegistry& r) {
  // A character speaks through the animation player and the audio source on its own object.
  r.Add<DialogueController>("DialogueController").Needs<Animation>().Needs<AudioSource>();
  r.Add<InnerMonologueHandler>("InnerMonologueHandler");
  r.Add<PortalBehaviour>("PortalBehaviour");
  r.Add<DragAndDropGame>("DragAndDropGame");
  r.Add<ConnectPairsGameManager>("ConnectPairsGameManager")
      .Operation<&ConnectPairsGameManager::CheckAnswers>("CheckAnswers");
  r.Add<ShopGameManager>("ShopGameManager").Operation<&ShopGameManager::CheckAnswers>("CheckAnswers");
  r.Add<PuzzlePiece>("PuzzlePiece");
  r.Add<ScreenshotHandler>("ScreenshotHandler").Operation<&ScreenshotHandler::TakeScreenshot>("TakeScreenshot");
  r.Add<SearchItemEnvironment>("SearchItemEnvironment");
  // The bang is its own audio source; the search it starts sits beside it.
  r.Add<ViruTaluController>("ViruTaluController").Needs<AudioSource>().Needs<SearchItemEnvironment>();
  // Both watch, or start, the conversation of the character they sit on.
  r.Add<LibleController>("LibleController").Needs<DialogueController>();
  r.Add<TootsiIsaBehaviour>("TootsiIsaBehaviour").Needs<DialogueController>();
}

}  // namespace rada
