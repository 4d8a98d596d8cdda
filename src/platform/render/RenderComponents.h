#pragma once
#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace sh {

// Draws a mesh with this object's world transform and its own material instance.
// The printing shader clips in the frame of the object's parent: a point is shown while
// its z in the parent's local coordinates is at most "_ClipOffset".
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr m, Material mat) : mesh(std::move(m)), material(std::move(mat)) {}
  MeshPtr mesh;
  Material material;
  Material& GetMaterial() { return material; }
  // The bounds of the mesh in its own coordinates.
  Bounds GetMeshBounds() const { return mesh ? mesh->bounds : Bounds{}; }
};

// A perspective camera looking down its local -z, y up.
class Camera : public Component {
 public:
  float fieldOfViewDegrees = 50.0f;  // vertical
  float nearPlane = 0.1f;
  float farPlane = 200.0f;
  Color clearColor{0.16f, 0.18f, 0.22f, 1.0f};

  // What the renderer draws with. Unusable settings fall back to workable ones.
  Mat4 View() const;
  // For a screen of this aspect (width / height).
  Mat4 Projection(float aspect) const;
  Mat4 ViewProjection(float aspect) const { return Projection(aspect) * View(); }
  float NearClip() const;
  float FarClip() const;
  // Where a world point shows on a screen of `screenSize` pixels, origin top-left, y down;
  // false when it lies behind the camera.
  bool WorldToScreenPoint(Vec3 world, Vec2 screenSize, Vec2& out) const;
};

// A directional light shining along its object's local -z, plus the scene's ambient.
class Light : public Component {
 public:
  Color color{1.0f, 0.97f, 0.9f, 1.0f};
  float intensity = 1.0f;
  Color ambient{0.35f, 0.37f, 0.42f, 1.0f};
};

}  // namespace sh
