#include "platform/ui/CanvasGroup.h"

namespace rada {

RADA_COMPONENT_IMPL(CanvasGroup)

}  // namespace rada
