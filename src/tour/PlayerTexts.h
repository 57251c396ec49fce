#pragma once
// The texts the player reads that belong to the tour rather than to one station: the HUD's
// lines, the end screen's sentences, the last station's button and the photo album. A tour sets
// them in GameEventHandler::_texts; each one it leaves out reads as the demo village has it.

#include <span>
#include <string>
#include <string_view>

#include "platform/scene/Fields.h"

namespace rada {

class Scene;

struct PlayerTexts {
  // Placeholders, replaced wherever they stand in a text (every occurrence).
  static constexpr std::string_view kStation = "{station}";  // the next station's display name
  static constexpr std::string_view kAddress = "{address}";  // its street address
  static constexpr std::string_view kMetres = "{metres}";    // whole metres
  static constexpr std::string_view kPercent = "{percent}";  // the score, 1 to 100

  std::string nextStation = "Järgmine sihtpunkt: {station}";
  std::string address = "Aadress: {address}";
  // The compass's count-down; before the first fix the number reads "--".
  std::string distance = "{metres} meetrit";
  std::string waypointHint = "Veidi on veel minna!";
  std::string loading = "Laeb...";
  std::string locationOff = "Asukoha määramiseks\nlülita sisse GPS";
  std::string noLocation = "Ei õnnestunud\nasukohta määrata";
  std::string monologueHint = "Toots peab endaga aru pidama. Vaata mis tal öelda on!";
  std::string lastStationButton = "Võta Pitsu";
  std::string result = "Sinus peitub {percent}% Tootsi!";
  std::string walked = "Läbisid kokku {metres} meetrit";
  std::string album = "Toots";  // the gallery album the photos go to

  template <class Visit>
  void Fields(Visit& v) {
    v("nextStation", nextStation, kPublic);
    v("address", address, kPublic);
    v("distance", distance, kPublic);
    v("waypointHint", waypointHint, kPublic);
    v("loading", loading, kPublic);
    v("locationOff", locationOff, kPublic);
    v("noLocation", noLocation, kPublic);
    v("monologueHint", monologueHint, kPublic);
    v("lastStationButton", lastStationButton, kPublic);
    v("result", result, kPublic);
    v("walked", walked, kPublic);
    v("album", album, kPublic);
  }

  // The texts that carry a number or a name, for the tour check.
  struct Placeholder {
    std::string PlayerTexts::*text;
    std::string_view field;
    std::string_view placeholder;
  };
  static std::span<const Placeholder> Placeholders();

  // The texts of the scene's tour (the GameEventHandler on "GameController"), or the demo
  // village's when it sets none.
  static const PlayerTexts& Of(Scene& scene);
  static const PlayerTexts& Defaults();
};

// `out` := `pattern` with every `placeholder` replaced by `value`. Writes into out's own
// buffer, so a text of a length seen before needs no new memory.
void FillText(std::string& out, std::string_view pattern, std::string_view placeholder, std::string_view value);

}  // namespace rada
