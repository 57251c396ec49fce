#pragma once
// The map picture of a new tour, drawn from its places alone (no map tiles): the route, each
// station numbered and named, a scale and north, over the area that holds them all.

#include <cstdint>
#include <vector>

#include "host/newtour/Places.h"

namespace rada {

// An area of the globe, in degrees: the map's corners.
struct MapArea {
  double south = 0, west = 0;  // the bottom-left corner
  double north = 0, east = 0;  // the top-right corner
  double side = 0;             // metres on the ground, the same east-west and north-south
};

// Every place with a margin around it, square on the ground and at least kSmallestSide across,
// so the map window shows the area undistorted.
inline constexpr double kSmallestMapSide = 400;  // metres
MapArea AreaAround(const std::vector<Place>& places);

// The map as a PNG file of size x size pixels, the area's south-west corner at its bottom left.
std::vector<uint8_t> DrawTourMap(const std::vector<Place>& places, const MapArea& area, int size);

}  // namespace rada
