// The UI, on top of the 3D view at the screen's full resolution. Items hidden under a later
// opaque rectangle are not drawn at all; the rest become quads, and quads with the same
// program and texture go to the GPU as one draw where the painter's order allows it. A
// software renderer pays for every change of program or texture between draws (it keeps a
// copy of its fragment state per change, about 31 KB under llvmpipe), and a frame drawn in
// parts draws per part only the batches that reach it. Each element kind has a program of
// its own, so a plain rectangle never pays for the rounded-corner or the text path.
#include <algorithm>
#include <cmath>

#include "platform/render/gl/GlRendererState.h"

namespace sh {
namespace {

using namespace gl;

bool Drawable(const UiDrawItem& item) {
  const Vec2 size = item.rect.Size();
  // Written so that NaN from a broken layout or animation skips the item too.
  if (!(item.color.a > 0.0f && size.x > 0.0f && size.y > 0.0f &&
        std::isfinite(item.rect.min.x + item.rect.min.y) && std::isfinite(size.x + size.y)))
    return false;
  if (item.kind == UiDrawItem::Kind::Image) return true;
  return !item.text.empty() && item.fontSize > 0.0f && std::isfinite(item.fontSize);
}

float Radius(const UiDrawItem& item) {
  return std::isfinite(item.cornerRadius) ? std::max(item.cornerRadius, 0.0f) : 0.0f;
}
float Fill(const UiDrawItem& item) {
  return std::isfinite(item.fillAmount) ? std::clamp(item.fillAmount, 0.0f, 1.0f) : 0.0f;
}

// A rectangle of one opaque colour with square corners hides whatever lies under it.
bool Opaque(const UiDrawItem& item) {
  return item.kind == UiDrawItem::Kind::Image && !item.picture && item.color.a >= 0.999f &&
         Radius(item) <= 0.0f && Fill(item) >= 1.0f;
}

bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
         inner.max.y <= outer.max.y;
}

}  // namespace

bool GlRenderer::State::FindCovered(const std::vector<UiDrawItem>& items, int width, int height) {
  uiCovered.assign(items.size(), 0);
  ScreenRect screen;
  screen.min = Vec2(0.0f);
  screen.max = Vec2(width, height);
  bool screenCovered = false;
  // Walking back from the top, each opaque rectangle hides the earlier items inside it. A
  // text can reach past its rect by its outline, so only a whole-screen cover hides one.
  std::vector<ScreenRect> covers;
  for (size_t i = items.size(); i-- > 0;) {
    const UiDrawItem& item = items[i];
    if (!Drawable(item)) {
      uiCovered[i] = 1;
      continue;
    }
    const bool text = item.kind != UiDrawItem::Kind::Image;
    for (const ScreenRect& c : covers)
      if (text ? Inside(screen, c) : Inside(item.rect, c)) {
        uiCovered[i] = 1;
        break;
      }
    if (!uiCovered[i] && Opaque(item)) {
      covers.push_back(item.rect);
      screenCovered = screenCovered || Inside(screen, item.rect);
    }
  }
  return screenCovered;
}

void GlRenderer::State::AddQuad(UiProgram program, const GpuTexture* gpuTexture, Vec2 min, Vec2 size, Vec4 uv,
                                const Color& color, Vec4 shape) {
  uiTags.push_back({program, gpuTexture ? gpuTexture->serial : 0});
  uiTextureIds.push_back(gpuTexture ? gpuTexture->id : 0);
  // A pixel about the quad to spare: what it covers lies inside this box whatever the rounding.
  uiBoxes.push_back({min.x - 1.0f, min.y - 1.0f, min.x + size.x + 1.0f, min.y + size.y + 1.0f});
  static constexpr float kCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& c : kCorners) {
    UiVertex v;
    v.position[0] = min.x + c[0] * size.x;
    v.position[1] = min.y + c[1] * size.y;
    v.local[0] = c[0] * size.x;
    v.local[1] = c[1] * size.y;
    v.size[0] = size.x;
    v.size[1] = size.y;
    v.uv[0] = glm::mix(uv.x, uv.z, c[0]);
    v.uv[1] = glm::mix(uv.y, uv.w, c[1]);
    for (int k = 0; k < 4; ++k) {
      v.color[k] = color[k];
      v.shape[k] = shape[k];
    }
    uiVertices.push_back(v);
  }
}

void GlRenderer::State::AddImage(const UiDrawItem& item, const FrameLight& light) {
  const PictureTexture* texture = PictureFor(item.picture, light);
  Vec2 min = item.rect.min, size = item.rect.Size();
  if (texture && item.preserveAspect && texture->width > 0 && texture->height > 0) {
    const float scale = std::min(size.x / texture->width, size.y / texture->height);
    const Vec2 fitted = Vec2(texture->width, texture->height) * scale;
    min += (size - fitted) * 0.5f;
    size = fitted;
  }
  const float radius = Radius(item), fill = Fill(item);
  const UiProgram program = texture                        ? UiProgram::Picture
                            : radius > 0.0f || fill < 1.0f ? UiProgram::Rounded
                                                           : UiProgram::Solid;
  const Vec4 uv = texture && texture->bottomUp ? Vec4(0, 1, 1, 0) : Vec4(0, 0, 1, 1);
  AddQuad(program, texture, min, size, uv, item.color,
          Vec4(radius, fill, item.fillMethod == FillMethod::Vertical ? 1.0f : 0.0f, 0.0f));
}

void GlRenderer::State::AddText(const UiDrawItem& item) {
  const int pixels = QuantizeTextSize(item.fontSize);
  const TextTexture* t = TextFor(item, pixels);
  if (!t) return;
  // A few percent off is invisible in size but not in sharpness: such texts stay 1:1.
  float scale = std::clamp(item.fontSize, 4.0f, 400.0f) / static_cast<float>(pixels);
  if (std::abs(scale - 1.0f) < 0.03f) scale = 1.0f;
  const Vec2 size = Vec2(t->width, t->height) * scale;
  const float pad = static_cast<float>(t->pad) * scale;
  static constexpr float kAnchor[] = {0.0f, 0.5f, 1.0f};  // by TextAlign: Left, Center, Right
  const float anchor = kAnchor[static_cast<int>(item.align)];
  const float x = glm::mix(item.rect.min.x - pad, item.rect.max.x + pad - size.x, anchor);
  Vec2 min(x, item.rect.Center().y - size.y * 0.5f);
  if (scale == 1.0f) min = glm::round(min);  // whole pixels keep small glyphs sharp
  AddQuad(UiProgram::Text, t, min, size, t->uv, item.color, Vec4(0.0f, 1.0f, 0.0f, 0.0f));
}

void GlRenderer::State::BuildUi(const std::vector<UiDrawItem>& items, const FrameLight& light) {
  uiVertices.clear();
  uiTags.clear();
  uiTextureIds.clear();
  uiBoxes.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    if (uiCovered[i]) continue;
    if (items[i].kind == UiDrawItem::Kind::Image)
      AddImage(items[i], light);
    else
      AddText(items[i]);
  }
  stats.uiQuads = static_cast<int>(uiVertices.size() / 4);
  BatchUi();
}

void GlRenderer::State::BatchUi() {
  // Only quads that share pixels have to keep the painter's order between them. Each quad
  // joins the latest batch of its program and texture unless a quad of a batch after that
  // one overlaps it (then it starts a batch of its own at the end): the buttons of a row go
  // out in one draw and their labels in another, where in order they would alternate.
  uiBatches.clear();
  const int quads = static_cast<int>(uiTags.size());
  uiPrevious.assign(quads, -1);
  const auto overlapsBatch = [&](const UiBatch& batch, const PixelBox& box) {
    if (!batch.bounds.Overlaps(box)) return false;
    for (int q = batch.lastQuad; q >= 0; q = uiPrevious[q])
      if (uiBoxes[q].Overlaps(box)) return true;
    return false;
  };
  for (int q = 0; q < quads; ++q) {
    const PixelBox& box = uiBoxes[q];
    const UiProgram program = uiTags[q].program;
    const GLuint texture = uiTextureIds[q];
    int target = -1;
    for (int b = static_cast<int>(uiBatches.size()); b-- > 0;) {
      const UiBatch& batch = uiBatches[b];
      if (batch.program == program && batch.texture == texture) {
        target = b;
        break;
      }
      if (overlapsBatch(batch, box)) break;
    }
    if (target < 0) {
      target = static_cast<int>(uiBatches.size());
      uiBatches.push_back({program, texture, 0, 0, PixelBox{}, -1});
    }
    UiBatch& batch = uiBatches[target];
    uiPrevious[q] = batch.lastQuad;
    batch.lastQuad = q;
    batch.bounds.Add(box);
    ++batch.quads;
  }
  // The quads in batch order, each batch's in the painter's.
  uiDrawVertices.resize(uiVertices.size());
  uiDrawBoxes.resize(uiBoxes.size());
  int first = 0;
  for (UiBatch& batch : uiBatches) {
    batch.firstQuad = first;
    first += batch.quads;
    int at = first;
    for (int q = batch.lastQuad; q >= 0; q = uiPrevious[q]) {
      --at;
      std::copy_n(&uiVertices[static_cast<size_t>(q) * 4], 4, &uiDrawVertices[static_cast<size_t>(at) * 4]);
      uiDrawBoxes[at] = uiBoxes[q];
    }
  }
}

void GlRenderer::State::UploadUi() {
  if (uiBatches.empty()) return;
  const size_t quads = uiVertices.size() / 4;
  glBindVertexArray(uiVao);
  if (quads > uiIndexQuads) {
    // The same two triangles per quad, for as many quads as the largest UI so far.
    uiIndexQuads = std::max<size_t>(quads, 256);
    std::vector<uint32_t> indices;
    indices.reserve(uiIndexQuads * 6);
    for (uint32_t q = 0; q < uiIndexQuads; ++q)
      for (const uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(q * 4 + k);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiDrawVertices.size() * sizeof(UiVertex)),
               uiDrawVertices.data(), GL_STREAM_DRAW);
}

void GlRenderer::State::DrawUiBatches(int width, int height, const PixelBox* clip) {
  if (uiBatches.empty()) return;
  glBindVertexArray(uiVao);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  bool screenSet[static_cast<int>(UiProgram::Count)] = {};
  const Program* current = nullptr;
  GLuint boundTexture = 0;
  for (const UiBatch& b : uiBatches) {
    // From the first of its quads that reach the rectangle to the last; the scissor cuts
    // away what lies between.
    int from = b.firstQuad, to = b.firstQuad + b.quads;
    if (clip) {
      if (!b.bounds.Overlaps(*clip)) continue;
      while (from < to && !uiDrawBoxes[from].Overlaps(*clip)) ++from;
      while (to > from && !uiDrawBoxes[to - 1].Overlaps(*clip)) --to;
      if (from == to) continue;
    }
    const Program& p = programs.Ui(b.program);
    if (current != &p) {
      current = &p;
      glUseProgram(p.id);
      if (!screenSet[static_cast<int>(b.program)]) {
        screenSet[static_cast<int>(b.program)] = true;
        glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
      }
    }
    if (b.texture && b.texture != boundTexture) {
      boundTexture = b.texture;
      glBindTexture(GL_TEXTURE_2D, b.texture);
    }
    glDrawElements(GL_TRIANGLES, (to - from) * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(from) * 6 * sizeof(uint32_t)));
    ++stats.drawCalls;
  }
  glDepthMask(GL_TRUE);
}

}  // namespace sh
