// The readers of a new tour's list of places, as `rada new-tour --stations` reads them: a CSV file,
// and a GPX file's waypoints, by both XML parsers.

#include <nlohmann/json.hpp>
#include <string_view>

#include "host/device/Gpx.h"
#include "host/newtour/Places.h"
#include "loader/Json.h"
#include "tests/fuzz/Fuzz.h"

namespace {

// What a list accepted must hold: every name one line of valid UTF-8 and not empty, which the
// tour's scene files are written from (the JSON writer throws on bytes that are not UTF-8).
void Check(const std::vector<rada::Place>& places) {
  for (const rada::Place& p : places) {
    if (p.name.empty()) __builtin_trap();
    (void)nlohmann::json(p.name).dump();
    (void)nlohmann::json(p.address).dump();
    (void)nlohmann::json(p.text).dump();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    Check(rada::ParsePlacesCsv(text, "fuzz.csv"));
  } catch (const rada::json::InputError&) {
  }
  try {
    Check(rada::ParsePlacesGpx(text, "fuzz.gpx"));
  } catch (const rada::json::InputError&) {
  }
  for (const rada::GpxReader* reader : {&rada::GpxReader::Pugixml(), &rada::GpxReader::Rapidxml()}) {
    try {
      (void)rada::ParseGpxWaypoints(text, "fuzz.gpx", *reader);
    } catch (const rada::json::InputError&) {
    }
  }
  return 0;
}
