#pragma once
// Procedural meshes for the printed objects, the printer parts and the icons.
//
// Conventions of every builder: the mesh's own coordinates have y up, front faces wind
// counter-clockwise seen from outside, every normal is a unit vector pointing out of the
// solid, and the bounds are up to date. Everything runs on the CPU, so the headless host
// measures exactly the shapes that the window draws. Bad numbers from data files (NaN,
// negative sizes, too few points, absurd segment counts) never crash: they are dropped,
// clamped, or give an empty mesh.
#include <span>
#include <vector>

#include "platform/render/Mesh.h"

namespace sh {

// One part of a composite: a mesh and where it sits in the composite's coordinates.
struct MeshPart {
  const Mesh* mesh = nullptr;
  Mat4 transform{1.0f};
};

class MeshBuilder {
 public:
  static constexpr int kMinSegments = 3;
  static constexpr int kMaxSegments = 256;
  // Lathe profiles and torus rings turn by more than this at a point get a hard edge there.
  static constexpr float kCreaseDegrees = 50.0f;

  // A box centred on the origin.
  static Mesh Box(Vec3 size);
  // A closed cylinder around the y axis, standing on y = 0 and reaching up to `height`.
  static Mesh Cylinder(float radius, float height, int segments = 32);
  // Turns a profile of (radius, y) points around the y axis. Either order of the points works.
  // Normals are smooth around the axis and along the profile, with a hard edge where the
  // profile turns sharply (a rim, a foot). An end with radius > 0 is closed by a flat cap.
  static Mesh Lathe(std::span<const Vec2> profile, int segments = 32);
  // Extrudes a simple polygon in the x-y plane (any winding, may be concave) along z, from
  // -depth/2 to +depth/2, with flat side normals and flat caps.
  static Mesh Extrude(std::span<const Vec2> outline, float depth);
  // A ring lying in the x-z plane around the y axis, centred on the origin.
  static Mesh Torus(float majorRadius, float minorRadius, int majorSegments = 32, int minorSegments = 16);
  // A sphere centred on the origin.
  static Mesh Sphere(float radius, int segments = 24);
  // Copies every part into one mesh with its transform applied (a mirroring transform keeps
  // the faces outward).
  static Mesh Merge(std::span<const MeshPart> parts);

  // Ear-clipping triangulation of a simple polygon: index triples into `polygon`, each
  // triangle counter-clockwise. Always terminates; a self-intersecting outline still gives
  // n - 2 triangles, just not a meaningful cover.
  static std::vector<uint32_t> Triangulate(std::span<const Vec2> polygon);
  // Positive for a counter-clockwise polygon.
  static float SignedArea(std::span<const Vec2> polygon);
};

}  // namespace sh
