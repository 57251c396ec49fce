#include "platform/ui/Text.h"

namespace rada {

RADA_COMPONENT_IMPL(Text)

}  // namespace rada
