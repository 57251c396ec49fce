#pragma once
// activities/ owns what happens at a station once its content is in view: dialogue, the inner
// monologue, the station characters, the hidden-object search with photos, drag and drop, boards.
//
// Words the comments use for code names: "board" is a `PuzzleManager` (the pairing board
// `ConnectPairsGameManager`, the shop board `ShopGameManager`), "piece" a `PuzzlePiece`,
// "the portal" `PortalBehaviour`, "the search" `SearchItemEnvironment`, "photos" `ScreenshotHandler`.

namespace rada {

class ComponentRegistry;

void RegisterActivitiesComponents(ComponentRegistry& r);

}  // namespace rada
