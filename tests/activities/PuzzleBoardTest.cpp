// The two puzzle boards as the player's finger plays them: drops, snapping, the check button,
// the outlines, the cart and the wrong-answer panel.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "activities/PuzzleScene.h"

namespace rada::puzzletest {
namespace {

using ::testing::ElementsAre;

const Vec4 kBlack(0, 0, 0, 1);
const Vec4 kRed(1, 0, 0, 1);

struct PairsBoard {
  explicit PairsBoard(PuzzleScene& s) : s(s) {
    root = s.scene.CreateObject("Paarid");
    board = root->AddComponent<ConnectPairsGameManager>();
  }
  GameObject* Slot(const std::string& answer, Vec3 at) {
    GameObject* o = s.Element("Pesa " + answer, root, Vec2(at.x, at.y));
    o->transform().SetPosition(at);
    o->AddComponent<rada::Outline>()->effectColor = kBlack;
    board->_slots.push_back({o, answer, nullptr});
    return o;
  }
  Vec4 OutlineOf(size_t slot) const {
    return board->_slots[slot].transform->GetComponent<rada::Outline>()->effectColor;
  }
  PuzzleScene& s;
  GameObject* root;
  ConnectPairsGameManager* board;
};

TEST(ConnectPairs, ADropTakesTheFirstFreeSlotInArrayOrderLessThan200PixelsAway) {
  struct Case {
    const char* what;
    std::vector<Vec3> slots;
    Vec2 drop;
    Vec2 restsAt;  // where the piece is seen afterwards
    const char* trace;
  };
  const Vec2 start(-600, -600);
  const Case cases[] = {
      {"the first slot in order, though the second is nearer",
       {{0, 0, 0}, {150, 0, 0}},
       {140, 0},
       {0, 0},
       "piece «Piim» → slot 1"},
      {"exactly 200 away is not taken", {{0, 0, 0}}, {200, 0}, start, "piece «Piim» → back"},
      {"just under 200 is taken", {{0, 0, 0}}, {199.5f, 0}, {0, 0}, "piece «Piim» → slot 1"},
      {"x and y both count", {{0, 0, 0}}, {150, 150}, start, "piece «Piim» → back"},
      {"z does not count", {{0, 0, 900}}, {100, 0}, {0, 0}, "piece «Piim» → slot 1"},
      {"beyond the first, the next within reach",
       {{-500, 0, 0}, {300, 0, 0}},
       {250, 50},
       {300, 0},
       "piece «Piim» → slot 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PuzzleScene s;
    PairsBoard b(s);
    for (const Vec3& at : c.slots) b.Slot("Piim", at);
    PuzzlePiece* piece = s.Piece(b.board, b.root, "Piim", start);
    s.scene.FinishLoading();
    s.Tick();
    s.Drag(start, c.drop);
    EXPECT_EQ(At(piece->gameObject()), c.restsAt);
    EXPECT_THAT(s.TakeTraces(), ElementsAre(c.trace));
  }
}

// A board laid out for 1080 x 2340 and drawn at half size on a smaller screen (its canvas scaler
// scales its root): the reach is 200 units of its layout, 100 pixels of this screen, so a drop
// on a slot is never taken by the one before it.
TEST(ConnectPairs, ABoardDrawnAtHalfSizeReachesAsFarAcrossItsLayout) {
  struct Case {
    const char* what;
    Vec2 drop;  // screen pixels
    const char* trace;
  };
  const Case cases[] = {
      {"10 px from the second slot, 140 from the first", {140, 0}, "piece «Piim» → slot 2"},
      {"just under 100 px from the first", {0, 99}, "piece «Piim» → slot 1"},
      {"just over 100 px from both", {0, 101}, "piece «Piim» → back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PuzzleScene s;
    PairsBoard b(s);
    b.Slot("Piim", {0, 0, 0});
    b.Slot("Piim", {300, 0, 0});
    PuzzlePiece* piece = s.Piece(b.board, b.root, "Piim", Vec2(-600, -600));
    b.root->transform().SetLocalScale(Vec3(0.5f));
    s.scene.FinishLoading();
    s.Tick();
    s.Drag(At(piece->gameObject()), c.drop);
    EXPECT_THAT(s.TakeTraces(), ElementsAre(c.trace));
  }
}

TEST(ConnectPairs, CheckingComparesLabelsExactlyOnceEverySlotIsFilled) {
  struct Case {
    std::vector<std::string> answers;
    std::vector<std::string> placed;  // the label dropped on each slot, in slot order
    const char* check;
    bool solved;
  };
  const Case cases[] = {
      {{"Piim", "Sai"}, {"Piim", "Sai"}, "check: right", true},
      {{"piim", "Sai"}, {"Piim", "Sai"}, "check: wrong, 1 slot", false},
      {{"Piim", "Sai"}, {"Sai", "Piim"}, "check: wrong, 2 slots", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    PuzzleScene s;
    PairsBoard b(s);
    for (size_t i = 0; i < c.answers.size(); ++i) b.Slot(c.answers[i], Vec3(500, 300.0f * i, 0));
    GameObject* button = s.CheckButton(b.board, b.root, Vec2(0, -500));
    b.board->_checkAnswersButton = button;
    std::vector<PuzzlePiece*> pieces;
    for (size_t i = 0; i < c.placed.size(); ++i)
      pieces.push_back(s.Piece(b.board, b.root, c.placed[i], Vec2(-500, 300.0f * i)));
    s.scene.FinishLoading();
    s.Tick();
    EXPECT_EQ(pieces[0]->gameObject()->GetChild(0)->GetComponent<Text>()->text, c.placed[0]);
    EXPECT_FALSE(button->activeSelf());
    for (size_t i = 0; i < pieces.size(); ++i) {
      // The button shows only once the last slot is filled.
      EXPECT_FALSE(button->activeSelf());
      s.Drag(At(pieces[i]->gameObject()), At(b.board->_slots[i].transform.get()));
    }
    EXPECT_TRUE(button->activeSelf());
    s.TakeTraces();
    s.Tap(Vec2(0, -500));
    EXPECT_THAT(s.TakeTraces(), ElementsAre(c.check));
    EXPECT_EQ(b.board->gameFinished(), c.solved);
    EXPECT_EQ(button->activeSelf(), c.solved);
  }
}

TEST(ConnectPairs, AWrongSlotTurnsRedOnCheckAndBlackWhenItsPieceLeaves) {
  PuzzleScene s;
  PairsBoard b(s);
  b.Slot("Naaskel", Vec3(500, 0, 0));
  b.Slot("Alasi", Vec3(500, 300, 0));
  GameObject* button = s.CheckButton(b.board, b.root, Vec2(0, -500));
  b.board->_checkAnswersButton = button;
  PuzzlePiece* awl = s.Piece(b.board, b.root, "Naaskel", Vec2(-500, 0));
  PuzzlePiece* anvil = s.Piece(b.board, b.root, "Alasi", Vec2(-500, 300));
  PuzzlePiece* hammer = s.Piece(b.board, b.root, "Haamer", Vec2(-500, 600));
  s.scene.FinishLoading();
  s.Tick();
  s.Drag(Vec2(-500, 0), Vec2(500, 0));
  EXPECT_FALSE(button->activeSelf());
  // The last slot filled with a wrong piece shows the button.
  s.Drag(Vec2(-500, 600), Vec2(510, 290));
  EXPECT_TRUE(button->activeSelf());
  // Picked up and dropped near its own slot again, it takes the same slot back.
  s.Drag(Vec2(500, 300), Vec2(490, 310));
  EXPECT_EQ(At(hammer->gameObject()), Vec2(500, 300));
  EXPECT_TRUE(button->activeSelf());
  s.TakeTraces();
  s.Tap(Vec2(0, -500));
  EXPECT_THAT(s.TakeTraces(), ElementsAre("check: wrong, 1 slot"));
  EXPECT_EQ(b.OutlineOf(0), kBlack);
  EXPECT_EQ(b.OutlineOf(1), kRed);
  EXPECT_FALSE(button->activeSelf());
  EXPECT_FALSE(b.board->gameFinished());
  s.Tap(Vec2(0, -500));  // a tap where the hidden button was does nothing
  EXPECT_TRUE(s.TakeTraces().empty());

  // Moving the wrong piece out turns its slot black and sends the piece back to its start.
  s.Drag(Vec2(500, 300), Vec2(0, 300));
  EXPECT_EQ(b.OutlineOf(1), kBlack);
  EXPECT_EQ(At(hammer->gameObject()), Vec2(-500, 600));
  EXPECT_FALSE(button->activeSelf());
  s.Drag(Vec2(-500, 300), Vec2(500, 300));
  EXPECT_TRUE(button->activeSelf());
  s.Tap(Vec2(0, -500));
  EXPECT_THAT(s.TakeTraces(), ElementsAre("piece «Haamer» → back", "piece «Alasi» → slot 2", "check: right"));
  EXPECT_TRUE(b.board->gameFinished());
  EXPECT_EQ(At(awl->gameObject()), Vec2(500, 0));
  EXPECT_EQ(At(anvil->gameObject()), Vec2(500, 300));
}

// A piece dragged in the board's first frame, whose pointer events come before the pieces' start
// steps, still goes back to where it was made when no slot takes it.
TEST(ConnectPairs, APieceDraggedInTheBoardsFirstFrameGoesBackToWhereItWasMade) {
  PuzzleScene s;
  PairsBoard b(s);
  b.Slot("Alasi", Vec3(0, 0, 0));
  PuzzlePiece* anvil = s.Piece(b.board, b.root, "Alasi", Vec2(-500, 600));
  s.scene.FinishLoading();
  s.pointer.Down(s.scene, 0, Vec2(-500, 600));
  s.pointer.Move(s.scene, 0, Vec2(400, 900));
  s.Tick();
  EXPECT_EQ(At(anvil->gameObject()), Vec2(400, 900));
  s.pointer.Up(s.scene, 0, Vec2(400, 900));
  s.Tick();
  EXPECT_THAT(s.TakeTraces(), ElementsAre("piece «Alasi» → back"));
  EXPECT_EQ(At(anvil->gameObject()), Vec2(-500, 600));
}

struct ShopBoard {
  explicit ShopBoard(PuzzleScene& s, std::vector<std::string> wanted) : s(s) {
    root = s.scene.CreateObject("Pood");
    board = root->AddComponent<ShopGameManager>();
    board->_correctItems = std::move(wanted);
    cart = s.Element("Ostukorv", root, Vec2(0, 0), Vec2(400, 300));
    board->_cartTransform = cart;
    GameObject* panel = s.scene.CreateObject("Vale ost", root);
    board->_wrongAnswerCanvas = panel->AddComponent<CanvasGroup>();
    s.CheckButton(board, root, Vec2(0, -800));
  }
  float panelAlpha() const { return board->_wrongAnswerCanvas->alpha; }
  PuzzleScene& s;
  GameObject* root;
  ShopGameManager* board;
  GameObject* cart;
};

TEST(Shop, AGoodGoesIntoTheCartLessThan300PixelsAwayAndOutWhenDraggedAway) {
  PuzzleScene s;
  ShopBoard shop(s, {"Sai"});
  PuzzlePiece* milk = s.Piece(shop.board, shop.root, "Piim", Vec2(-600, 600));
  PuzzlePiece* bread = s.Piece(shop.board, shop.root, "Sai", Vec2(600, 600));
  s.scene.FinishLoading();
  s.Tick();
  s.Drag(Vec2(-600, 600), Vec2(300, 0));
  EXPECT_EQ(At(milk->gameObject()), Vec2(-600, 600));
  s.Drag(Vec2(-600, 600), Vec2(0, 299));
  EXPECT_EQ(At(milk->gameObject()), Vec2(0, 299));  // stays where it was dropped
  EXPECT_THAT(s.TakeTraces(), ElementsAre("piece «Piim» → back", "piece «Piim» → cart"));
  s.Drag(Vec2(600, 600), Vec2(-50, 0));
  // The milk taken out of the cart again: only the bread is left, which is right.
  s.Drag(Vec2(0, 299), Vec2(-600, 0));
  EXPECT_EQ(At(milk->gameObject()), Vec2(-600, 600));
  s.Tap(Vec2(0, -800));
  EXPECT_THAT(s.TakeTraces(), ElementsAre("piece «Sai» → cart", "piece «Piim» → back", "check: right"));
  EXPECT_TRUE(shop.board->gameFinished());
  EXPECT_EQ(At(bread->gameObject()), Vec2(-50, 0));
}

TEST(Shop, ABoardDrawnAtHalfSizeTakesGoodsWithinHalfTheReach) {
  PuzzleScene s;
  ShopBoard shop(s, {"Piim"});
  PuzzlePiece* milk = s.Piece(shop.board, shop.root, "Piim", Vec2(-600, 600));
  shop.root->transform().SetLocalScale(Vec3(0.5f));
  s.scene.FinishLoading();
  s.Tick();
  const Vec2 shelf = At(milk->gameObject());
  s.Drag(shelf, Vec2(151, 0));
  s.Drag(shelf, Vec2(0, 149));
  EXPECT_THAT(s.TakeTraces(), ElementsAre("piece «Piim» → back", "piece «Piim» → cart"));
}

// Two fingers on two goods: the good recorded is the one dropped, whichever finger moved last, so
// the cart's list holds what lies in the cart and a wrong check sends all of it back.
TEST(Shop, WithTwoFingersTheDroppedGoodIsTheOneRecorded) {
  for (const bool right : {true, false}) {
    SCOPED_TRACE(right ? "nails wanted" : "buttons wanted");
    PuzzleScene s;
    ShopBoard shop(s, {right ? "Naelad" : "Nööbid"});
    PuzzlePiece* nails = s.Piece(shop.board, shop.root, "Naelad", Vec2(-600, 600));
    PuzzlePiece* buttons = s.Piece(shop.board, shop.root, "Nööbid", Vec2(600, 600));
    s.scene.FinishLoading();
    s.Tick();
    s.pointer.Down(s.scene, 0, Vec2(-600, 600));
    s.pointer.Down(s.scene, 1, Vec2(600, 600));
    s.Tick();
    s.pointer.Move(s.scene, 0, Vec2(0, 50));     // the nails over the cart
    s.pointer.Move(s.scene, 1, Vec2(600, 400));  // the buttons moved last, away from it
    s.Tick();
    s.pointer.Up(s.scene, 0, Vec2(0, 50));
    s.Tick();
    s.pointer.Up(s.scene, 1, Vec2(600, 400));
    s.Tick();
    s.Tap(Vec2(0, -800));
    if (right) {
      EXPECT_THAT(s.TakeTraces(), ElementsAre("piece «Naelad» → cart", "piece «Nööbid» → back", "check: right"));
      EXPECT_EQ(At(nails->gameObject()), Vec2(0, 50));
    } else {
      EXPECT_THAT(s.TakeTraces(), ElementsAre("piece «Naelad» → cart", "piece «Nööbid» → back",
                                              "check: wrong, 1 good back on the shelf"));
      EXPECT_EQ(At(nails->gameObject()), Vec2(-600, 600));
    }
    EXPECT_EQ(At(buttons->gameObject()), Vec2(600, 600));
    EXPECT_EQ(shop.board->gameFinished(), right);
  }
}

TEST(Shop, TheCheckComparesLabelsAndTheirCountNotTheirOrder) {
  struct Case {
    std::vector<std::string> cart;
    const char* check;
  };
  const Case cases[] = {
      {{"A", "C"}, "check: wrong, 2 goods back on the shelf"},
      {{"A", "B", "C"}, "check: wrong, 3 goods back on the shelf"},
      {{"B", "A"}, "check: right"},
      // Only membership and count are compared: two goods labelled A pass against A and B.
      {{"A", "A"}, "check: right"},
      // Each good is its own entry in the cart, so all three go back to the shelf.
      {{"A", "A", "B"}, "check: wrong, 3 goods back on the shelf"},
      {{}, "check: wrong, 0 goods back on the shelf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    PuzzleScene s;
    ShopBoard shop(s, {"A", "B"});
    std::vector<PuzzlePiece*> goods;
    for (size_t i = 0; i < c.cart.size(); ++i)
      goods.push_back(s.Piece(shop.board, shop.root, c.cart[i], Vec2(-600 + 300.0f * i, 700)));
    s.scene.FinishLoading();
    s.Tick();
    for (size_t i = 0; i < goods.size(); ++i) s.Drag(At(goods[i]->gameObject()), Vec2(-100 + 100.0f * i, 0));
    s.TakeTraces();
    s.Tap(Vec2(0, -800));
    EXPECT_THAT(s.TakeTraces(), ElementsAre(c.check));
    const bool right = std::string(c.check) == "check: right";
    EXPECT_EQ(shop.board->gameFinished(), right);
    EXPECT_EQ(shop.panelAlpha(), right ? 0.0f : 1.0f);
    for (size_t i = 0; i < goods.size() && !right; ++i) {
      EXPECT_EQ(At(goods[i]->gameObject()), Vec2(-600 + 300.0f * i, 700));  // back on the shelf
    }
  }
}

TEST(Shop, TheWrongAnswerPanelShowsFor3SecondsAndASecondWrongCheckRestartsThem) {
  PuzzleScene s;
  ShopBoard shop(s, {"A"});
  s.scene.FinishLoading();
  s.Tick();
  EXPECT_EQ(shop.panelAlpha(), 0.0f);
  s.Tap(Vec2(0, -800));
  s.Seconds(2);
  EXPECT_EQ(shop.panelAlpha(), 1.0f);
  s.Tap(Vec2(0, -800));  // again, 2 s into the first showing
  s.Seconds(2.5f);
  EXPECT_EQ(shop.panelAlpha(), 1.0f);  // without the restart it would have faded by now
  s.Seconds(1);
  EXPECT_NEAR(shop.panelAlpha(), 0.5f, 0.05f);
  s.Seconds(1);
  EXPECT_EQ(shop.panelAlpha(), 0.0f);
}

}  // namespace
}  // namespace rada::puzzletest
