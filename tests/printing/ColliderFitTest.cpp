// The boxes fitted to the catalogue's meshes hold the mesh closely: they stay within its bounds
// and span nearly all of it, every vertex is close to a box, a shape that narrows is cut into
// several boxes and separate pieces get boxes of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "printing/ColliderFit.h"
#include "printing/ShapeMeshes.h"

namespace sh {
namespace {

bool InBox(const CompoundBoxCollider::Box& box, const Vec3& p, float slack) {
  const Vec3 d = glm::abs(p - box.center) - box.size * 0.5f;
  return d.x <= slack && d.y <= slack && d.z <= slack;
}

TEST(ColliderFit, EveryCatalogueObjectIsHeldByAFewBoxes) {
  std::ifstream in(std::string(SPOOLHAVEN_ASSET_DIR) + "/game.json");
  const auto config = nlohmann::json::parse(in);
  for (const auto& entry : config["catalogue"]) {
    const std::string name = entry["name"];
    const Mesh mesh = ShapeMeshes::Build(entry["shape"], name);
    const auto boxes = ColliderFit::Boxes(mesh);
    ASSERT_FALSE(boxes.empty()) << name;
    EXPECT_LE(boxes.size(), ColliderFit::kMaxBoxes) << name;
    Vec3 low(1e9f), high(-1e9f);
    for (const auto& b : boxes) {
      low = glm::min(low, b.center - b.size * 0.5f);
      high = glm::max(high, b.center + b.size * 0.5f);
    }
    // The boxes stay within the mesh's bounds, so nothing collides where nothing is drawn.
    const float slack = 0.011f;
    EXPECT_TRUE(glm::all(glm::greaterThanEqual(low, mesh.bounds.Min() - slack))) << name;
    EXPECT_TRUE(glm::all(glm::lessThanEqual(high, mesh.bounds.Max() + slack))) << name;
    // Left-out pieces are small: every vertex is close to a box, and the boxes span nearly all
    // of the mesh's size.
    for (const Vec3& p : mesh.positions)
      ASSERT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return InBox(b, p, 0.15f); }))
          << name << ": a vertex far from every box";
    EXPECT_TRUE(glm::all(glm::greaterThanEqual(high - low, 0.85f * mesh.bounds.Size()))) << name;
  }
}

TEST(ColliderFit, AShapeThatNarrowsIsCutAndSeparatePiecesGetBoxesOfTheirOwn) {
  // A wide foot under a thin post: two boxes, the post's no wider than the post.
  const Mesh lamp = ShapeMeshes::Build(nlohmann::json::parse(R"({"parts": [
      {"cylinder": {"radius": 0.4, "height": 0.1}},
      {"cylinder": {"radius": 0.05, "height": 1.0}, "offset": [0, 0.1, 0]}]})"),
                                       "post");
  const auto boxes = ColliderFit::Boxes(lamp);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NEAR(std::min(boxes[0].size.x, boxes[1].size.x), 0.1f, 0.01f);
  EXPECT_NEAR(std::max(boxes[0].size.x, boxes[1].size.x), 0.8f, 0.01f);

  // Two blocks apart from each other: a box each, nothing in the gap.
  const Mesh pair = ShapeMeshes::Build(nlohmann::json::parse(R"({"parts": [
      {"box": [0.2, 0.2, 0.2], "offset": [-0.5, 0.1, 0]}, {"box": [0.2, 0.2, 0.2], "offset": [0.5, 0.1, 0]}]})"),
                                       "pair");
  const auto two = ColliderFit::Boxes(pair);
  ASSERT_EQ(two.size(), 2u);
  for (const auto& b : two) EXPECT_NEAR(b.size.x, 0.2f, 1e-3f);

  EXPECT_TRUE(ColliderFit::Boxes(Mesh{}).empty());
}

}  // namespace
}  // namespace sh
