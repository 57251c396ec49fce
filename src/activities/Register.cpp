#include "activities/Register.h"

#include "activities/DialogueController.h"
#include "activities/InnerMonologueHandler.h"
#include "platform/scene/ComponentRegistry.h"

namespace rada {

void RegisterActivitiesComponents(ComponentRegistry& r) {
  r.Add<DialogueController>("DialogueController");
  r.Add<InnerMonologueHandler>("InnerMonologueHandler");
}

}  // namespace rada
