/*
 * Builds small scenes in code and checks how cameras, rectangles, sliders, buttons, scroll views,
 * animations and audio sources behave in them, with simulated touch input tested on its own. The
 * scene tests set fields directly, call FinishLoading so that the components settle their starting
 * state, then drive them by method calls or by ticks of a quarter second. Results are read from
 * component state and from two line logs: scene.log() receives warnings and errors, scene.trace()
 * receives the start of each sound or animation. Fields meant to be seen at loading, such as a
 * slider's value or an animation's default clip, must therefore be set before FinishLoading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Input.h"
#include "platform/media/Animation.h"
#include "platform/media/Audio.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada {
namespace {

// Quarter seconds add up exactly in binary, so clip ends fall on a known frame.
constexpr float kFrame = 0.25f;

// Holds a fresh scene for each test, since gtest constructs the fixture anew every time; no log
// lines or objects carry over.
struct UIFixture : ::testing::Test {
  Scene scene;

  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Tick(kFrame);
  }
  // Keeps the text and drops the level, so tests that care whether a line is a warning or an error
  // read lines() themselves.
  std::vector<std::string> Lines(const DebugLog& log) const {
    std::vector<std::string> out;
    for (const auto& l : log.lines()) out.push_back(l.text);
    return out;
  }
};

// ---- Camera ----

struct ViewportCase {
  const char* what;
  Vec3 world;
  Vec3 expected;
};

// The camera keeps its defaults, so the expected values rest on a 60 degree vertical field of view
// and a 1080 by 2340 screen. At depth 4 the visible half height is 4 * tan(30°), about 2.31, and
// the half width about 1.07. The z of a viewport point is the depth in world units, not a
// fraction.
TEST_F(UIFixture, CameraProjectsIntoTheViewport) {
  auto* cam = scene.CreateObject("Camera")->AddComponent<Camera>();
  scene.FinishLoading();
  // Half of the vertical field of view: the top edge of the view lies at depth times this value.
  const float tanHalf = std::tan(30 * kDegToRad);
  const float aspect = 1080.0f / 2340.0f;
  const float z = 4;
  const ViewportCase cases[] = {
      {"centre", {0, 0, z}, {0.5f, 0.5f, z}},
      {"right edge", {z * tanHalf * aspect, 0, z}, {1, 0.5f, z}},
      {"left edge", {-z * tanHalf * aspect, 0, z}, {0, 0.5f, z}},
      {"top edge", {0, z * tanHalf, z}, {0.5f, 1, z}},
      {"bottom-left corner", {-z * tanHalf * aspect, -z * tanHalf, z}, {0, 0, z}},
      {"half way up", {0, z * tanHalf / 2, z}, {0.5f, 0.75f, z}},
      {"behind", {0, 0, -z}, {0.5f, 0.5f, -z}},
  };
  for (const auto& c : cases) {
    const Vec3 v = cam->WorldToViewportPoint(c.world);
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.what;
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.what;
    EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.what;
  }
  // On the camera's own plane the projection stays finite.
  const Vec3 onPlane = cam->WorldToViewportPoint(Vec3(0, 0, 0));
  // The depth here is 0, so a plain perspective divide would give infinity or NaN; isfinite
  // rejects both.
  EXPECT_TRUE(std::isfinite(onPlane.x) && std::isfinite(onPlane.y));
}

TEST_F(UIFixture, TurnedCameraSeesAlongItsForwardAndRaysMeetTheirScreenPoints) {
  GameObject* o = scene.CreateObject("Camera");
  auto* cam = o->AddComponent<Camera>();
  o->transform().SetPosition(Vec3(1, 2, 3));
  o->transform().SetEulerAngles(Vec3(0, 90, 0));  // looks along +x
  scene.FinishLoading();

  // Five units straight ahead: x goes from 1 to 6 while y and z match the camera, hence the centre
  // of the view at depth 5.
  const Vec3 ahead = cam->WorldToViewportPoint(Vec3(6, 2, 3));
  EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
  EXPECT_NEAR(ahead.y, 0.5f, 1e-5f);
  EXPECT_NEAR(ahead.z, 5, 1e-5f);
  // A negative depth is what tells a point behind the camera from one in front, as x and y can
  // still fall within the view.
  EXPECT_LT(cam->WorldToViewportPoint(Vec3(-4, 2, 3)).z, 0);
  // Left-handed: with forward +x and up +y, the right hand side is -z.
  EXPECT_GT(cam->WorldToViewportPoint(Vec3(6, 2, 2)).x, 0.5f);

  // Takes the screen centre, two opposite corners and an uneven point, so a swapped or mirrored
  // axis shows up.
  for (Vec2 pixel : {Vec2(540, 1170), Vec2(0, 0), Vec2(200, 1800), Vec2(1080, 2340)}) {
    const Ray ray = cam->ScreenPointToRay(pixel);
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
    // Rays start on the near plane, not at the camera's position.
    EXPECT_NEAR(cam->WorldToViewportPoint(ray.origin).z, cam->nearClipPlane, 1e-4f);
    // Any point along the ray must project back to the pixel it came from; 7 is just some
    // distance. The tolerance is looser than above because the result is in pixels, not fractions
    // of the screen.
    const Vec3 back = cam->WorldToScreenPoint(ray.GetPoint(7));
    EXPECT_NEAR(back.x, pixel.x, 1e-2f);
    EXPECT_NEAR(back.y, pixel.y, 1e-2f);
  }
}

// ---- Rectangles ----

TEST_F(UIFixture, ScreenPointToLocalIsRelativeToAnOffCentrePivot) {
  GameObject* parent = scene.CreateObject("Canvas");
  GameObject* o = scene.CreateObject("Map", parent);
  auto* rect = o->AddComponent<RectTransform>();
  rect->size = Vec2(200, 100);
  // With width 200 the pivot has 50 units to its left and 150 to its right; with height 100 it has
  // 50 below and 50 above. Around (100, 100) that gives x from 50 to 250 and y from 50 to 150.
  rect->pivot = Vec2(0.25f, 0.5f);
  parent->transform().SetPosition(Vec3(100, 0, 0));
  rect->SetAnchoredPosition(Vec2(0, 100));  // the pivot at screen (100, 100)
  scene.FinishLoading();

  Vec3 corners[4];
  rect->GetWorldCorners(corners);
  // Corners run bottom-left, top-left, top-right, bottom-right; callers that index them depend on
  // this order.
  EXPECT_EQ(corners[0], Vec3(50, 50, 0));
  EXPECT_EQ(corners[1], Vec3(50, 150, 0));
  EXPECT_EQ(corners[2], Vec3(250, 150, 0));
  EXPECT_EQ(corners[3], Vec3(250, 50, 0));

  Vec2 local;
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*rect, Vec2(100, 100), local));
  EXPECT_EQ(local, Vec2(0, 0));
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*rect, Vec2(50, 50), local));
  EXPECT_EQ(local, Vec2(-50, -50));
  // Both the lowest and the highest corner count as inside; one pixel further right does not.
  EXPECT_TRUE(RectangleContainsScreenPoint(*rect, Vec2(50, 50)));
  EXPECT_TRUE(RectangleContainsScreenPoint(*rect, Vec2(250, 150)));
  EXPECT_FALSE(RectangleContainsScreenPoint(*rect, Vec2(251, 100)));

  // A zoomed rectangle: local units shrink by the scale.
  o->transform().SetLocalScale(Vec3(2, 2, 1));
  // The offset from the pivot is (200, 60) on screen, and halved by the scale it becomes (100,
  // 30).
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*rect, Vec2(300, 160), local));
  EXPECT_NEAR(local.x, 100, 1e-4f);
  EXPECT_NEAR(local.y, 30, 1e-4f);

  // Seen edge-on, no screen point lies on it.
  o->transform().SetLocalEulerAngles(Vec3(0, 90, 0));
  EXPECT_FALSE(ScreenPointToLocalPointInRectangle(*rect, Vec2(100, 100), local));
}

// ---- Slider ----

TEST_F(UIFixture, SliderKeepsItsValueInRange) {
  // minValue keeps its default, which the cases below need to be 0.
  auto* s = scene.CreateObject("Result")->AddComponent<Slider>();
  s->maxValue = 100;
  // Writing the field skips SetValue, so the clamp to 100 has to come from loading.
  s->value = 250;  // designer value out of range
  scene.FinishLoading();
  EXPECT_EQ(s->value, 100);

  struct Case {
    float set;
    float expected;
  };
  for (Case c : {Case{42.5f, 42.5f}, Case{-5, 0}, Case{100.5f, 100}, Case{0, 0}, Case{100, 100}}) {
    s->SetValue(c.set);
    EXPECT_EQ(s->value, c.expected) << c.set;
  }
  s->SetValue(30);
  // Comparisons with NaN are false, so a simple clamp could let it through; the slider must keep
  // its former 30 instead.
  s->SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(s->value, 30);
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.3f);
}

// ---- Buttons ----

struct ButtonFixture : UIFixture {
  // These point to objects made through the scene; SetUp fills them before each test body and the
  // fixture doesn't delete them.
  GameObject* buttonObject = nullptr;
  Button* button = nullptr;
  Slider* slider = nullptr;
  AudioSource* audio = nullptr;

  void SetUp() override {
    slider = scene.CreateObject("Result")->AddComponent<Slider>();
    slider->maxValue = 100;
    audio = scene.CreateObject("GameController")->AddComponent<AudioSource>();
    audio->clip = std::make_shared<AudioClip>();
    audio->clip->name = "Bang";
    audio->clip->length = 2;
    buttonObject = scene.CreateObject("NextLocationButton");
    button = buttonObject->AddComponent<Button>();
    // A binding names its operation as text and carries its arguments as the text of a JSON array,
    // so mistakes in either appear when the button is pressed. The order in onClick matters: the
    // slider is set before the sound starts.
    button->onClick.push_back(ButtonBinding{Ref<Component>(slider), "SetValue", "[42.5]"});
    button->onClick.push_back(ButtonBinding{Ref<Component>(audio), "Play", "[]"});
    scene.FinishLoading();
  }
  // The click is posted as an event and takes effect during the tick that follows. That tick also
  // moves the clock by 0.25 s, well short of the 2 s clip, so the sound is still playing when a
  // test looks.
  void Click() {
    scene.PostEvent([this] { button->OnPointerClick(); });
    Tick();
  }
};

TEST_F(ButtonFixture, ClickRunsEveryBindingWithItsArgumentsThenTheListeners) {
  std::vector<std::string> order;
  // Notes whether both bindings had already taken effect when the listener ran; a single "after"
  // also shows that it ran once.
  button->AddListener([&] { order.push_back(slider->value == 42.5f && audio->isPlaying() ? "after" : "before"); });
  Click();
  EXPECT_EQ(slider->value, 42.5f);
  EXPECT_TRUE(audio->isPlaying());
  EXPECT_EQ(order, std::vector<std::string>{"after"});
  EXPECT_TRUE(scene.log().lines().empty());
  EXPECT_EQ(Lines(scene.trace()), std::vector<std::string>{"audio GameController: play Bang (2.00 s)"});

  // Scene data can press a button too.
  slider->SetValue(0);
  // Calls Press by name. The slider was put back to 0 first, so 42.5 can only come from the
  // bindings running again.
  CallOperation(*button, "Press", {});
  EXPECT_EQ(slider->value, 42.5f);
}

// Each obstacle is lifted before the next is set, so every ignored click has one cause. The last
// click, with all of them lifted, shows that the button still works and the earlier silence was
// not a broken setup.
TEST_F(ButtonFixture, ClickDoesNothingWhenHiddenDisabledOrNotInteractable) {
  buttonObject->SetActive(false);
  Click();
  buttonObject->SetActive(true);
  button->SetEnabled(false);
  Click();
  button->SetEnabled(true);
  button->interactable = false;
  Click();
  EXPECT_EQ(slider->value, 0);
  EXPECT_FALSE(audio->isPlaying());
  button->interactable = true;
  Click();
  EXPECT_EQ(slider->value, 42.5f);
}

// The messages name the button, the target's type, the operation and the raw argument text, so a
// designer can find the faulty binding in the scene data.
TEST_F(ButtonFixture, BadBindingsAreReportedByButtonAndOperation) {
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"[true]", "Button NextLocationButton: Slider.SetValue [true]: argument 1 must be of kind float"},
      {"[1, 2]", "Button NextLocationButton: Slider.SetValue [1, 2]: expected 1 argument(s), got 2"},
      {"[42", "Button NextLocationButton: Slider.SetValue [42: arguments are not a JSON array"},
      {"{\"v\": 1}", "Button NextLocationButton: Slider.SetValue {\"v\": 1}: arguments are not a JSON array"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the count of one below covers this click alone.
    scene.log().Clear();
    button->onClick[0].args = c.args;
    Click();
    ASSERT_EQ(scene.log().lines().size(), 1u) << c.args;
    EXPECT_EQ(scene.log().lines()[0].level, LogLevel::Error);
    EXPECT_EQ(scene.log().lines()[0].text, c.message);
  }
  // The bad first binding stopped the press before the second ran.
  EXPECT_FALSE(audio->isPlaying());
  // None of the bad argument lists was applied in part: [1, 2] did not set the slider to 1.
  EXPECT_EQ(slider->value, 0);

  // A binding whose target has gone is skipped with a warning; the others still run.
  scene.log().Clear();
  // Repaired before the insert below, which moves this binding from index 0 to index 1.
  button->onClick[0].args = "[7]";
  button->onClick.insert(button->onClick.begin(), ButtonBinding{nullptr, "Play", "[]"});
  Click();
  EXPECT_EQ(Lines(scene.log()), std::vector<std::string>{"Button NextLocationButton: Play has no target"});
  EXPECT_EQ(scene.log().lines()[0].level, LogLevel::Warning);
  EXPECT_EQ(slider->value, 7);
}

// A binding inside the template refers to the template's own slider. Instantiate must point the
// copy at the slider of the clone, otherwise a press would change the template and leave the
// instance at 0.
TEST_F(ButtonFixture, InstanceOfATemplateButtonPressesItsOwnClone) {
  GameObject* t = scene.CreateTemplate("Panel");
  auto* tSlider = t->AddComponent<Slider>();
  tSlider->maxValue = 10;
  auto* tButton = t->AddComponent<Button>();
  tButton->onClick.push_back(ButtonBinding{Ref<Component>(tSlider), "SetValue", "[3]"});
  // Fails the test if it ever runs, which would mean that Instantiate had copied the listener to
  // the clone.
  tButton->AddListener([] { FAIL() << "code listeners stay with the template"; });
  GameObject* instance = scene.Instantiate(*t);
  // Press runs the bindings at once, so no tick is needed before the checks.
  instance->GetComponent<Button>()->Press();
  EXPECT_EQ(instance->GetComponent<Slider>()->value, 3);
  EXPECT_EQ(tSlider->value, 0);
}

// ---- Scroll view ----

// A view that lets through only the moves it is told to, as a map blocks panning.
class GatedScroll : public ScrollRect {
 public:
  bool blocked = false;
  std::vector<Vec2> offered;
  // Records the proposed position even when the move is refused, so a test can tell a blocked move
  // from one never proposed. This works because ScrollRect passes its drag moves through this
  // virtual method.
  void SetContentAnchoredPosition(Vec2 p) override {
    offered.push_back(p);
    if (!blocked) ScrollRect::SetContentAnchoredPosition(p);
  }
};

TEST_F(UIFixture, DragMovesTheContentThroughTheOverridableStep) {
  GameObject* view = scene.CreateObject("MapWrapper");
  view->transform().SetPosition(Vec3(540, 1170, 0));
  auto* viewport = view->AddComponent<RectTransform>();
  viewport->size = Vec2(1000, 1000);
  GameObject* map = scene.CreateObject("Map", view);
  auto* content = map->AddComponent<RectTransform>();
  content->size = Vec2(3000, 3000);
  content->SetAnchoredPosition(Vec2(10, 20));
  auto* scroll = view->AddComponent<GatedScroll>();
  scroll->content = content;
  scene.FinishLoading();

  scroll->OnBeginDrag(Vec2(500, 1000));
  scroll->OnDrag(Vec2(520, 990));
  scroll->OnDrag(Vec2(600, 900));
  // The pointer went from (500, 1000) to (600, 900), a movement of (100, -100), added to the
  // starting position (10, 20).
  EXPECT_EQ(content->anchoredPosition(), Vec2(110, -80));
  scroll->blocked = true;
  scroll->OnDrag(Vec2(700, 800));
  EXPECT_EQ(content->anchoredPosition(), Vec2(110, -80));
  // The move was still offered, at (10, 20) plus (200, -200), though the content stayed put.
  EXPECT_EQ(scroll->offered.back(), Vec2(210, -180));
  scroll->OnEndDrag(Vec2(700, 800));
  // Unblocked first, so that the ended drag is the reason why the next move has no effect.
  scroll->blocked = false;
  scroll->OnDrag(Vec2(900, 900));  // no drag in progress
  EXPECT_EQ(content->anchoredPosition(), Vec2(110, -80));

  // A zoomed viewport moves the content by the pointer's movement in its own units.
  scroll->vertical = false;
  view->transform().SetLocalScale(Vec3(2, 2, 1));
  scroll->OnBeginDrag(Vec2(500, 1000));
  scroll->OnDrag(Vec2(600, 1200));
  // The pointer moved by (100, 200), which is (50, 100) at scale 2. x goes from 110 to 160; y
  // stays at -80 because vertical scrolling is off.
  EXPECT_EQ(content->anchoredPosition(), Vec2(160, -80));
}

// ---- Animation ----

struct AnimationFixture : UIFixture {
  Animation* anim = nullptr;

  // Static, so tests on the plain UIFixture can make clips with it too.
  static AssetRef<AnimationClip> Clip(std::string name, float length, WrapMode mode) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->wrapMode = mode;
    return c;
  }
  void SetUp() override {
    anim = scene.CreateObject("Toots")->AddComponent<Animation>();
    // Switched off so that loading starts nothing and the trace holds just what a test plays.
    anim->playAutomatically = false;
    scene.FinishLoading();
  }
};

TEST_F(AnimationFixture, ClipPlaysForItsLengthUnlessItsWrapModeKeepsIt) {
  struct Case {
    WrapMode mode;
    bool keepsPlaying;
  };
  for (Case c : {Case{WrapMode::Default, false}, Case{WrapMode::Once, false}, Case{WrapMode::Loop, true},
                 Case{WrapMode::PingPong, true}, Case{WrapMode::ClampForever, true}}) {
    // Each pass reuses the name, so the new clip has to take the place of the previous one for its
    // wrap mode to count.
    anim->AddClip(Clip("Jump", 1.0f, c.mode), "Jump");
    anim->Play("Jump");
    Tick(3);  // 0.75 s
    EXPECT_TRUE(anim->IsPlaying("Jump")) << static_cast<int>(c.mode);
    Tick(1);  // 1.0 s: the clip's length
    // The end is exclusive: at exactly 1.0 s a Default or Once clip has already stopped.
    EXPECT_EQ(anim->IsPlaying("Jump"), c.keepsPlaying) << static_cast<int>(c.mode);
    Tick(40);
    EXPECT_EQ(anim->IsPlaying("Jump"), c.keepsPlaying) << static_cast<int>(c.mode);
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
  }
  // One line for each of the five Play calls; the looping clips add none when they start over.
  EXPECT_EQ(scene.trace().lines().size(), 5u);
  EXPECT_EQ(scene.trace().lines()[0].text, "animation Toots: play Jump (1.00 s)");
  EXPECT_FALSE(anim->IsPlaying("Nothing"));
}

// Both clips count as playing during a fade. The new one runs from the moment the fade starts, and
// the old one stops once the fade time has passed.
TEST_F(AnimationFixture, CrossFadeHandsOverToTheNewClip) {
  anim->AddClip(Clip("Idle", 2.0f, WrapMode::Loop), "Idle");
  anim->AddClip(Clip("Jump", 1.2f, WrapMode::Once), "Jump");
  anim->CrossFade("Idle", 0.3f);
  Tick(2);
  EXPECT_TRUE(anim->IsPlaying("Idle"));

  // A fade of 0.5 s takes two frames: after the first the old clip is still fading, after the
  // second it is gone.
  anim->CrossFade("Jump", 0.5f);
  EXPECT_TRUE(anim->IsPlaying("Jump"));
  Tick(1);  // the old clip fades out over the fade time
  EXPECT_TRUE(anim->IsPlaying("Idle"));
  Tick(1);
  EXPECT_FALSE(anim->IsPlaying("Idle"));
  EXPECT_TRUE(anim->IsPlaying("Jump"));
  EXPECT_FLOAT_EQ(anim->Time("Jump"), 0.5f);

  // Fading to the clip that plays goes on with it rather than starting it over.
  anim->CrossFade("Jump", 0.3f);
  Tick(1);
  // 0.5 s plus one frame; a restart would have given 0.25.
  EXPECT_FLOAT_EQ(anim->Time("Jump"), 0.75f);
  Tick(2);  // 1.25 s, past the clip's 1.2 s
  EXPECT_FALSE(anim->isPlaying());

  // An unknown name is logged and starts nothing; it does not throw.
  anim->CrossFade("Wave", 0.3f);
  EXPECT_FALSE(anim->isPlaying());
  // The second fade to Jump left no line here, as it started nothing.
  EXPECT_EQ(Lines(scene.trace()),
            (std::vector<std::string>{"animation Toots: play Idle (2.00 s)", "animation Toots: play Jump (1.20 s)"}));
  EXPECT_EQ(Lines(scene.log()), std::vector<std::string>{"Animation Toots: no clip named Wave"});
}

// Loading alone starts the default clip, with no tick needed. A clip that is merely in the clips
// list does not start by itself, but can be played by name.
TEST_F(UIFixture, AnimationPlaysItsDefaultClipWhenItComesAlive) {
  auto* anim = scene.CreateObject("Kiir")->AddComponent<Animation>();
  anim->clip = AnimationFixture::Clip("Idle", 1, WrapMode::Loop);
  auto* other = scene.CreateObject("Tali")->AddComponent<Animation>();
  other->clips.push_back(AnimationFixture::Clip("Wave", 1, WrapMode::Once));
  scene.FinishLoading();
  EXPECT_TRUE(anim->IsPlaying("Idle"));
  EXPECT_FALSE(other->isPlaying());
  CallOperation(*other, "CrossFade", {std::string("Wave"), 0.0});
  EXPECT_TRUE(other->IsPlaying("Wave"));
}

// ---- Audio ----

TEST_F(UIFixture, AudioPlaysForItsClipsLength) {
  auto* a = scene.CreateObject("Lible")->AddComponent<AudioSource>();
  a->clip = std::make_shared<AudioClip>();
  a->clip->name = "Voice";
  a->clip->length = 1.0f;
  scene.FinishLoading();
  EXPECT_FALSE(a->isPlaying());
  a->Play();
  Tick(3);
  EXPECT_TRUE(a->isPlaying());
  Tick(1);
  EXPECT_FALSE(a->isPlaying());

  a->loop = true;
  a->Play();
  // Nine frames make 2.25 s, which is two full rounds of the 1 s clip and 0.25 s of the third.
  Tick(9);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_FLOAT_EQ(a->time(), 0.25f);
  a->Stop();
  EXPECT_FALSE(a->isPlaying());

  auto bang = std::make_shared<AudioClip>();
  bang->name = "Bang";
  bang->length = 0.5f;
  // The source still has loop set and Voice as its clip, yet the one-shot plays once and ends
  // after its own 0.5 s. While it sounds, the source counts as playing.
  a->PlayOneShot(bang);
  Tick(1);
  EXPECT_TRUE(a->isPlaying());
  Tick(1);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(scene.trace().lines().back().text, "audio Lible: play Bang (0.50 s)");
}

// ---- Input ----

TEST(SimInputTest, TouchesFollowTheMultiTouchSwitchAndAgeEachFrame) {
  SimInput input;
  input.SetTouches({Touch{0, Vec2(10, 20), TouchPhase::Began}, Touch{1, Vec2(30, 40), TouchPhase::Ended}});
  input.SetScroll(0.1f);
  EXPECT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.1f);
  // Hides the second touch from both the count and GetTouch; the first stays available.
  input.SetMultiTouchEnabled(false);
  EXPECT_EQ(input.touchCount(), 1);
  EXPECT_THROW(input.GetTouch(1), std::out_of_range);
  EXPECT_THROW(input.GetAxis("Mouse Wheel"), std::invalid_argument);

  // Back on before the frame ends, so the count of 1 below comes from the ended touch being
  // dropped, not from the switch hiding it.
  input.SetMultiTouchEnabled(true);
  // Ending a frame resets the scroll to 0, removes touches that had ended and turns a touch that
  // had just begun into a stationary one.
  input.EndFrame();
  EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
}

}  // namespace
}  // namespace rada
