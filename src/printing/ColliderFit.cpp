#include "printing/ColliderFit.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>

namespace sh {
namespace {

// Slabs a piece is cut into to find where its width changes; bands are runs of slabs.
constexpr int kSlabs = 12;
constexpr int kMaxBands = 3;
// A further cut must save this share of the volume to be worth a box.
constexpr float kCutSaving = 1.0f / 6.0f;
constexpr float kSmallPiece = 1.0f / 100.0f;
// No box gets thinner than this, so a flat piece still has a face to rest on.
constexpr float kMinSize = 0.02f;

struct Aabb {
  Vec3 low{std::numeric_limits<float>::max()};
  Vec3 high{std::numeric_limits<float>::lowest()};
  bool Empty() const { return low.x > high.x; }
  void Add(const Vec3& p) { low = glm::min(low, p), high = glm::max(high, p); }
  void Add(const Aabb& b) {
    if (!b.Empty()) low = glm::min(low, b.low), high = glm::max(high, b.high);
  }
  Vec3 Size() const { return glm::max(high - low, Vec3(kMinSize)); }
  float Volume() const {
    if (Empty()) return 0.0f;
    const Vec3 s = Size();
    return s.x * s.y * s.z;
  }
  bool Contains(const Aabb& b) const {
    return low.x <= b.low.x && low.y <= b.low.y && low.z <= b.low.z && high.x >= b.high.x &&
           high.y >= b.high.y && high.z >= b.high.z;
  }
};

struct UnionFind {
  explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0u); }
  uint32_t Find(uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void Join(uint32_t a, uint32_t b) { parent[Find(a)] = Find(b); }
  std::vector<uint32_t> parent;
};

using Triangle = std::array<Vec3, 3>;

// Triangles grouped by the connected piece they belong to; vertices at the same position
// connect, since a mesh repeats a vertex for every normal it has there.
std::vector<std::vector<Triangle>> Pieces(const Mesh& mesh) {
  const size_t n = mesh.positions.size();
  UnionFind sets(n);
  std::map<std::tuple<float, float, float>, uint32_t> first;
  for (uint32_t i = 0; i < n; ++i) {
    const Vec3& p = mesh.positions[i];
    const auto [at, added] = first.emplace(std::tuple(p.x, p.y, p.z), i);
    if (!added) sets.Join(i, at->second);
  }
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    sets.Join(mesh.indices[t], mesh.indices[t + 1]);
    sets.Join(mesh.indices[t], mesh.indices[t + 2]);
  }
  std::map<uint32_t, std::vector<Triangle>> byRoot;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    if (a >= n || b >= n || c >= n) continue;
    byRoot[sets.Find(a)].push_back({mesh.positions[a], mesh.positions[b], mesh.positions[c]});
  }
  std::vector<std::vector<Triangle>> pieces;
  for (auto& [root, triangles] : byRoot) pieces.push_back(std::move(triangles));
  return pieces;
}

// The bounds of the part of a triangle between two heights: its corners inside and the
// points where its edges cross either height.
void AddClipped(const Triangle& tri, float low, float high, Aabb& box) {
  for (int i = 0; i < 3; ++i) {
    const Vec3& a = tri[i];
    const Vec3& b = tri[(i + 1) % 3];
    if (a.y >= low && a.y <= high) box.Add(a);
    for (const float h : {low, high})
      if ((a.y - h) * (b.y - h) < 0.0f) box.Add(a + (b - a) * ((h - a.y) / (b.y - a.y)));
  }
}

// The fewest bands (runs of slabs) whose boxes hold the piece, cut further only where a cut
// saves enough volume.
std::vector<Aabb> Bands(const std::vector<Triangle>& piece) {
  Aabb whole;
  for (const Triangle& tri : piece)
    for (const Vec3& p : tri) whole.Add(p);
  const float y0 = whole.low.y, step = (whole.high.y - whole.low.y) / kSlabs;
  if (!(step > kMinSize / kSlabs)) return {whole};
  std::array<Aabb, kSlabs> slabs;
  for (const Triangle& tri : piece) {
    const float lo = std::min({tri[0].y, tri[1].y, tri[2].y}), hi = std::max({tri[0].y, tri[1].y, tri[2].y});
    for (int s = std::max(0, static_cast<int>((lo - y0) / step) - 1);
         s < std::min(kSlabs, static_cast<int>((hi - y0) / step) + 2); ++s)
      AddClipped(tri, y0 + step * s, s == kSlabs - 1 ? whole.high.y : y0 + step * (s + 1), slabs[s]);
  }
  const auto band = [&](int from, int to) {
    Aabb b;
    for (int s = from; s < to; ++s) b.Add(slabs[s]);
    return b;
  };
  // best[k][s]: the least volume of exactly k + 1 bands over slabs [0, s), and where the
  // last of them starts.
  constexpr float kNone = std::numeric_limits<float>::max();
  std::array<std::array<std::pair<float, int>, kSlabs + 1>, kMaxBands> best;
  for (auto& row : best) row.fill({kNone, 0});
  for (int s = 1; s <= kSlabs; ++s) best[0][s] = {band(0, s).Volume(), 0};
  for (int k = 1; k < kMaxBands; ++k)
    for (int s = k + 1; s <= kSlabs; ++s) {
      for (int cut = k; cut < s; ++cut) {
        const float v = best[k - 1][cut].first + band(cut, s).Volume();
        if (v < best[k][s].first) best[k][s] = {v, cut};
      }
    }
  int bands = 0;
  while (bands + 1 < kMaxBands &&
         best[bands + 1][kSlabs].first < best[bands][kSlabs].first * (1.0f - kCutSaving))
    ++bands;
  std::vector<Aabb> out;
  for (int k = bands, end = kSlabs; k >= 0 && end > 0; --k) {
    const int from = k == 0 ? 0 : best[k][end].second;
    if (const Aabb b = band(from, end); !b.Empty()) out.push_back(b);
    end = from;
  }
  return out;
}

}  // namespace

std::vector<CompoundBoxCollider::Box> ColliderFit::Boxes(const Mesh& mesh) {
  std::vector<Aabb> boxes;
  for (const auto& piece : Pieces(mesh))
    for (const Aabb& b : Bands(piece)) boxes.push_back(b);
  std::sort(boxes.begin(), boxes.end(), [](const Aabb& a, const Aabb& b) { return a.Volume() > b.Volume(); });
  std::vector<Aabb> kept;
  for (const Aabb& b : boxes) {
    if (kept.size() == kMaxBoxes || b.Volume() < kSmallPiece * boxes.front().Volume()) break;
    if (std::none_of(kept.begin(), kept.end(), [&](const Aabb& k) { return k.Contains(b); }))
      kept.push_back(b);
  }
  std::vector<CompoundBoxCollider::Box> out;
  for (const Aabb& b : kept) out.push_back({b.Size(), 0.5f * (b.low + b.high)});
  return out;
}

}  // namespace sh
