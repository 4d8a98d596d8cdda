#pragma once
// Catalogue shapes as data: one description in assets/game.json gives the mesh of the
// object growing on the printer, the finished object and the merge icon.
//
// A shape is an object with exactly one kind key and optional placement keys:
//   {"lathe": [[radius, y], ...], "segments": 40}        turned around the y axis
//   {"extrude": {"outline": [[x, y], ...], "depth": d}}  an outline in x-y pushed along z
//   {"box": [sx, sy, sz]}
//   {"cylinder": {"radius": r, "height": h}, "segments": 32}   standing on y = 0
//   {"sphere": {"radius": r}}
//   {"torus": {"major": R, "minor": r}}                   a ring lying flat
//   {"parts": [shape, ...]}                              several shapes as one
// Placement, applied scale, then rotation (degrees about x, then y, then z), then offset:
//   "scale": s or [sx, sy, sz], "rotate": [ax, ay, az], "offset": [x, y, z]
// The finished mesh is centred on the y axis (its x and z bounds centre on 0), because the
// printer places every object at the middle of its bed and sweeps the head around it.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/render/Mesh.h"

namespace sh {

// A shape the game cannot build; `path` names the field inside the shape ("lathe[2][0]").
struct ShapeError : std::runtime_error {
  ShapeError(std::string fieldPath, const std::string& what)
      : std::runtime_error(what), path(std::move(fieldPath)) {}
  std::string path;
};

class ShapeMeshes {
 public:
  static constexpr int kMaxDepth = 8;
  static constexpr size_t kMaxPoints = 512;  // per profile or outline
  static constexpr size_t kMaxParts = 64;    // per "parts" list
  static constexpr size_t kMaxVertices = 200000;

  // Builds the mesh a shape describes; throws ShapeError for anything it cannot build,
  // including a shape with no height.
  static Mesh Build(const nlohmann::json& shape, const std::string& name);
};

}  // namespace sh
