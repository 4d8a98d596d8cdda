// Index
// [SECTION] Distance functions
// [SECTION] Canvas and shading
// [SECTION] Shared looks (badge, shadow, sparkle, check)
// [SECTION] Icons
// [SECTION] Kind table and entry point
//
// Every shape is written in unit space: x right, y up, the picture spans [-1, 1] on both
// axes. A picture is a stack of filled signed-distance shapes composited back to front, so
// the same description renders cleanly at any size.
#include "platform/render/IconPainter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <span>

namespace sh {
namespace {

// [SECTION] Distance functions

float Circle(Vec2 p, Vec2 centre, float radius) { return glm::length(p - centre) - radius; }

// `half` is the full half-extent with the rounding included: the box shrinks by `radius` first and
// grows back at the end. A radius equal to the smaller half-extent gives a pill, as with {0.3,
// 0.075} and 0.075 in PaintProfit.
float RoundBox(Vec2 p, Vec2 centre, Vec2 half, float radius) {
  const Vec2 q = glm::abs(p - centre) - half + radius;
  // The first term is the distance from outside, the second the negative depth inside; at most one
  // of them is non-zero at a given point.
  return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// `h` is how far along a to b the nearest point lies, clamped so that both ends come out round.
float Capsule(Vec2 p, Vec2 a, Vec2 b, float radius) {
  const Vec2 pa = p - a, ba = b - a;
  // The floor on the divisor keeps a zero-length segment from dividing by zero; with a equal to b
  // the shape is simply a circle.
  const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-12f), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - radius;
}

// Exact distance to a closed polygon, negative inside (after Inigo Quilez).
float Polygon(Vec2 p, std::span<const Vec2> v) {
  // Works in squared distances and takes one root at the end. Reading v[0] means the span must
  // hold at least one point.
  float d = glm::dot(p - v[0], p - v[0]);
  float sign = 1.0f;
  // `j` trails `i` and starts at the last point, so the closing edge from last to first is
  // included and callers don't repeat the first point.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    // Nearest point on the edge, held between its ends. Neighbouring points must differ, because
    // the division by the squared edge length has no guard here.
    const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    // Decides whether a horizontal ray from p crosses this edge. One comparison is >= and the
    // other <, so a vertex level with p is counted for one of its edges and not for both.
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    // Each crossing flips the sign, so an odd number of them means inside. The two conditions
    // cover rising and falling edges, which lets the points run in either direction.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

// An open stroke with round joints, as neighbouring capsules share an end point. To close it,
// repeat the first point at the end, as kHouse in PaintBlueprint does.
float Polyline(Vec2 p, std::span<const Vec2> points, float radius) {
  // With fewer than two points this large value is returned, and Fill then paints nothing.
  float d = 1e9f;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    d = std::min(d, Capsule(p, points[i], points[i + 1], radius));
  return d;
}

// Not exact away from the outline, which only the anti-aliasing band ever sees.
float Ellipse(Vec2 p, Vec2 centre, Vec2 radii) {
  // Scaling by the smaller radius brings the result back to unit space, but the distance is
  // understated towards the long ends. With radii 0.2 and 0.075 it grows at only 0.375 of the true
  // rate there, so soft edges come out wider at those ends.
  return (glm::length((p - centre) / radii) - 1.0f) * std::min(radii.x, radii.y);
}

// Turns a filled shape into a band centred on its outline, 2 * halfWidth wide in total, half of it
// outside the shape.
float Ring(float d, float halfWidth) { return std::abs(d) - halfWidth; }
// Also used with plain half-planes: a second argument such as p.y - 0.62 is negative below y =
// 0.62 and so keeps only that part.
float Intersect(float a, float b) { return std::max(a, b); }
// The order matters: this is `a` with `b` cut out of it.
float Subtract(float a, float b) { return std::max(a, -b); }
// A union with a fillet in the seam. Where the two distances differ by k or more it equals the
// plain minimum; where they are equal it is k / 4 lower, so with k = 0.18 the seam fills out to
// points 0.045 away from both shapes. k must not be zero.
float SmoothUnion(float a, float b, float k) {
  const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
  return glm::mix(b, a, h) - k * h * (1.0f - h);
}

// Turns the sample point clockwise for a positive angle, so the shape evaluated at the result
// appears turned counter-clockwise. Takes radians, whereas Polar takes degrees.
Vec2 Rotate(Vec2 p, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {c * p.x + s * p.y, -s * p.x + c * p.y};
}

// 0 degrees points right and 90 up, counter-clockwise.
Vec2 Polar(float degrees, float radius) {
  const float a = glm::radians(degrees);
  return {std::cos(a) * radius, std::sin(a) * radius};
}

// Points of a star of `points` tips, the first pointing up.
std::vector<Vec2> StarPoints(int points, float outer, float inner, Vec2 centre = Vec2(0.0f)) {
  // Tips and notches alternate, starting with a tip at 90 degrees. Five tips give ten points, 36
  // degrees apart, with even k on `outer` and odd k on `inner`.
  std::vector<Vec2> v;
  for (int k = 0; k < points * 2; ++k)
    v.push_back(centre + Polar(90.0f + 180.0f * static_cast<float>(k) / static_cast<float>(points),
                               k % 2 ? inner : outer));
  return v;
}

// [SECTION] Canvas and shading

// Premultiplied RGBA, composited with "over".
class Canvas {
 public:
  // pixel_ is the side of one pixel in unit space: the picture is 2 units wide, so 64 pixels give
  // 0.03125. The size must be above zero. The canvas starts fully transparent.
  explicit Canvas(int size)
      : size_(size), pixel_(2.0f / static_cast<float>(size)), pixels_(size * size, Vec4(0.0f)) {}

  // Paints `shade` wherever `sdf` is negative. The edge is one pixel wide, plus `blur`
  // (unit space) for soft shapes such as shadows.
  template <class Sdf, class Shade>
  void Fill(const Sdf& sdf, const Shade& shade, float blur = 0.0f) {
    // Tying the edge to the pixel size keeps outlines equally crisp at every resolution, while
    // `blur` stays in proportion to the picture.
    const float width = pixel_ + blur;
    for (int j = 0; j < size_; ++j)
      for (int i = 0; i < size_; ++i) {
        // Samples at the pixel's centre. Rows run downwards while unit y runs upwards, hence the
        // flip: row 0 is the top edge, near y = 1.
        const Vec2 p((static_cast<float>(i) + 0.5f) * pixel_ - 1.0f,
                     1.0f - (static_cast<float>(j) + 0.5f) * pixel_);
        // Half covered exactly on the outline, full at half a width inside and nothing at half a
        // width outside.
        float coverage = std::clamp(0.5f - sdf(p) / width, 0.0f, 1.0f);
        // Most shapes cover part of the picture, so leaving early here spares both the shading and
        // the blend.
        if (coverage <= 0.0f) continue;
        // Smoothstep softens both ends of a blurred edge: a coverage of 0.25 drops to about 0.16
        // and 0.5 stays. Sharp edges keep the linear ramp, which approximates the covered area.
        if (blur > 0.0f) coverage = coverage * coverage * (3.0f - 2.0f * coverage);
        const Color c = shade(p);
        const float a = c.a * coverage;
        Vec4& dst = pixels_[static_cast<size_t>(j) * size_ + i];
        // The colour comes in straight and is multiplied by its alpha here; what is already there
        // shows through by the remainder. The result depends on the order of the Fill calls, so
        // later shapes cover earlier ones.
        dst = Vec4(Vec3(c) * a, a) + dst * (1.0f - a);
      }
  }

  // Converts to the straight 8-bit RGBA that Picture holds, top row first, and sets its size. The
  // picture's name is left alone.
  void Export(Picture& picture) const {
    picture.width = picture.height = size_;
    picture.rgba.resize(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
      const Vec4 p = pixels_[i];
      // Divides the alpha back out, with fully transparent pixels becoming black instead of
      // dividing by zero. A premultiplied red of 0.25 at alpha 0.5 becomes 0.5, stored as 128.
      const Vec3 straight = p.a > 1e-6f ? Vec3(p) / p.a : Vec3(0.0f);
      const Vec4 out(glm::clamp(straight, 0.0f, 1.0f), std::clamp(p.a, 0.0f, 1.0f));
      for (int k = 0; k < 4; ++k)
        picture.rgba[i * 4 + k] = static_cast<uint8_t>(std::lround(out[k] * 255.0f));
    }
  }

 private:
  int size_;
  float pixel_;
  std::vector<Vec4> pixels_;
};

// Shades are callables from a unit-space point to a straight colour, so a flat colour just ignores
// the point.
auto Solid(Color c) {
  return [c](Vec2) { return c; };
}

// From `top` at height yTop to `bottom` at yBottom.
auto Vertical(Color top, Color bottom, float yTop, float yBottom) {
  // The two heights must differ, since their difference is the divisor. Points beyond them keep
  // the end colours. Alpha is blended as well, which lets Badge fade its gloss.
  return
      [=](Vec2 p) { return glm::mix(top, bottom, std::clamp((yTop - p.y) / (yTop - yBottom), 0.0f, 1.0f)); };
}

// The second arguments run in opposite senses: for Lighten it is the share of white, so 0 changes
// nothing; for Darken it is a multiplier, so 1 changes nothing and 0.92 is only slightly darker.
// Both keep alpha.
Color Lighten(Color c, float t) { return Color(glm::mix(Vec3(c), Vec3(1.0f), t), c.a); }
Color Darken(Color c, float k) { return Color(Vec3(c) * k, c.a); }
Color WithAlpha(Color c, float a) { return Color(Vec3(c), a); }

// Moving the sample point back by `offset` moves the shape forward by it, so a negative y shifts
// the shape down. The distance function is copied into the result, but anything it captured by
// reference must still outlive it.
template <class Sdf>
auto Shifted(Sdf sdf, Vec2 offset) {
  return [sdf, offset](Vec2 p) { return sdf(p - offset); };
}

// Wraps a distance function so that Fill paints its border. Half of the border lies outside the
// shape, so a disc of radius 0.9 with halfWidth 0.022 reaches 0.922.
template <class Sdf>
auto Outline(Sdf sdf, float halfWidth) {
  return [sdf, halfWidth](Vec2 p) { return Ring(sdf(p), halfWidth); };
}

// [SECTION] Shared looks (badge, shadow, sparkle, check)

const Color kWhite(1.0f);
const Color kInk = Rgba(62, 64, 78);

template <class Sdf>
void DropShadow(Canvas& c, Sdf sdf) {
  // Must come before the object itself, or the shadow would darken it. The offset leaves the
  // shadow showing below and slightly to the right.
  c.Fill(Shifted(sdf, {0.02f, -0.07f}), Solid(Color(0.0f, 0.0f, 0.05f, 0.28f)), 0.08f);
}

// A symbol on a badge lifts off it with a small, tight shadow.
template <class Sdf, class Shade>
void Symbol(Canvas& c, Sdf sdf, Shade shade) {
  // Works like DropShadow but with a smaller offset and less blur, so that the shadow stays close
  // to the symbol on the plate.
  c.Fill(Shifted(sdf, {0.0f, -0.045f}), Solid(Color(0.0f, 0.0f, 0.08f, 0.28f)), 0.03f);
  c.Fill(sdf, shade);
}

// The round, glossy plate that every upgrade and action icon sits on, in its own colour.
void Badge(Canvas& c, Color base) {
  // Drawn from the back: shadow, dark disc, lighter face, gloss. It has to be painted before the
  // symbol it carries.
  const auto disc = [](Vec2 p) { return Circle(p, {0, 0}, 0.9f); };
  DropShadow(c, disc);
  c.Fill(disc, Solid(Darken(base, 0.68f)));
  c.Fill(
      [](Vec2 p) {
        // The smaller radius leaves 0.08 of the darker disc visible as a rim.
        return Circle(p, {0, 0}, 0.82f);
      },
      Vertical(Lighten(base, 0.28f), Darken(base, 0.92f), 0.82f, -0.82f));
  c.Fill(
      [](Vec2 p) {
        // The gloss is the overlap of a disc inside the face with a larger one centred above it.
        // Its lowest point is 0.98 - 0.92 = 0.06, which is where its gradient ends.
        return Intersect(Circle(p, {0, 0}, 0.76f), Circle(p, {0, 0.98f}, 0.92f));
      },
      Vertical(Color(1, 1, 1, 0.34f), Color(1, 1, 1, 0.04f), 0.8f, 0.06f));
}

// A four-pointed star with notches at 0.22 of the radius, which makes the points thin. The lambda
// may hold `star` by reference because Fill finishes before this returns.
void Sparkle(Canvas& c, Vec2 at, float radius) {
  const std::vector<Vec2> star = StarPoints(4, radius, radius * 0.22f, at);
  c.Fill([&star](Vec2 p) { return Polygon(p, star); }, Solid(Color(1, 1, 1, 0.95f)));
}

// The points are offsets from `at`, and the stroke scales with them, so proportions hold: at scale
// 1.3 the stroke's half-width is 0.0364. `at` is the pivot, not the exact middle of the tick.
float CheckMark(Vec2 p, Vec2 at, float scale) {
  static constexpr std::array<Vec2, 3> kPoints = {{{-0.09f, 0.0f}, {-0.025f, -0.065f}, {0.1f, 0.075f}}};
  std::array<Vec2, 3> v;
  for (size_t i = 0; i < v.size(); ++i) v[i] = at + kPoints[i] * scale;
  return Polyline(p, v, 0.028f * scale);
}

// [SECTION] Icons

const std::vector<Vec2>& DollarCurve() {
  // Built on the first call and then kept, because DollarMark asks for it at every pixel.
  static const std::vector<Vec2> points = [] {
    std::vector<Vec2> v;
    const Vec2 radii(0.24f, 0.19f);
    // The upper bow runs counter-clockwise from 30 to 270 degrees on an ellipse centred at y =
    // 0.19, so it ends at the origin.
    for (int i = 0; i <= 20; ++i)
      v.push_back(Vec2(0, 0.19f) + radii * Polar(glm::mix(30.0f, 270.0f, i / 20.0f), 1.0f));
    // The lower bow runs clockwise from 90 degrees and would also begin at the origin. Starting at
    // 1 skips that duplicate, which leaves 41 points in one continuous curve.
    for (int i = 1; i <= 20; ++i)
      v.push_back(Vec2(0, -0.19f) + radii * Polar(glm::mix(90.0f, -150.0f, i / 20.0f), 1.0f));
    return v;
  }();
  return points;
}

// The S-shaped stroke joined with a thinner upright bar that sticks out above and below it.
float DollarMark(Vec2 p) {
  return std::min(Polyline(p, DollarCurve(), 0.075f), Capsule(p, {0, -0.56f}, {0, 0.56f}, 0.045f));
}

// Layers run from the outside in: rim, rim outline, face, face outline, mark, highlight. Each one
// covers part of the one before.
void PaintCoin(Canvas& c) {
  const auto rim = [](Vec2 p) { return Circle(p, {0, 0}, 0.9f); };
  const auto face = [](Vec2 p) { return Circle(p, {0, 0}, 0.7f); };
  DropShadow(c, rim);
  c.Fill(rim, Vertical(Rgba(255, 226, 112), Rgba(214, 128, 22), 0.9f, -0.9f));
  c.Fill(Outline(rim, 0.022f), Solid(Rgba(150, 88, 12)));
  // The face is shaded against the rim, which reads as a raised edge.
  c.Fill(face, Vertical(Rgba(236, 160, 34), Rgba(255, 216, 100), 0.7f, -0.7f));
  c.Fill(Outline(face, 0.02f), Solid(Rgba(186, 114, 18)));
  // An engraved mark: a light lip below a dark cut.
  c.Fill(Shifted(DollarMark, {0, -0.035f}), Solid(Rgba(255, 242, 176)));
  // Covers the light copy except for the part shifted 0.035 below, so it has to come second.
  c.Fill(DollarMark, Solid(Rgba(170, 98, 10)));
  c.Fill(
      [](Vec2 p) {
        // The point is moved to the highlight's centre before it is turned, so that the ellipse
        // rotates about its own middle.
        return Ellipse(Rotate(p - Vec2(-0.44f, 0.42f), -0.75f), {0, 0}, {0.2f, 0.075f});
      },
      Solid(Color(1, 1, 1, 0.5f)), 0.05f);
  Sparkle(c, {0.52f, 0.56f}, 0.2f);
}

// The named points are shared between neighbouring facets, so moving one keeps the facets joined;
// the silhouette uses the corner points among them.
void PaintGem(Canvas& c) {
  const Vec2 a(-0.5f, 0.52f), c1(-0.12f, 0.52f), c2(0.12f, 0.52f), b(0.5f, 0.52f);
  const Vec2 l(-0.88f, 0.16f), m1(-0.34f, 0.16f), m2(0.34f, 0.16f), r(0.88f, 0.16f), tip(0.0f, -0.86f);
  // c1 and c2 are left out because they lie on the straight top edge between a and b.
  const std::vector<Vec2> outline = {a, b, r, tip, l};
  const auto gem = [&outline](Vec2 p) { return Polygon(p, outline); };
  DropShadow(c, gem);
  // An undercoat for the seams. Two neighbouring facets that each half cover a pixel add up to
  // only 0.75, and without this layer the background would show through the rest.
  c.Fill(gem, Solid(Rgba(90, 130, 240)));
  struct Facet {
    std::vector<Vec2> points;
    Color top, bottom;
  };
  const Facet facets[] = {
      {{a, c1, m1, l}, Rgba(150, 236, 255), Rgba(90, 200, 250)},
      {{c1, c2, m2, m1}, Rgba(214, 250, 255), Rgba(140, 226, 255)},
      {{c2, b, r, m2}, Rgba(110, 200, 255), Rgba(70, 160, 245)},
      {{l, m1, tip}, Rgba(100, 140, 250), Rgba(120, 80, 230)},
      {{m1, m2, tip}, Rgba(150, 120, 250), Rgba(110, 70, 220)},
      {{m2, r, tip}, Rgba(120, 80, 220), Rgba(86, 40, 180)},
  };
  for (const Facet& f : facets) {
    const auto facet = [&f](Vec2 p) { return Polygon(p, f.points); };
    // All facets use the heights of the whole stone, so each shows just its own stretch of its
    // gradient. The lower facets start at y = 0.16, already about a quarter of the way to their
    // bottom colour.
    c.Fill(facet, Vertical(f.top, f.bottom, 0.52f, -0.86f));
    c.Fill(Outline(facet, 0.011f), Solid(Color(1, 1, 1, 0.5f)));
  }
  // Comes after the facets so that the dark silhouette covers their light lines along the outer
  // edge.
  c.Fill(Outline(gem, 0.022f), Solid(Rgba(64, 40, 140)));
  Sparkle(c, {0.3f, 0.4f}, 0.2f);
}

void PaintPrintingSpeed(Canvas& c) {
  static constexpr std::array<Vec2, 6> kBolt = {
      {{0.14f, 0.74f}, {-0.36f, -0.02f}, {-0.04f, -0.02f}, {-0.16f, -0.74f}, {0.38f, 0.1f}, {0.06f, 0.1f}}};
  // Subtracting a constant from a distance grows the shape by that much and rounds its outer
  // corners.
  const auto bolt = [](Vec2 p) { return Polygon(p, kBolt) - 0.03f; };
  Badge(c, Rgba(52, 128, 242));
  Symbol(c, bolt, Vertical(Rgba(255, 244, 130), Rgba(255, 168, 28), 0.75f, -0.75f));
  c.Fill(Outline(bolt, 0.014f), Solid(Rgba(196, 104, 8)));
}

void PaintFilamentType(Canvas& c) {
  // An ellipse with one hole inside it and one bite out of its edge; the second circle's centre
  // lies just outside the ellipse, so that cut stays open.
  const auto palette = [](Vec2 p) {
    float d = Ellipse(p, {0, 0.02f}, {0.62f, 0.5f});
    d = Subtract(d, Circle(p, {0.3f, -0.2f}, 0.1f));
    return Subtract(d, Circle(p, {0.64f, -0.34f}, 0.2f));
  };
  Badge(c, Rgba(236, 96, 166));
  Symbol(c, palette, Vertical(Rgba(255, 246, 226), Rgba(238, 220, 190), 0.52f, -0.48f));
  struct Dot {
    Vec2 at;
    Color color;
  };
  const Dot dots[] = {{{-0.32f, 0.15f}, Rgba(236, 64, 64)},
                      {{-0.02f, 0.3f}, Rgba(255, 204, 40)},
                      {{0.3f, 0.19f}, Rgba(60, 190, 90)},
                      {{-0.27f, -0.19f}, Rgba(50, 120, 240)}};
  for (const Dot& d : dots) {
    c.Fill([&d](Vec2 p) { return Circle(p, d.at, 0.115f); }, Solid(d.color));
    // A small highlight up and to the left of each dot's centre, painted after the dot it sits on.
    c.Fill([&d](Vec2 p) { return Circle(p, d.at + Vec2(-0.035f, 0.035f), 0.035f); },
           Solid(Color(1, 1, 1, 0.55f)));
  }
}

void PaintFilamentLength(Canvas& c) {
  const auto flange = [](Vec2 p) { return Circle(p, {0, 0}, 0.62f); };
  // A ring from radius 0.27 to 0.55. The flange behind it reaches 0.62 and stays visible around
  // the outside and inside the hole.
  const auto filament = [](Vec2 p) { return Subtract(Circle(p, {0, 0}, 0.55f), Circle(p, {0, 0}, 0.27f)); };
  static constexpr std::array<Vec2, 5> kStrand = {
      {{0.5f, -0.23f}, {0.58f, -0.36f}, {0.62f, -0.5f}, {0.61f, -0.62f}, {0.56f, -0.72f}}};
  const Color orange = Rgba(255, 138, 40);
  Badge(c, Rgba(24, 164, 168));
  Symbol(c, flange, Vertical(Rgba(240, 243, 248), Rgba(188, 194, 206), 0.62f, -0.62f));
  c.Fill(Outline(flange, 0.018f), Solid(Rgba(120, 126, 140)));
  c.Fill(filament, Vertical(Lighten(orange, 0.25f), Darken(orange, 0.85f), 0.55f, -0.55f));
  // Three thin darker rings, 0.08 apart, within the filament's band suggest its windings.
  for (const float r : {0.35f, 0.43f, 0.51f})
    c.Fill(
        [r](Vec2 p) {
          return Ring(Circle(p, {0, 0}, r), 0.011f);
        },
        Solid(WithAlpha(Darken(orange, 0.7f), 0.7f)));
  // The strand begins at radius 0.55, the outer edge of the wound filament, so it appears to come
  // off the spool. Moving that first point or resizing the filament breaks the join.
  c.Fill([](Vec2 p) { return Polyline(p, kStrand, 0.03f); }, Solid(orange));
  c.Fill([](Vec2 p) { return Circle(p, {0, 0}, 0.2f); }, Solid(Rgba(226, 230, 238)));
  c.Fill([](Vec2 p) { return Circle(p, {0, 0}, 0.08f); }, Solid(Rgba(70, 74, 88)));
}

void PaintProfit(Canvas& c) {
  static constexpr std::array<Vec2, 7> kArrow = {{{0.0f, 0.62f},
                                                  {0.36f, 0.22f},
                                                  {0.14f, 0.22f},
                                                  {0.14f, -0.55f},
                                                  {-0.14f, -0.55f},
                                                  {-0.14f, 0.22f},
                                                  {-0.36f, 0.22f}}};
  Badge(c, Rgba(64, 182, 82));
  // Stacks the coins from the bottom up at y = -0.48, -0.31 and -0.14. The order matters because
  // each top face reaches into the coin above it.
  for (int k = 0; k < 3; ++k) {
    const Vec2 at(-0.28f, -0.48f + 0.17f * static_cast<float>(k));
    const auto side = [at](Vec2 p) { return RoundBox(p, at, {0.3f, 0.075f}, 0.075f); };
    const auto top = [at](Vec2 p) { return Ellipse(p, at + Vec2(0, 0.05f), {0.3f, 0.085f}); };
    // Only the lowest coin casts a shadow on the badge. The next Fill repaints the same side, so
    // this call matters for its shadow and not for its colour.
    if (k == 0) Symbol(c, side, Solid(Rgba(208, 130, 20)));
    c.Fill(side, Solid(Rgba(214, 138, 24)));
    c.Fill(Outline(side, 0.012f), Solid(Rgba(150, 88, 12)));
    c.Fill(top, Vertical(Rgba(255, 232, 120), Rgba(244, 184, 52), 0.1f, -0.1f));
    c.Fill(Outline(top, 0.012f), Solid(Rgba(170, 104, 14)));
  }
  // The points are centred on x = 0; subtracting the offset places the arrow to the right of the
  // stack.
  const auto arrow = [](Vec2 p) { return Polygon(p - Vec2(0.3f, 0.04f), kArrow) - 0.025f; };
  Symbol(c, arrow, Vertical(kWhite, Rgba(224, 244, 228), 0.66f, -0.52f));
}

void PaintNumberOfPrinters(Canvas& c) {
  // The frame, cross rail, head, nozzle and bed are merged into one distance, so that they cast a
  // single shadow and no part shades another.
  const auto printer = [](Vec2 p) {
    float d = Ring(RoundBox(p, {-0.06f, 0.06f}, {0.44f, 0.42f}, 0.08f), 0.05f);
    d = std::min(d, Capsule(p, {-0.44f, 0.2f}, {0.32f, 0.2f}, 0.032f));
    d = std::min(d, RoundBox(p, {0.0f, 0.1f}, {0.09f, 0.1f}, 0.03f));
    static constexpr std::array<Vec2, 3> kNozzle = {{{-0.045f, 0.02f}, {0.045f, 0.02f}, {0.0f, -0.05f}}};
    d = std::min(d, Polygon(p, kNozzle));
    return std::min(d, RoundBox(p, {-0.06f, -0.28f}, {0.34f, 0.04f}, 0.02f));
  };
  const auto plus = [](Vec2 p) {
    const Vec2 at(0.46f, -0.46f);
    return std::min(Capsule(p, at - Vec2(0.13f, 0), at + Vec2(0.13f, 0), 0.048f),
                    Capsule(p, at - Vec2(0, 0.13f), at + Vec2(0, 0.13f), 0.048f));
  };
  const Color orange = Rgba(250, 140, 38);
  Badge(c, orange);
  Symbol(c, printer, Solid(kWhite));
  // The object on the bed, half printed.
  c.Fill(
      [](Vec2 p) {
        return RoundBox(p, {0.0f, -0.17f}, {0.13f, 0.07f}, 0.03f);
      },
      Solid(Darken(orange, 0.8f)));
  // A white disc laid over the corner of the printer gives the plus a clear ground. It reaches
  // about 0.92 from the middle, slightly past the badge's edge, so it must be painted after both.
  Symbol(
      c,
      [](Vec2 p) {
        return Circle(p, {0.46f, -0.46f}, 0.27f);
      },
      Solid(kWhite));
  c.Fill(plus, Solid(Darken(orange, 0.85f)));
}

void PaintSpeedOfSale(Canvas& c) {
  const auto face = [](Vec2 p) { return Circle(p, {0, 0}, 0.6f); };
  Badge(c, Rgba(226, 70, 70));
  Symbol(c, face, Vertical(kWhite, Rgba(226, 230, 238), 0.6f, -0.6f));
  c.Fill(Outline(face, 0.035f), Solid(kInk));
  for (int k = 0; k < 12; ++k) {
    const float angle = 30.0f * static_cast<float>(k);
    // Every third mark, at 0, 90, 180 and 270 degrees, is twice as thick.
    const float width = k % 3 ? 0.014f : 0.028f;
    c.Fill([angle, width](Vec2 p) { return Capsule(p, Polar(angle, 0.44f), Polar(angle, 0.5f), width); },
           Solid(kInk));
  }
  // Angles run counter-clockwise from the right, so 150 degrees is ten o'clock and the longer hand
  // at 90 degrees is twelve.
  c.Fill([](Vec2 p) { return Capsule(p, {0, 0}, Polar(150.0f, 0.27f), 0.045f); }, Solid(kInk));
  c.Fill([](Vec2 p) { return Capsule(p, {0, 0}, Polar(90.0f, 0.4f), 0.032f); }, Solid(kInk));
  c.Fill([](Vec2 p) { return Capsule(p, Polar(210.0f, 0.1f), Polar(30.0f - 60.0f, 0.44f), 0.014f); },
         Solid(Rgba(226, 60, 60)));
  // The pin is painted last so that it covers the place where the hands meet.
  c.Fill([](Vec2 p) { return Circle(p, {0, 0}, 0.06f); }, Solid(kInk));
}

void PaintBoost(Canvas& c) {
  static constexpr std::array<Vec2, 3> kOuterTip = {{{-0.36f, -0.1f}, {0.36f, -0.1f}, {0.06f, 0.74f}}};
  static constexpr std::array<Vec2, 3> kInnerTip = {{{-0.2f, -0.26f}, {0.2f, -0.26f}, {0.02f, 0.3f}}};
  const auto outer = [](Vec2 p) {
    // The blend of 0.18 fills the corner between the round base and the triangular tip, so the
    // flame has one flowing outline; a plain minimum would leave a crease.
    return SmoothUnion(Circle(p, {0, -0.22f}, 0.42f), Polygon(p, kOuterTip), 0.18f);
  };
  const auto inner = [](Vec2 p) {
    return SmoothUnion(Circle(p, {0, -0.33f}, 0.24f), Polygon(p, kInnerTip), 0.1f);
  };
  Badge(c, Rgba(128, 72, 218));
  Symbol(c, outer, Vertical(Rgba(255, 206, 64), Rgba(240, 76, 32), 0.74f, -0.64f));
  c.Fill(inner, Vertical(Rgba(255, 250, 206), Rgba(255, 206, 64), 0.3f, -0.57f));
}

// The two tiles overlap in the square from -0.12 to 0.12 in x and -0.14 to 0.14 in y. The front
// one comes later, so its shadow falls on the back tile and separates them.
void PaintMerge(Canvas& c) {
  const auto back = [](Vec2 p) { return RoundBox(p, {-0.2f, 0.18f}, {0.32f, 0.32f}, 0.1f); };
  const auto front = [](Vec2 p) { return RoundBox(p, {0.2f, -0.18f}, {0.32f, 0.32f}, 0.1f); };
  Badge(c, Rgba(246, 190, 44));
  Symbol(c, back, Vertical(Rgba(110, 170, 255), Rgba(50, 110, 230), 0.5f, -0.14f));
  c.Fill(Outline(back, 0.035f), Solid(kWhite));
  Symbol(c, front, Vertical(Rgba(255, 140, 170), Rgba(230, 70, 120), 0.14f, -0.5f));
  c.Fill(Outline(front, 0.035f), Solid(kWhite));
}

void PaintGoldenPrinter(Canvas& c) {
  const auto body = [](Vec2 p) { return RoundBox(p, {0, -0.3f}, {0.6f, 0.42f}, 0.06f); };
  const auto lid = [](Vec2 p) { return RoundBox(p, {0, 0.2f}, {0.7f, 0.14f}, 0.06f); };
  const auto box = [body, lid](Vec2 p) { return std::min(body(p), lid(p)); };
  const auto loop = [](Vec2 p, float side) {
    // `side` is -1 or 1 and mirrors both the position and the tilt, so the two loops stay
    // symmetrical about x = 0.
    return Ring(Ellipse(Rotate(p - Vec2(0.21f * side, 0.47f), -0.45f * side), {0, 0}, {0.22f, 0.12f}), 0.05f);
  };
  const Color red = Rgba(222, 52, 72);
  DropShadow(c, box);
  c.Fill(body, Vertical(Rgba(255, 214, 90), Rgba(222, 142, 30), 0.12f, -0.72f));
  c.Fill(Outline(body, 0.016f), Solid(Rgba(160, 96, 16)));
  c.Fill(
      [box](Vec2 p) {
        // Clipping the ribbon to the box lets the strip be taller than needed and still end at the
        // box's edges.
        return Intersect(box(p), RoundBox(p, {0, -0.1f}, {0.12f, 0.7f}, 0.0f));
      },
      Vertical(Lighten(red, 0.2f), Darken(red, 0.8f), 0.34f, -0.72f));
  // The lid reaches down to 0.06 and the body up to 0.12, so the lid has to follow the body. It
  // also hides the upper ribbon, which is why the next Fill paints the ribbon again on the lid.
  c.Fill(lid, Vertical(Rgba(255, 234, 130), Rgba(240, 176, 52), 0.34f, 0.06f));
  c.Fill(
      [lid](Vec2 p) {
        return Intersect(lid(p), RoundBox(p, {0, 0.2f}, {0.12f, 0.2f}, 0.0f));
      },
      Solid(red));
  c.Fill(Outline(lid, 0.016f), Solid(Rgba(160, 96, 16)));
  c.Fill([loop](Vec2 p) { return std::min(loop(p, -1.0f), loop(p, 1.0f)); }, Solid(red));
  // The knot covers the inner ends of both loops.
  c.Fill([](Vec2 p) { return Circle(p, {0, 0.39f}, 0.09f); }, Solid(Darken(red, 0.85f)));
  Sparkle(c, {0.56f, 0.62f}, 0.18f);
  Sparkle(c, {-0.42f, -0.16f}, 0.12f);
}

void PaintDaily(Canvas& c) {
  const auto page = [](Vec2 p) { return RoundBox(p, {0, -0.06f}, {0.72f, 0.7f}, 0.12f); };
  const Color red = Rgba(232, 76, 80);
  DropShadow(c, page);
  c.Fill(page, Vertical(kWhite, Rgba(228, 232, 240), 0.64f, -0.76f));
  // 0.3 - p.y is negative above y = 0.3, so this keeps the top strip of the page as a header that
  // inherits the page's rounded corners.
  c.Fill([page](Vec2 p) { return Intersect(page(p), 0.3f - p.y); },
         Vertical(Lighten(red, 0.15f), red, 0.64f, 0.3f));
  for (const float x : {-0.36f, 0.36f})
    c.Fill([x](Vec2 p) { return Capsule(p, {x, 0.56f}, {x, 0.8f}, 0.055f); }, Solid(kInk));
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // Columns fall at x = -0.4, 0 and 0.4, rows at y = 0.08, -0.22 and -0.52, which leaves all
      // nine cells below the header.
      const Vec2 at(-0.4f + 0.4f * static_cast<float>(col), 0.08f - 0.3f * static_cast<float>(row));
      const bool today = row == 1 && col == 1;
      c.Fill(
          [at](Vec2 p) {
            return RoundBox(p, at, {0.12f, 0.11f}, 0.04f);
          },
          Solid(today ? Rgba(255, 168, 40) : Rgba(214, 220, 232)));
      if (today) c.Fill([at](Vec2 p) { return CheckMark(p, at, 1.3f); }, Solid(kWhite));
    }
  // Drawn after the header so that the outline stays unbroken around the whole page.
  c.Fill(Outline(page, 0.014f), Solid(Rgba(170, 176, 192)));
}

void PaintQuests(Canvas& c) {
  const auto board = [](Vec2 p) { return RoundBox(p, {0, -0.04f}, {0.6f, 0.8f}, 0.1f); };
  DropShadow(c, board);
  c.Fill(board, Vertical(Rgba(206, 148, 92), Rgba(160, 104, 60), 0.76f, -0.84f));
  c.Fill(
      [](Vec2 p) {
        return RoundBox(p, {0, -0.1f}, {0.5f, 0.66f}, 0.05f);
      },
      Vertical(kWhite, Rgba(238, 236, 228), 0.56f, -0.76f));
  c.Fill(
      [](Vec2 p) {
        return Subtract(RoundBox(p, {0, 0.72f}, {0.24f, 0.11f}, 0.05f), Circle(p, {0, 0.78f}, 0.04f));
      },
      Vertical(Rgba(200, 206, 218), Rgba(130, 138, 156), 0.83f, 0.61f));
  // Rows sit at y = 0.3, -0.02 and -0.34. The first two are ticked and have pale lines; the last
  // has an empty box and a darker line.
  for (int row = 0; row < 3; ++row) {
    const float y = 0.3f - 0.32f * static_cast<float>(row);
    c.Fill(
        [y](Vec2 p) {
          return Ring(RoundBox(p, {-0.28f, y}, {0.09f, 0.09f}, 0.03f), 0.018f);
        },
        Solid(Rgba(150, 156, 170)));
    if (row < 2)
      c.Fill([y](Vec2 p) { return CheckMark(p, {-0.27f, y + 0.01f}, 1.4f); }, Solid(Rgba(52, 176, 86)));
    c.Fill(
        [y](Vec2 p) {
          return Capsule(p, {-0.08f, y}, {0.32f, y}, 0.035f);
        },
        Solid(row < 2 ? Rgba(186, 192, 204) : Rgba(120, 128, 146)));
  }
}

void PaintLevelUp(Canvas& c) {
  // These are static so that the points are computed once, and so that the lambdas below can use
  // them without capturing.
  static const std::vector<Vec2> kStar = StarPoints(5, 0.9f, 0.42f, {0, -0.04f});
  static const std::vector<Vec2> kInner = StarPoints(5, 0.5f, 0.23f, {0, -0.02f});
  // The tip lies at 0.9 - 0.04 = 0.86, and growing the shape by 0.04 brings it to 0.9, where the
  // gradient starts.
  const auto star = [](Vec2 p) { return Polygon(p, kStar) - 0.04f; };
  DropShadow(c, star);
  c.Fill(star, Vertical(Rgba(255, 226, 96), Rgba(246, 150, 24), 0.9f, -0.8f));
  // The translucent smaller star lets the gold below show through, which gives the centre its
  // glow.
  c.Fill([](Vec2 p) { return Polygon(p, kInner) - 0.03f; },
         Vertical(Color(1, 0.98f, 0.8f, 0.75f), Color(1, 0.9f, 0.5f, 0.3f), 0.5f, -0.4f));
  c.Fill(Outline(star, 0.024f), Solid(Rgba(180, 100, 12)));
  Sparkle(c, {0.62f, 0.64f}, 0.16f);
}

void PaintClose(Canvas& c) {
  const auto cross = [](Vec2 p) {
    return std::min(Capsule(p, {-0.3f, -0.3f}, {0.3f, 0.3f}, 0.1f),
                    Capsule(p, {-0.3f, 0.3f}, {0.3f, -0.3f}, 0.1f));
  };
  Badge(c, Rgba(220, 56, 64));
  Symbol(c, cross, Solid(kWhite));
}

void PaintSettings(Canvas& c) {
  const auto gear = [](Vec2 p) {
    float teeth = 1e9f;
    for (int k = 0; k < 8; ++k)
      teeth = std::min(teeth, RoundBox(Rotate(p, static_cast<float>(k) * std::numbers::pi_v<float> / 4.0f),
                                       {0.0f, 0.5f}, {0.11f, 0.14f}, 0.04f));
    // The hole is cut after the blend, so the blend cannot change its radius.
    return Subtract(SmoothUnion(Circle(p, {0, 0}, 0.44f), teeth, 0.05f), Circle(p, {0, 0}, 0.17f));
  };
  Badge(c, Rgba(92, 110, 140));
  Symbol(c, gear, Vertical(kWhite, Rgba(214, 220, 232), 0.6f, -0.6f));
}

void PaintStatistics(Canvas& c) {
  Badge(c, Rgba(44, 160, 120));
  const float heights[] = {0.3f, 0.62f, 0.46f};
  for (int k = 0; k < 3; ++k) {
    const float x = -0.34f + 0.34f * static_cast<float>(k);
    const float h = heights[k];
    Symbol(
        c,
        [x, h](Vec2 p) {
          // Centre and half-height both derive from h, so that every bar stands on y = -0.42. A
          // height of 0.62 reaches up to 0.2.
          return RoundBox(p, {x, -0.42f + h * 0.5f}, {0.11f, h * 0.5f}, 0.04f);
        },
        Solid(kWhite));
  }
  // Painted after the bars, so their shadows do not darken the baseline.
  c.Fill([](Vec2 p) { return Capsule(p, {-0.52f, -0.46f}, {0.52f, -0.46f}, 0.035f); }, Solid(kWhite));
}

// A rolled-out sheet of blue drawing paper: a grid and a workshop's outline in white.
void PaintBlueprint(Canvas& c) {
  const auto sheet = [](Vec2 p) { return RoundBox(p, {0, 0}, {0.74f, 0.6f}, 0.06f); };
  DropShadow(c, sheet);
  c.Fill(sheet, Vertical(Rgba(60, 130, 220), Rgba(28, 78, 168), 0.6f, -0.6f));
  for (int k = -2; k <= 2; ++k) {
    const float x = 0.26f * static_cast<float>(k), y = 0.2f * static_cast<float>(k);
    c.Fill([x](Vec2 p) { return Capsule(p, {x, -0.52f}, {x, 0.52f}, 0.008f); }, Solid(Color(1, 1, 1, 0.25f)));
    // Skips the outermost horizontal lines: there are five upright lines and three level ones.
    // Where two cross, the alphas combine to about 0.44, so the crossings look brighter.
    if (k > -2 && k < 2)
      c.Fill(
          [y](Vec2 p) {
            return Capsule(p, {-0.66f, y}, {0.66f, y}, 0.008f);
          },
          Solid(Color(1, 1, 1, 0.25f)));
  }
  // The first point is repeated at the end because Polyline does not close its path.
  static const std::vector<Vec2> kHouse = {{-0.42f, -0.4f}, {-0.42f, 0.06f}, {0.0f, 0.38f},
                                           {0.42f, 0.06f},  {0.42f, -0.4f},  {-0.42f, -0.4f}};
  c.Fill([](Vec2 p) { return Polyline(p, kHouse, 0.035f); }, Solid(kWhite));
  c.Fill([](Vec2 p) { return Ring(RoundBox(p, {0, -0.22f}, {0.13f, 0.18f}, 0.02f), 0.028f); }, Solid(kWhite));
  // The sheet's roll along its left edge.
  c.Fill(
      [](Vec2 p) {
        return RoundBox(p, {-0.74f, 0}, {0.08f, 0.64f}, 0.08f);
      },
      Vertical(Rgba(120, 180, 250), Rgba(40, 96, 190), 0.64f, -0.64f));
}

// A crescent moon and two stars: the workshop that prints through the night.
void PaintNightShift(Canvas& c) {
  Badge(c, Rgba(52, 60, 128));
  Symbol(
      c,
      [](Vec2 p) {
        // What is left of the disc after a smaller one, shifted up and to the right, is cut out of
        // it: a crescent open on that side.
        return Subtract(Circle(p, {-0.06f, 0}, 0.5f), Circle(p, {0.18f, 0.16f}, 0.42f));
      },
      Vertical(Rgba(255, 236, 150), Rgba(246, 190, 60), 0.5f, -0.5f));
  Sparkle(c, {0.36f, -0.22f}, 0.16f);
  Sparkle(c, {0.46f, 0.4f}, 0.11f);
}

// An hourglass of gold sand: the golden printer waits less.
void PaintGoldenHours(Canvas& c) {
  Badge(c, Rgba(196, 140, 30));
  static const std::vector<Vec2> kGlass = {{-0.32f, 0.5f}, {0.32f, 0.5f},   {0.05f, 0.0f},
                                           {0.32f, -0.5f}, {-0.32f, -0.5f}, {-0.05f, 0.0f}};
  Symbol(
      c, [](Vec2 p) { return Polygon(p, kGlass); }, Solid(Color(1, 1, 1, 0.92f)));
  // A triangle inside the lower half; painting it after the glass is what makes it visible.
  static const std::vector<Vec2> kSand = {{-0.2f, -0.44f}, {0.2f, -0.44f}, {0.0f, -0.16f}};
  c.Fill([](Vec2 p) { return Polygon(p, kSand); }, Solid(Rgba(240, 170, 30)));
  for (const float y : {0.56f, -0.56f})
    c.Fill([y](Vec2 p) { return RoundBox(p, {0, y}, {0.42f, 0.06f}, 0.03f); }, Solid(Rgba(120, 70, 20)));
}

// A gold cup with two handles on a dark plinth: the milestones.
void PaintTrophy(Canvas& c) {
  // The ellipse would reach up to y = 1; the half-plane cuts it flat at 0.62 to form the brim.
  const auto bowl = [](Vec2 p) { return Intersect(Ellipse(p, {0, 0.38f}, {0.5f, 0.62f}), p.y - 0.62f); };
  const auto handles = [](Vec2 p) {
    return std::min(Ring(Ellipse(p, {-0.5f, 0.32f}, {0.2f, 0.2f}), 0.055f),
                    Ring(Ellipse(p, {0.5f, 0.32f}, {0.2f, 0.2f}), 0.055f));
  };
  const auto stem = [](Vec2 p) { return RoundBox(p, {0, -0.34f}, {0.09f, 0.2f}, 0.03f); };
  const auto base = [](Vec2 p) { return RoundBox(p, {0, -0.68f}, {0.42f, 0.14f}, 0.05f); };
  // The parts are merged before the fill, so that the gradient and the outline run over the whole
  // cup without seams between bowl, handles and stem.
  const auto cup = [=](Vec2 p) { return std::min({bowl(p), handles(p), stem(p)}); };
  const Color gold = Rgba(255, 196, 48);
  // The shadow uses cup and plinth together, so the cup's shadow does not fall on the plinth.
  DropShadow(c, [=](Vec2 p) { return std::min(cup(p), base(p)); });
  c.Fill(base, Vertical(Rgba(120, 80, 54), Rgba(78, 50, 34), -0.54f, -0.82f));
  c.Fill(cup, Vertical(Lighten(gold, 0.35f), Darken(gold, 0.78f), 0.62f, -0.54f));
  c.Fill(Outline(cup, 0.018f), Solid(Rgba(170, 104, 12)));
  c.Fill(
      [](Vec2 p) {
        return Intersect(Ellipse(p, {-0.2f, 0.36f}, {0.09f, 0.2f}), p.y - 0.6f);
      },
      Solid(Color(1, 1, 1, 0.45f)), 0.03f);
  static const std::vector<Vec2> kStar = StarPoints(5, 0.17f, 0.08f, {0.04f, 0.2f});
  c.Fill([](Vec2 p) { return Polygon(p, kStar); }, Solid(Rgba(255, 244, 200)));
  Sparkle(c, {0.6f, 0.72f}, 0.16f);
}

// A shopping bag with a gem on its front: the gem shop.
void PaintShop(Canvas& c) {
  const auto bag = [](Vec2 p) { return RoundBox(p, {0, -0.2f}, {0.62f, 0.56f}, 0.1f); };
  const auto handle = [](Vec2 p) {
    // Keeps only what lies above y = 0.32. The bag's top is at 0.36 and is painted later, so it
    // hides the cut ends of the handle.
    return Intersect(Ring(Ellipse(p, {0, 0.36f}, {0.3f, 0.32f}), 0.06f), -p.y + 0.32f);
  };
  const Color teal = Rgba(40, 170, 160);
  DropShadow(c, [=](Vec2 p) { return std::min(bag(p), handle(p)); });
  c.Fill(handle, Solid(Rgba(60, 70, 90)));
  c.Fill(bag, Vertical(Lighten(teal, 0.2f), Darken(teal, 0.8f), 0.36f, -0.76f));
  c.Fill(Outline(bag, 0.02f), Solid(Darken(teal, 0.55f)));
  const std::vector<Vec2> gem = {
      {-0.24f, 0.02f}, {0.24f, 0.02f}, {0.36f, -0.12f}, {0.0f, -0.56f}, {-0.36f, -0.12f}};
  const auto stone = [&gem](Vec2 p) { return Polygon(p, gem); };
  c.Fill(stone, Vertical(Rgba(170, 236, 255), Rgba(96, 96, 236), 0.02f, -0.56f));
  c.Fill(Outline(stone, 0.016f), Solid(Color(1, 1, 1, 0.8f)));
  Sparkle(c, {0.24f, 0.0f}, 0.14f);
}

// An hourglass with its sand running: time at once.
void PaintHourglass(Canvas& c) {
  static constexpr std::array<Vec2, 6> kGlass = {
      {{-0.44f, 0.66f}, {0.44f, 0.66f}, {0.06f, 0.0f}, {0.44f, -0.66f}, {-0.44f, -0.66f}, {-0.06f, 0.0f}}};
  const auto glass = [](Vec2 p) { return Polygon(p, kGlass) - 0.02f; };
  const auto caps = [](Vec2 p) {
    return std::min(RoundBox(p, {0, 0.74f}, {0.56f, 0.08f}, 0.04f),
                    RoundBox(p, {0, -0.74f}, {0.56f, 0.08f}, 0.04f));
  };
  const Color sand = Rgba(255, 196, 80);
  Badge(c, Rgba(126, 92, 214));
  Symbol(c, glass, Solid(Color(0.9f, 0.96f, 1.0f, 0.85f)));
  // The upper sand is a slab between y = 0.06 and 0.38. Intersecting it with the glass makes its
  // sides follow the walls.
  c.Fill([glass](Vec2 p) { return Intersect(glass(p), std::max(p.y - 0.38f, -p.y + 0.06f)); }, Solid(sand));
  c.Fill([glass](Vec2 p) { return Intersect(glass(p), p.y + 0.36f); }, Solid(sand));
  // The stream runs from within the neck to -0.4, below the lower heap's surface at -0.36, so it
  // joins the heap.
  c.Fill([](Vec2 p) { return Capsule(p, {0, 0.04f}, {0, -0.4f}, 0.025f); }, Solid(sand));
  c.Fill(Outline(glass, 0.016f), Solid(kWhite));
  // The caps come last and cover the top and bottom edges of the glass together with their
  // outline.
  Symbol(c, caps, Vertical(Rgba(200, 140, 90), Rgba(140, 90, 56), 0.82f, -0.82f));
}

// Used when Find has no match: a plain grey disc instead of an empty picture.
void PaintUnknown(Canvas& c) {
  const auto disc = [](Vec2 p) { return Circle(p, {0, 0}, 0.8f); };
  DropShadow(c, disc);
  c.Fill(disc, Vertical(Rgba(212, 214, 222), Rgba(150, 154, 166), 0.8f, -0.8f));
  c.Fill(Outline(disc, 0.02f), Solid(Rgba(110, 114, 126)));
}

// A claimed day: a white tick on green.
void PaintCheck(Canvas& c) {
  Badge(c, Rgba(52, 176, 86));
  Symbol(
      c,
      [](Vec2 p) {
        return CheckMark(p, {0.0f, -0.02f}, 4.2f);
      },
      Solid(kWhite));
}

// What the money does not reach yet: a padlock on slate.
void PaintLock(Canvas& c) {
  const auto lock = [](Vec2 p) {
    const float body =
        Subtract(RoundBox(p, {0.0f, -0.14f}, {0.3f, 0.22f}, 0.06f), Circle(p, {0.0f, -0.12f}, 0.06f));
    // The upper part of a ring forms the shackle. It stops at 0.06 while the body's top is at
    // 0.08, and this overlap keeps the two connected.
    const float shackle = Intersect(Ring(Circle(p, {0.0f, 0.1f}, 0.19f), 0.055f), 0.06f - p.y);
    return std::min(body, shackle);
  };
  Badge(c, Rgba(96, 104, 118));
  Symbol(c, lock, Solid(kWhite));
}

// [SECTION] Kind table and entry point

struct IconEntry {
  const char* kind;
  void (*paint)(Canvas&);
};

// The order is the one IconPainter::Kinds returns, with the spelling given here. Names are
// compared after Normalize, and the first match wins, so two entries that differ only in case or
// spacing would hide the second.
constexpr IconEntry kIcons[] = {
    {"coin", PaintCoin},
    {"gem", PaintGem},
    {"Printing Speed", PaintPrintingSpeed},
    {"Filament Type", PaintFilamentType},
    {"Filament Length", PaintFilamentLength},
    {"Profit", PaintProfit},
    {"Number Of Printers", PaintNumberOfPrinters},
    {"Speed Of Sale", PaintSpeedOfSale},
    {"boost", PaintBoost},
    {"merge", PaintMerge},
    {"golden printer", PaintGoldenPrinter},
    {"daily", PaintDaily},
    {"quests", PaintQuests},
    {"level up", PaintLevelUp},
    {"close", PaintClose},
    {"settings", PaintSettings},
    {"statistics", PaintStatistics},
    {"check", PaintCheck},
    {"lock", PaintLock},
    {"blueprint", PaintBlueprint},
    {"night shift", PaintNightShift},
    {"golden hours", PaintGoldenHours},
    {"milestones", PaintTrophy},
    {"shop", PaintShop},
    {"time warp", PaintHourglass},
};

struct Alias {
  const char* alias;
  const char* kind;
};

// Other names for the kinds above. Here "hourglass" leads to "golden hours" and so to
// PaintGoldenHours; PaintHourglass is reached through "time warp".
constexpr Alias kAliases[] = {
    {"money", "coin"},          {"gems", "gem"},         {"star", "level up"},
    {"gift", "golden printer"}, {"calendar", "daily"},   {"quest", "quests"},
    {"rocket", "boost"},        {"gear", "settings"},    {"stats", "statistics"},
    {"workshop", "blueprint"},  {"moon", "night shift"}, {"hourglass", "golden hours"},
    {"trophy", "milestones"},   {"goals", "milestones"},
};

// Keeps only letters and digits, in lower case, so "Number Of Printers" and "number_of_printers"
// both become "numberofprinters". A name without either becomes empty and matches no kind.
std::string Normalize(std::string_view kind) {
  std::string out;
  for (const char ch : kind)
    if (std::isalnum(static_cast<unsigned char>(ch)))
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  return out;
}

// Returns a pointer into the static table, which stays valid, or null for an unknown name.
const IconEntry* Find(std::string_view kind) {
  std::string key = Normalize(kind);
  // Aliases are resolved before the kinds, so an alias spelled like a kind would take its place.
  // The key changes within the loop, so an alias could also lead to one further down the table.
  for (const Alias& a : kAliases)
    if (key == Normalize(a.alias)) key = Normalize(a.kind);
  for (const IconEntry& e : kIcons)
    if (key == Normalize(e.kind)) return &e;
  return nullptr;
}

}  // namespace

// Lists the table's own names without the aliases, although IsKnown accepts those too. The list is
// built once, and the reference stays valid.
const std::vector<std::string>& IconPainter::Kinds() {
  static const std::vector<std::string> kinds = [] {
    std::vector<std::string> v;
    for (const IconEntry& e : kIcons) v.emplace_back(e.kind);
    return v;
  }();
  return kinds;
}

bool IconPainter::IsKnown(std::string_view kind) { return Find(kind) != nullptr; }

namespace {

int Clamped(int size) { return std::clamp(size, IconPainter::kMinSize, IconPainter::kMaxSize); }

// picture.name must be set before this call, because it selects the painter. `pixels` is used as
// given, so callers clamp it first.
void Paint(Picture& picture, int pixels) {
  Canvas canvas(pixels);
  const IconEntry* entry = Find(picture.name);
  (entry ? entry->paint : PaintUnknown)(canvas);
  canvas.Export(picture);
}

}  // namespace

// An unknown kind still gives a picture, the grey disc. The size is clamped, so the result may
// differ from the request; its width tells the real one. The name keeps the caller's spelling.
PicturePtr PaintIcon(std::string_view kind, int size) {
  auto picture = std::make_shared<Picture>();
  picture->name = std::string(kind);
  Paint(*picture, Clamped(size));
  return picture;
}

PicturePtr PaintIconLater(std::string_view kind, int size) {
  auto picture = std::make_shared<Picture>();
  picture->name = std::string(kind);
  // Sets the clamped size right away, so the caller can read the dimensions before any pixels
  // exist; the deferred paint uses the same number, so the two agree.
  picture->width = picture->height = Clamped(size);
  // The closure holds copies of the name and size instead of the picture itself, so it does not
  // depend on the picture's lifetime or keep it alive.
  picture->PaintLater([name = picture->name, pixels = picture->width] {
    Picture painted;
    painted.name = name;
    Paint(painted, pixels);
    // The explicit move matters: `rgba` is a member of a local object, so a plain return would
    // copy the pixels.
    return std::move(painted.rgba);
  });
  return picture;
}

}  // namespace sh
