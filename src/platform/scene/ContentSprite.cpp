/*
 * Holds the macro expansion for ContentSprite, whose fields are in the header.
 */
#include "platform/scene/ContentSprite.h"

namespace rada {

RADA_COMPONENT_IMPL(ContentSprite)

}  // namespace rada
