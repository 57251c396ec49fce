#include "platform/Outline.h"

namespace rada {

RADA_COMPONENT_IMPL(Outline)

}  // namespace rada
