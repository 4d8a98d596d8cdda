// The engine's promises that game code relies on: hook order, frame order, destruction,
// routines, delayed calls, activity, curves, events and random ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Curve.h"
#include "platform/engine/ListenerEvent.h"
#include "platform/engine/Scene.h"

namespace sh {
namespace {

using Log = std::vector<std::string>;

// Records every hook it receives as "<name>.<hook>".
class Probe : public Component {
 public:
  Probe(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
  void Awake() override { log_.push_back(name_ + ".awake"); }
  void Start() override { log_.push_back(name_ + ".start"); }
  void Update() override {
    if (logTicks) log_.push_back(name_ + ".update");
    ++updates;
  }
  void FixedUpdate() override {
    if (logTicks) log_.push_back(name_ + ".fixed");
    ++fixedUpdates;
  }
  void OnDestroy() override { log_.push_back(name_ + ".destroy"); }
  // Off by default, so logs of creation and destruction are not flooded with ticks. The counters
  // below run either way.
  bool logTicks = false;
  int updates = 0;
  int fixedUpdates = 0;

 private:
  Log& log_;
  std::string name_;
};

TEST(EngineHooks, EveryCreationHookOfABuildRunsBeforeAnyStart) {
  Log log;  // outlives the scene, whose end calls OnDestroy
  Scene scene;
  // Between BeginBuild and EndBuild the creation hooks are held back, so an Awake can rely on
  // objects that were created after its own.
  scene.BeginBuild();
  scene.CreateObject("a").AddComponent<Probe>(log, "a");
  scene.CreateObject("b").AddComponent<Probe>(log, "b");
  EXPECT_TRUE(log.empty()) << "creation hooks wait for the end of the build";
  scene.EndBuild();
  // A frame of zero length runs no fixed tick but still delivers the pending starts.
  scene.Frame(0.0);
  EXPECT_EQ(log, (Log{"a.awake", "b.awake", "a.start", "b.start"}));
}

// Outside a build there is nothing to wait for, so Instantiate returns with every Awake already
// run, while Start is left to the next frame.
TEST(EngineHooks, ATemplateCopyIsAwakeAtOnceAndStartsBeforeItsFirstTick) {
  Log log;  // outlives the scene, whose end calls OnDestroy
  Scene scene;
  const ObjectTemplate part{"Part", [&log](SceneObject& root) {
                              root.AddComponent<Probe>(log, "root");
                              root.GetScene().CreateObject("child", &root).AddComponent<Probe>(log, "child");
                            }};
  SceneObject& copy = scene.Instantiate(part);
  EXPECT_EQ(log, (Log{"root.awake", "child.awake"}));
  EXPECT_EQ(copy.Child(0)->Name(), "child");
  // Only the root's probe logs ticks, which is why the child has no fixed or update entry below.
  copy.GetComponent<Probe>()->logTicks = true;
  scene.Frame(Scene::kFixedStep);
  EXPECT_EQ(log, (Log{"root.awake", "child.awake", "root.start", "child.start", "root.fixed", "root.update"}));
}

// Appends to the log from each phase of a frame.
class PhaseProbe : public Component {
 public:
  explicit PhaseProbe(Log& log) : log_(log) {}
  // The routine runs up to its first co_await inside Start, then is resumed once per frame.
  void Start() override { StartRoutine(Steps()); }
  // Even a delay of zero does not call at once; the call waits for its phase of a frame.
  void Arm() { Invoke([this] { log_.push_back("delayed"); }, 0.0); }
  void FixedUpdate() override { log_.push_back("fixed"); }
  void Update() override { log_.push_back("update"); }
  Routine Steps() {
    log_.push_back("routine first step");
    co_await NextFrame{};
    log_.push_back("routine");
  }

 private:
  Log& log_;
};

TEST(EngineFrame, FixedTicksThenFrameTickThenDelayedCallsAndRoutinesThenRenderThenDestruction) {
  Log log;  // outlives the scene, whose end calls OnDestroy
  Scene scene;
  SceneObject& object = scene.CreateObject("phases");
  object.AddComponent<PhaseProbe>(log);
  auto& doomed = scene.CreateObject("doomed").AddComponent<Probe>(log, "doomed");
  // This frame uses up Start and leaves the routine waiting at NextFrame, so the measured frame
  // shows it resuming.
  scene.Frame(0.0);
  // Armed only now, because a zero delay set earlier would already have run in the frame above.
  object.GetComponent<PhaseProbe>()->Arm();
  log.clear();
  // Destroy only marks the object here; its OnDestroy comes after the render callback of the next
  // frame.
  scene.Destroy(doomed.Owner());
  scene.Frame(2 * Scene::kFixedStep, [&] {
    log.push_back("render");
    EXPECT_NE(scene.Find("doomed"), nullptr) << "a destroyed object is found until the end of the frame";
  });
  // Two fixed steps of time give two fixed entries but a single update.
  EXPECT_EQ(log, (Log{"fixed", "fixed", "update", "delayed", "routine", "render", "doomed.destroy"}));
  EXPECT_EQ(scene.Find("doomed"), nullptr);
}

TEST(EngineFrame, CatchUpIsLimitedPerFrameAndFixedTicksFollowGameTime) {
  Log log;  // outlives the scene, whose end calls OnDestroy
  Scene scene;
  auto& probe = scene.CreateObject("p").AddComponent<Probe>(log, "p");
  scene.Frame(10.0);  // a stall: only a quarter of a second is caught up
  // 0.25 s / 0.02 s is 12.5, so 12 ticks run and half a step is carried over.
  EXPECT_EQ(probe.fixedUpdates, 12);
  EXPECT_DOUBLE_EQ(scene.Time(), Scene::kMaxCatchUp);
  for (int i = 0; i < 600; ++i) scene.Frame(1.0 / 60.0);  // ten seconds at 60 frames per second
  // Ten seconds hold exactly 500 steps, and the half step left from the stall is still too short
  // for one more.
  EXPECT_EQ(probe.fixedUpdates, 12 + 500);
  EXPECT_EQ(probe.updates, 601);
}

class Waiter : public Component {
 public:
  // The mark is game time, so it shows when the wait ended on the scene's clock.
  Routine WaitThenMark(double seconds) {
    co_await WaitSeconds{seconds};
    markedAt = GetScene().Time();
  }
  Routine CountFrames() {
    // The loop has no exit of its own; it stops only because the engine drops the routine with its
    // component.
    for (;;) {
      ++frames;
      co_await NextFrame{};
    }
  }
  double markedAt = -1;
  int frames = 0;
};

TEST(EngineRoutines, WaitGameSecondsAndFramesAndEndWithTheirComponent) {
  Scene scene;
  SceneObject& object = scene.CreateObject("w");
  auto& waiter = object.AddComponent<Waiter>();
  scene.Frame(0.0);
  waiter.StartRoutine(waiter.WaitThenMark(0.5));
  waiter.StartRoutine(waiter.CountFrames());
  EXPECT_EQ(waiter.frames, 1) << "the first step runs at once";
  // 29 frames are about 0.483 s, short of the wait; the 30th reaches 0.5 s.
  for (int i = 0; i < 29; ++i) scene.Frame(1.0 / 60.0);
  EXPECT_LT(waiter.markedAt, 0);
  scene.Frame(1.0 / 60.0);
  EXPECT_NEAR(waiter.markedAt, 0.5, 1e-9);
  // One step at the start plus one in each of 30 frames.
  EXPECT_EQ(waiter.frames, 31);

  scene.Destroy(object);
  scene.Frame(1.0 / 60.0);
  scene.Frame(1.0 / 60.0);  // the counting routine ended with its component: nothing dangles
  EXPECT_EQ(scene.ObjectCount(), 0u);
}

// A component that starts a routine and a delayed call from its own OnDestroy.
class Farewell : public Component {
 public:
  // The counter lives outside the component, so the test can read it after the component is freed.
  explicit Farewell(int& steps) : steps_(steps) {}
  void OnDestroy() override {
    // Starting work here is the hard case: a cleanup that ran only before OnDestroy would miss it
    // and later resume code of a freed component.
    StartRoutine(Count());
    Invoke([this] { ++steps_; }, 0.05);
  }
  Routine Count() {
    for (;;) {
      ++steps_;
      co_await NextFrame{};
    }
  }

 private:
  int& steps_;
};

TEST(EngineRoutines, WhatAComponentStartsAsItIsDestroyedEndsWithIt) {
  int steps = 0;
  Scene scene;
  SceneObject& object = scene.CreateObject("f");
  object.AddComponent<Farewell>(steps);
  scene.Frame(0.0);
  scene.Destroy(object);
  // OnDestroy runs at the end of this frame, and the routine's first step makes the count 1.
  scene.Frame(1.0 / 60.0);
  EXPECT_EQ(steps, 1) << "a routine's first step runs at once";
  // Half a second is well past the 0.05 s delay, so a surviving call or routine would raise the
  // count.
  for (int i = 0; i < 30; ++i) scene.Frame(1.0 / 60.0);  // nothing runs for the freed component
  EXPECT_EQ(steps, 1);
}

TEST(EngineDelayedCalls, RunInTimeOrderAndNotAfterTheirComponentIsGone) {
  Log log;  // outlives the scene, whose end calls OnDestroy
  Scene scene;
  SceneObject& a = scene.CreateObject("a");
  auto& owner = a.AddComponent<Waiter>();
  auto& other = scene.CreateObject("b").AddComponent<Waiter>();
  // Added first but due last, so the log proves that calls run by due time and not by order of
  // adding.
  owner.Invoke([&] { log.push_back("late"); }, 1.0);
  owner.Invoke([&] { log.push_back("early"); }, 0.5);
  other.Invoke([&] { log.push_back("never"); }, 0.75);
  // The component goes at the end of the first frame, long before its call is due at 0.75 s.
  scene.Destroy(other.Owner());
  // 70 frames are about 1.17 s, past the last due time.
  for (int i = 0; i < 70; ++i) scene.Frame(1.0 / 60.0);
  EXPECT_EQ(log, (Log{"early", "late"}));
}

TEST(EngineActivity, InactiveObjectsDoNotTickAndStartWhenFirstShown) {
  Log log;  // outlives the scene, whose end calls OnDestroy
  Scene scene;
  SceneObject& parent = scene.CreateObject("parent");
  parent.SetActive(false);
  auto& child = scene.CreateObject("child", &parent).AddComponent<Probe>(log, "child");
  for (int i = 0; i < 10; ++i) scene.Frame(Scene::kFixedStep);
  // Being inactive holds back Start and the ticks but not Awake.
  EXPECT_EQ(log, (Log{"child.awake"}));
  EXPECT_FALSE(child.Owner().ActiveInHierarchy());
  parent.SetActive(true);
  scene.Frame(Scene::kFixedStep);
  EXPECT_EQ(log, (Log{"child.awake", "child.start"}));
  // Time spent inactive is not made up: ten frames passed unseen, and only the one after
  // activation counts.
  EXPECT_EQ(child.fixedUpdates, 1);
  EXPECT_EQ(child.updates, 1);
}

// Activity is cached per object; every way it can change must reach the whole subtree,
// also below an object that is inactive itself and so never asked its parent.
TEST(EngineActivity, FollowsEveryFlagParentAndDestructionBelowIt) {
  Scene scene;
  SceneObject& a = scene.CreateObject("a");
  SceneObject& b = scene.CreateObject("b", &a);
  SceneObject& c = scene.CreateObject("c", &b);
  SceneObject& d = scene.CreateObject("d", &c);
  SceneObject& other = scene.CreateObject("other");
  c.SetActive(false);
  // This question makes d cache an answer that was settled at c. The changes below must still
  // clear it, although nothing above c was asked.
  EXPECT_FALSE(d.ActiveInHierarchy());  // filled without asking b or a
  a.SetActive(false);
  // Making c active again is not enough while a is still off, so the answer must come from the
  // whole chain of parents.
  c.SetActive(true);
  EXPECT_FALSE(d.ActiveInHierarchy()) << "a is inactive";
  a.SetActive(true);
  EXPECT_TRUE(d.ActiveInHierarchy());
  b.SetActive(false);
  EXPECT_FALSE(d.ActiveInHierarchy());
  // Moves d along with c, so the inactive b no longer counts for either.
  c.SetParent(&other);
  EXPECT_TRUE(d.ActiveInHierarchy()) << "moved out from under b";
  other.SetActive(false);
  // A new object must take its first answer from its parents and not assume that it is active.
  SceneObject& e = scene.CreateObject("e", &d);
  EXPECT_FALSE(e.ActiveInHierarchy()) << "created under an inactive object";
  other.SetActive(true);
  EXPECT_TRUE(e.ActiveInHierarchy());
  scene.Destroy(other);
  scene.Frame(0.0, [&] { EXPECT_TRUE(e.ActiveInHierarchy()) << "destruction waits for the end of the frame"; });
  // Objects c, d and e went with other, so only a and b may be used from here. b is still inactive
  // by its own flag.
  EXPECT_FALSE(b.ActiveInHierarchy());
  EXPECT_TRUE(a.ActiveInHierarchy());
}

// Starts wait for the component, whichever way it becomes active and enabled.
TEST(EngineActivity, AWaitingComponentStartsWhenEnabledOrMovedUnderAnActiveObject) {
  Log log;  // outlives the scene, whose end calls OnDestroy
  Scene scene;
  SceneObject& hidden = scene.CreateObject("hidden");
  hidden.SetActive(false);
  auto& moved = scene.CreateObject("moved", &hidden).AddComponent<Probe>(log, "moved");
  auto& off = scene.CreateObject("off").AddComponent<Probe>(log, "off");
  // Set after Awake has run, so this holds back only Start and the ticks.
  off.enabled = false;
  for (int i = 0; i < 3; ++i) scene.Frame(Scene::kFixedStep);
  EXPECT_EQ(log, (Log{"moved.awake", "off.awake"}));
  off.enabled = true;
  scene.Frame(Scene::kFixedStep);
  // A null parent makes it a root object, free of the hidden one.
  moved.Owner().SetParent(nullptr);
  scene.Frame(Scene::kFixedStep);
  EXPECT_EQ(log, (Log{"moved.awake", "off.awake", "off.start", "moved.start"}));
  // off was enabled for the last two frames and moved was active for only the last.
  EXPECT_EQ(off.fixedUpdates, 2);
  EXPECT_EQ(moved.fixedUpdates, 1);
}

// A tick declared anywhere between the component and the base is called, also a private one.
class Ticking : public Component {
 public:
  void Update() override { ++updates; }
  int updates = 0;
};
// It declares no tick itself, so looking at the component's own class alone would miss the
// inherited one.
class DerivedTicking : public Ticking {};
class PrivateTicking : public Component {
 public:
  int fixedUpdates = 0;

 private:
  // Private access does not stop a virtual call made through the base class.
  void FixedUpdate() override { ++fixedUpdates; }
};

TEST(EngineHooks, TicksDeclaredInABaseOrPrivatelyAreCalled) {
  Scene scene;
  auto& derived = scene.CreateObject("derived").AddComponent<DerivedTicking>();
  auto& hidden = scene.CreateObject("private").AddComponent<PrivateTicking>();
  for (int i = 0; i < 5; ++i) scene.Frame(Scene::kFixedStep);
  EXPECT_EQ(derived.updates, 5);
  EXPECT_EQ(hidden.fixedUpdates, 5);
}

TEST(EngineHierarchy, PathsReparentingAndWorldPositions) {
  Scene scene;
  SceneObject& root = scene.CreateObject("Canvas");
  SceneObject& panel = scene.CreateObject("Panel", &root);
  SceneObject& tile = scene.CreateObject("Tile", &panel);
  EXPECT_EQ(scene.Find("Canvas/Panel/Tile"), &tile);
  EXPECT_EQ(scene.Find("Canvas/Nope"), nullptr);
  EXPECT_EQ(tile.Path(), "Canvas/Panel/Tile");

  panel.transform.localPosition = Vec3(3, 0, 0);
  panel.transform.localScale = Vec3(2);
  tile.transform.localPosition = Vec3(1, 1, 0);
  // The parent's scale applies before its position: 3 + 2 * 1 = 5 and 0 + 2 * 1 = 2.
  EXPECT_EQ(tile.WorldPosition(), Vec3(5, 2, 0));
  // With true the world position is kept, so the local one has to be worked out again for the new
  // parent.
  tile.SetParent(&root, true);
  EXPECT_EQ(tile.WorldPosition(), Vec3(5, 2, 0));
  // A reparented object goes to the end of its new parent's children.
  EXPECT_EQ(root.Children().back(), &tile);
  tile.SetParent(&tile, true);  // a cycle is refused
  EXPECT_EQ(tile.Parent(), &root);
}

TEST(EngineCurve, HermiteBetweenKeysAndConstantOutside) {
  const Curve line = Curve::Linear(0, 1, 10, 21);
  EXPECT_FLOAT_EQ(line.Evaluate(0), 1);
  // The slope is (21 - 1) / 10 = 2, so 1 + 2 * 5 = 11.
  EXPECT_FLOAT_EQ(line.Evaluate(5), 11);
  EXPECT_FLOAT_EQ(line.Evaluate(10), 21);
  EXPECT_FLOAT_EQ(line.Evaluate(-3), 1);
  EXPECT_FLOAT_EQ(line.Evaluate(99), 21);

  // Flat tangents give the smoothstep shape: 0.5 in the middle, 0.15625 at a quarter.
  const Curve ease({{0, 0, 0, 0}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  // With flat tangents the curve is 3t^2 - 2t^3, here 0.1875 - 0.03125.
  EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);
  // A curve without keys gives 0 instead of reading a missing key.
  EXPECT_FLOAT_EQ(Curve().Evaluate(3), 0);
}

TEST(EngineEvents, ListenersRunInOrderAddedAndRemovalHolds) {
  ListenerEvent event;
  Log log;
  event.AddListener([&] { log.push_back("first"); });
  // AddListener returns the handle that RemoveListener needs.
  const int second = event.AddListener([&] { log.push_back("second"); });
  event.AddListener([&] {
    log.push_back("third");
    event.AddListener([&] { log.push_back("added during"); });
  });
  // A listener added while the event runs must wait for the next Invoke.
  event.Invoke();
  EXPECT_EQ(log, (Log{"first", "second", "third"}));
  event.RemoveListener(second);
  log.clear();
  event.Invoke();
  // The second Invoke adds another listener too, yet only the one from the first round is logged.
  EXPECT_EQ(log, (Log{"first", "third", "added during"}));
}

TEST(EngineRandom, FloatRangeIncludesBothEndsIntRangeExcludesTheTop) {
  // The fixed seed gives the same draws in each run, so the bounds below cannot fail by chance.
  Random random(7);
  float lo = 10, hi = -10;
  bool sawOne = false, sawZero = false;
  // With this many draws over a width of 1.5, both ends should be approached to within 0.01.
  for (int i = 0; i < 20000; ++i) {
    const float f = random.Range(0.5f, 2.0f);
    lo = std::min(lo, f);
    hi = std::max(hi, f);
    const int n = random.Range(0, 2);
    ASSERT_TRUE(n == 0 || n == 1);
    sawZero |= n == 0;
    sawOne |= n == 1;
  }
  EXPECT_GE(lo, 0.5f);
  EXPECT_LE(hi, 2.0f);
  EXPECT_LT(lo, 0.51f);
  EXPECT_GT(hi, 1.99f);
  EXPECT_TRUE(sawZero && sawOne);
  // A range whose ends are equal must return that value.
  EXPECT_EQ(Random(3).Range(1.0f, 1.0f), 1.0f);
}

}  // namespace
}  // namespace sh
