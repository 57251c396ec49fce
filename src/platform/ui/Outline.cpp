#include "platform/ui/Outline.h"

namespace rada {

RADA_COMPONENT_IMPL(Outline)

}  // namespace rada
