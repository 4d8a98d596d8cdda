/*
 * Generates meshes on the CPU: each builder appends vertices with explicit normals, joins them
 * into triangles by index, and leaves the facing to a last pass. AddTriangle reads positions back
 * from the mesh, so the vertices of a face must be added before the face itself. Finish then turns
 * the triangles to match their normals and updates the bounds; Merge does without it and keeps the
 * winding of its sources. Cylinder is a two-point Lathe, and Extrude fills its caps with
 * Triangulate. No state is kept between calls.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sh {
namespace {

// Points closer together than this count as one. Cross products grow with the square of a length,
// so the tests for zero area compare them with the square of this, 1e-12.
constexpr float kEpsilon = 1e-6f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// 0 becomes 3 and 1000 becomes 256, so the builders can divide by a segment count and one bad
// number cannot ask for millions of vertices.
int ClampSegments(int segments) {
  return std::clamp(segments, MeshBuilder::kMinSegments, MeshBuilder::kMaxSegments);
}

// A size from a data file: NaN and infinity become 0, a negative size its magnitude.
float SafeLength(float value) { return std::isfinite(value) ? std::abs(value) : 0.0f; }

bool IsFinite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Positions and normals grow together, so the returned index is good for both arrays.
uint32_t AddVertex(Mesh& mesh, Vec3 position, Vec3 normal) {
  mesh.positions.push_back(position);
  mesh.normals.push_back(normal);
  return static_cast<uint32_t>(mesh.positions.size() - 1);
}

// Triangles that collapse to a line (at a pole, or a zero-depth side) would only give the
// rasteriser and the tests noise.
void AddTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
  const Vec3 e1 = mesh.positions[b] - mesh.positions[a];
  const Vec3 e2 = mesh.positions[c] - mesh.positions[a];
  // The length of the cross product is twice the triangle's area. A dropped triangle leaves its
  // vertices in the mesh, so indices already handed out stay valid.
  if (glm::length(glm::cross(e1, e2)) < kEpsilon * kEpsilon) return;
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// The corners must go round the edge of the quad, which is split along a-c. When two neighbouring
// corners coincide, one half is dropped and the other still fills the face.
void AddQuad(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  AddTriangle(mesh, a, b, c);
  AddTriangle(mesh, a, c, d);
}

// The builders emit triangles in whatever order their loops find convenient; the normals
// they store are the truth, so each triangle is turned to face along them.
void OrientFaces(Mesh& mesh) {
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    const Vec3 face =
        glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
    const Vec3 stored = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
    // Swapping two corners reverses the winding.
    if (glm::dot(face, stored) < 0.0f) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
  }
}

Mesh Finish(Mesh mesh) {
  OrientFaces(mesh);
  mesh.RecalculateBounds();
  return mesh;
}

// Drops unusable points and repeated ones (including a closing copy of the first point).
std::vector<Vec2> CleanPolyline(std::span<const Vec2> points, bool closed) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (const Vec2 p : points) {
    if (!IsFinite(p)) continue;
    // Compared with the last point kept, not the last one read, so a run of tiny steps cannot
    // creep along unnoticed. Equal points that are not neighbours both stay.
    if (!out.empty() && glm::distance(out.back(), p) < kEpsilon) continue;
    out.push_back(p);
  }
  if (closed)
    while (out.size() > 1 && glm::distance(out.front(), out.back()) < kEpsilon) out.pop_back();
  return out;
}

// Twice the signed area of the triangle o, a, b: positive for a left turn. (0,0), (1,0), (0,1)
// gives 1; swapping the last two gives -1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Needs a, b, c counter-clockwise. A point on an edge counts as inside, with a little slack for
// rounding.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross(a, b, p) >= -kEpsilon && Cross(b, c, p) >= -kEpsilon && Cross(c, a, p) >= -kEpsilon;
}

// A ring of `segments` vertices at (radius, y) of a lathe profile, its normal given in the
// same (radius, y) half-plane.
uint32_t AddRing(Mesh& mesh, Vec2 point, Vec2 normal, int segments) {
  // The vertices run from +x towards +z and the first is not repeated at the full turn, so callers
  // wrap the last index back to 0. At radius 0 they all fall on the axis but keep their own
  // normals.
  const auto first = static_cast<uint32_t>(mesh.positions.size());
  for (int k = 0; k < segments; ++k) {
    const float angle = kTwoPi * static_cast<float>(k) / static_cast<float>(segments);
    const float c = std::cos(angle), s = std::sin(angle);
    AddVertex(mesh, Vec3(point.x * c, point.y, point.x * s), Vec3(normal.x * c, normal.y, normal.x * s));
  }
  return first;
}

void AddLatheCap(Mesh& mesh, Vec2 point, float normalY, int segments) {
  const Vec3 normal(0.0f, normalY, 0.0f);
  const uint32_t centre = AddVertex(mesh, Vec3(0.0f, point.y, 0.0f), normal);
  // The cap gets a ring of its own because the wall's ring at the same place has sideways normals;
  // sharing it would shade the rim as if it were round.
  const uint32_t ring = AddRing(mesh, point, Vec2(0.0f, normalY), segments);
  for (int k = 0; k < segments; ++k) AddTriangle(mesh, centre, ring + k, ring + (k + 1) % segments);
}

// The profile closed along the axis; positive when the solid lies to the left of the
// profile's direction, which is the order the normals below assume.
float LatheArea(const std::vector<Vec2>& profile) {
  // Needs at least one point. A wall going up from (1,0) to (1,2) closes through (0,2) and (0,0)
  // to an area of +2; the same wall going down gives -2.
  std::vector<Vec2> closed = profile;
  closed.emplace_back(0.0f, profile.back().y);
  closed.emplace_back(0.0f, profile.front().y);
  return MeshBuilder::SignedArea(closed);
}

}  // namespace

float MeshBuilder::SignedArea(std::span<const Vec2> polygon) {
  // Summed in double because the products of large coordinates nearly cancel. An empty polygon
  // skips the loop, and with it the modulo by zero, and gives 0.
  double twice = 0.0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 a = polygon[i];
    const Vec2 b = polygon[(i + 1) % polygon.size()];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return static_cast<float>(twice * 0.5);
}

std::vector<uint32_t> MeshBuilder::Triangulate(std::span<const Vec2> polygon) {
  std::vector<uint32_t> out;
  if (polygon.size() < 3) return out;
  std::vector<uint32_t> ring(polygon.size());
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<uint32_t>(i);
  // Only the order of visiting is reversed: the entries still index the caller's points. From here
  // on a positive Cross means a convex corner.
  if (SignedArea(polygon) < 0.0f) std::reverse(ring.begin(), ring.end());

  auto blocked = [&](uint32_t a, uint32_t b, uint32_t c) {
    for (const uint32_t v : ring) {
      if (v == a || v == b || v == c) continue;
      const Vec2 p = polygon[v];
      // A point repeated where an outline touches itself does not block its own corner.
      if (p == polygon[a] || p == polygon[b] || p == polygon[c]) continue;
      if (InTriangle(p, polygon[a], polygon[b], polygon[c])) return true;
    }
    return false;
  };

  size_t start = 0;
  while (ring.size() > 3) {
    const size_t m = ring.size();
    bool clipped = false;
    for (size_t step = 0; step < m && !clipped; ++step) {
      const size_t i = (start + step) % m;
      const uint32_t a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
      // A corner can be cut off when it turns left by more than rounding and no other remaining
      // point lies in its triangle. For a counter-clockwise square the first try gives 3, 0, 1 and
      // leaves 1, 2, 3 for the end.
      if (Cross(polygon[a], polygon[b], polygon[c]) <= kEpsilon * kEpsilon || blocked(a, b, c)) continue;
      out.insert(out.end(), {a, b, c});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      // After the erase this slot holds the next corner, or lies one past the end, which the
      // modulo above wraps.
      start = i;
      clipped = true;
    }
    if (!clipped) {
      // No true ear: the outline crosses itself or is flat. Cutting any corner still ends
      // the loop with n - 2 triangles.
      out.insert(out.end(), {ring[m - 1], ring[0], ring[1]});
      // Corner 0 was the middle one of the triangle just written, so it is the one to go.
      ring.erase(ring.begin());
      start = 0;
    }
  }
  // Each cut removed one point and wrote one triangle, so this last one makes n - 2.
  out.insert(out.end(), {ring[0], ring[1], ring[2]});
  return out;
}

Mesh MeshBuilder::Box(Vec3 size) {
  struct Face {
    Vec3 normal, u, v;
  };
  // u and v span the face, but their cross product does not point along the normal for all six;
  // Finish puts the winding right.
  static constexpr Face kFaces[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  static constexpr Vec2 kCorners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const Vec3 half = Vec3(SafeLength(size.x), SafeLength(size.y), SafeLength(size.z)) * 0.5f;
  Mesh mesh;
  mesh.name = "box";
  for (const Face& f : kFaces) {
    const auto first = static_cast<uint32_t>(mesh.positions.size());
    // Each face has its own four vertices, 24 in all, so the edges stay hard. Size (2, 4, 6) has
    // half (1, 2, 3), and the first corner of the +x face lands at (1, -2, -3).
    for (const Vec2 c : kCorners) AddVertex(mesh, (f.normal + f.u * c.x + f.v * c.y) * half, f.normal);
    AddQuad(mesh, first, first + 1, first + 2, first + 3);
  }
  return Finish(std::move(mesh));
}

Mesh MeshBuilder::Cylinder(float radius, float height, int segments) {
  const float r = SafeLength(radius);
  // The height keeps its sign: a negative one hangs the cylinder below y = 0, and Lathe reverses
  // the profile. At height 0 the two points merge and the mesh is empty.
  const float h = std::isfinite(height) ? height : 0.0f;
  const Vec2 profile[] = {{r, 0.0f}, {r, h}};
  Mesh mesh = Lathe(profile, segments);
  mesh.name = "cylinder";
  return mesh;
}

Mesh MeshBuilder::Lathe(std::span<const Vec2> profile, int segments) {
  std::vector<Vec2> points;
  for (Vec2 p : profile) points.emplace_back(std::abs(p.x), p.y);
  points = CleanPolyline(points, false);
  Mesh mesh;
  mesh.name = "lathe";
  if (points.size() < 2) return Finish(std::move(mesh));
  // Has to come before the segment normals, which point to the right of the direction of travel
  // and would otherwise face into the solid.
  if (LatheArea(points) < 0.0f) std::reverse(points.begin(), points.end());

  const int n = ClampSegments(segments);
  const size_t count = points.size();
  std::vector<Vec2> segmentNormal(count - 1);
  for (size_t i = 0; i + 1 < count; ++i) {
    const Vec2 d = points[i + 1] - points[i];
    // The segment turned a quarter clockwise: going up, (0, 2) gives (1, 0), away from the axis.
    // CleanPolyline left no two neighbours equal, so the length is not zero.
    segmentNormal[i] = glm::normalize(Vec2(d.y, -d.x));
  }

  // Each segment knows the ring at its start and at its end; a smooth profile point shares
  // one ring between two segments, a crease gives each its own.
  const float creaseCos = std::cos(glm::radians(kCreaseDegrees));
  std::vector<uint32_t> startRing(count - 1), endRing(count - 1);
  // The two end points belong to one segment each, so their rings are added outside the loop.
  startRing.front() = AddRing(mesh, points.front(), segmentNormal.front(), n);
  for (size_t j = 1; j + 1 < count; ++j) {
    const Vec2 before = segmentNormal[j - 1], after = segmentNormal[j];
    // The limit is about 0.643. A 45 degree turn gives 0.707 and is smoothed; a square corner
    // gives 0 and stays hard. Normals this close cannot cancel in the sum below.
    if (glm::dot(before, after) >= creaseCos) {
      endRing[j - 1] = startRing[j] = AddRing(mesh, points[j], glm::normalize(before + after), n);
    } else {
      endRing[j - 1] = AddRing(mesh, points[j], before, n);
      startRing[j] = AddRing(mesh, points[j], after, n);
    }
  }
  endRing.back() = AddRing(mesh, points.back(), segmentNormal.back(), n);

  for (size_t i = 0; i + 1 < count; ++i)
    for (int k = 0; k < n; ++k) {
      const int k1 = (k + 1) % n;
      // Where one end of the segment lies on the axis, its two corners coincide and the quad
      // becomes a single triangle.
      AddQuad(mesh, startRing[i] + k, startRing[i] + k1, endRing[i] + k1, endRing[i] + k);
    }
  // With the solid on the left of the profile, the start is closed facing down, the end up.
  if (points.front().x > kEpsilon) AddLatheCap(mesh, points.front(), -1.0f, n);
  if (points.back().x > kEpsilon) AddLatheCap(mesh, points.back(), 1.0f, n);
  return Finish(std::move(mesh));
}

Mesh MeshBuilder::Extrude(std::span<const Vec2> outline, float depth) {
  std::vector<Vec2> points = CleanPolyline(outline, true);
  Mesh mesh;
  mesh.name = "extrusion";
  if (points.size() < 3) return Finish(std::move(mesh));
  if (SignedArea(points) < 0.0f) std::reverse(points.begin(), points.end());
  const float half = SafeLength(depth) * 0.5f;
  const auto m = static_cast<uint32_t>(points.size());
  // Must follow the reversal, since the indices refer to the points in their final order. Both
  // caps add their vertices in that order, so one triangulation serves both.
  const std::vector<uint32_t> caps = Triangulate(points);

  for (const float side : {1.0f, -1.0f}) {
    const auto first = static_cast<uint32_t>(mesh.positions.size());
    for (const Vec2 p : points) AddVertex(mesh, Vec3(p, side * half), Vec3(0.0f, 0.0f, side));
    for (size_t t = 0; t + 2 < caps.size(); t += 3)
      AddTriangle(mesh, first + caps[t], first + caps[t + 1], first + caps[t + 2]);
  }
  for (uint32_t i = 0; i < m; ++i) {
    const Vec2 a = points[i], b = points[(i + 1) % m];
    // Counter-clockwise outline: the outside lies to the right of each edge.
    const Vec3 normal(glm::normalize(Vec2(b.y - a.y, a.x - b.x)), 0.0f);
    // Each edge has four vertices of its own, so neighbouring sides do not share normals. At depth
    // 0 these quads collapse and only the two caps remain.
    const uint32_t v0 = AddVertex(mesh, Vec3(a, -half), normal);
    const uint32_t v1 = AddVertex(mesh, Vec3(b, -half), normal);
    const uint32_t v2 = AddVertex(mesh, Vec3(b, half), normal);
    const uint32_t v3 = AddVertex(mesh, Vec3(a, half), normal);
    AddQuad(mesh, v0, v1, v2, v3);
  }
  return Finish(std::move(mesh));
}

Mesh MeshBuilder::Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
  const float big = SafeLength(majorRadius), small = SafeLength(minorRadius);
  const int nu = ClampSegments(majorSegments), nv = ClampSegments(minorSegments);
  Mesh mesh;
  mesh.name = "torus";
  for (int i = 0; i < nu; ++i) {
    const float u = kTwoPi * static_cast<float>(i) / static_cast<float>(nu);
    const Vec3 radial(std::cos(u), 0.0f, std::sin(u));
    for (int j = 0; j < nv; ++j) {
      const float v = kTwoPi * static_cast<float>(j) / static_cast<float>(nv);
      // v = 0 is the outer rim and a quarter turn later is the top of the tube.
      const Vec3 normal = radial * std::cos(v) + Vec3(0.0f, std::sin(v), 0.0f);
      AddVertex(mesh, radial * big + normal * small, normal);
    }
  }
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      // Both directions wrap, so the seams reuse the first vertices. With 32 by 16 segments, (31,
      // 15) is 511 and (32, 16) is 0 again.
      const auto at = [&](int a, int b) { return static_cast<uint32_t>((a % nu) * nv + (b % nv)); };
      AddQuad(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }
  return Finish(std::move(mesh));
}

Mesh MeshBuilder::Sphere(float radius, int segments) {
  const float r = SafeLength(radius);
  const int around = ClampSegments(segments);
  // Half as many bands as segments makes the faces about square: 24 gives 12. The floor of 2 keeps
  // a row between the poles when 3 / 2 rounds down to 1.
  const int rings = std::max(2, around / 2);
  Mesh mesh;
  mesh.name = "sphere";
  for (int i = 0; i <= rings; ++i) {
    const float polar = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(rings);
    for (int k = 0; k < around; ++k) {
      const float azimuth = kTwoPi * static_cast<float>(k) / static_cast<float>(around);
      const Vec3 normal(std::sin(polar) * std::cos(azimuth), -std::cos(polar),
                        std::sin(polar) * std::sin(azimuth));
      AddVertex(mesh, normal * r, normal);
    }
  }
  for (int i = 0; i < rings; ++i)
    for (int k = 0; k < around; ++k) {
      // Only the column wraps; the rows run from the bottom pole to the top, one more than there
      // are bands.
      const auto at = [&](int ring, int a) { return static_cast<uint32_t>(ring * around + a % around); };
      AddQuad(mesh, at(i, k), at(i, k + 1), at(i + 1, k + 1), at(i + 1, k));
    }
  return Finish(std::move(mesh));
}

Mesh MeshBuilder::Merge(std::span<const MeshPart> parts) {
  Mesh mesh;
  mesh.name = "merged";
  for (const MeshPart& part : parts) {
    if (!part.mesh) continue;
    const Mesh& source = *part.mesh;
    // Dropping the translation keeps it out of the normals, which are directions.
    const glm::mat3 linear(part.transform);
    const float det = glm::determinant(linear);
    // A flattening transform has no inverse; its normals are meaningless anyway.
    const glm::mat3 normalMatrix = std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
    // Taken before this part's vertices are added: it shifts the part's own indices to where they
    // land in the merged arrays.
    const auto base = static_cast<uint32_t>(mesh.positions.size());
    for (size_t i = 0; i < source.positions.size(); ++i) {
      mesh.positions.push_back(Vec3(part.transform * Vec4(source.positions[i], 1.0f)));
      // The inverse transpose keeps normals square to their surface under uneven scaling. A
      // missing normal becomes zero and then, like any too short to normalise, straight up.
      const Vec3 n = i < source.normals.size() ? normalMatrix * source.normals[i] : Vec3(0.0f);
      const float length = glm::length(n);
      mesh.normals.push_back(length > kEpsilon ? n / length : Vec3(0.0f, 1.0f, 0.0f));
    }
    // A mirror reverses the winding but not the stored order, so the last two corners are swapped
    // to undo it.
    const bool mirrored = det < 0.0f;
    for (size_t t = 0; t + 2 < source.indices.size(); t += 3) {
      const uint32_t a = source.indices[t], b = source.indices[t + 1], c = source.indices[t + 2];
      // Checked against this part alone: once shifted by the base, a bad index could land on
      // another part's vertex.
      if (std::max({a, b, c}) >= source.positions.size()) continue;
      if (mirrored)
        mesh.indices.insert(mesh.indices.end(), {base + a, base + c, base + b});
      else
        mesh.indices.insert(mesh.indices.end(), {base + a, base + b, base + c});
    }
  }
  mesh.RecalculateBounds();
  return mesh;
}

}  // namespace sh
