#pragma once
// host/newtour owns `rada new-tour`: reading a list of places (CSV or GPX waypoints) and writing
// a playable tour of them: scene files, printed pictures, a map picture and a scenario.
//
// The list of places a tour is made from, in route order: the first is the start point.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rada {

struct Place {
  std::string name;      // the station's identifier: one line, not empty, unique in the list
  double latitude = 0;   // degrees, -90 .. 90
  double longitude = 0;  // degrees, -180 .. 180
  std::string address;   // may be empty
  std::string text;      // the text shown on arrival; may be empty
  std::string where;     // "FILE:LINE", for messages about the place
};

// Reads a UTF-8 CSV file: a header line naming the columns (name, latitude, longitude and
// optionally address and text, in any order), then one place a line. Fields are separated by
// commas, semicolons or tabs (whichever the header uses) and may be quoted, with "" for a quote
// inside; with semicolons or tabs a decimal comma is read as a point. A bad row throws
// json::InputError "FILE:LINE:COL: field "NAME": what is wrong".
std::vector<Place> ParsePlacesCsv(std::string_view text, const std::string& file);

// The waypoints of a GPX file as places: <name> is the name, <desc> the text.
std::vector<Place> ParsePlacesGpx(std::string_view text, const std::string& file);

// Reads FILE as GPX when its name ends in .gpx (any case) or its text starts with XML, else as
// CSV; checks the list as a whole (at least two places, names unique). Throws json::InputError.
std::vector<Place> ReadPlaces(const std::filesystem::path& file);

}  // namespace rada
