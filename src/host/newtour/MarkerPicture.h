#pragma once
// The printed picture of a station: made up from its name, so each station's differs, and busy
// enough for a camera to find (many corners, varied texture, nothing symmetric).

#include <cstdint>
#include <string_view>
#include <vector>

namespace rada {

// The picture the camera looks for, as a PNG file of kMarkerWidth x kMarkerHeight pixels, the
// same for the same `seed`. It carries no text: pictures that shared a caption's letters would
// look alike to the camera.
inline constexpr int kMarkerWidth = 1200;
inline constexpr int kMarkerHeight = 800;
std::vector<uint8_t> DrawMarkerPicture(std::string_view seed);

// The sheet to print: the same picture with `caption` (the station's number and name) in a band
// under it, so whoever puts up the prints can tell them apart; 120 pixels taller.
std::vector<uint8_t> DrawMarkerPrint(std::string_view seed, std::string_view caption);

}  // namespace rada
