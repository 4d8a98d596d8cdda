#pragma once
#include <memory>

namespace sh {

class Scene;

// The physics simulation behind the scene's rigid bodies, colliders and trigger volumes.
class IPhysicsWorld {
 public:
  virtual ~IPhysicsWorld() = default;
  // Advances the simulation by `dt` seconds: pushes moved static and kinematic colliders,
  // steps, writes dynamic bodies back to their objects and reports trigger contacts that
  // began during this step through Scene::SendTriggerEnter on both objects.
  virtual void Step(Scene& scene, float dt) = 0;
};

// The Bullet-backed world; gravity (0, -9.81, 0).
std::unique_ptr<IPhysicsWorld> CreatePhysicsWorld();

}  // namespace sh
