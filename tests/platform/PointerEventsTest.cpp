// Fingers on the UI: what goes down on an element drags it and drops it, in arrival order,
// between frames; a tap presses a button.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> heard;

class PointerRecorder : public Component, public IDragHandler, public IDropHandler {
  RADA_COMPONENT(PointerRecorder)

 public:
  template <class Visit>
  void Fields(Visit&) {}
  void OnDrag(const PointerEventData& e) override {
    heard.push_back(gameObject()->name() + " drag " + std::to_string(int(e.position.x)) + "," +
                    std::to_string(int(e.position.y)));
  }
  void OnDrop(const PointerEventData& e) override {
    heard.push_back(gameObject()->name() + " drop " + std::to_string(int(e.position.x)));
  }
};
RADA_COMPONENT_IMPL(PointerRecorder)

struct PointerFixture : ::testing::Test {
  PointerFixture() { heard.clear(); }
  GameObject* Element(const std::string& name, Vec2 at, Vec2 size) {
    GameObject* o = scene.CreateObject(name);
    o->transform().SetPosition(Vec3(at.x, at.y, 0));
    o->AddComponent<RectTransform>()->size = size;
    return o;
  }
  Scene scene;
  PointerEvents pointer;
};

TEST_F(PointerFixture, APointerDragsAndDropsWhatItWentDownOnInArrivalOrder) {
  Element("Under", Vec2(100, 100), Vec2(200, 200))->AddComponent<PointerRecorder>();
  Element("Over", Vec2(150, 150), Vec2(100, 100))->AddComponent<PointerRecorder>();
  Element("Plain", Vec2(600, 600), Vec2(200, 200));  // takes no pointer events
  Element("Other", Vec2(600, 100), Vec2(100, 100))->AddComponent<PointerRecorder>();
  scene.FinishLoading();

  pointer.Down(scene, 0, Vec2(160, 160));  // on both: the later one lies on top
  pointer.Move(scene, 0, Vec2(300, 310));
  pointer.Down(scene, 1, Vec2(600, 100));
  pointer.Move(scene, 1, Vec2(620, 100));
  pointer.Move(scene, 0, Vec2(400, 410));
  pointer.Up(scene, 0, Vec2(400, 410));
  EXPECT_THAT(heard, IsEmpty());  // nothing before the frame's events are delivered
  scene.Tick(0.1f);
  EXPECT_THAT(heard, ElementsAre("Over drag 300,310", "Other drag 620,100", "Over drag 400,410", "Over drop 400"));

  heard.clear();
  pointer.Up(scene, 1, Vec2(620, 100));
  pointer.Down(scene, 0, Vec2(50, 50));  // a finger down and up without moving drops nothing
  pointer.Up(scene, 0, Vec2(50, 50));
  pointer.Down(scene, 2, Vec2(600, 600));  // nothing there takes it
  pointer.Move(scene, 2, Vec2(100, 100));
  pointer.Up(scene, 2, Vec2(100, 100));
  scene.Tick(0.1f);
  EXPECT_THAT(heard, ElementsAre("Other drop 620"));
}

TEST_F(PointerFixture, ATapOnAShownButtonPressesIt) {
  int presses = 0;
  GameObject* o = Element("Kontrolli", Vec2(540, 300), Vec2(400, 100));
  auto* button = o->AddComponent<Button>();
  button->AddListener([&] { ++presses; });
  scene.FinishLoading();
  struct Case {
    Vec2 down, up;
    bool shown;
    int presses;
  };
  const Case cases[] = {
      {{540, 300}, {560, 320}, true, 1},  // up again over the button
      {{540, 300}, {540, 900}, true, 0},  // lifted elsewhere
      {{100, 300}, {540, 300}, true, 0},  // went down beside it
      {{540, 300}, {540, 300}, false, 0},
  };
  for (const Case& c : cases) {
    presses = 0;
    o->SetActive(c.shown);
    pointer.Down(scene, 0, c.down);
    scene.Tick(0.1f);
    pointer.Up(scene, 0, c.up);
    scene.Tick(0.1f);
    EXPECT_EQ(presses, c.presses) << c.down.x << " -> " << c.up.x << "," << c.up.y;
  }
}

}  // namespace
}  // namespace rada
