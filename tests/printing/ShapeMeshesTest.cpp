/*
 * Checks how JSON shape descriptions become meshes. Build parses a literal and passes it to
 * ShapeMeshes::Build, and the tests look either at the bounds of the mesh that comes back or at
 * the ShapeError thrown instead. Good shapes are compared by size, lowest point and centring, bad
 * ones by the field path the error carries. The last test assembles its JSON in loops, because the
 * inputs it needs are too deep or too large to write out.
 */
#include <gtest/gtest.h>

#include "printing/ShapeMeshes.h"

namespace sh {
namespace {

using Json = nlohmann::json;

Mesh Build(const char* text) { return ShapeMeshes::Build(Json::parse(text), "test"); }

// Centring touches x and z only, while the height stays where the shape put it. The offset box has
// its middle at y = 2 and is 0.2 high, so minY is 2 - 0.1 = 1.9, yet its x and z offsets of 1 and
// 3 vanish. The two parts span x from -0.1 to 0.7 and y from -0.1 to 0.6, which gives 0.8 by 0.7.
TEST(ShapeMeshesTest, KindsGiveTheirSizeAndStandCentredOnTheAxis) {
  struct Case {
    const char* shape;
    Vec3 size;
    float minY;
  };
  const Case cases[] = {
      {R"({"lathe": [[0, 0], [0.3, 0], [0.25, 0.8], [0, 0.8]]})", {0.6f, 0.8f, 0.6f}, 0.0f},
      {R"({"box": [0.4, 0.2, 0.6], "offset": [1, 2, 3]})", {0.4f, 0.2f, 0.6f}, 1.9f},
      {R"({"cylinder": {"radius": 0.2, "height": 0.5}})", {0.4f, 0.5f, 0.4f}, 0.0f},
      {R"({"extrude": {"outline": [[0, 0], [0.6, 0], [0.3, 0.9]], "depth": 0.2}})", {0.6f, 0.9f, 0.2f}, 0.0f},
      {R"({"sphere": {"radius": 0.25}})", {0.5f, 0.5f, 0.5f}, -0.25f},
      {R"({"torus": {"major": 0.3, "minor": 0.05}})", {0.7f, 0.1f, 0.7f}, -0.05f},
      // A box lying on its side after a quarter turn about x, scaled twice as large.
      {R"({"box": [0.1, 0.2, 0.3], "rotate": [90, 0, 0], "scale": 2})", {0.2f, 0.6f, 0.4f}, -0.3f},
      {R"({"parts": [{"box": [0.2, 0.2, 0.2]}, {"box": [0.2, 0.2, 0.2], "offset": [0.6, 0.5, 0]}]})",
       {0.8f, 0.7f, 0.2f},
       -0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const Mesh mesh = Build(c.shape);
    EXPECT_FALSE(mesh.indices.empty());
    EXPECT_EQ(mesh.name, "test");
    const Vec3 size = mesh.bounds.Size();
    EXPECT_NEAR(size.x, c.size.x, 0.01f);
    EXPECT_NEAR(size.y, c.size.y, 0.01f);
    EXPECT_NEAR(size.z, c.size.z, 0.01f);
    EXPECT_NEAR(mesh.bounds.Min().y, c.minY, 0.01f);
    // The printer sweeps its head around the middle of the bed, so every object is centred there.
    EXPECT_NEAR(mesh.bounds.center.x, 0.0f, 1e-5f);
    EXPECT_NEAR(mesh.bounds.center.z, 0.0f, 1e-5f);
  }
}

// Paths join keys with dots and give list positions from zero in brackets. An empty path stands
// for the shape as a whole, as with a list in place of an object or a lathe without height. The
// value 1e300 is a valid double but lies far beyond the range of a float.
TEST(ShapeMeshesTest, MistakesNameTheField) {
  struct Case {
    const char* shape;
    const char* path;
  };
  const Case cases[] = {
      {R"([1, 2])", ""},
      {R"({})", ""},
      {R"({"lathe": [[0, 0], [0.3, 1]], "box": [1, 1, 1]})", "lathe"},
      {R"({"lathe": [[0, 0], [0.3, "x"]]})", "lathe[1][1]"},
      {R"({"lathe": [[0, 0], [-0.3, 1]]})", "lathe[1][0]"},
      {R"({"lathe": [[0, 0]]})", "lathe"},
      {R"({"lathe": [[0, 0], [0.3, 1e300]]})", "lathe[1][1]"},
      {R"({"lathe": [[0, 0], [0.3, 1]], "segments": 2})", "segments"},
      {R"({"lathe": [[0, 0], [0.3, 1]], "colour": "red"})", "colour"},
      {R"({"extrude": {"outline": [[0, 0], [1, 0], [0, 1]]}})", "extrude.depth"},
      {R"({"extrude": {"outline": [[0, 0], [1, 0]], "depth": 1}})", "extrude.outline"},
      {R"({"box": [1, 0, 1]})", "box"},
      {R"({"box": [1, 1, 1], "scale": [1, 0, 1]})", "scale"},
      {R"({"box": [1, 1, 1], "offset": [1, 1]})", "offset"},
      {R"({"cylinder": {"radius": -1, "height": 1}})", "cylinder.radius"},
      {R"({"parts": []})", "parts"},
      {R"({"parts": [{"box": [1, 1, 1]}, {"sphere": {"radius": null}}]})", "parts[1].sphere.radius"},
      // Flat shapes cannot be printed: the printer would never finish one.
      {R"({"lathe": [[0, 0.5], [0.4, 0.5]]})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    try {
      Build(c.shape);
      // Reached only when Build returned normally. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const ShapeError& e) {
      EXPECT_EQ(e.path, c.path) << e.what();
    }
  }
}

TEST(ShapeMeshesTest, HostileNestingAndSizesAreRefusedNotBuilt) {
  Json deep = {{"box", {1, 1, 1}}};
  // Each pass wraps the previous shape in a list of one part, so the box ends up twenty levels
  // down although the shape holds a single box.
  for (int i = 0; i < 20; ++i) deep = {{"parts", Json::array({deep})}};
  EXPECT_THROW(ShapeMeshes::Build(deep, "deep"), ShapeError);

  // 64 parts of 64 parts of a fine lathe would be millions of vertices.
  Json lathe = {{"lathe", {{0, 0}, {0.3, 0}, {0.3, 1}, {0, 1}}}, {"segments", 256}};
  Json wide = {{"parts", Json::array()}};
  for (int i = 0; i < 64; ++i) wide["parts"].push_back(lathe);
  Json wider = {{"parts", Json::array()}};
  for (int i = 0; i < 64; ++i) wider["parts"].push_back(wide);
  // Only two lists are nested here, so size is what counts: 64 * 64 = 4096 lathes of 4 points by
  // 256 segments make about 4.2 million points.
  EXPECT_THROW(ShapeMeshes::Build(wider, "wide"), ShapeError);
}

}  // namespace
}  // namespace sh
