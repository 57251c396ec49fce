#include "activities/Register.h"

#include "activities/InnerMonologueHandler.h"
#include "activities/ScreenshotHandler.h"
#include "activities/SearchItemEnvironment.h"
#include "activities/ViruTaluController.h"
#include "platform/scene/ComponentRegistry.h"

namespace rada {

void RegisterActivitiesComponents(ComponentRegistry& r) {
  r.Add<InnerMonologueHandler>("InnerMonologueHandler");
  r.Add<ScreenshotHandler>("ScreenshotHandler").Operation<&ScreenshotHandler::TakeScreenshot>("TakeScreenshot");
  r.Add<SearchItemEnvironment>("SearchItemEnvironment");
  r.Add<ViruTaluController>("ViruTaluController");
}

}  // namespace rada
