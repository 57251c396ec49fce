/*
 * Runs a scene frame by frame and checks the order in which its components get their steps, along
 * with templates, references, tags, routines, quitting and the log. Most tests attach probes that
 * write "name:step" into one journal owned by the fixture, tick the scene, and compare the journal
 * with the exact sequence expected. The journal is often cleared between phases, so that a
 * comparison covers just the frames after it. Small components with one special trait stand beside
 * the probe: a declared start order, no frame step, a routine, or a request to quit. The Euler
 * angle and log tests need no scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"

namespace rada {
namespace {

// Records every step it gets into a shared journal, as "name:step".
class Probe : public Component {
  RADA_COMPONENT(Probe)

 public:
  std::string label;
  // Null silences the probe. A test uses that to keep one probe's steps out of the journal while
  // the scene runs it as usual.
  std::vector<std::string>* journal = nullptr;
  int value = 0;
  // Stays -1 until Start runs, so it tells both whether the start came and what value held at that
  // moment.
  int startValue = -1;
  Ref<GameObject> other;
  Ref<Probe> peer;
  bool disableSelfInUpdate = false;
  bool throwInUpdate = false;
  int updates = 0;

  template <class Visit>
  void Fields(Visit& v) {
    v("label", label, kPublic);
    v("value", value, kPublic);
    v("other", other, kPublic);
    v("peer", peer, kPublic);
  }

  void Note(const std::string& step) {
    if (journal != nullptr) journal->push_back(label + ":" + step);
  }
  void Awake() override { Note("awake"); }
  void OnEnable() override { Note("enable"); }
  void Start() override {
    startValue = value;
    Note("start");
  }
  void Update() override {
    // Counted and noted before the throw and the switch-off below, so a step that ends in either
    // of them still shows.
    ++updates;
    Note("update");
    if (throwInUpdate) throw std::runtime_error("No such location");
    if (disableSelfInUpdate) SetEnabled(false);
  }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};
RADA_COMPONENT_IMPL(Probe)

// A probe whose type declares that it starts after Probe.
class LateProbe : public Probe {
  RADA_COMPONENT(LateProbe)

 public:
  // The order is declared by type: a LateProbe waits for probes that are due to start, wherever
  // they stand in the scene.
  const std::type_info* StartsAfter() const override { return &typeid(Probe); }
};
RADA_COMPONENT_IMPL(LateProbe)

// A component with no per-frame step of its own.
class Quiet : public Component {
  RADA_COMPONENT(Quiet)

 public:
  template <class Visit>
  void Fields(Visit&) {}
};
RADA_COMPONENT_IMPL(Quiet)

// Derived without a declaration of its own, yet with a per-frame step.
class NoisyQuiet : public Quiet {
 public:
  std::vector<std::string>* journal = nullptr;
  // There is no null check here, so the journal must be set before the first frame.
  void Update() override { journal->push_back("noisy:update"); }
};

struct SceneFixture : ::testing::Test {
  Scene scene;
  std::vector<std::string> journal;

  // The label and the journal are set after AddComponent returns. Before FinishLoading that is
  // early enough to note Awake and OnEnable; on a running scene those two have already passed and
  // do not appear in the journal.
  Probe* Add(GameObject* o, const std::string& label) {
    auto* p = o->AddComponent<Probe>();
    p->label = label;
    p->journal = &journal;
    return p;
  }
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Tick(1.0f / 30);
  }
};

TEST_F(SceneFixture, LoadRunsAwakeAndEnableBeforeAnyStartThenStartBeforeUpdate) {
  GameObject* a = scene.CreateObject("A");
  GameObject* b = scene.CreateObject("B");
  Add(a, "a1");
  Add(a, "a2");
  Add(b, "b1");
  scene.FinishLoading();
  // Awake and OnEnable come as a pair for one component before the next component gets its own.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"a1:awake", "a1:enable", "a2:awake", "a2:enable", "b1:awake", "b1:enable"}));
  journal.clear();
  Tick();
  // No update happens until the starts that are due have run, across both objects.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"a1:start", "a2:start", "b1:start", "a1:update", "a2:update", "b1:update"}));
}

TEST_F(SceneFixture, DeclaredStartOrderHoldsWhateverTheSceneOrder) {
  GameObject* a = scene.CreateObject("A");
  GameObject* b = scene.CreateObject("B");
  // The late probe is the first component of the first object, so scene order alone would start it
  // first.
  auto* late = a->AddComponent<LateProbe>();
  late->label = "late";
  late->journal = &journal;
  Add(a, "a1");
  Add(b, "b1");
  Probe* off = Add(b, "off");
  off->SetEnabled(false);  // not due: nothing waits for it
  scene.FinishLoading();
  journal.clear();
  Tick();
  // The declaration moves the start only: late starts last, yet its update still comes first, as
  // the scene order has it.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"a1:start", "b1:start", "late:start", "late:update", "a1:update", "b1:update"}));
}

TEST_F(SceneFixture, ComponentSwitchedOnDuringFrameStartsNextFrame) {
  GameObject* a = scene.CreateObject("A");
  Probe* first = Add(a, "first");
  Probe* late = Add(a, "late");
  late->SetEnabled(false);
  scene.FinishLoading();
  Tick();
  journal.clear();
  // The other probe is silenced, so the journal shows nothing but the steps of late.
  first->journal = nullptr;
  // Switched on during frame 2's event step: no start in frame 2, start and update in frame 3.
  scene.PostEvent([&] { late->SetEnabled(true); });
  Tick();
  EXPECT_EQ(journal, (std::vector<std::string>{"late:enable"}));
  journal.clear();
  Tick();
  EXPECT_EQ(journal, (std::vector<std::string>{"late:start", "late:update"}));
}

TEST_F(SceneFixture, StartStepsKeepSceneOrderWhateverTheOrderOfEnabling) {
  GameObject* a = scene.CreateObject("A");
  GameObject* b = scene.CreateObject("B");
  Add(a, "a1");
  Probe* b1 = Add(b, "b1");
  b1->SetEnabled(false);
  scene.FinishLoading();
  Tick();
  journal.clear();
  // Between frames, in this order: b1 switched on, a component added to B, one added to A,
  // one switched on and off again (not due), an object made.
  b1->SetEnabled(true);
  Add(b, "b2");
  Add(a, "a2");
  Probe* flicker = Add(a, "flicker");
  flicker->SetEnabled(false);
  Add(scene.CreateObject("C"), "c1");
  // Flicker is silenced and the notes from the switching are cleared, so the journal opens with
  // the starts.
  flicker->journal = nullptr;
  journal.clear();
  Tick();
  // Starts come before updates, so the first four entries are the starts of the four due
  // components. a2 leads although it was added after b1 was switched on, because A precedes B.
  const std::vector<std::string> starts(journal.begin(), journal.begin() + 4);
  EXPECT_EQ(starts, (std::vector<std::string>{"a2:start", "b1:start", "b2:start", "c1:start"}));
  EXPECT_FALSE(flicker->started());
  flicker->journal = &journal;
  flicker->SetEnabled(true);
  // Drops the enable note, so that the start is the first entry of the frame.
  journal.clear();
  Tick();
  EXPECT_EQ(journal.front(), "flicker:start");
}

TEST_F(SceneFixture, ComponentSwitchedOffBeforeItsStartGoesWithItsObjectUnstarted) {
  GameObject* a = scene.CreateObject("A");
  scene.FinishLoading();
  Tick();
  Probe* p = Add(a, "p");
  Add(scene.CreateObject("B"), "b");
  p->SetEnabled(false);
  scene.Destroy(a);
  Tick();
  // p has no start and no second disable: it was already off when its object went, and destroy
  // alone follows at the end of the frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"p:disable", "b:start", "b:update", "p:destroy"}));
  Tick();
  // One more frame shows that p, once destroyed, leaves nothing behind to be started.
  EXPECT_EQ(journal.back(), "b:update");
}

TEST_F(SceneFixture, EventsRunOnceInArrivalOrderAndLetGoOfWhatTheyHeld) {
  scene.FinishLoading();
  auto held = std::make_shared<int>(7);
  std::array<char, 200> big{};  // more than an event keeps inside itself
  big[199] = 'z';
  std::string seen;
  scene.PostEvent([held, &seen] { seen += std::to_string(*held); });
  scene.PostEvent([held, big, &seen] { seen += big[199]; });
  scene.PostEvent([&seen] { seen += "!"; });
  // The local pointer and the copies in two of the events make three; the last event does not
  // capture it.
  EXPECT_EQ(held.use_count(), 3);
  Tick();
  // The second frame would append to the text again if an event stayed in the queue.
  Tick();
  EXPECT_EQ(seen, "7z!");
  // Back to one: the events were destroyed after running, together with the copies they held.
  EXPECT_EQ(held.use_count(), 1);
}

TEST_F(SceneFixture, SwitchedOffInOwnStepGetsNoMoreStepsAndDisableRuns) {
  GameObject* a = scene.CreateObject("A");
  Probe* p = Add(a, "p");
  p->disableSelfInUpdate = true;
  scene.FinishLoading();
  Tick(3);
  // Of the three frames just the first reaches the update, since the probe switches itself off in
  // it.
  EXPECT_EQ(p->updates, 1);
  EXPECT_EQ(journal.back(), "p:disable");
}

TEST_F(SceneFixture, PerFrameStepsKeepSceneOrderPastComponentsWithoutOne) {
  GameObject* a = scene.CreateObject("A");
  a->AddComponent<Quiet>();
  Add(a, "a");
  scene.CreateObject("B")->AddComponent<Quiet>();
  GameObject* c = scene.CreateObject("C");
  Add(c, "c");
  GameObject* d = scene.CreateObject("D");
  auto noisy = std::make_shared<NoisyQuiet>();
  noisy->journal = &journal;
  // The component is made by the test and handed over, as its class has no declaration of its own.
  // Its update must still be found, although its base has none.
  d->AttachComponent(noisy);
  scene.FinishLoading();
  Tick();
  GameObject* copy = scene.Instantiate(*c);
  // C holds a single component, so index 0 is its probe and the cast is right. The copy also
  // carries over the journal pointer, since its steps are expected below; the new label tells them
  // from those of c.
  static_cast<Probe*>(copy->components()[0].get())->label = "copy";
  journal.clear();
  Tick(2);
  // The copy was made last and so comes last in scene order. It starts in the first of the two
  // frames and not again in the second.
  EXPECT_EQ(journal, (std::vector<std::string>{"copy:start", "a:update", "c:update", "noisy:update", "copy:update",
                                               "a:update", "c:update", "noisy:update", "copy:update"}));
}

TEST_F(SceneFixture, InstantiateThenSetFieldThenStartReadsIt) {
  GameObject* t = scene.CreateTemplate("T");
  Probe* tp = t->AddComponent<Probe>();
  tp->value = 1;
  scene.FinishLoading();
  GameObject* inst = scene.Instantiate(*t);
  Probe* ip = inst->GetComponent<Probe>();
  ASSERT_NE(ip, nullptr);
  EXPECT_EQ(ip->value, 1);
  // Set after the copy is made and before the next frame, so Start must see 7 and not the
  // template's 1.
  ip->value = 7;
  Tick();
  EXPECT_EQ(ip->startValue, 7);
  EXPECT_EQ(tp->startValue, -1);  // the template never runs
}

TEST_F(SceneFixture, InstantiateRemapsReferencesInsideTheTemplate) {
  GameObject* outside = scene.CreateObject("Outside");
  GameObject* t = scene.CreateTemplate("T");
  GameObject* child = scene.CreateTemplate("Child", t);
  Probe* root = t->AddComponent<Probe>();
  Probe* kid = child->AddComponent<Probe>();
  // Two references point inside the template and one at an object outside it. In the copy the
  // first two must lead to the copy's own child and its probe, while the third keeps its target.
  root->other = child;
  root->peer = kid;
  kid->other = outside;
  scene.FinishLoading();
  GameObject* inst = scene.Instantiate(*t);
  Probe* r = inst->GetComponent<Probe>();
  // Checked before GetChild(0) is used below.
  ASSERT_EQ(inst->childCount(), 1u);
  EXPECT_EQ(r->other.get(), inst->GetChild(0));
  EXPECT_EQ(r->peer.get(), inst->GetChild(0)->GetComponent<Probe>());
  EXPECT_EQ(inst->GetChild(0)->GetComponent<Probe>()->other.get(), outside);
}

TEST_F(SceneFixture, DestroyTakesEffectAtFrameEndAndRefsReadNone) {
  GameObject* a = scene.CreateObject("A");
  a->SetTag("GameController");
  Probe* p = Add(a, "p");
  scene.FinishLoading();
  Ref<GameObject> ref = a;
  Ref<Probe> pref = p;
  scene.Destroy(a);
  // Until the frame ends the destroyed object can still be found by its tag, and references to it
  // still hold.
  EXPECT_EQ(scene.FindWithTag("GameController"), a);
  EXPECT_TRUE(ref);
  Tick();
  // A Ref to an object or a component compares equal to null once its target is gone, so holders
  // can test it instead of being left with a stale pointer.
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(pref, nullptr);
  EXPECT_EQ(scene.FindWithTag("GameController"), nullptr);
  EXPECT_EQ(journal.back(), "p:destroy");
}

TEST_F(SceneFixture, FindWithTagFindsActiveObjectsOnlyWhateverTheName) {
  GameObject* hidden = scene.CreateObject("AR");
  hidden->SetTag("AR");
  // The hidden object comes first and matches in both name and tag; being inactive is the sole
  // reason to pass over it.
  hidden->SetActive(false);
  GameObject* shown = scene.CreateObject("Something else");
  shown->SetTag("AR");
  scene.FinishLoading();
  EXPECT_EQ(scene.FindWithTag("AR"), shown);
  // Tags are compared with regard to case.
  EXPECT_EQ(scene.FindWithTag("ar"), nullptr);
}

TEST_F(SceneFixture, ExceptionInOneStepIsLoggedAndTheNextComponentStillRuns) {
  GameObject* a = scene.CreateObject("A");
  Probe* bad = Add(a, "bad");
  Probe* good = Add(a, "good");
  bad->throwInUpdate = true;
  scene.FinishLoading();
  Tick(2);
  // Good stands after bad in the same object and gets its step in both frames, though bad threw
  // before it.
  EXPECT_EQ(good->updates, 2);
  ASSERT_FALSE(scene.log().lines().empty());
  EXPECT_EQ(scene.log().lines().front().text, "No such location");
  EXPECT_EQ(scene.log().lines().front().level, LogLevel::Error);
}

class Waiter : public Component {
  RADA_COMPONENT(Waiter)

 public:
  std::vector<int64_t> resumedAt;
  template <class Visit>
  void Fields(Visit&) {}
  // Start runs once in a component's life, so a routine begun here is not begun again when the
  // object is switched off and on.
  void Start() override { StartRoutine(Run()); }
  Routine Run() {
    co_await NextFrame{};
    resumedAt.push_back(scene().frameCount());
    // At 1/30 s a frame, one second takes 30 frames, from frame 2 to frame 32.
    co_await WaitSeconds{1.0f};
    resumedAt.push_back(scene().frameCount());
    co_await EndOfFrame{};
    resumedAt.push_back(scene().frameCount());
    // The exception ends up in the scene's log; the test goes on ticking past it.
    throw std::runtime_error("routine failed");
  }
};
RADA_COMPONENT_IMPL(Waiter)

TEST_F(SceneFixture, RoutinesResumeAfterFramesAndSeconds) {
  GameObject* a = scene.CreateObject("A");
  auto* w = a->AddComponent<Waiter>();
  scene.FinishLoading();
  Tick(40);
  // Started in frame 1; the next frame is 2; one second at 30 fps later is frame 32, and the
  // end-of-frame wait begun in frame 32's routine step resumes after that frame's rendering.
  EXPECT_EQ(w->resumedAt, (std::vector<int64_t>{2, 32, 32}));
  EXPECT_TRUE(scene.log().Contains("routine failed"));
}

TEST_F(SceneFixture, DeactivatingTheObjectEndsItsRoutines) {
  GameObject* a = scene.CreateObject("A");
  auto* w = a->AddComponent<Waiter>();
  scene.FinishLoading();
  // After one frame the routine has started and waits for the next frame, with nothing recorded
  // yet.
  Tick(1);
  a->SetActive(false);
  // Switching the object on again neither resumes the routine nor starts a new one, so the list
  // stays empty for 40 more frames.
  a->SetActive(true);
  Tick(40);
  EXPECT_TRUE(w->resumedAt.empty());
}

TEST(MathTest, EulerRoundTripsAndNormalises) {
  struct Case {
    Vec3 in;
    Vec3 out;
  };
  // The angles come back between 0 and 360: -5 returns as 355 and 370 as 10.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},       {{10, 20, 30}, {10, 20, 30}}, {{-5, 0, 0}, {355, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},   {{0, 370, 0}, {0, 10, 0}},    {{45, 135, 300}, {45, 135, 300}},
      {{350, 10, 5}, {350, 10, 5}},
  };
  for (const Case& c : cases) {
    const Vec3 got = QuatToEuler(EulerToQuat(c.in));
    for (int i = 0; i < 3; ++i) {
      float d = std::fabs(got[i] - c.out[i]);
      // Takes the shorter way round the circle: 359.9995 against 0 is a difference of 0.0005, not
      // of almost a full turn.
      d = std::min(d, 360.0f - d);
      EXPECT_LT(d, 1e-3f) << "axis " << i << " of (" << c.in.x << "," << c.in.y << "," << c.in.z << ")";
    }
  }
  // Applied z, then x, then y: yaw 90 turns forward (0,0,1) into right (1,0,0).
  const Vec3 f = EulerToQuat({0, 90, 0}) * Vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1, 1e-6);
  EXPECT_NEAR(f.z, 0, 1e-6);
  // Pitch 90 about x turns forward down (y up, left-handed).
  const Vec3 d = EulerToQuat({90, 0, 0}) * Vec3(0, 0, 1);
  EXPECT_NEAR(d.y, -1, 1e-6);
}

}  // namespace
}  // namespace rada

namespace rada {
namespace {

class Quitter : public Component {
  RADA_COMPONENT(Quitter)

 public:
  int* quitEvents = nullptr;  // the test's counter: the component is gone after the teardown
  template <class Visit>
  void Fields(Visit&) {}
  // Asked for in the first frame, before the probe on the later object has had its update.
  void Update() override { scene().Quit(); }
  void OnApplicationQuit() override { ++*quitEvents; }
};
RADA_COMPONENT_IMPL(Quitter)

// A quit asked for inside a frame lets the frame finish: the later components still get their
// step, then the quit event arrives and the scene is torn down.
TEST_F(SceneFixture, QuitDuringAFrameRunsWhenTheFrameEnds) {
  int quitEvents = 0;
  scene.CreateObject("A")->AddComponent<Quitter>()->quitEvents = &quitEvents;
  Add(scene.CreateObject("B"), "after");
  scene.FinishLoading();
  Tick();
  EXPECT_EQ(quitEvents, 1);
  // Exactly one update: the frame went on after the quit request, and no second frame followed.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "after:update"), 1);
  EXPECT_TRUE(scene.quit());
  EXPECT_TRUE(scene.objects().empty());
  // The teardown gives components their destroy step, and the probe's comes after its update.
  EXPECT_EQ(journal.back(), "after:destroy");
}

}  // namespace
}  // namespace rada

namespace rada {
namespace {

TEST(DebugLogTest, KeepsTheLatestLinesInMemoryAndGivesSinksEveryOne) {
  DebugLog log;
  size_t seen = 0;
  std::string lastSeen;
  // The sink captures the counter and the text by reference, so the test can compare what it was
  // given with what the log kept.
  log.AddSink([&](const LogLine& l) {
    ++seen;
    lastSeen = l.text;
  });
  // Five times the history limit forces old lines out, and the extra 7 keeps the total from being
  // a multiple of that limit.
  const size_t total = 5 * DebugLog::kHistoryLines + 7;
  for (size_t i = 0; i < total; ++i) log.Log("line " + std::to_string(i));
  EXPECT_EQ(seen, total);
  EXPECT_EQ(lastSeen, "line " + std::to_string(total - 1));
  // The history may grow to twice the limit, but once filled it does not fall below the limit when
  // old lines are dropped.
  EXPECT_GE(log.lines().size(), DebugLog::kHistoryLines);
  EXPECT_LE(log.lines().size(), 2 * DebugLog::kHistoryLines);
  // A line is either still held or counted as dropped, so the two add up to the total.
  EXPECT_EQ(log.dropped() + log.lines().size(), total);
  EXPECT_EQ(log.lines().front().text, "line " + std::to_string(log.dropped()));
  EXPECT_EQ(log.lines().back().text, "line " + std::to_string(total - 1));
}

}  // namespace
}  // namespace rada
