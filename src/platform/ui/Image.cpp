#include "platform/ui/Image.h"

namespace rada {

RADA_COMPONENT_IMPL(Image)

}  // namespace rada
