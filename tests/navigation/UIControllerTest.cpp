/*
 * Each test calls operations of the HUD controller and then reads which panels are switched on and
 * what their texts say. SetUp builds the scene and runs one frame, so every test begins with the
 * panels as the controller's start steps leave them. Timed texts count down in simulated frame
 * time, so they change only when a test runs frames. Checks of activeSelf look at a panel's own
 * flag, while activeInHierarchy also needs its parents to be on.
 */
#include <gtest/gtest.h>

#include <memory>

#include "NavFixture.h"
#include "platform/scene/ComponentRegistry.h"

namespace rada::test {
namespace {

class UIControllerTest : public NavScene {
 protected:
  void SetUp() override {
    // No compass component shares the distance and coordinate texts here, so what a test reads
    // there comes from the UI controller.
    Build(/*withCompass=*/false);
    Frame();  // start steps
  }
};

TEST_F(UIControllerTest, StartKeepsScreenOnAndSetsPanels) {
  EXPECT_EQ(screen.sleepTimeout(), kNeverSleep);
  EXPECT_FALSE(hud.tutorial->activeSelf());
  EXPECT_FALSE(hud.shutter->activeSelf());
  EXPECT_FALSE(hud.nextButton->activeSelf());
  EXPECT_FALSE(hud.helpMenu->activeSelf());
  EXPECT_TRUE(hud.helpButton->activeSelf());
  EXPECT_TRUE(hud.compass->activeSelf());
  EXPECT_TRUE(hud.debug->activeSelf());  // left as the scene gives it
}

TEST_F(UIControllerTest, ToggleUIVariants) {
  struct Case {
    bool isVisible, disableHelp, helpShown;
  };
  // The second argument matters only when the UI is hidden: just the pair (false, true) takes the
  // help button away.
  for (const Case c :
       {Case{false, false, true}, Case{false, true, false}, Case{true, true, true}, Case{true, false, true}}) {
    SCOPED_TRACE(testing::Message() << "ToggleUI(" << c.isVisible << ", " << c.disableHelp << ")");
    // Both are first put in the state opposite to the expected one, so a call that leaves them
    // alone fails the test.
    hud.shutter->SetActive(true);
    hud.helpButton->SetActive(!c.helpShown);
    ui->ToggleUI(c.isVisible, c.disableHelp);
    EXPECT_EQ(hud.compass->activeSelf(), c.isVisible);
    EXPECT_EQ(hud.location->activeSelf(), c.isVisible);
    EXPECT_EQ(hud.tutorial->activeSelf(), c.isVisible);
    EXPECT_FALSE(hud.shutter->activeSelf());
    EXPECT_EQ(hud.helpButton->activeSelf(), c.helpShown);
  }
}

TEST_F(UIControllerTest, InnerPanelTogglesShowButNeverHideTheLocationPanel) {
  struct Case {
    // Lambdas without captures convert to plain function pointers, which lets one loop test three
    // different methods.
    void (*toggle)(UIController&, bool);
    GameObject* panel;
  };
  const Case cases[] = {
      {[](UIController& u, bool v) { u.ToggleLocationText(v); }, hud.locationInfo},
      {[](UIController& u, bool v) { u.ToggleNextLocationButton(v); }, hud.nextButton},
      {[](UIController& u, bool v) { u.ToggleNextLocationNavigation(v); }, hud.nextNavigation},
  };
  for (const Case& c : cases) {
    GameObject* panel = c.panel;
    SCOPED_TRACE(panel->name());
    hud.location->SetActive(true);
    c.toggle(*ui, false);
    EXPECT_TRUE(hud.location->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    // With the outer panel off, switching on the inner one alone would show nothing, so the toggle
    // must switch on the parent as well.
    hud.location->SetActive(false);
    c.toggle(*ui, true);
    EXPECT_TRUE(hud.location->activeSelf());
    EXPECT_TRUE(panel->activeInHierarchy());
  }
}

TEST_F(UIControllerTest, NextLocationNameReplacesUnderscoresAndKeepsEstonianLetters) {
  // The first letter takes two bytes in UTF-8. An underscore byte never occurs inside such a
  // sequence, so replacing single bytes leaves the letter whole.
  ui->SetNextLocationName("Õpetaja_Lauri_tuba");
  EXPECT_EQ(TextOf(hud.nextName), "Järgmine sihtpunkt: Õpetaja Lauri tuba");
  ui->SetNextLocationName("Palamuse_jahuveski");
  EXPECT_EQ(TextOf(hud.nextName), "Järgmine sihtpunkt: Palamuse jahuveski");
}

TEST_F(UIControllerTest, AddressEmptyHidesAnyOtherShows) {
  ui->SetNextLocationAddress("");
  EXPECT_FALSE(hud.nextAddress->activeSelf());
  // Only a text of length 0 counts as no address. A lone space is not trimmed, so the line ends in
  // two spaces, one from the label and one from the address.
  ui->SetNextLocationAddress(" ");
  EXPECT_TRUE(hud.nextAddress->activeSelf());
  EXPECT_EQ(TextOf(hud.nextAddress), "Aadress:  ");
  ui->SetNextLocationAddress("");
  EXPECT_FALSE(hud.nextAddress->activeSelf());
  EXPECT_EQ(TextOf(hud.nextAddress), "Aadress:  ");  // hiding leaves the last text
}

TEST_F(UIControllerTest, SetNextLocationFillsNameAddressAndPicture) {
  auto picture = std::make_shared<Sprite>();
  picture->name = "veski";
  ui->SetNextLocation("Viru_veski", "Veski tee 1", picture);
  EXPECT_EQ(TextOf(hud.nextName), "Järgmine sihtpunkt: Viru veski");
  EXPECT_EQ(TextOf(hud.nextAddress), "Aadress: Veski tee 1");
  EXPECT_TRUE(hud.nextImage->activeSelf());
  // Compares shared pointers, so the element must hold this very sprite and not an equal one.
  EXPECT_EQ(hud.nextImagePicture->GetComponent<Image>()->sprite, picture);

  ui->SetNextLocationImage(nullptr);
  EXPECT_FALSE(hud.nextImage->activeSelf());
}

TEST_F(UIControllerTest, ButtonLabelChangesWhileHidden) {
  // The label sits on a child of a hidden button, so the controller has to reach it while the
  // button is inactive, and setting it must not show the button.
  ui->SetNextLocationButtonText("Võta Pitsu");
  EXPECT_FALSE(hud.nextButton->activeSelf());
  ui->ToggleNextLocationButton(true);
  EXPECT_TRUE(hud.nextButton->activeInHierarchy());
  EXPECT_EQ(TextOf(hud.nextButton), "Võta Pitsu");
}

TEST_F(UIControllerTest, TutorialTextShowsTheLine) {
  ASSERT_FALSE(hud.tutorial->activeSelf());
  ui->SetTutorialText("Otsi köster üles!");
  EXPECT_TRUE(hud.tutorial->activeSelf());
  EXPECT_EQ(TextOf(hud.tutorial), "Otsi köster üles!");
}

TEST_F(UIControllerTest, TimedTextHidesAfterItsFrameTime) {
  ui->SetLocationText("Veidi on veel minna!", 6);
  EXPECT_TRUE(hud.locationInfo->activeInHierarchy());
  EXPECT_EQ(TextOf(hud.locationInfo), "Veidi on veel minna!");
  // 59 frames of 0.1 s stay short of the 6 s limit, and two more reach 6.1 s. The distance of 0.1
  // s on both sides keeps float rounding from deciding the result.
  Run(5.9f, 0.1f);
  EXPECT_TRUE(hud.locationInfo->activeSelf());
  Run(0.2f, 0.1f);
  EXPECT_FALSE(hud.locationInfo->activeSelf());
  EXPECT_TRUE(hud.location->activeSelf());  // only the info box goes
}

TEST_F(UIControllerTest, EarlierCountdownHidesALaterUntimedText) {
  ui->SetLocationText("Veidi on veel minna!", 6);
  Run(3, 0.5f);
  // A new text does not cancel the running countdown. The first text's 6 s end during the next
  // run, at 6.5 s in total, and hide the second text although it was given no limit. Code that
  // shows an untimed text soon after a timed one has to reckon with this.
  ui->SetLocationText("Jõudsid kohale");
  Run(3.5f, 0.5f);
  EXPECT_EQ(TextOf(hud.locationInfo), "Jõudsid kohale");
  EXPECT_FALSE(hud.locationInfo->activeSelf());
}

TEST_F(UIControllerTest, ZeroOrNegativeTimeoutHidesAtTheNextFrame) {
  for (float timeout : {0.0f, -2.0f}) {
    ui->SetLocationText("x", timeout);
    // The box is shown even for a timeout that has already run out; hiding is left to the frame
    // update.
    EXPECT_TRUE(hud.locationInfo->activeSelf());
    Frame();
    EXPECT_FALSE(hud.locationInfo->activeSelf()) << timeout;
  }
}

TEST_F(UIControllerTest, HelpMenuOpensWithTrueAndClosesWithFalse) {
  ui->ToggleHelpMenu(true);
  EXPECT_TRUE(hud.helpMenu->activeSelf());
  ui->ToggleHelpMenu(false);
  EXPECT_FALSE(hud.helpMenu->activeSelf());
}

TEST_F(UIControllerTest, DistanceTextLayout) {
  ui->ResizeDistance();
  // The text moves from (540, 200) to the position of the compass.
  EXPECT_EQ(hud.distanceText->transform().position(), Vec3(540, 300, 0));
  ui->ResizeDistanceText(120);
  EXPECT_EQ(hud.distanceText->GetComponent<Text>()->fontSize, 120);
}

TEST_F(UIControllerTest, ButtonBindingsReachTheOperations) {
  // Buttons in a scene name their operation by string, so renaming a method would compile and
  // still break them. The calls here go the same way.
  CallOperation(*ui, "ToggleMapWrapper", {OpArg(false)});
  EXPECT_FALSE(hud.mapWrapper->activeSelf());
  CallOperation(*ui, "ToggleDebug", {OpArg(false)});
  EXPECT_FALSE(hud.debug->activeSelf());
  // The seconds arrive as an integer argument, and the operation has to accept it. The box is gone
  // after 1.1 s.
  CallOperation(*ui, "SetTimedLocationText", {OpArg(std::string("Tere")), OpArg(int64_t{1})});
  EXPECT_EQ(TextOf(hud.locationInfo), "Tere");
  Run(1.1f, 0.1f);
  EXPECT_FALSE(hud.locationInfo->activeSelf());
}

TEST_F(UIControllerTest, UnsetPanelsAreSkipped) {
  ui->_location = nullptr;
  ui->_locationInfo = nullptr;
  ui->_distanceText = nullptr;
  ui->SetLocationText("x", 1);
  ui->ResizeDistance();
  ui->ResizeDistanceText(90);
  // Two seconds take the 1 s countdown past its end, so its expiry meets the missing panel too.
  // The empty log shows that skipping is silent.
  Run(2, 0.5f);
  EXPECT_TRUE(scene.log().lines().empty());
}

}  // namespace
}  // namespace rada::test
