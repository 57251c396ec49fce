#pragma once

namespace rada {

class ComponentRegistry;

void RegisterActivitiesComponents(ComponentRegistry& r);

}  // namespace rada
