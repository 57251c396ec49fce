#pragma once
// Writes a playable tour of a list of places into a folder: the scene files, a printed picture
// for each station and the start marker, the map picture and a scenario that walks the route.
// It writes inside that folder only, never through a link planted in it.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/newtour/Places.h"
#include "host/newtour/TourMap.h"

namespace rada {

// The folder cannot take the tour (not empty, not a folder, a link inside it, a write failed):
// the message names the path and why.
class TourFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WrittenTour {
  std::vector<std::string> files;  // relative to the folder, in the order written
  MapArea area;
  double routeMetres = 0;  // the straight legs from station to station, added up
};

class TourWriter {
 public:
  // The scenario a new tour comes with, in its folder.
  static constexpr const char* kScenarioName = "walk.scenario.json";
  // The start marker's picture name: the start point's printed picture.
  static constexpr const char* kStartMarker = "init";
  // The map picture's asset name.
  static constexpr const char* kMapPicture = "tour-map";
  // The content template of the station at `number` (counted from 1 in route order).
  static std::string GuideName(size_t number);

  // `source`: the list's file name, which the scene's description names.
  TourWriter(std::vector<Place> places, std::string source);

  // Writes the tour into `folder`, made when missing. A folder that holds anything is refused
  // unless `force`; then the tour's files are written over whatever stands at their names.
  WrittenTour Write(const std::filesystem::path& folder, bool force) const;

 private:
  std::string SceneFile() const;
  std::string TourFragment(double routeMetres) const;
  std::string ArFragment() const;
  std::string MapFragment(const MapArea& area) const;
  std::string CharacterFragment() const;
  std::string Scenario() const;
  // "markers/03-raekoja-plats.png": the picture of station index + 1 in `folder`.
  std::string PictureFile(size_t index, std::string_view folder) const;

  std::vector<Place> places_;
  std::string source_;
};

}  // namespace rada
