#include "host/device/Geo.h"

#include "platform/device/LocationService.h"

namespace rada {

double Metres(LatLon a, LatLon b) { return GroundDistanceMeters(a.lat, a.lon, b.lat, b.lon); }

}  // namespace rada
