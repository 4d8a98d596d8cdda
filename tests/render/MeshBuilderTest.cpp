/*
 * Checks generated meshes by geometry rather than by stored vertex lists. Shapes supplies each
 * mesh with its expected volume, and the helpers test that its surface is closed, that its winding
 * faces outward and that its normals agree with that winding. Further cases look at bounds and
 * vertex counts, at where a lathe shares or splits vertices, and at triangulated outlines. The
 * last case feeds in NaN, infinite, negative and huge arguments and expects finite, bounded
 * results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/MeshBuilder.h"

namespace sh {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Here t is an offset into the indices, a multiple of 3, not a triangle number. The result is not
// normalised: its length is twice the triangle's area.
Vec3 TriangleNormal(const Mesh& m, size_t t) {
  const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
             c = m.positions[m.indices[t + 2]];
  return glm::cross(b - a, c - a);
}

// Divergence theorem: positive exactly when a closed mesh winds its faces outward.
double SignedVolume(const Mesh& m) {
  double v = 0;
  // Adding 2 to t, rather than subtracting it from the unsigned size, keeps an empty mesh from
  // wrapping round to a huge bound.
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
               c = m.positions[m.indices[t + 2]];
    // Each triangle forms a tetrahedron with the origin, whose signed volume is this sixth. Parts
    // outside the mesh cancel when it is closed, so the mesh need not contain the origin.
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

// Watertight and consistently wound: every edge, with vertices welded by position, is
// walked once in each direction.
bool IsClosed(const Mesh& m) {
  auto key = [&](uint32_t i) {
    // Hard edges store several vertices at one place. Rounding to a grid of 0.0001 gives them one
    // key, for example 0.8 becomes 8000, so the faces on both sides share their edges.
    const Vec3 p = glm::round(m.positions[i] * 1e4f);
    return std::make_tuple(static_cast<long>(p.x), static_cast<long>(p.y), static_cast<long>(p.z));
  };
  std::map<std::pair<decltype(key(0)), decltype(key(0))>, int> edges;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    for (int e = 0; e < 3; ++e) ++edges[{key(m.indices[t + e]), key(m.indices[t + (e + 1) % 3])}];
  for (const auto& [edge, count] : edges) {
    const auto reverse = edges.find({edge.second, edge.first});
    // Counts are compared rather than required to be 1, so edges of separate parts that happen to
    // coincide still pass if both directions balance.
    if (reverse == edges.end() || reverse->second != count) return false;
  }
  // A mesh without triangles has no unmatched edge, yet must not pass as closed.
  return !edges.empty();
}

// Every vertex normal is a unit vector on the front side of each triangle it belongs to.
void ExpectNormalsMatchWinding(const Mesh& m) {
  ASSERT_EQ(m.normals.size(), m.positions.size());
  for (const Vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 face = glm::normalize(TriangleNormal(m, t));
    // A dot product above 0.5 keeps the vertex normal within 60 degrees of the face, which leaves
    // room for smooth shading but not for a flipped triangle.
    for (int k = 0; k < 3; ++k)
      ASSERT_GT(glm::dot(face, m.normals[m.indices[t + k]]), 0.5f) << m.name << " triangle " << t / 3;
  }
}

double PolygonRing(float radius, int segments) {  // area of the n-gon a lathe ring really is
  // The n-gon is n triangles of area r * r * sin(2 pi / n) / 2. For radius 0.5 and 16 segments
  // that is about 0.765, against 0.785 for the true circle, a gap far wider than the 1e-4
  // tolerance.
  return 0.5 * segments * radius * radius * std::sin(2.0 * std::numbers::pi / segments);
}

// Lathe profiles give the radius in x and the height in y. This one is a solid of radius 1 and
// height 2 with a hollow of radius 0.8 from 0.3 up to 2, hence the 1.7 in its volume.
const std::vector<Vec2> kCup = {{0, 0}, {1, 0}, {1, 2}, {0.8f, 2}, {0.8f, 0.3f}, {0, 0.3f}};
// Its area is a 2 by 1 foot plus a 1 by 2 upright, 4 in all.
const std::vector<Vec2> kL = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};

// The tolerance is a fraction of the volume, not an absolute error. The convex flag turns on a
// stricter test of the normals that a hollow or bent shape would fail.
struct ShapeCase {
  std::string name;
  Mesh mesh;
  double volume;
  double tolerance;
  bool convex;
};

std::vector<ShapeCase> Shapes() {
  std::vector<ShapeCase> cases;
  cases.push_back({"box", MeshBuilder::Box({2, 3, 4}), 24.0, 1e-4, true});
  cases.push_back(
      {"cylinder", MeshBuilder::Cylinder(0.5f, 2.0f, 16), PolygonRing(0.5f, 16) * 2.0, 1e-4, true});
  cases.push_back({"cup", MeshBuilder::Lathe(kCup, 24), PolygonRing(1, 24) * 2 - PolygonRing(0.8f, 24) * 1.7,
                   1e-4, false});
  // The same profile walked backwards must give the same outward surface, so the expected volume
  // stays positive.
  std::vector<Vec2> reversed(kCup.rbegin(), kCup.rend());
  cases.push_back({"cup reversed", MeshBuilder::Lathe(reversed, 24),
                   PolygonRing(1, 24) * 2 - PolygonRing(0.8f, 24) * 1.7, 1e-4, false});
  cases.push_back({"L extrusion", MeshBuilder::Extrude(kL, 0.5f), 4 * 0.5, 1e-4, false});
  // Flat facets only approximate the curved surface, so the sphere and the torus are held to the
  // smooth formula within 3 and 2 percent.
  cases.push_back({"sphere", MeshBuilder::Sphere(1.0f, 48), 4.0 / 3.0 * kPi, 0.03, true});
  cases.push_back(
      {"torus", MeshBuilder::Torus(1.0f, 0.25f, 64, 32), 2 * kPi * kPi * 1.0 * 0.0625, 0.02, false});
  const Mesh box = MeshBuilder::Box({1, 1, 1});
  // The parts point at box, so it has to outlive the merge. The second transform has determinant
  // -1 * 2 * 1 = -2: it doubles the volume and mirrors the box, which turns the triangles inside
  // out unless the merge reverses their winding.
  const MeshPart parts[] = {{&box, glm::translate(Mat4(1), Vec3(-2, 0, 0))},
                            {&box, glm::scale(glm::translate(Mat4(1), Vec3(2, 0, 0)), Vec3(-1, 2, 1))}};
  cases.push_back({"merge with mirror", MeshBuilder::Merge(parts), 1.0 + 2.0, 1e-4, false});
  return cases;
}

TEST(MeshBuilder, ShapesAreClosedOutwardAndHaveTheirVolume) {
  for (const ShapeCase& c : Shapes()) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(IsClosed(c.mesh));
    ExpectNormalsMatchWinding(c.mesh);
    EXPECT_NEAR(SignedVolume(c.mesh), c.volume, c.volume * c.tolerance);
    if (!c.convex) continue;
    for (size_t i = 0; i < c.mesh.positions.size(); ++i)
      EXPECT_GT(glm::dot(c.mesh.normals[i], c.mesh.positions[i] - c.mesh.bounds.center), 0.0f);
  }
}

TEST(MeshBuilder, BoundsAndCounts) {
  const Mesh box = MeshBuilder::Box({2, 3, 4});
  // Four vertices for each of six faces, since corners cannot share normals across faces; two
  // triangles a face make 36 indices.
  EXPECT_EQ(box.positions.size(), 24u);
  EXPECT_EQ(box.indices.size(), 36u);
  EXPECT_EQ(box.bounds.center, Vec3(0));
  EXPECT_EQ(box.bounds.extents, Vec3(1, 1.5f, 2));

  // Two rings for the wall, and a ring plus a centre for each cap.
  const Mesh cylinder = MeshBuilder::Cylinder(0.5f, 2.0f, 16);
  EXPECT_EQ(cylinder.positions.size(), 4u * 16 + 2);
  // The wall takes two triangles a segment and each cap one, so 4 * 16 = 64 triangles.
  EXPECT_EQ(cylinder.indices.size(), 3u * 4 * 16);
  EXPECT_NEAR(cylinder.bounds.Min().y, 0.0f, 1e-6f);
  EXPECT_NEAR(cylinder.bounds.Max().y, 2.0f, 1e-6f);
  EXPECT_NEAR(cylinder.bounds.extents.x, 0.5f, 1e-6f);

  const Mesh l = MeshBuilder::Extrude(kL, 0.5f);
  EXPECT_EQ(l.bounds.center, Vec3(1, 1.5f, 0));
  EXPECT_EQ(l.bounds.extents, Vec3(1, 1.5f, 0.25f));

  const Mesh torus = MeshBuilder::Torus(1.0f, 0.25f);
  EXPECT_NEAR(torus.bounds.extents.x, 1.25f, 1e-5f);
  EXPECT_NEAR(torus.bounds.extents.y, 0.25f, 1e-5f);
  for (size_t i = 0; i < torus.positions.size(); ++i) {
    const Vec3 p = torus.positions[i];
    // The nearest point on the tube's centre line, a circle of radius 1 in the xz plane. Normals
    // must point away from it, not from the middle of the torus.
    const Vec3 ringCentre = glm::normalize(Vec3(p.x, 0, p.z));
    EXPECT_GT(glm::dot(torus.normals[i], p - ringCentre), 0.0f);
  }
}

size_t VerticesAt(const Mesh& m, Vec3 p) {
  size_t n = 0;
  for (const Vec3& q : m.positions) n += glm::distance(p, q) < 1e-5f;
  return n;
}

TEST(MeshBuilder, LatheIsSmoothAlongCurvesAndHardAtCorners) {
  const Mesh cup = MeshBuilder::Lathe(kCup, 24);
  // The outer rim corner turns by 90 degrees: the wall and the rim each keep their normal.
  EXPECT_EQ(VerticesAt(cup, {1, 2, 0}), 2u);

  std::vector<Vec2> vase;
  for (int i = 0; i <= 12; ++i) {
    const float y = static_cast<float>(i) / 12.0f * 2.0f;
    vase.emplace_back(0.6f + 0.25f * std::sin(y * 2.5f), y);
  }
  const Mesh smooth = MeshBuilder::Lathe(vase, 24);
  const Vec3 middle(vase[6].x, vase[6].y, 0);
  // One vertex at this height means the wall above and below share a normal; a crease would store
  // two, as at the cup's rim.
  ASSERT_EQ(VerticesAt(smooth, middle), 1u);
  EXPECT_TRUE(IsClosed(smooth));
  ExpectNormalsMatchWinding(smooth);
}

TEST(MeshBuilder, TriangulatesConcaveOutlinesInEitherWinding) {
  const std::vector<Vec2> clockwise(kL.rbegin(), kL.rend());
  const std::vector<Vec2> star = [] {
    std::vector<Vec2> s;
    for (int i = 0; i < 10; ++i) {
      // Alternating radii of 1 and 0.4 make a five-pointed star with an inward corner at every odd
      // point.
      const float a = kPi * 2 * i / 10, r = i % 2 ? 0.4f : 1.0f;
      s.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return s;
  }();
  for (const std::vector<Vec2>* outline :
       std::initializer_list<const std::vector<Vec2>*>{&kL, &clockwise, &star}) {
    const std::vector<uint32_t> tris = MeshBuilder::Triangulate(*outline);
    // An outline of n points splits into n - 2 triangles: 4 for the L and 8 for the star.
    ASSERT_EQ(tris.size(), 3 * (outline->size() - 2));
    double area = 0;
    for (size_t t = 0; t < tris.size(); t += 3) {
      const Vec2 tri[] = {(*outline)[tris[t]], (*outline)[tris[t + 1]], (*outline)[tris[t + 2]]};
      const float a = MeshBuilder::SignedArea(tri);
      // Positive area means counter-clockwise, which is required even when the outline itself runs
      // clockwise.
      EXPECT_GT(a, 0.0f);
      area += a;
    }
    EXPECT_NEAR(area, std::abs(MeshBuilder::SignedArea(*outline)), 1e-4);
  }
  EXPECT_NEAR(MeshBuilder::SignedArea(kL), 4.0f, 1e-6f);
}

bool AllFinite(const Mesh& m) {
  // One NaN or infinite coordinate makes the sum non-finite, so a single test covers all three.
  for (const Vec3& p : m.positions)
    if (!std::isfinite(p.x + p.y + p.z)) return false;
  for (const Vec3& n : m.normals)
    if (!std::isfinite(n.x + n.y + n.z)) return false;
  return std::isfinite(m.bounds.center.x + m.bounds.extents.x);
}

TEST(MeshBuilder, BadDataGivesFiniteOrEmptyMeshes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Vec2> none;
  const std::vector<Vec2> onePoint = {{1, 1}};
  // Dropping the two non-finite points leaves the corners of a unit square in order.
  const std::vector<Vec2> withNan = {{0, 0}, {nan, 1}, {1, 0}, {1, 1}, {0, inf}, {0, 1}};
  const std::vector<Vec2> bowtie = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};

  EXPECT_TRUE(MeshBuilder::Lathe(none).indices.empty());
  EXPECT_TRUE(MeshBuilder::Lathe(onePoint).indices.empty());
  EXPECT_TRUE(MeshBuilder::Extrude(onePoint, 1).indices.empty());
  const Mesh lathe = MeshBuilder::Lathe(withNan, 0);
  EXPECT_EQ(lathe.positions.size() % MeshBuilder::kMinSegments, 0u);
  const Mesh square = MeshBuilder::Extrude(withNan, -2);  // a unit square, 2 deep
  EXPECT_NEAR(SignedVolume(square), 2.0, 1e-5);
  EXPECT_EQ(MeshBuilder::Triangulate(bowtie).size(), 6u);

  for (const Mesh& m : {lathe, square, MeshBuilder::Box({nan, inf, -1}),
                        MeshBuilder::Cylinder(nan, inf, 1 << 30), MeshBuilder::Torus(-1, nan, -3, 1000000),
                        MeshBuilder::Sphere(inf, 2), MeshBuilder::Extrude(bowtie, 1)}) {
    SCOPED_TRACE(m.name);
    EXPECT_TRUE(AllFinite(m));
    EXPECT_LE(m.positions.size(), 2u * (MeshBuilder::kMaxSegments + 1) * (MeshBuilder::kMaxSegments + 1));
  }
  // NaN and infinity become zero size, while -1 counts as a size of 1 and so gives a half extent
  // of 0.5.
  EXPECT_EQ(MeshBuilder::Box({nan, inf, -1}).bounds.extents, Vec3(0, 0, 0.5f));
}

}  // namespace
}  // namespace sh
