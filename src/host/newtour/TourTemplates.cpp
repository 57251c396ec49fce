/*
 * Supplies the fixed part of a tour: the text of its HUD canvas, held as one compile-time string
 * that nothing here computes or fills in. The tour writer stores it unchanged as hud.json, and
 * scene.json lists that file among its includes. The binding to the rest of the tour is by object
 * name alone, so the text has to agree with the fragments the writer generates. The include
 * matters as well: a const at namespace scope is private to its source file unless an extern
 * declaration, here the header's, comes first.
 */
#include "host/newtour/TourTemplates.h"

namespace rada {

// Written as it stands, not through fmt::format, so braces are single here, unlike in
// TourWriter.cpp. The json delimiter is needed because button calls such as ToggleHelpMenu(true)
// are followed by a quote, which would end a plain raw string. Other files use these names:
// map.json refers to Canvas/Compass, ar.json to Canvas/Location/LocationInfo, tour.json to
// Compass, and the scenario presses _nextLocationButton; in return _mapWrapper names MapWindow,
// which map.json defines. Rename on both sides. Child positions count from the parent: Compass at
// 1650 plus MapButton at 590 gives 2240, level with HelpButton.
const std::string_view kHudFragment =
    R"json(// The HUD: the compass panel with the next station's name, address and picture, the station's
// text on arrival, the next-station button, the camera shutter, the hint line and the help menu
// (restart or skip a station). The texts here are the player's; change them freely.
{
  "objects": [
    {
      "name": "Canvas",
      "tag": "Canvas",
      "components": [
        {
          "type": "UIController",
          "fields": {
            "_compass": "Compass",
            "_location": "Location",
            "_debug": "Debug",
            "_cameraShutterButton": "CameraShutterButton",
            "_locationInfo": "LocationInfo",
            "_nextLocationButton": "NextLocationButton",
            "_nextLocationNavigation": "NextLocationNavigation",
            "_nextLocationName": "NextLocationName",
            "_nextLocationAddress": "NextLocationAddress",
            "_nextLocationImage": "NextLocationImage",
            "_tutorialText": "TutorialText",
            "_helpButton": "HelpButton",
            "_helpMenu": "HelpMenu",
            "_mapWrapper": "MapWindow",
            "_needle": "Needle",
            "_distanceText": "DistanceText"
          }
        }
      ],
      "children": [
        {
          "name": "Compass",
          "position": [540, 1650, 0],
          "components": [
            {
              "type": "CompassBehaviour",
              "fields": {
                "_pointer": "Needle",
                "_distanceLog": "DistanceText",
                "_latitudeLog": "Latitude",
                "_longitudeLog": "Longitude"
              }
            }
          ],
          "children": [
            {
              "name": "MapButton",
              "position": [440, 590, 0],
              "components": [
                {"type": "RectTransform", "fields": {"size": [160, 80]}},
                {"type": "Button", "fields": {"onClick": ["Canvas/UIController.ToggleMapWrapper(true)"]}},
                {"type": "Text", "fields": {"text": "Kaart", "fontSize": 28}}
              ]
            },
            {
              "name": "Needle",
              "position": [0, 330, 0],
              "components": [
                {"type": "RectTransform", "fields": {"size": [44, 300]}},
                {"type": "Image", "fields": {"color": "#F0F0F0FF"}}
              ],
              "children": [
                {
                  "name": "NeedleTip",
                  "position": [0, 75, 0],
                  "components": [
                    {"type": "RectTransform", "fields": {"size": [44, 150]}},
                    {"type": "Image", "fields": {"color": "#D8342CFF"}}
                  ]
                }
              ]
            },
            {
              "name": "DistancePlate",
              "components": [
                {"type": "RectTransform", "fields": {"size": [940, 160]}},
                {"type": "Image", "fields": {"color": "#16202AE6"}}
              ]
            },
            {
              "name": "DistanceText",
              "components": [
                {"type": "RectTransform", "fields": {"size": [900, 150]}},
                {"type": "Text", "fields": {"text": "Laeb...", "fontSize": 48, "color": "#FFFFFFFF"}}
              ]
            },
            {
              "name": "NextLocationNavigation",
              "position": [0, -1185, 0],
              "components": [
                {"type": "RectTransform", "fields": {"size": [1000, 330]}},
                {"type": "Image", "fields": {"color": "#F4F4F0FF"}}
              ],
              "children": [
                {
                  "name": "NextLocationImage",
                  "position": [-290, 0, 0],
                  "components": [
                    {"type": "RectTransform", "fields": {"size": [380, 290]}},
                    {"type": "Image", "fields": {"color": "#30343CFF"}}
                  ],
                  "children": [
                    {
                      "name": "Picture",
                      "components": [{"type": "RectTransform", "fields": {"size": [360, 270]}}, {"type": "Image"}]
                    }
                  ]
                },
                {
                  "name": "NextLocationName",
                  "position": [195, 70, 0],
                  "components": [
                    {"type": "RectTransform", "fields": {"size": [570, 150]}},
                    {
                      "type": "Text",
                      "fields": {"text": "Järgmine sihtpunkt: ", "fontSize": 32, "alignment": "MiddleLeft"}
                    }
                  ]
                },
                {
                  "name": "NextLocationAddress",
                  "position": [195, -85, 0],
                  "components": [
                    {"type": "RectTransform", "fields": {"size": [570, 110]}},
                    {"type": "Text", "fields": {"text": "Aadress: ", "fontSize": 26, "alignment": "MiddleLeft"}}
                  ]
                }
              ]
            }
          ]
        },
        {
          "name": "Location",
          "children": [
            {
              "name": "LocationInfo",
              "position": [540, 780, 0],
              "components": [
                {"type": "RectTransform", "fields": {"size": [980, 250]}},
                {"type": "Image", "fields": {"color": "#F4F4F0FF"}},
                {"type": "Text", "fields": {"text": "", "fontSize": 28}}
              ]
            },
            {
              "name": "NextLocationButton",
              "position": [540, 190, 0],
              "components": [
                {"type": "RectTransform", "fields": {"size": [760, 150]}},
                {
                  "type": "Button",
                  "fields": {"onClick": ["GameController/LocationNavigationHandler.NavigateToNextDestination(false)"]}
                },
                {"type": "Text", "fields": {"text": "Järgmine sihtpunkt", "fontSize": 28}}
              ]
            }
          ]
        },
        {
          "name": "Debug",
          "position": [540, 2100, 0],
          "active": false,
          "children": [
            {
              "name": "Latitude",
              "position": [0, 30, 0],
              "components": [
                {"type": "RectTransform", "fields": {"size": [900, 50]}},
                {"type": "Text", "fields": {"text": "Latitude: ", "fontSize": 28}}
              ]
            },
            {
              "name": "Longitude",
              "position": [0, -30, 0],
              "components": [
                {"type": "RectTransform", "fields": {"size": [900, 50]}},
                {"type": "Text", "fields": {"text": "Longitude: ", "fontSize": 28}}
              ]
            }
          ]
        },
        {
          "name": "CameraShutterButton",
          "position": [540, 190, 0],
          "components": [
            {"type": "RectTransform", "fields": {"size": [320, 150]}},
            {"type": "Button", "fields": {"onClick": ["GameController/ScreenshotHandler.TakeScreenshot()"]}},
            {"type": "Text", "fields": {"text": "Pildista", "fontSize": 28}}
          ]
        },
        {
          "name": "TutorialText",
          "position": [540, 430, 0],
          "components": [
            {"type": "RectTransform", "fields": {"size": [980, 240]}},
            {"type": "Image", "fields": {"color": "#101820F2"}},
            {"type": "Text", "fields": {"text": "", "fontSize": 30, "color": "#FFFFFFFF"}}
          ]
        },
        {
          "name": "HelpButton",
          "position": [100, 2240, 0],
          "components": [
            {"type": "RectTransform", "fields": {"size": [160, 80]}},
            {"type": "Button", "fields": {"onClick": ["Canvas/UIController.ToggleHelpMenu(true)"]}},
            {"type": "Text", "fields": {"text": "Abi", "fontSize": 28}}
          ]
        },
        {
          "name": "HelpMenu",
          "position": [540, 1170, 0],
          "components": [
            {"type": "RectTransform", "fields": {"size": [920, 1000]}},
            {"type": "Image", "fields": {"color": "#FFFFFFFF"}}
          ],
          "children": [
            {
              "name": "HelpText",
              "position": [0, 250, 0],
              "components": [
                {"type": "RectTransform", "fields": {"size": [840, 380]}},
                {
                  "type": "Text",
                  "fields": {
                    "text": "Kui tegevus jääb toppama, alusta seda uuesti.\nKui jaam ei sobi, jäta see vahele (10 trahvipunkti).",
                    "fontSize": 24
                  }
                }
              ]
            },
            {
              "name": "RestartButton",
              "position": [0, -60, 0],
              "components": [
                {"type": "RectTransform", "fields": {"size": [600, 120]}},
                {
                  "type": "Button",
                  "fields": {
                    "onClick": ["GameController/GameEventHandler.ResetLocation()", "Canvas/UIController.ToggleHelpMenu(false)"]
                  }
                },
                {"type": "Text", "fields": {"text": "Alusta uuesti", "fontSize": 28}}
              ]
            },
            {
              "name": "SkipButton",
              "position": [0, -220, 0],
              "components": [
                {"type": "RectTransform", "fields": {"size": [600, 120]}},
                {
                  "type": "Button",
                  "fields": {
                    "onClick": ["GameController/GameEventHandler.SkipLocation()", "Canvas/UIController.ToggleHelpMenu(false)"]
                  }
                },
                {"type": "Text", "fields": {"text": "Jäta vahele", "fontSize": 28}}
              ]
            },
            {
              "name": "CloseHelpButton",
              "position": [0, -380, 0],
              "components": [
                {"type": "RectTransform", "fields": {"size": [600, 120]}},
                {"type": "Button", "fields": {"onClick": ["Canvas/UIController.ToggleHelpMenu(false)"]}},
                {"type": "Text", "fields": {"text": "Sulge", "fontSize": 28}}
              ]
            }
          ]
        }
      ]
    }
  ]
}
)json";

}  // namespace rada
