#pragma once
// The printed picture of a station: made up from its name, so each station's differs, and busy
// enough for a camera to find (many corners, varied texture, nothing symmetric).

#include <cstdint>
#include <string_view>
#include <vector>

namespace rada {

// The picture as a PNG file of kMarkerWidth x kMarkerHeight pixels, the same for the same
// `seed` and `caption`. The caption (the station's number and name) stands in a band along its
// bottom edge, so whoever puts up the prints can tell them apart.
inline constexpr int kMarkerWidth = 1200;
inline constexpr int kMarkerHeight = 900;
std::vector<uint8_t> DrawMarkerPicture(std::string_view seed, std::string_view caption);

}  // namespace rada
