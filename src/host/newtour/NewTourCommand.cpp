/*
 * Connects the command line to the tour writer: registers the subcommand with its options and
 * supplies the callback that runs it. Parsing fills a shared argument struct; the callback then
 * reads the list of places, hands it to a TourWriter, writes the folder and prints what to do
 * next. Failures arrive as exceptions and end as a printed message and an exit code.
 */
#include "host/newtour/NewTourCommand.h"

#include <fmt/format.h>

#include <iostream>
#include <memory>
#include <string>

#include "host/cli/Cli.h"
#include "host/newtour/Places.h"
#include "host/newtour/TourWriter.h"
#include "loader/Json.h"

namespace rada {

namespace {

// Filled in while the command line is parsed and read by NewTour afterwards.
struct NewTourArguments {
  std::string folder;
  std::string stations;
  bool force = false;
};

int NewTour(const NewTourArguments& args) {
  try {
    // The list is read before the folder is touched, so a bad list ends the command with nothing
    // written.
    const std::vector<Place> places = ReadPlaces(args.stations);
    const TourWriter writer(places, args.stations);
    const WrittenTour tour = writer.Write(args.folder, args.force);
    const std::filesystem::path scenario = std::filesystem::path(args.folder) / TourWriter::kScenarioName;
    // The count includes the start point. A route of 2345 m prints as 2.3 km.
    std::cout << fmt::format("Wrote a tour of {} stations ({:.1f} km from the first to the last) to {}: {} files.\n",
                             places.size(), tour.routeMetres / 1000, args.folder, tour.files.size());
    std::cout << fmt::format("Print the sheets in {}/print, then play it: rada play --scene {} --scenario {}\n",
                             args.folder, args.folder, scenario.string());
    return kExitCompleted;
  } catch (const json::InputError& e) {
    // Printed as it stands, since the message already begins with the file at fault.
    PrintError(e.what());
  } catch (const TourFolderError& e) {
    PrintError(e.what());
  } catch (const std::exception& e) {
    // Other exceptions carry no context of their own, so the command's name goes in front. This
    // handler stays last, or it would take the more specific errors that derive from
    // std::exception.
    PrintError(std::string("new-tour: ") + e.what());
  }
  return kExitBadInput;
}

}  // namespace

Subcommand AddNewTourCommand(CLI::App& app) {
  // The options bind to the fields of this object by reference and are written during parsing,
  // after this function has returned. The callback's copy of the pointer keeps the object alive
  // until then; a local struct would leave the options dangling.
  auto args = std::make_shared<NewTourArguments>();
  CLI::App* command =
      app.add_subcommand("new-tour", "Write a playable tour of a list of places (CSV or GPX waypoints) into a folder");
  command->add_option("DIR", args->folder, "The folder to write the tour into; made when missing")
      ->type_name("DIR")
      ->required();
  command
      ->add_option("--stations", args->stations,
                   "The places in walking order: a CSV file (name, latitude, longitude, address, text) or a GPX "
                   "file of waypoints; the first is the start point")
      ->type_name("FILE")
      ->required();
  command->add_flag("--force", args->force, "Write into a folder that is not empty, over the files of the same names");
  return Subcommand{command, [args] { return NewTour(*args); }};
}

}  // namespace rada
