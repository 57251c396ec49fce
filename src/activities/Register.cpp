#include "activities/Register.h"

#include "activities/DialogueController.h"
#include "activities/InnerMonologueHandler.h"
#include "platform/media/Animation.h"
#include "platform/media/Audio.h"
#include "platform/scene/ComponentRegistry.h"

namespace rada {

void RegisterActivitiesComponents(ComponentRegistry& r) {
  // A character speaks through the animation player and the audio source on its own object.
  r.Add<DialogueController>("DialogueController").Needs<Animation>().Needs<AudioSource>();
  r.Add<InnerMonologueHandler>("InnerMonologueHandler");
}

}  // namespace rada
