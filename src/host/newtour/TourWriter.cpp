/*
 * Turns a route of places into a folder that can be played: JSON fragments, marker pictures and
 * their printable sheets, a map picture and a scenario that walks the route. Write checks the
 * names and the folder before it creates anything, then works out the route length and map area,
 * which the fragment builders and the map drawing share. The builders only return text; one local
 * function in Write stores each file and records its name. The files refer to each other by name:
 * a station's identifier names its location and its pictures, and GuideName links the station
 * table, the guide templates and the scenario. The first place is the start point, with a fixed
 * marker name and no guide, so many loops begin at index 1.
 */
#include "host/newtour/TourWriter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

#include "host/device/Geo.h"
#include "host/newtour/MarkerPicture.h"
#include "host/newtour/TourTemplates.h"
#include "platform/device/Storage.h"
#include "platform/device/WholeFile.h"
#include "tour/Location.h"

namespace rada {

namespace {

namespace fs = std::filesystem;

// Side of the square map picture. DrawTourMap sizes the route, discs and lettering in thousandths
// of this, so changing it alters sharpness and not the layout. For the smallest area, 400 m
// across, it gives 1024 / 400 = 2.56 pixels a metre.
constexpr int kMapPixels = 1024;
// The pace the end screen's walking target and the scenario's walk assume: an unhurried walk,
// metres per second.
constexpr double kPace = 1.4;
// How wide the pictures are printed, metres: across an A3 sheet, caption and margins included.
// A camera finds a print of this size from 0.3 to 1.5 m away, turned up to 45 degrees; one as
// wide as an A4 sheet (21 cm) only to about 1 m.
constexpr double kPrintedWidth = 0.36;
// Seconds a guide's line stays in its bubble.
constexpr double kLineSeconds = 4;

// A JSON string: the text quoted, with what JSON needs escaped; the text is valid UTF-8.
std::string Q(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

// Degrees as written in the files: as many digits as the list gave, up to a tenth of a
// millimetre's worth.
std::string Degrees(double d) { return fmt::format("{}", std::round(d * 1e7) / 1e7); }

// The name the HUD shows: the identifier with underscores as blanks.
std::string Shown(std::string name) {
  // Works on its own copy, so the identifier in the list keeps its underscores: "Vana_kirik" is
  // shown as "Vana kirik". Use the result only for text people read; locations, assets and the
  // scenario's log lines need the name unchanged.
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

// A place named as one of the demo village's stations would take that station's roles (start
// the clock, place its content on a surface, ...); these fields give it none, so every station
// of a new tour plays alike and its walk holds. Empty for any other name.
std::string WithoutBuiltInRoles(const std::string& name) {
  // The roles follow from the name alone, so the lookup is repeated for each station, and only a
  // role that is really set produces a field. An ordinary name leaves the string empty and its
  // table entry without extra lines.
  const StationRoles roles = BuiltInRoles(LocationSelection(name));
  std::string fields;
  // Each field brings its own comma and line break in front, because TourFragment puts this string
  // directly after the flavorText value. The 18 blanks line it up with the other fields of the
  // location.
  if (roles.startsClock) fields += ",\n                  \"startsClock\": false";
  // Placement is a choice among several values and not a switch, so it is compared with Marker and
  // anything else is set back to it.
  if (roles.placement != ContentPlacement::Marker) fields += ",\n                  \"placement\": \"Marker\"";
  if (roles.setsHaste) fields += ",\n                  \"setsHaste\": false";
  if (roles.monologueAudioOnly) fields += ",\n                  \"monologueAudioOnly\": false";
  return fields;
}

// A file name's part made of a place's name: ASCII letters and digits, Estonian and other
// Latin letters without their marks, everything else a hyphen; never a path.
std::string Slug(std::string_view name) {
  // Matching is byte by byte against these precomposed letters, each two bytes in UTF-8. A letter
  // spelled as a base letter plus a combining mark is not found here: the base letter is kept and
  // the mark counts as a character outside the table, giving a hyphen.
  static constexpr std::pair<std::string_view, char> kLetters[] = {
      {"ä", 'a'}, {"Ä", 'a'}, {"õ", 'o'}, {"Õ", 'o'}, {"ö", 'o'}, {"Ö", 'o'}, {"ü", 'u'}, {"Ü", 'u'},
      {"š", 's'}, {"Š", 's'}, {"ž", 'z'}, {"Ž", 'z'}, {"å", 'a'}, {"é", 'e'}, {"è", 'e'}, {"ø", 'o'},
  };
  std::string out;
  // The limit counts characters of the result, not bytes of the name. Each pass adds at most one,
  // so the result never exceeds 40, and each branch moves i forward, so the loop ends.
  for (size_t i = 0; i < name.size() && out.size() < 40;) {
    // The cast comes first because isalnum and tolower are undefined for negative values, which
    // bytes of a UTF-8 letter are where char is signed. The test below 0x80 also keeps a locale
    // from accepting such a byte as a letter.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80 && std::isalnum(c) != 0) {
      out += static_cast<char>(std::tolower(c));
      ++i;
      continue;
    }
    char letter = 0;
    for (const auto& [utf8, ascii] : kLetters) {
      // substr on a string_view copies nothing, and starts_with is simply false when fewer bytes
      // are left than the letter needs, so a name cut off in the middle of a character is not read
      // past its end.
      if (name.substr(i).starts_with(utf8)) {
        letter = ascii;
        // Steps over the whole letter, both bytes; moving by one would leave its second byte to be
        // taken for another character and add a hyphen.
        i += utf8.size();
        break;
      }
    }
    // The break above leaves only the inner loop, so letter also serves as the sign that a match
    // was found; zero is not among the table's values.
    if (letter != 0) {
      out += letter;
      continue;
    }
    // A hyphen is added only after something that is not a hyphen, so the result never starts with
    // one and a run of other characters gives a single one: "Vana Turg, 5" becomes "vana-turg-5".
    if (!out.empty() && out.back() != '-') out += '-';
    // Moves past the lead byte; the loop after it skips continuation bytes (10xxxxxx), so a
    // character of three bytes is handled once and not three times.
    ++i;
    while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) ++i;
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  // A name with no usable letter or digit, such as one in Cyrillic, still needs a file name.
  // Results need not be unique: "Kõrts" and "Korts" both give "korts", and it is the number
  // PictureFile puts in front that keeps the files apart.
  return out.empty() ? "paik" : out;
}

// True only for a folder that could be read and holds nothing. Write asks this before it agrees to
// use an existing folder without --force.
bool IsEmptyFolder(const fs::path& p) {
  std::error_code ec;
  // When opening fails, the iterator equals the end iterator just as for an empty folder, so ec
  // has to be tested too. The comparison stands on the left because it is what sets ec; a folder
  // that cannot be listed then counts as not empty.
  return fs::directory_iterator(p, ec) == fs::directory_iterator() && !ec;
}

// A folder of the tour, made when missing; one that is a link or a file is refused, so nothing
// is written through it to somewhere else.
void MakeFolder(const fs::path& p) {
  std::error_code ec;
  // symlink_status describes the link itself, where status would describe its target and hide that
  // there is a link. A missing path is no trouble here: it is neither a link nor existing, so
  // control goes on to the creation below.
  const fs::file_status s = fs::symlink_status(p, ec);
  if (fs::is_symlink(s)) {
    throw TourFolderError(p.string() + " is a link; rada new-tour writes only into folders of the tour itself");
  }
  if (fs::exists(s) && !fs::is_directory(s)) throw TourFolderError(p.string() + " is not a folder");
  // An existing folder is accepted as it is, with its contents; whether they may be written over
  // was decided in Write.
  if (fs::exists(s)) return;
  // create_directories also makes missing parents. It returns false without an error when there
  // was nothing left to create, so false alone is no failure and ec has to be set as well.
  if (!fs::create_directories(p, ec) && ec)
    throw TourFolderError("cannot make the folder " + p.string() + ": " + ec.message());
}

}  // namespace

// Takes the station's number as people count it, so callers pass index + 1, and as the start point
// has no guide the first one is "Giid 2". The same string is the prefab in tour.json, the
// template's name in characters.json and part of the log lines the scenario waits for; build it
// only here.
std::string TourWriter::GuideName(size_t number) { return "Giid " + std::to_string(number); }

// The list must hold at least one place, since the builders read the first without checking;
// ReadPlaces promises two. The source is kept only to be named in the comment at the top of
// scene.json.
TourWriter::TourWriter(std::vector<Place> places, std::string source)
    : places_(std::move(places)), source_(std::move(source)) {}

// The path is relative to the tour's folder, with a forward slash, and serves both as the file
// Write creates and as the reference in ar.json, so the two cannot drift apart. The index counts
// from zero and the number in the name from one: index 1 with the name "Vana_kirik" in "markers"
// gives "markers/02-vana-kirik.png". The start has a fixed name whatever the place is called.
std::string TourWriter::PictureFile(size_t index, std::string_view folder) const {
  if (index == 0) return fmt::format("{}/01-start.png", folder);
  return fmt::format("{}/{:02}-{}.png", folder, index + 1, Slug(places_[index].name));
}

// Names and the target folder are checked before anything is made, so a tour refused there leaves
// the disk untouched. A failure later on throws and leaves the files written up to then in place.
// The result lists the files in the order they were written, along with the route length and the
// map area.
WrittenTour TourWriter::Write(const fs::path& folder, bool force) const {
  // A station's picture is an asset named as the station, beside the start marker's and the map's.
  for (size_t i = 1; i < places_.size(); ++i) {
    // The start point is left out of this check because its picture goes by kStartMarker and never
    // by the place's name. For any other station an equal name would put two different pictures
    // under one asset name in the merged scene.
    if (places_[i].name == kStartMarker || places_[i].name == kMapPicture) {
      throw TourFolderError(places_[i].where + ": a station cannot be called \"" + places_[i].name +
                            "\": that is the name of the " +
                            (places_[i].name == kStartMarker ? "start marker" : "map") + "'s picture");
    }
  }
  std::error_code ec;
  // status follows links, so a link to a folder passes this test and the next one; MakeFolder then
  // refuses it with a message of its own.
  const fs::file_status status = fs::status(folder, ec);
  if (fs::exists(status) && !fs::is_directory(status)) throw TourFolderError(folder.string() + " is not a folder");
  // The order of the tests matters: the folder is listed only when it exists and --force was not
  // given. With --force nothing is deleted: files of the same name are replaced, and whatever else
  // is there stays, including pictures of stations that have since been renamed.
  if (fs::exists(status) && !force && !IsEmptyFolder(folder)) {
    throw TourFolderError(folder.string() + " is not empty; give --force to write the new tour over what is in it");
  }
  // The tour's folder goes first, on its own. Making "markers" would create it along the way, but
  // MakeFolder looks for a link only at the path it is given.
  MakeFolder(folder);
  MakeFolder(folder / "markers");
  MakeFolder(folder / "print");
  MakeFolder(folder / "map");

  WrittenTour written;
  // Adds the legs between neighbours, one fewer than there are places. These are straight lines,
  // so the streets actually walked may be longer.
  for (size_t i = 1; i < places_.size(); ++i) {
    written.routeMetres +=
        Metres({places_[i - 1].latitude, places_[i - 1].longitude}, {places_[i].latitude, places_[i].longitude});
  }
  // Computed once and used twice, for the corners in map.json and for drawing map.png. The
  // player's marker is placed by those corners, so both must come from the same area.
  written.area = AreaAround(places_);

  // The single way files reach the disk. Storage errors become TourFolderError, the type the
  // checks above throw, so a caller has one kind of failure to handle for the folder.
  auto write = [&](const std::string& name, std::string_view bytes) {
    try {
      // A link planted at the name is replaced, not written through.
      WriteWholeFile((folder / name).string(), bytes, WholeFileOptions{.replace = true, .syncFolder = false});
    } catch (const StorageError& e) {
      throw TourFolderError(e.what());
    }
    // Reached only when the write succeeded, so the list never names a file that failed.
    written.files.push_back(name);
  };
  // The text files come first and the pictures last. A tour of n places ends up with 2n + 8 files:
  // seven of text, the map picture and two pictures a place, so 18 for five places.
  write("scene.json", SceneFile());
  write("tour.json", TourFragment(written.routeMetres));
  write("hud.json", kHudFragment);
  write("ar.json", ArFragment());
  write("map.json", MapFragment(written.area));
  write("characters.json", CharacterFragment());
  write(kScenarioName, Scenario());
  for (size_t i = 0; i < places_.size(); ++i) {
    // The seed is also the name under which ar.json lists the picture. Both drawings below get the
    // same one, which ties the printed sheet to the picture the detector looks for.
    const std::string seed = i == 0 ? kStartMarker : places_[i].name;
    // The number is the one in the file's name and on the map's disc, so a printed sheet can be
    // matched to its station: "Start: Raekoja plats", then "2. Vana kirik".
    const std::string caption =
        i == 0 ? "Start: " + Shown(places_[0].name) : fmt::format("{}. {}", i + 1, Shown(places_[i].name));
    write(PictureFile(i, "markers"), BytesOf(DrawMarkerPicture(seed)));
    write(PictureFile(i, "print"), BytesOf(DrawMarkerPrint(seed, caption)));
  }
  write("map/map.png", BytesOf(DrawTourMap(places_, written.area, kMapPixels)));
  return written;
}

// Only the last part of the source path goes into the comment, not the folders of the machine the
// tour was made on. The include list must name the same files Write creates, and its order is
// significant, as the text itself explains. The number of stations in the description counts the
// start point.
std::string TourWriter::SceneFile() const {
  return fmt::format(
      R"j(// A walking tour made by `rada new-tour` from {source}. Each part keeps its objects in a file of
// its own; they are merged in this order, which is the scene order (the AR object comes first,
// so marker detection is ready before the game controller's first navigation step).
//   ar.json          the AR object, the AR session and the printed pictures (markers/)
//   tour.json        the game controller with the station table, and the end screen
//   hud.json         the HUD canvas
//   map.json         the map window with the map picture (map/map.png)
//   characters.json  each station's content: a guide with one line
{{
  "description": {description},
  "include": ["ar.json", "tour.json", "hud.json", "map.json", "characters.json"]
}}
)j",
      fmt::arg("source", fs::path(source_).filename().string()),
      fmt::arg("description", Q(fmt::format("A walk of {} stations from {} to {}", places_.size(),
                                            Shown(places_.front().name), Shown(places_.back().name)))));
}

// Builds the station table row by row and then sets it into a fixed frame. Text handed to
// fmt::format as an argument is not searched for braces again, so finished JSON can be inserted as
// it is, while the frame's own braces are doubled.
std::string TourWriter::TourFragment(double routeMetres) const {
  std::string table;
  for (size_t i = 0; i < places_.size(); ++i) {
    const Place& p = places_[i];
    // A text from the list wins; otherwise the start gets a welcome and other stations an arrival
    // line with a request to find the picture. The line break in it is a real one, which Q turns
    // into the \n escape that a JSON string requires.
    const std::string text = !p.text.empty() ? p.text
                             : i == 0        ? "Tere tulemast! Suuna kaamera stendil olevale pildile ja mäng algab."
                                      : "Oled kohal: " + Shown(p.name) + ".\nOtsi üles pilt ja suuna kaamera sellele.";
    // The start has no guide, so its prefab is null. That literal does not pass through
    // fmt::format and has single braces; the other one does and has them doubled.
    const std::string content =
        i == 0 ? R"j({"prefab": null})j"
               : fmt::format(R"j({{"prefab": {}, "positionOffset": [0, -1.5, 3.0], "rotationOffset": [0, 180, 0]}})j",
                             Q(GuideName(i + 1)));
    // The shown name goes unquoted into a // comment, which works only because a place's name is a
    // single line; a line break would spill the rest into the JSON. The image is the sprite asset
    // of that name in ar.json, with kStartMarker for the start. Every row but the last ends in a
    // comma, as JSON allows none before the closing bracket.
    table += fmt::format(
        R"j(              {{
                // {comment}
                "location": {{
                  "locationSelection": {id},
                  "coordinates": [[{lat}, {lon}]],
                  "address": {address},
                  "image": {image},
                  "flavorText": {text}{roles}
                }},
                "arObject": {content}
              }}{comma}
)j",
        fmt::arg("comment", i == 0 ? "1. " + Shown(p.name) + ": the start point, where the start marker is put up"
                                   : fmt::format("{}. {}", i + 1, Shown(p.name))),
        fmt::arg("id", Q(p.name)), fmt::arg("lat", Degrees(p.latitude)), fmt::arg("lon", Degrees(p.longitude)),
        fmt::arg("address", Q(p.address)), fmt::arg("image", Q(i == 0 ? std::string(kStartMarker) : p.name)),
        fmt::arg("text", Q(text)), fmt::arg("roles", WithoutBuiltInRoles(p.name)), fmt::arg("content", content),
        fmt::arg("comma", i + 1 < places_.size() ? "," : ""));
  }
  // The end screen rates the walk against the time the straight legs take at an unhurried pace
  // (all its points up to that, none at twice it) and the time at the stations; `rada calibrate`
  // suggests better ranges once the tour is played.
  const int walk = static_cast<int>(std::lround(routeMetres / kPace));
  // The start point is not counted, since it has no guide to spend time with. Five places make
  // four stations, so the time at stations is rated between 2 * 4 = 8 and 30 * 4 = 120 seconds.
  const int stations = static_cast<int>(places_.size()) - 1;
  // For a route of 1400 m the walk is 1400 / 1.4 = 1000 s, so walkMin is 1000 and walkMax 2 * 1000
  // + 60 = 2060. The extra minute keeps the two apart even when the route is so short that the
  // walk rounds to zero. In the frame, _endScreenPrefab has to match the template's name, and the
  // Result, Distance and ResultSlider fields the names of its children.
  return fmt::format(
      R"j(// The game controller: the station table (the route, in walking order), the navigation, the
// timer, the save store and the photo taker; and the end screen, which rates the time walking
// and at the stations.
{{
  "assets": [
    {{"name": "Fanfaar", "kind": "audio", "length": 3.0}}
  ],
  "objects": [
    {{
      "name": "GameController",
      "tag": "GameController",
      "components": [
        {{
          "type": "GameEventHandler",
          "fields": {{
            "_endScreenPrefab": "EndScreen",
            "_locationMap": [
{table}            ]
          }}
        }},
        {{"type": "LocationNavigationHandler", "fields": {{"_compass": "Compass"}}}},
        {{"type": "Timer"}},
        {{"type": "Store"}},
        {{"type": "InnerMonologueHandler", "enabled": false, "fields": {{"_monologues": []}}}},
        {{"type": "AudioSource"}},
        {{"type": "ScreenshotHandler", "fields": {{"_UI": {{"object": "Canvas", "component": "UIController"}}}}}}
      ]
    }}
  ],
  "templates": [
    {{
      "name": "EndScreen",
      "position": [540, 1170, 0],
      "components": [
        {{"type": "RectTransform", "fields": {{"size": [1080, 2340]}}}},
        {{"type": "Image", "fields": {{"color": "#FFFFFFFF"}}}},
        {{
          "type": "EndScreenController",
          "fields": {{
            "_resultText": "Result",
            "_distanceText": "Distance",
            "_resultSlider": "ResultSlider",
            "_animations": [],
            "_durationTargets": [
              {{"action": "NavigatingSlow", "isPositive": false, "totalPoints": 80, "minTime": {walkMin}, "maxTime": {walkMax}}},
              {{"action": "AtLocation", "isPositive": true, "totalPoints": 60, "minTime": {stayMin}, "maxTime": {stayMax}}}
            ],
            "_basePoints": 30
          }}
        }},
        {{"type": "AudioSource", "fields": {{"clip": "Fanfaar"}}}}
      ],
      "children": [
        {{"name": "Title", "position": [0, 600, 0], "components": [
          {{"type": "RectTransform", "fields": {{"size": [900, 110]}}}},
          {{"type": "Text", "fields": {{"text": "Mäng on läbi!", "fontSize": 40}}}}
        ]}},
        {{"name": "Result", "position": [0, 330, 0], "components": [
          {{"type": "RectTransform", "fields": {{"size": [900, 330]}}}},
          {{"type": "Text", "fields": {{"text": "", "fontSize": 36}}}}
        ]}},
        {{"name": "Distance", "position": [0, 110, 0], "components": [
          {{"type": "RectTransform", "fields": {{"size": [900, 80]}}}},
          {{"type": "Text", "fields": {{"text": "", "fontSize": 28}}}}
        ]}},
        {{"name": "ResultSlider", "position": [0, -20, 0], "components": [
          {{"type": "RectTransform", "fields": {{"size": [800, 60]}}}},
          {{"type": "Slider", "fields": {{"minValue": 0, "maxValue": 100, "value": 0}}}}
        ]}}
      ]
    }}
  ]
}}
)j",
      fmt::arg("table", table), fmt::arg("walkMin", walk), fmt::arg("walkMax", 2 * walk + 60),
      fmt::arg("stayMin", 2 * stations), fmt::arg("stayMax", 30 * stations));
}

// Declares two assets for each place under one name, told apart by kind: the "text" one is the
// bare marker for the detector, the "sprite" one the printed sheet for the HUD. The name must
// equal the station's identifier, or for the start kStartMarker, as the station table and the
// scenario's picture steps use it.
std::string TourWriter::ArFragment() const {
  std::string assets = fmt::format(R"j(    {{"name": {0}, "kind": "text", "file": {1}}},
    {{"name": {0}, "kind": "sprite", "file": {2}}})j",
                                   Q(kStartMarker), Q(PictureFile(0, "markers")), Q(PictureFile(0, "print")));
  // The name is used twice: _imageAsBytes refers to the asset and _name is what a detected picture
  // is called. The width is that of the printed sheet in metres; if kPrintedWidth changes, the "36
  // cm" in the comment text below has to be changed by hand.
  std::string images = fmt::format(R"j(            {{"_imageAsBytes": {0}, "_name": {0}, "_physicalWidth": {1}}})j",
                                   Q(kStartMarker), kPrintedWidth);
  // The start's entries are already in both strings, so each further one begins with a comma and a
  // line break. That leaves no comma after the last, however many places there are.
  for (size_t i = 1; i < places_.size(); ++i) {
    // Q adds the quotation marks, so the placeholders below stand without any; putting them in the
    // format as well would quote the values twice.
    const std::string name = Q(places_[i].name), file = Q(PictureFile(i, "markers")),
                      print = Q(PictureFile(i, "print"));
    assets += fmt::format(
        ",\n    {{\"name\": {0}, \"kind\": \"text\", \"file\": {1}}},\n"
        "    {{\"name\": {0}, \"kind\": \"sprite\", \"file\": {2}}}",
        name, file, print);
    images += fmt::format(",\n            {{\"_imageAsBytes\": {0}, \"_name\": {0}, \"_physicalWidth\": {1}}}", name,
                          kPrintedWidth);
  }
  return fmt::format(
      R"j(// The AR side: the AR object (tag "AR") with marker detection, the plane spawner and the AR
// object manager; the session template; the offset tuning panel; and the pictures the camera looks
// for, one per station, named as the station (markers/*.png: "text" assets, the detector's). The
// sheets to print, 36 cm wide, are print/*.png: the same pictures with a caption under them, which
// the HUD shows as the next station's picture (the "sprite" assets).
{{
  "assets": [
{assets}
  ],
  "objects": [
    {{
      "name": "AR",
      "tag": "AR",
      "components": [
        {{"type": "ARPrefabManager", "fields": {{
          "_store": {{"object": "GameController", "component": "Store"}},
          "_debugger": "OffsetTuning",
          "_arSceneManagerPrefab": "AR Session"
        }}}},
        {{"type": "ImageDetection", "fields": {{
          "_gameEventHandler": {{"object": "GameController", "component": "GameEventHandler"}},
          "_locationInfoCanvas": "Canvas/Location/LocationInfo"
        }}}},
        {{"type": "ARImageDetectionManager", "fields": {{"_followComponentLifecycle": true, "_images": [
{images}
        ]}}}},
        {{"type": "SpawnPrefabOnPlane", "enabled": false, "fields": {{
          "_UI": {{"object": "Canvas", "component": "UIController"}}
        }}}},
        {{"type": "ARPlaneManager", "enabled": false}}
      ]
    }},
    {{
      "name": "OffsetTuning",
      "components": [{{"type": "Debugger", "fields": {{
        "_xPosOffset": "OffsetTuning/X asukoht", "_yPosOffset": "OffsetTuning/Y asukoht",
        "_zPosOffset": "OffsetTuning/Z asukoht", "_xRotOffset": "OffsetTuning/X pööre",
        "_yRotOffset": "OffsetTuning/Y pööre", "_zRotOffset": "OffsetTuning/Z pööre"
      }}}}],
      "children": [
        {{"name": "X asukoht", "components": [{{"type": "Text"}}]}},
        {{"name": "Y asukoht", "components": [{{"type": "Text"}}]}},
        {{"name": "Z asukoht", "components": [{{"type": "Text"}}]}},
        {{"name": "X pööre", "components": [{{"type": "Text"}}]}},
        {{"name": "Y pööre", "components": [{{"type": "Text"}}]}},
        {{"name": "Z pööre", "components": [{{"type": "Text"}}]}}
      ]
    }}
  ],
  "templates": [
    {{
      // The session object: the session manager on the root, the AR camera on child 0 with the
      // player's body, which walks into portals.
      "name": "AR Session",
      "tag": "ARSession",
      "components": [{{"type": "ARSession"}}],
      "children": [
        {{"name": "AR Camera", "components": [
          {{"type": "Camera", "fields": {{"pixelWidth": 1080, "pixelHeight": 2340, "fieldOfView": 60}}}},
          {{"type": "BoxCollider", "fields": {{"size": [0.4, 0.4, 0.4], "isTrigger": true}}}}
        ]}}
      ]
    }}
  ]
}}
)j",
      fmt::arg("assets", assets), fmt::arg("images", images));
}

// Places the picture in the world: the two corner pairs, latitude first, are those of the area
// map.png was drawn for. TourMap is 1000 by 1000 because the picture is square; another ratio
// would stretch it and shift the player's marker against the streets. The window is only 600 high,
// so not all of the map fits in it at once. The name MapWindow is what hud.json's _mapWrapper
// refers to.
std::string TourWriter::MapFragment(const MapArea& area) const {
  return fmt::format(
      R"j(// The map window: a pinch- and wheel-zoomable view of map/map.png, drawn from the stations by
// `rada new-tour` ({side:.0f} m across), with the player's marker on it. The corners below are the
// picture's; a map of your own (a drawing, a tourist map) goes in its place with its own corners.
// The compass panel's "Kaart" button opens the window.
{{
  "assets": [
    {{"name": {mapName}, "kind": "sprite", "file": "map/map.png"}}
  ],
  "objects": [
    {{
      "name": "MapCanvas",
      "children": [
        {{
          "name": "MapWindow",
          "active": false,
          "position": [540, 1250, 0],
          "components": [
            {{"type": "RectTransform", "fields": {{"size": [1000, 600]}}}},
            {{"type": "MapController", "fields": {{
              "content": {{"object": "MapCanvas/MapWindow/TourMap", "component": "RectTransform"}},
              "_minZoom": 1,
              "_maxZoom": 6,
              "_zoomLerpSpeed": 8
            }}}}
          ],
          "children": [
            {{
              "name": "TourMap",
              "components": [
                {{"type": "RectTransform", "fields": {{"size": [1000, 1000]}}}},
                {{"type": "Image", "fields": {{"sprite": {mapName}}}}},
                {{"type": "UserPositionController", "fields": {{
                  "_playerPosMarker": "PlayerMarker",
                  "_compass": {{"object": "Canvas/Compass", "component": "CompassBehaviour"}},
                  "_leftBottomCoordinates": [{south}, {west}],
                  "_rightTopCoordinates": [{north}, {east}]
                }}}}
              ],
              "children": [
                {{"name": "PlayerMarker", "active": false, "components": [
                  {{"type": "RectTransform", "fields": {{"size": [28, 28]}}}},
                  {{"type": "Image", "fields": {{"color": "#1E64DCFF"}}}}
                ]}}
              ]
            }},
            {{
              "name": "CloseMapButton",
              "position": [380, 250, 0],
              "components": [
                {{"type": "RectTransform", "fields": {{"size": [240, 80]}}}},
                {{"type": "Button", "fields": {{"onClick": ["Canvas/UIController.ToggleMapWrapper(false)"]}}}},
                {{"type": "Text", "fields": {{"text": "Sulge kaart", "fontSize": 28}}}}
              ]
            }}
          ]
        }}
      ]
    }}
  ]
}}
)j",
      fmt::arg("mapName", Q(kMapPicture)), fmt::arg("side", area.side), fmt::arg("south", Degrees(area.south)),
      fmt::arg("west", Degrees(area.west)), fmt::arg("north", Degrees(area.north)),
      fmt::arg("east", Degrees(area.east)));
}

// Writes one guide template for each station after the start, named by GuideName so that the
// prefab in tour.json finds it. With only a start point the list stays empty, which is still valid
// JSON.
std::string TourWriter::CharacterFragment() const {
  std::string templates;
  for (size_t i = 1; i < places_.size(); ++i) {
    const std::string line = "Tere! Siin on " + Shown(places_[i].name) + ".";
    // Within a template _speechBubble names the child "Mull", and the three animation fields name
    // the assets declared in the frame below; change either side only together with the other. The
    // station's name appears plain in the comment and, as part of the spoken line, quoted by Q.
    templates += fmt::format(R"j(    {{
      // {number}. {station}
      "name": {name},
      "components": [
        {{"type": "Animation", "fields": {{"playAutomatically": false}}}},
        {{"type": "AudioSource"}},
        {{"type": "DialogueController", "fields": {{"_speechBubble": "Mull", "_idleAnimation": "Giid_ootel", "_idleConversationAnimation": "Giid_kuulab", "_talkingAnimation": "Giid_räägib", "_dialogues": [
          {{"text": {line}, "duration": {seconds}}}
        ]}}}},
        {{"type": "CharacterOrientationController"}},
        {{"type": "ContentSprite", "fields": {{"height": 1.7, "label": "Giid"}}}}
      ],
      "children": [{{"name": "Mull", "position": [0, 1.9, 0], "components": [{{"type": "CanvasGroup", "fields": {{"alpha": 0}}}}],
                    "children": [{{"name": "Tekst", "components": [{{"type": "Text", "fields": {{"fontSize": 28}}}}]}}]}}]
    }}{comma}
)j",
                             fmt::arg("number", i + 1), fmt::arg("station", Shown(places_[i].name)),
                             fmt::arg("name", Q(GuideName(i + 1))), fmt::arg("line", Q(line)),
                             fmt::arg("seconds", kLineSeconds), fmt::arg("comma", i + 1 < places_.size() ? "," : ""));
  }
  // The three animations are declared once and shared by all the guides. Each template ends in a
  // line break of its own, so the closing bracket follows the placeholder directly.
  return fmt::format(
      R"j(// Each station's content: a guide who stands before the player when the station's picture is
// seen, and says one line once the camera points at him; then the station is done. The station
// table in tour.json names these templates ("Giid 2" is the content of station 2). Give a guide
// more lines, a voice (an "audio" asset and "audioClip"), a picture of his own ("sprite" of his
// ContentSprite), or put other content in the station table in his place.
{{
  "assets": [
    {{"name": "Giid_ootel", "kind": "animation", "length": 2.0, "wrapMode": "Loop"}},
    {{"name": "Giid_räägib", "kind": "animation", "length": 1.2, "wrapMode": "Loop"}},
    {{"name": "Giid_kuulab", "kind": "animation", "length": 2.0, "wrapMode": "Loop"}}
  ],
  "templates": [
{templates}  ]
}}
)j",
      fmt::arg("templates", templates));
}

// Joins three blocks of steps: the start, one block a station, and the end. An "until" step waits
// for a line in the game's log, so the strings here have to match what the game logs; when such a
// message is reworded, the scenario has to follow. Identifiers are used unchanged, not in their
// shown form.
std::string TourWriter::Scenario() const {
  const Place& start = places_.front();
  // The player is put exactly on the start's coordinates with a heading, and the start marker is
  // shown only once the arrival has been logged. The last step ends in a comma because more steps
  // always follow.
  std::string steps =
      fmt::format(R"j(    {{"heading": {{"degrees": 0, "accuracy": 10}}}},
    {{"gps": [{lat}, {lon}]}},
    {{"until": {{"log": {reached}, "timeout": 30}}}},
    {{"picture": {marker}}},
    {{"until": {{"log": "Detected a marker. Gameplay enabled: False", "timeout": 5}}}},
    {{"picture": null}},
)j",
                  fmt::arg("lat", Degrees(start.latitude)), fmt::arg("lon", Degrees(start.longitude)),
                  fmt::arg("reached", Q("Reached destination " + start.name)), fmt::arg("marker", Q(kStartMarker)));
  for (size_t i = 1; i < places_.size(); ++i) {
    const Place& p = places_[i];
    const std::string guide = Q(GuideName(i + 1));
    // Decides who presses the button: between stations it is pressed at the end of the block,
    // while at the last one the closing steps first check its text and then press it.
    const bool last = i + 1 == places_.size();
    // The order follows the game: arrive, show the picture, wait until the guide is there, and
    // only then look at him, since before that there is no object of that name to look at. The
    // picture is taken away before the look. The walk uses kPace, the same pace from which the end
    // screen's walking target is worked out.
    steps += fmt::format(R"j(    // {number}. {shown}
    {{"walk": {{"to": {id}, "speed": {pace}}}}},
    {{"until": {{"log": {reached}, "timeout": 60}}}},
    {{"picture": {id}}},
    {{"until": {{"log": {spawned}, "timeout": 10}}}},
    {{"picture": null}},
    {{"look": {guide}}},
    {{"until": {{"log": {located}, "timeout": 5}}}},
    {{"until": {{"log": {ended}, "timeout": 60}}}},
)j",
                         fmt::arg("number", i + 1), fmt::arg("shown", Shown(p.name)), fmt::arg("id", Q(p.name)),
                         fmt::arg("pace", kPace), fmt::arg("reached", Q("Reached destination " + p.name)),
                         fmt::arg("spawned", Q("Spawned a " + GuideName(i + 1))), fmt::arg("guide", guide),
                         fmt::arg("located", Q("Located gameObject " + GuideName(i + 1))),
                         fmt::arg("ended", Q("Activity ended at " + p.name)));
    // An ordinary literal, added without formatting, so its braces are single and its quotes
    // escaped.
    if (!last) steps += "    {\"press\": \"_nextLocationButton\"},\n";
  }
  // Also added without formatting, hence the single braces. This block closes the list, so its
  // last step has no comma after it, and it must stay the last one appended.
  steps += R"j(    // The end: the last station's button finishes the game, the end screen rates it, the save goes.
    {"until": {"shown": "_nextLocationButton", "timeout": 5}},
    {"expect": {"hud": "_nextLocationButton", "text": "Võta Pitsu"}},
    {"press": "_nextLocationButton"},
    {"until": {"log": "User ended the game", "timeout": 5}},
    {"until": {"logContains": "OUT OF", "timeout": 5}},
    {"wait": 8},
    {"expect": {"file": "store.json", "present": false}}
)j";
  // The file's own name goes into the command in the comment, so that the command still fits if
  // kScenarioName changes. The steps are inserted as finished text.
  return fmt::format(
      R"j(// The walk of this tour, as `rada new-tour` wrote it: from the start marker through every
// station, where the player shows the station's picture, looks at the guide until he has spoken,
// and presses the next-station button; after the last station the end screen. Play it with
//   rada play --scene . --scenario {name}
// or let the autopilot play the tour as a visitor would: rada play --scene . --autopilot
{{
  "description": {description},
  "steps": [
{steps}  ]
}}
)j",
      fmt::arg("name", kScenarioName),
      fmt::arg("description", Q(fmt::format("The whole walk of {} stations, start to end screen", places_.size()))),
      fmt::arg("steps", steps));
}

}  // namespace rada
