/*
 * Checks the icon painter at the level of raw RGBA bytes: pictures are painted, their corners,
 * centre and edges are sampled through PixelAt, and pairs are compared by a mean colour
 * difference. Pictures painted at once serve as the reference for those painted on demand. The
 * remaining cases cover how kind names are matched, what an unmatched name gives, and how sizes
 * out of range are brought back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/IconPainter.h"

namespace sh {
namespace {

Vec4 PixelAt(const Picture& p, int x, int y) {
  // Rows are stored one after another with four bytes a pixel: in a picture 64 wide, pixel (1, 2)
  // starts at byte (2 * 64 + 1) * 4 = 516. The cast makes the whole product size_t rather than
  // int.
  const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
  return Vec4(px[0], px[1], px[2], px[3]) / 255.0f;
}

// Mean difference of the premultiplied colours: what a viewer would see on black.
float Difference(const Picture& a, const Picture& b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const Vec4 pa = PixelAt(a, x, y), pb = PixelAt(b, x, y);
      // Weighting by alpha makes two fully transparent pixels equal whatever colour bytes they
      // hold.
      const Vec4 ma(Vec3(pa) * pa.a, pa.a), mb(Vec3(pb) * pb.a, pb.a);
      sum += glm::dot(glm::abs(ma - mb), Vec4(1.0f)) / 4.0;
    }
  return static_cast<float>(sum / (a.width * a.height));
}

TEST(IconPainter, EveryKindIsACentredAntiAliasedPictureOfItsOwn) {
  std::vector<std::string> kinds = IconPainter::Kinds();
  // The fallback picture joins the list, so it too must look different from every known kind.
  kinds.push_back("no such icon");
  std::vector<PicturePtr> pictures;
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    PicturePtr p = PaintIcon(kind, 64);
    ASSERT_EQ(p->width, 64);
    ASSERT_EQ(p->height, 64);
    ASSERT_EQ(p->rgba.size(), 64u * 64 * 4);
    EXPECT_EQ(PixelAt(*p, 0, 0).a, 0.0f);
    EXPECT_EQ(PixelAt(*p, 63, 63).a, 0.0f);
    EXPECT_GT(PixelAt(*p, 32, 32).a, 0.9f);
    int partial = 0;
    // Starts at 3 and steps by 4 to read alpha bytes alone; 11 to 244 counts as partly covered.
    for (size_t i = 3; i < p->rgba.size(); i += 4) partial += p->rgba[i] > 10 && p->rgba[i] < 245;
    EXPECT_GT(partial, 20) << "edges are not anti-aliased";
    pictures.push_back(std::move(p));
  }
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j)
      EXPECT_GT(Difference(*pictures[i], *pictures[j]), 0.04f) << kinds[i] << " looks like " << kinds[j];
}

TEST(IconPainter, KindsMatchLooselyAndUnknownOnesAreNeutral) {
  EXPECT_EQ(PaintIcon("printing_speed", 32)->rgba, PaintIcon("Printing Speed", 32)->rgba);
  EXPECT_EQ(PaintIcon("NUMBER-OF-PRINTERS", 32)->rgba, PaintIcon("Number Of Printers", 32)->rgba);
  EXPECT_TRUE(IconPainter::IsKnown("Speed Of Sale"));
  EXPECT_TRUE(IconPainter::IsKnown("gift"));
  EXPECT_FALSE(IconPainter::IsKnown("Printing"));

  const PicturePtr unknown = PaintIcon("Printing", 32);
  const Vec4 centre = PixelAt(*unknown, 16, 16);
  EXPECT_NEAR(centre.r, centre.g, 0.03f);
  EXPECT_NEAR(centre.g, centre.b, 0.06f);
  EXPECT_EQ(unknown->name, "Printing");
}

// The screens' icons wait to be painted until the renderer asks for their pixels: the same
// pixels as an icon painted at once, painted a single time however many ask.
TEST(IconPainter, AnIconPaintedLaterHasTheSamePixelsOnceAskedFor) {
  const PicturePtr later = PaintIconLater("Printing Speed", 48);
  EXPECT_EQ(later->name, "Printing Speed");
  EXPECT_EQ(later->width, 48);
  EXPECT_EQ(later->height, 48);
  EXPECT_TRUE(later->rgba.empty());
  EXPECT_TRUE(later->Drawn());
  const std::vector<uint8_t>& pixels = later->Pixels();
  EXPECT_EQ(pixels, PaintIcon("Printing Speed", 48)->rgba);
  EXPECT_EQ(&later->Pixels(), &pixels);
  // Let go (the renderer, once they are in a texture), they are painted again when asked for.
  const std::vector<uint8_t> first = pixels;
  later->ReleasePaintedPixels();
  EXPECT_EQ(later->Pixels(), first);

  EXPECT_EQ(PaintIconLater("coin", 5000)->width, IconPainter::kMaxSize);
  Picture named;
  named.name = "coin";
  EXPECT_FALSE(named.Drawn()) << "a name alone has nothing to draw";
  EXPECT_TRUE(named.Pixels().empty());
}

TEST(IconPainter, SizeIsClamped) {
  EXPECT_EQ(PaintIcon("coin", -5)->width, IconPainter::kMinSize);
  EXPECT_EQ(PaintIcon("coin")->width, IconPainter::kDefaultSize);
}

}  // namespace
}  // namespace sh
