// The drag-and-drop game at a station: the portal that gates it, the announcement, the board,
// the solving time, the post-game object and the end of the station's activity.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "activities/PuzzleScene.h"

namespace rada::puzzletest {
namespace {

using ::testing::Contains;
using ::testing::Not;

const char* const kMessage = "Vii iga tööriist oma meistrile!";

struct Station {
  Station(PuzzleScene& s, std::vector<int32_t> durations, bool withPostGame = false) : s(s) {
    root = s.scene.CreateObject("Möldre");
    root->transform().SetPosition(Vec3(3, 1, 2));
    portal = root->AddComponent<PortalBehaviour>();
    gate = root->AddComponent<BoxCollider>();
    gate->size = Vec3(2, 3, 1);
    game = root->AddComponent<DragAndDropGame>();
    game->_durations = std::move(durations);
    game->_gameStartMessage = kMessage;
    door = s.scene.CreateObject("Värav", root);
    keeper = s.scene.CreateObject("Kingsepp", root);
    sign = s.scene.CreateObject("Vihjetahvel", root);
    portal->_prefabsToBeDestroyed = {door};
    portal->_prefabsToBeInstantiated = {keeper};
    portal->_tutorialText = "Astu väravast läbi!";
    boardTemplate = s.scene.CreateTemplate("Laud");
    boardTemplate->transform().SetPosition(Vec3(540, 1170, 0));
    boardTemplate->AddComponent<ConnectPairsGameManager>();
    game->_gamePrefab = boardTemplate;
    if (withPostGame) {
      post = s.scene.CreateObject("Nahatükk", root);
      auto* animation = post->AddComponent<Animation>();
      auto clip = std::make_shared<AnimationClip>();
      clip->name = "Nahatükk_ulatamine";
      clip->length = 2;
      animation->clip = clip;
      animation->playAutomatically = false;
      game->_postGamePrefab = post;
    }
  }
  void WalkIn() { s.body->transform().SetPosition(Vec3(3, 1, 2)); }
  void WalkOut() { s.body->transform().SetPosition(Vec3(3, 1, -10)); }
  PuzzleManager* board() const { return game->_puzzleManager.get(); }
  // Walks in, lets the board appear and has it report itself solved after `frames` frames.
  void PlayFor(int frames, float dt = kDt) {
    WalkIn();
    s.Tick(2, dt);
    ASSERT_NE(board(), nullptr);
    s.Tick(frames, dt);
    board()->SetGameFinished(true);
  }

  PuzzleScene& s;
  GameObject* root;
  PortalBehaviour* portal;
  BoxCollider* gate;
  DragAndDropGame* game;
  GameObject* door;
  GameObject* keeper;
  GameObject* sign;
  GameObject* post = nullptr;
  GameObject* boardTemplate;
};

TEST(DragAndDropGame, APendingPortalHoldsEverythingAndTheFirstContactStartsTheGame) {
  PuzzleScene s;
  Station st(s, {0, 0});
  s.scene.FinishLoading();
  s.Tick();
  EXPECT_FALSE(st.keeper->activeSelf());
  EXPECT_FALSE(st.sign->activeSelf());  // the child at index 2
  EXPECT_EQ(s.Tutorial(), "Astu väravast läbi!");

  s.Seconds(120);
  EXPECT_EQ(st.game->_currentGameState, DragAndDropGame::GameState::Pregame);
  EXPECT_EQ(st.game->_elapsedTime, 0.0f);
  EXPECT_THAT(s.Lines(), Not(Contains("Drag and drop initiated Waiting")));

  // The first frame after the portal is passed announces the game ...
  st.WalkIn();
  s.Tick();
  EXPECT_TRUE(st.portal->_isPortalTriggered);
  EXPECT_FALSE(st.portal->enabled());
  EXPECT_FALSE(st.gate->enabled());
  EXPECT_FALSE(st.door->activeSelf());
  EXPECT_TRUE(st.keeper->activeSelf());
  EXPECT_TRUE(s.Logged("Drag and drop initiated Waiting"));
  EXPECT_EQ(s.Tutorial(), kMessage);
  EXPECT_FALSE(s.ui->_helpButton->activeSelf());
  EXPECT_EQ(st.board(), nullptr);

  // ... and the next one makes the board under the station, where the template stands.
  s.Tick();
  EXPECT_TRUE(s.Logged("Drag and drop initiated Playing"));
  EXPECT_TRUE(s.Logged("Changing Timer state to InGame"));
  ASSERT_NE(st.board(), nullptr);
  EXPECT_EQ(st.board()->gameObject()->parent(), st.root);
  EXPECT_EQ(st.board()->gameObject()->transform().position(), Vec3(540, 1170, 0));
  EXPECT_EQ(s.Tutorial(), "(hidden)");
  EXPECT_FALSE(s.ui->_location->activeSelf());

  // A second contact changes nothing.
  st.door->SetActive(true);
  st.WalkOut();
  s.Tick();
  st.WalkIn();
  s.Tick();
  EXPECT_TRUE(st.door->activeSelf());
}

TEST(DragAndDropGame, TheSolvingTimeIsLoggedRoundedHalfToEvenAndBookedAsInGame) {
  struct Case {
    int frames;  // of half a second, the solving frame included
    const char* line;
  };
  const Case cases[] = {{25, "Drag and drop ended. Time: 12"},
                        {27, "Drag and drop ended. Time: 14"},
                        {3, "Drag and drop ended. Time: 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PuzzleScene s;
    Station st(s, {0, 0});
    s.scene.FinishLoading();
    s.Tick();
    st.PlayFor(c.frames - 1, 0.5f);
    s.Tick(1, 0.5f);
    EXPECT_TRUE(s.Logged(c.line));
    EXPECT_TRUE(s.Logged("Changing Timer state to AtLocation"));
    EXPECT_FLOAT_EQ(s.timer->_timeSpentInGame, 0.5f * c.frames);
    s.Tick(4, 0.5f);
    EXPECT_FLOAT_EQ(s.timer->_timeSpentInGame, 0.5f * c.frames);
  }
}

TEST(DragAndDropGame, WithTwoDurationsSolvingEndsTheActivityInTheSameFrame) {
  PuzzleScene s;
  Station st(s, {1, 2});
  s.scene.FinishLoading();
  s.Tick();
  st.WalkIn();
  s.Seconds(0.9f);
  EXPECT_FALSE(s.Logged("Drag and drop initiated Waiting"));  // 1 s before the announcement
  s.Seconds(2.0f);
  EXPECT_EQ(st.board(), nullptr);  // the announcement stays 2 s
  s.Seconds(0.2f);
  ASSERT_NE(st.board(), nullptr);
  s.Tick(10);
  EXPECT_FALSE(s.ActivityEnded());
  st.board()->SetGameFinished(true);
  GameObject* board = st.board()->gameObject();
  EXPECT_NE(board, nullptr);
  s.Tick();
  EXPECT_TRUE(s.Logged("Ending DragAndDrop early"));
  EXPECT_TRUE(s.ActivityEnded());
  EXPECT_FALSE(st.game->enabled());
  EXPECT_EQ(st.game->_instantiatedGame, nullptr);  // gone at the end of the frame
  EXPECT_TRUE(s.ui->_helpButton->activeSelf());
  EXPECT_TRUE(s.ui->_nextLocationButton->activeSelf());
}

TEST(DragAndDropGame, WithTwoDurationsAndAPostGameObjectThatObjectAloneIsShown) {
  PuzzleScene s;
  Station st(s, {0, 0}, /*withPostGame=*/true);
  s.scene.FinishLoading();
  s.Tick();
  EXPECT_FALSE(st.post->activeSelf());
  st.PlayFor(3);
  s.Tick();
  EXPECT_TRUE(s.Logged("Ending DragAndDrop early"));
  EXPECT_FALSE(s.ActivityEnded());  // left to the post-game content
  for (const GameObject* child : st.root->children()) EXPECT_EQ(child->activeSelf(), child == st.post) << child->name();
}

TEST(DragAndDropGame, WithThreeDurationsThePostGameLineComesAFrameAfterTheBoardGoes) {
  struct Case {
    int32_t postSeconds;
    int framesToEnd;  // of half a second after the post-game object shows: strictly more than it
  };
  for (const Case c : {Case{0, 1}, Case{2, 5}}) {
    SCOPED_TRACE(c.postSeconds);
    PuzzleScene s;
    Station st(s, {0, 0, c.postSeconds}, /*withPostGame=*/true);
    s.scene.FinishLoading();
    s.Tick();
    st.PlayFor(4, 0.5f);
    s.Tick(1, 0.5f);
    // The solving frame: the board and the child at index 2 are gone, the line not yet shown.
    EXPECT_EQ(st.game->_instantiatedGame, nullptr);
    EXPECT_EQ(st.root->childCount(), 3u);
    EXPECT_EQ(st.root->GetChild(2), st.post);
    EXPECT_NE(s.Tutorial(), "Õige! Anna kingsepale nahatükk.");
    EXPECT_FALSE(st.post->activeSelf());
    s.Tick(1, 0.5f);
    EXPECT_TRUE(s.Logged("Initiating postgame spawn"));
    EXPECT_EQ(s.Tutorial(), "Õige! Anna kingsepale nahatükk.");
    EXPECT_TRUE(st.post->activeSelf());
    s.Tick(c.framesToEnd - 1, 0.5f);
    EXPECT_FALSE(s.Logged("Ending Drag and Drop"));
    s.Tick(1, 0.5f);
    EXPECT_TRUE(s.Logged("Ending Drag and Drop"));
    EXPECT_TRUE(s.ActivityEnded());
    EXPECT_TRUE(st.post->GetComponent<Animation>()->IsPlaying("Nahatükk_ulatamine"));
    EXPECT_EQ(s.Tutorial(), "(hidden)");
    EXPECT_FALSE(st.game->enabled());
  }
}

TEST(DragAndDropGame, FewerThanThreeChildrenLeaveNothingToHideOrRemove) {
  PuzzleScene s;
  Station st(s, {0, 0, 0});
  s.scene.Destroy(st.sign);
  s.Tick();
  s.scene.Destroy(st.keeper);
  st.portal->_prefabsToBeInstantiated.clear();
  s.Tick();
  ASSERT_EQ(st.root->childCount(), 1u);
  st.PlayFor(1);
  s.Tick(3);
  EXPECT_EQ(st.root->childCount(), 1u);  // the door stays; only the board went
  EXPECT_TRUE(s.Logged("Ending Drag and Drop"));
}

}  // namespace
}  // namespace rada::puzzletest
