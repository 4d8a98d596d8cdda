/*
 * Runs a Scene with a physics world in fixed steps and checks where bodies come to rest and which
 * trigger entries are reported. The fixture installs the world first and offers helpers for a
 * floor, bodies and a trigger volume; a test places objects, runs some simulated seconds and reads
 * positions and logs. Later tests cover bodies that fall straight, colliders without a world, and
 * repeatable results. Expected heights follow from half sizes: a box of height 0.5 on a floor at y
 * = 0 rests at 0.25.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"

namespace sh {
namespace {

// Records every entry in order and keeps repeats, so the length of the list tells how often
// contact began. The pointers are not cleared when a collider is destroyed; after that only the
// count may be used.
struct TriggerLog : Component {
  std::vector<Collider*> entered;
  void OnTriggerEnter(Collider& other) override { entered.push_back(&other); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  // The world must be in place before the first collider is added, because one added earlier is
  // not registered with it, as the lifetime test below shows.
  PhysicsTest() { scene.SetPhysics(CreatePhysicsWorld()); }

  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame. Plain truncation would lose a frame whenever the
    // division came out just under a whole number, such as 9.999 for ten steps.
    const int frames = static_cast<int>(seconds / Scene::kFixedStep + 0.5);
    for (int i = 0; i < frames; ++i) scene.Frame(Scene::kFixedStep);
  }

  // A 20 x 1 x 20 slab whose top face is y = 0.
  SceneObject& Floor() {
    // It has no RigidBody, which makes it static: it holds bodies up and moves only when its
    // transform is changed.
    SceneObject& floor = scene.CreateObject("Floor");
    floor.transform.localPosition = Vec3(0, -0.5f, 0);
    floor.AddComponent<BoxCollider>(Vec3(20, 1, 20));
    return floor;
  }

  // The position is the box's centre, so a default body of size 1 placed at y = 0.5 already stands
  // on the floor.
  SceneObject& Body(const char* name, Vec3 position, Vec3 size = Vec3(1)) {
    SceneObject& object = scene.CreateObject(name);
    object.transform.localPosition = position;
    object.AddComponent<BoxCollider>(size);
    object.AddComponent<RigidBody>();
    object.AddComponent<TriggerLog>();
    return object;
  }

  // A 2 x 2 x 2 volume standing on the floor at `x`.
  SceneObject& Volume(float x = 0) {
    SceneObject& volume = scene.CreateObject("Volume");
    volume.transform.localPosition = Vec3(x, 1, 0);
    // As a trigger it reports overlaps but holds nothing up. It covers x - 1 to x + 1 and heights
    // 0 to 2, so small bodies resting on the floor lie inside it.
    volume.AddComponent<BoxCollider>(Vec3(2)).isTrigger = true;
    volume.AddComponent<TriggerLog>();
    return volume;
  }

  // Dereferences without a check, so the object must come from Body or Volume, which both add a
  // log.
  static TriggerLog& Log(SceneObject& object) { return *object.GetComponent<TriggerLog>(); }

  Scene scene{7};
};

// Where each kind of collider comes to rest tells whether its size, centre, scale and
// hull offset reach Bullet and come back to the object.
struct RestCase {
  const char* name;
  Vec3 scale;
  bool hull;  // a unit cube as a hull standing on the object's origin
  // Given in the object's own space, so the object's scale stretches it along with the box.
  Vec3 boxCenter;
  Vec3 parentAt;  // the body hangs under a parent placed here
  float restY;    // expected world height of the object's origin
};

class RestTest : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RestTest, FallsOntoTheFloorAndStaysThere) {
  const RestCase& c = GetParam();
  Floor();
  SceneObject& parent = scene.CreateObject("Parent");
  parent.transform.localPosition = c.parentAt;
  SceneObject& body = scene.CreateObject("Body", &parent);
  // Set in world terms after the parent is placed, so the parent's offset must be taken out here
  // and again when the simulated position is written back.
  body.SetWorldPosition(Vec3(1, 4, 2));
  body.transform.localScale = c.scale;
  if (c.hull) {
    std::vector<Vec3> cube;
    // The eight corners run from y = 0 to 1 and not from -0.5 to 0.5, which puts the origin on the
    // bottom face.
    for (float x : {-0.5f, 0.5f})
      for (float y : {0.0f, 1.0f})
        for (float z : {-0.5f, 0.5f}) cube.emplace_back(x, y, z);
    body.AddComponent<ConvexCollider>(cube);
  } else {
    body.AddComponent<BoxCollider>(Vec3(1), c.boxCenter);
  }
  RigidBody& rigidBody = body.AddComponent<RigidBody>();

  Run(0.5);
  // Half a second of ordinary gravity is a drop of about 1.2, from 4 to roughly 2.8.
  EXPECT_LT(body.WorldPosition().y, 3.0f) << "gravity pulls it down";
  Run(5.0);
  const Vec3 at = body.WorldPosition();
  EXPECT_NEAR(at.y, c.restY, 0.03f);
  EXPECT_NEAR(at.x, 1.0f, 0.01f);
  EXPECT_NEAR(at.z, 2.0f, 0.01f);
  EXPECT_NEAR(glm::length(rigidBody.GetVelocity()), 0.0f, 1e-3f);
  // A quaternion and its negative are the same rotation, hence the absolute value; 1 means that
  // the body has not turned.
  EXPECT_NEAR(std::abs(glm::dot(body.WorldRotation(), Quat(1, 0, 0, 0))), 1.0f, 1e-3f) << "lands flat";
}

// The rest height is the distance from the origin down to the bottom face. ScaledBox has half of
// 2, so 1. In ScaledOffCentreBox the centre rises to 0.5 * 3 = 1.5 and the half height is also
// 1.5, so the bottom is at the origin and the height is 0. UnderAParent must still give the world
// height 0.5, although its parent stands at y = 2.
INSTANTIATE_TEST_SUITE_P(
    Colliders, RestTest,
    ::testing::Values(RestCase{"UnitBox", Vec3(1), false, Vec3(0), Vec3(0), 0.5f},
                      RestCase{"ScaledBox", Vec3(2), false, Vec3(0), Vec3(0), 1.0f},
                      RestCase{"OffCentreBox", Vec3(1), false, Vec3(0, 0.5f, 0), Vec3(0), 0.0f},
                      RestCase{"ScaledOffCentreBox", Vec3(1, 3, 1), false, Vec3(0, 0.5f, 0), Vec3(0), 0.0f},
                      RestCase{"Hull", Vec3(1), true, Vec3(0), Vec3(0), 0.01f},
                      RestCase{"UnderAParent", Vec3(1), false, Vec3(0), Vec3(5, 2, -3), 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, BodiesStackedOnARemovedOneFallOnceItIsGone) {
  Floor();
  SceneObject& lower = Body("Lower", Vec3(0, 0.5f, 0));
  SceneObject& upper = Body("Upper", Vec3(0, 1.5f, 0));
  Run(4.0);  // long enough for both to fall asleep
  ASSERT_NEAR(upper.WorldPosition().y, 1.5f, 0.03f);
  // A sleeping body is not simulated, so removing its support has to wake it; otherwise it would
  // hang at 1.5.
  scene.Destroy(lower);
  Run(2.0);
  EXPECT_NEAR(upper.WorldPosition().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, MovingAStaticColliderMovesItsShape) {
  SceneObject& floor = Floor();
  SceneObject& body = Body("Body", Vec3(0, 0.5f, 0));
  Run(3.0);
  // The top face moves to -2.5 + 0.5 = -2, and the half height of the body brings its centre to
  // -1.5.
  floor.transform.localPosition.y = -2.5f;  // the floor drops by two, under a sleeping body
  Run(2.0);
  EXPECT_NEAR(body.WorldPosition().y, -1.5f, 0.03f);
}

TEST_F(PhysicsTest, ABodyRestingInsideAVolumeEntersItOnce) {
  Floor();
  SceneObject& volume = Volume();
  SceneObject& body = Body("Body", Vec3(0, 5, 0), Vec3(0.5f));
  // Ten seconds of unbroken overlap, falling asleep included, must count as a single entry on each
  // side.
  Run(10.0);
  EXPECT_NEAR(body.WorldPosition().y, 0.25f, 0.03f) << "the volume stops nothing";
  ASSERT_EQ(Log(volume).entered.size(), 1u);
  ASSERT_EQ(Log(body).entered.size(), 1u);
  EXPECT_EQ(Log(volume).entered[0], body.GetComponent<Collider>());
  EXPECT_EQ(Log(body).entered[0], volume.GetComponent<Collider>());

  // Asleep by now; another body landing on it wakes it inside the volume.
  SceneObject& second = Body("Second", Vec3(0, 3, 0), Vec3(0.5f));
  Run(3.0);
  // The second box stands on the first: 0.5 for the lower box plus a half height of 0.25.
  ASSERT_NEAR(second.WorldPosition().y, 0.75f, 0.03f);
  // Waking inside the volume is no new entry for the first body; the volume's second entry belongs
  // to the newcomer.
  EXPECT_EQ(Log(body).entered.size(), 1u);
  EXPECT_EQ(Log(volume).entered.size(), 2u);
}

TEST_F(PhysicsTest, ABodySettlingAgainstTheVolumesFaceEntersAtMostOnce) {
  Floor();
  SceneObject& volume = Volume();
  // The volume ends at x = 1 and the box's near side is at 1.25 - 0.25 = 1. Whether bare touching
  // counts is left open, but contact that flickers must not be reported repeatedly.
  Body("Body", Vec3(1.25f, 2, 0), Vec3(0.5f));  // its face lands on the volume's face
  Run(5.0);
  EXPECT_LE(Log(volume).entered.size(), 1u);
}

// Leaving an overlap and coming back is a new contact, whichever side moves.
TEST_F(PhysicsTest, LeavingAndComingBackEntersAgain) {
  Floor();
  SceneObject& volume = Volume();
  SceneObject& body = Body("Body", Vec3(0, 0.25f, 0), Vec3(0.5f));
  Run(3.0);
  ASSERT_EQ(Log(volume).entered.size(), 1u);

  // x = 6 is clear of the volume but still above the floor. The short run in between lets the
  // world see the overlap end; moving out and back without a step would show it no change.
  body.SetWorldPosition(Vec3(6, 0.25f, 0));  // carried out by hand
  Run(0.2);
  body.SetWorldPosition(Vec3(0, 0.25f, 0));
  Run(0.2);
  EXPECT_EQ(Log(volume).entered.size(), 2u);

  Run(3.0);  // asleep again; now the volume moves away and back
  // Here the body sleeps and only the volume moves, so the end and the return of the overlap must
  // be noticed without any motion of the body.
  volume.transform.localPosition.x = -6;
  Run(0.2);
  volume.transform.localPosition.x = 0;
  Run(0.2);
  EXPECT_EQ(Log(volume).entered.size(), 3u);
  EXPECT_EQ(Log(body).entered.size(), 3u);
}

TEST_F(PhysicsTest, AnInactiveVolumeFeelsNothingUntilActiveAgain) {
  Floor();
  SceneObject& volume = Volume();
  // The body falls through and settles while the volume is off, so the later entry comes from the
  // activation alone and not from movement.
  volume.SetActive(false);
  SceneObject& body = Body("Body", Vec3(0, 3, 0), Vec3(0.5f));
  Run(2.0);
  EXPECT_TRUE(Log(volume).entered.empty());
  EXPECT_TRUE(Log(body).entered.empty());
  volume.SetActive(true);
  Run(0.1);
  EXPECT_EQ(Log(body).entered.size(), 1u);
}

// A finished object is carried by hand without a body, then given one over the box.
TEST_F(PhysicsTest, ACarriedColliderEntersOnlyOnceItHasABody) {
  Floor();
  SceneObject& volume = Volume();
  SceneObject& carried = scene.CreateObject("Carried");
  carried.transform.localPosition = Vec3(-5, 1, 0);
  carried.AddComponent<BoxCollider>(Vec3(0.5f));
  // Moves from x = -5 to 0 in steps of 0.2 with one physics frame after each, so the collider
  // truly passes through the volume's side.
  for (int step = 0; step <= 25; ++step) {
    carried.transform.localPosition.x = -5.0f + 0.2f * static_cast<float>(step);
    Run(0.02);
  }
  Run(1.0);
  EXPECT_TRUE(Log(volume).entered.empty()) << "two static colliders never meet";
  // The collider already lies inside the volume, so gaining a body has to report the overlap that
  // was ignored until now.
  carried.AddComponent<RigidBody>();
  Run(1.0);
  ASSERT_EQ(Log(volume).entered.size(), 1u);
  EXPECT_EQ(Log(volume).entered[0], carried.GetComponent<Collider>());
}

TEST_F(PhysicsTest, DestroyingEitherSideOfAnOverlapIsSafe) {
  Floor();
  SceneObject& volume = Volume();
  SceneObject& first = Body("First", Vec3(0, 0.25f, 0), Vec3(0.5f));
  Run(1.0);
  // Destroyed while still overlapping: the pair must be dropped without adding an entry or leaving
  // a pointer to the dead collider in use.
  scene.Destroy(first);
  Run(1.0);
  EXPECT_EQ(Log(volume).entered.size(), 1u);

  SceneObject& second = Body("Second", Vec3(0.5f, 3, 0), Vec3(0.5f));
  Run(2.0);
  EXPECT_EQ(Log(volume).entered.size(), 2u) << "the forgotten pair does not block new ones";
  // This time the volume goes and the body stays, which must carry on resting on the floor.
  scene.Destroy(volume);
  Run(1.0);
  EXPECT_NEAR(second.WorldPosition().y, 0.25f, 0.03f);
}

// Finished objects fall straight: gravity as for any body, no turning or sliding, a stop on
// the first thing under them they collide with, and a fall again once it is gone.
TEST_F(PhysicsTest, ABodyFallingStraightStopsOnWhatIsUnderItAndFallsOnWhenItGoes) {
  Floor();
  SceneObject& volume = Volume();
  // Builds a small body and sets both flags before any frame runs. The turn of 0.5 radians about
  // the vertical keeps its underside level while giving the test a rotation that must be
  // preserved.
  const auto straight = [&](const char* name, Vec3 at, bool collidesWithBodies) -> SceneObject& {
    SceneObject& object = Body(name, at, Vec3(0.5f));
    object.transform.localRotation = glm::angleAxis(0.5f, Vec3(0, 1, 0));
    auto& body = *object.GetComponent<RigidBody>();
    body.fallsStraight = true;
    body.collidesWithBodies = collidesWithBodies;
    return object;
  };
  SceneObject& lower = straight("Lower", Vec3(0, 3, 0), true);
  SceneObject& ordinary = Body("Ordinary", Vec3(4, 3, 0), Vec3(0.5f));
  Run(0.3);
  EXPECT_NEAR(lower.WorldPosition().y, ordinary.WorldPosition().y, 1e-4f) << "falls as fast as any body";
  EXPECT_LT(lower.GetComponent<RigidBody>()->GetVelocity().y, -1.0f);
  Run(2.0);
  EXPECT_NEAR(lower.WorldPosition().y, 0.25f, 0.005f);
  // Compared exactly, unlike the height: straight falling must add no sideways drift at all, not
  // even a tiny one.
  EXPECT_EQ(lower.WorldPosition().x, 0.0f);
  EXPECT_EQ(lower.GetComponent<RigidBody>()->GetVelocity(), Vec3(0.0f));
  EXPECT_NEAR(glm::angle(lower.WorldRotation()), 0.5f, 1e-5f) << "never turns";

  // The offsets still overlap the lower box, so this one stops at 0.5 + 0.25 = 0.75. The sinking
  // one starts above both, passes through them and ends on the floor at 0.25.
  SceneObject& upper = straight("Upper", Vec3(0.2f, 3, 0.1f), true);
  SceneObject& sinking = straight("Sinking", Vec3(-0.1f, 4, 0), false);  // passes through bodies
  Run(2.0);
  EXPECT_NEAR(upper.WorldPosition().y, 0.75f, 0.005f);
  EXPECT_NEAR(sinking.WorldPosition().y, 0.25f, 0.005f);
  // Lower, upper and sinking make three; the ordinary body at x = 4 is outside the volume.
  EXPECT_EQ(Log(volume).entered.size(), 3u) << "each enters the volume once";

  // An ordinary body must find the straight-falling one solid: the upper box's top is at 1.0, so
  // this one rests at 1.25.
  SceneObject& resting = Body("Resting", Vec3(0.2f, 2.5f, 0.1f), Vec3(0.5f));
  Run(2.0);
  EXPECT_NEAR(resting.WorldPosition().y, 1.25f, 0.03f) << "an ordinary body rests on it";

  // The boxes above each come down by one box height of 0.5, and the one on the floor stays where
  // it is.
  scene.Destroy(lower);
  Run(2.0);
  EXPECT_NEAR(upper.WorldPosition().y, 0.25f, 0.005f);
  EXPECT_NEAR(resting.WorldPosition().y, 0.75f, 0.03f);
  EXPECT_NEAR(sinking.WorldPosition().y, 0.25f, 0.005f);

  // A shelf put under one already falling stops it.
  SceneObject& late = straight("Late", Vec3(6, 6, 0), false);
  Run(0.2);
  // The shelf has no RigidBody, so it stops even a body that ignores other bodies. Its top is at 1
  // + 0.5 = 1.5, which leaves the falling box at 1.75.
  SceneObject& shelf = scene.CreateObject("Shelf");
  shelf.transform.localPosition = Vec3(6, 1, 0);
  shelf.AddComponent<BoxCollider>(Vec3(1));
  Run(2.0);
  EXPECT_NEAR(late.WorldPosition().y, 1.75f, 0.005f);
}

TEST(PhysicsLifetime, CollidersOutlivingTheirWorldOrHavingNoneAreHarmless) {
  Scene scene;
  // Gets its collider and body before the scene has a world, and setting one later does not pick
  // them up.
  SceneObject& loose = scene.CreateObject("NoWorldYet");
  loose.AddComponent<BoxCollider>();
  loose.AddComponent<RigidBody>();
  scene.SetPhysics(CreatePhysicsWorld());
  SceneObject& body = scene.CreateObject("Body");
  body.AddComponent<BoxCollider>();
  RigidBody& rigidBody = body.AddComponent<RigidBody>();
  for (int i = 0; i < 10; ++i) scene.Frame(Scene::kFixedStep);
  EXPECT_LT(rigidBody.GetVelocity().y, 0.0f);
  EXPECT_EQ(loose.WorldPosition(), Vec3(0)) << "registered with no world, it stays put";

  // Takes the world away while a collider and a body still refer to it. The velocity must then
  // read as zero, and destroying the object afterwards must not reach into the world that is gone.
  scene.SetPhysics(nullptr);
  for (int i = 0; i < 10; ++i) scene.Frame(Scene::kFixedStep);
  EXPECT_EQ(rigidBody.GetVelocity(), Vec3(0));
  scene.Destroy(body);
  scene.Frame(Scene::kFixedStep);
}

// Everything the world computes must follow from the scene's inputs alone.
std::vector<float> DropPile(uint64_t seed) {
  // Each call builds its own scene and world, so nothing carries over between runs and the seed is
  // the only input that differs.
  Scene scene(seed);
  scene.SetPhysics(CreatePhysicsWorld());
  SceneObject& floor = scene.CreateObject("Floor");
  floor.transform.localPosition = Vec3(0, -0.5f, 0);
  floor.AddComponent<BoxCollider>(Vec3(20, 1, 20));
  std::vector<SceneObject*> bodies;
  for (int i = 0; i < 16; ++i) {
    SceneObject& body = scene.CreateObject("Body");
    // Positions, turns, sizes and masses are all drawn from the scene's own generator, which the
    // seed fixes.
    Random& random = scene.GetRandom();
    body.transform.localPosition =
        Vec3(random.Range(-1.0f, 1.0f), 1.0f + 1.2f * static_cast<float>(i), random.Range(-1.0f, 1.0f));
    body.transform.localRotation = glm::angleAxis(random.Range(0.0f, 6.28f), glm::normalize(Vec3(1, 2, 3)));
    body.AddComponent<BoxCollider>(Vec3(random.Range(0.3f, 1.0f), 0.4f, random.Range(0.3f, 1.0f)));
    body.AddComponent<RigidBody>().mass = random.Range(0.5f, 2.0f);
    bodies.push_back(&body);
  }
  for (int i = 0; i < 300; ++i) scene.Frame(Scene::kFixedStep);
  std::vector<float> state;
  for (const SceneObject* body : bodies) {
    const Vec3 p = body->WorldPosition();
    const Quat q = body->WorldRotation();
    // Seven floats for each body, position and then rotation, so 16 bodies give 112 values.
    state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  return state;
}

TEST(PhysicsDeterminism, TheSameSeedGivesTheSamePile) {
  const std::vector<float> first = DropPile(42);
  // Exact float equality is intended: a tolerance would hide small differences that grow with
  // every collision.
  EXPECT_EQ(first, DropPile(42));
  // A different seed must change the result, or the equality above would also hold for a pile that
  // ignored its seed.
  EXPECT_NE(first, DropPile(43));
}

}  // namespace
}  // namespace sh
