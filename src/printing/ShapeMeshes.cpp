/*
 * Turns a JSON shape description into one mesh, checking it on the way. Build starts a recursive
 * walk at the root: each node has its keys checked, its geometry made by MeshBuilder, its vertices
 * counted and its placement applied, while a parts list first builds its children the same way and
 * merges them. The path of the current field travels down with the walk, so a ShapeError can name
 * the exact spot. One Builder serves one Build call, because the whole walk shares its vertex
 * count.
 */
#include "printing/ShapeMeshes.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <set>
#include <vector>

#include "platform/render/MeshBuilder.h"

namespace sh {
namespace {

using Json = nlohmann::json;

// Beyond this a number in a shape is a typo, not a design: a printed object is about one unit.
constexpr double kMaxCoordinate = 100.0;

// A new kind needs an entry here, a branch in Kind and a mention in Node's message; Kind treats
// whatever it does not match as a parts list.
const std::set<std::string> kKinds = {"lathe", "extrude", "box", "cylinder", "sphere", "torus", "parts"};
const std::set<std::string> kPlacementKeys = {"scale", "rotate", "offset", "segments"};

// The root path is empty, so a first key gets no leading dot: "lathe", which At then extends to
// "lathe[2]" and "lathe[2][0]".
std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}
std::string At(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

// The range is checked on the double, before narrowing, so 1e300 is refused and never reaches the
// float conversion.
float Number(const Json& j, const std::string& path) {
  if (!j.is_number()) throw ShapeError(path, "expected a number");
  const double v = j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate)
    throw ShapeError(path, "expected a number from -100 to 100");
  return static_cast<float>(v);
}

float Positive(const Json& j, const std::string& path) {
  const float v = Number(j, path);
  if (!(v > 0.0f)) throw ShapeError(path, "expected a number above 0");
  return v;
}

// Uses find because nlohmann's operator[] on a const object requires the key to exist. The
// returned reference points into j and lives no longer than j does.
const Json& Field(const Json& j, const std::string& key, const std::string& path) {
  if (!j.is_object()) throw ShapeError(path, "expected an object");
  const auto it = j.find(key);
  if (it == j.end()) throw ShapeError(Join(path, key), "missing");
  return *it;
}

Vec3 Vector3(const Json& j, const std::string& path) {
  if (!j.is_array() || j.size() != 3) throw ShapeError(path, "expected [x, y, z]");
  return Vec3(Number(j[0], At(path, 0)), Number(j[1], At(path, 1)), Number(j[2], At(path, 2)));
}

std::vector<Vec2> Points(const Json& j, const std::string& path, size_t minimum) {
  if (!j.is_array()) throw ShapeError(path, "expected a list of [a, b] points");
  if (j.size() < minimum || j.size() > ShapeMeshes::kMaxPoints)
    throw ShapeError(path, "expected " + std::to_string(minimum) + " to " +
                               std::to_string(ShapeMeshes::kMaxPoints) + " points");
  std::vector<Vec2> points;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& p = j[i];
    if (!p.is_array() || p.size() != 2) throw ShapeError(At(path, i), "expected [a, b]");
    points.emplace_back(Number(p[0], At(At(path, i), 0)), Number(p[1], At(At(path, i), 1)));
  }
  return points;
}

// The value is compared as a long long, so 4294967299 is refused; narrowed to int first it could
// pass as 3. A float such as 32.0 is refused too.
int Segments(const Json& node, const std::string& path, int fallback) {
  if (!node.contains("segments")) return fallback;
  const Json& s = node["segments"];
  if (!s.is_number_integer() || s.get<long long>() < MeshBuilder::kMinSegments ||
      s.get<long long>() > MeshBuilder::kMaxSegments)
    throw ShapeError(Join(path, "segments"), "expected an integer from 3 to 256");
  return static_cast<int>(s.get<long long>());
}

// Each call multiplies on the right, so the last one written acts on a point first. With scale 2,
// rotate [0, 0, 90] and offset [1, 0, 0], the point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0),
// then (1, 2, 0).
Mat4 Placement(const Json& node, const std::string& path) {
  Vec3 scale(1.0f), rotate(0.0f), offset(0.0f);
  if (node.contains("scale")) {
    const Json& s = node["scale"];
    scale = s.is_array() ? Vector3(s, Join(path, "scale")) : Vec3(Number(s, Join(path, "scale")));
    // A zero factor would flatten the mesh and leave a matrix that has no inverse.
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
      throw ShapeError(Join(path, "scale"), "expected no zero factor");
  }
  if (node.contains("rotate")) rotate = Vector3(node["rotate"], Join(path, "rotate"));
  if (node.contains("offset")) offset = Vector3(node["offset"], Join(path, "offset"));
  Mat4 m = glm::translate(Mat4(1.0f), offset);
  m = glm::rotate(m, glm::radians(rotate.z), Vec3(0, 0, 1));
  m = glm::rotate(m, glm::radians(rotate.y), Vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(rotate.x), Vec3(1, 0, 0));
  return glm::scale(m, scale);
}

class Builder {
 public:
  // The root has depth 0 and each parts list adds 1, so eight nested lists pass and the shapes
  // inside a ninth throw. This also bounds the recursion.
  Mesh Node(const Json& node, const std::string& path, int depth) {
    if (depth > ShapeMeshes::kMaxDepth) throw ShapeError(path, "shapes nest too deeply");
    if (!node.is_object()) throw ShapeError(path, "expected a shape object");
    std::string kind;
    // nlohmann::json walks keys in sorted order, not file order: with both "sphere" and "box"
    // present, box counts as first and the error names sphere.
    for (const auto& [key, value] : node.items()) {
      if (kKinds.count(key)) {
        if (!kind.empty())
          throw ShapeError(Join(path, key), "a shape has one kind; \"" + kind + "\" came first");
        kind = key;
      } else if (!kPlacementKeys.count(key)) {
        throw ShapeError(Join(path, key), "unknown key");
      }
    }
    if (kind.empty())
      throw ShapeError(path, "expected one of lathe, extrude, box, cylinder, sphere, torus, parts");
    Mesh mesh = Kind(kind, node, path, depth);
    Count(mesh, path);
    const Mat4 placement = Placement(node, path);
    // An unplaced node skips the merge. Otherwise the part points at the local mesh, which has to
    // stay alive until Merge returns.
    if (placement == Mat4(1.0f)) return mesh;
    const MeshPart part{&mesh, placement};
    return MeshBuilder::Merge(std::span<const MeshPart>(&part, 1));
  }

 private:
  Mesh Kind(const std::string& kind, const Json& node, const std::string& path, int depth) {
    const std::string here = Join(path, kind);
    const Json& v = node[kind];
    if (kind == "lathe") {
      const auto profile = Points(v, here, 2);
      // Radius 0 is allowed, so a profile can start or end on the axis.
      for (size_t i = 0; i < profile.size(); ++i)
        if (profile[i].x < 0.0f) throw ShapeError(At(At(here, i), 0), "expected a radius of 0 or more");
      return MeshBuilder::Lathe(profile, Segments(node, path, 40));
    }
    if (kind == "extrude")
      return MeshBuilder::Extrude(Points(Field(v, "outline", here), Join(here, "outline"), 3),
                                  Positive(Field(v, "depth", here), Join(here, "depth")));
    if (kind == "box") {
      const Vec3 size = Vector3(v, here);
      if (!(size.x > 0 && size.y > 0 && size.z > 0)) throw ShapeError(here, "expected sizes above 0");
      return MeshBuilder::Box(size);
    }
    if (kind == "cylinder")
      return MeshBuilder::Cylinder(Positive(Field(v, "radius", here), Join(here, "radius")),
                                   Positive(Field(v, "height", here), Join(here, "height")),
                                   Segments(node, path, 32));
    if (kind == "sphere")
      return MeshBuilder::Sphere(Positive(Field(v, "radius", here), Join(here, "radius")),
                                 Segments(node, path, 24));
    // Only the first count follows "segments"; the second stays at 16.
    if (kind == "torus")
      return MeshBuilder::Torus(Positive(Field(v, "major", here), Join(here, "major")),
                                Positive(Field(v, "minor", here), Join(here, "minor")),
                                Segments(node, path, 32), 16);
    return Parts(v, here, depth);
  }

  Mesh Parts(const Json& v, const std::string& here, int depth) {
    if (!v.is_array() || v.empty() || v.size() > ShapeMeshes::kMaxParts)
      throw ShapeError(here, "expected a list of 1 to 64 shapes");
    std::vector<Mesh> meshes;
    meshes.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) meshes.push_back(Node(v[i], At(here, i), depth + 1));
    // The pointers are taken after the loop above has finished, when meshes no longer grows and
    // its elements stay put.
    std::vector<MeshPart> parts;
    for (const Mesh& m : meshes) parts.push_back({&m, Mat4(1.0f)});
    return MeshBuilder::Merge(parts);
  }

  // Every node counts, so a nest of parts cannot multiply its way past the budget.
  void Count(const Mesh& mesh, const std::string& path) {
    // A merged parts mesh is added on top of what its children already added, so the limit bounds
    // the work of the whole walk, not the size of the final mesh.
    vertices_ += mesh.positions.size();
    if (vertices_ > ShapeMeshes::kMaxVertices) throw ShapeError(path, "the shape has too many vertices");
  }

  size_t vertices_ = 0;
};

}  // namespace

Mesh ShapeMeshes::Build(const nlohmann::json& shape, const std::string& name) {
  Mesh mesh = Builder().Node(shape, "", 0);
  mesh.RecalculateBounds();
  // Needs the bounds computed just above. The comparison is negated so that a NaN extent is
  // refused as well.
  if (mesh.positions.empty() || !(mesh.bounds.extents.y > 1e-4f))
    throw ShapeError("", "the shape has no height");
  // Only x and z move; y stays as described. A shape spanning x from 1 to 3 has its centre at 2,
  // shifts by -2 and ends up from -1 to 1. The bounds are then stale and are computed again.
  const Vec3 shift(-mesh.bounds.center.x, 0.0f, -mesh.bounds.center.z);
  for (Vec3& p : mesh.positions) p += shift;
  mesh.RecalculateBounds();
  mesh.name = name;
  return mesh;
}

}  // namespace sh
