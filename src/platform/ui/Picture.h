#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace sh {

struct Mesh;

// A picture for UI images: RGBA pixels, painted at creation or when first asked for, or an
// icon that the renderer draws from a mesh (the headless host never draws either). Shared,
// never changed after creation.
struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first; empty while painting waits
  // When set, the renderer makes the pixels by drawing this mesh in `iconColor`.
  std::shared_ptr<const Mesh> iconMesh;
  Color iconColor{1.0f};

  // Defers the pixels to the first Pixels() call; `paint` returns width * height * 4 bytes.
  void PaintLater(std::function<std::vector<uint8_t>()> paint) {
    later_ = std::make_shared<Later>();
    later_->paint = std::move(paint);
  }
  // The pixels: rgba, or those PaintLater's function paints (on any thread; painted once,
  // and again only after ReleasePaintedPixels()).
  const std::vector<uint8_t>& Pixels() const {
    if (!later_) return rgba;
    std::lock_guard<std::mutex> lock(later_->mutex);
    if (!later_->painted) {
      later_->rgba = later_->paint();
      later_->painted = true;
    }
    return later_->rgba;
  }
  // Lets painted pixels go once they are kept elsewhere (the renderer's texture; under a
  // software GL driver that is the same memory once more); the next Pixels() paints them
  // again. Pixels given at creation stay. Not while a reference from Pixels() is in use.
  void ReleasePaintedPixels() const {
    if (!later_) return;
    std::lock_guard<std::mutex> lock(later_->mutex);
    later_->painted = false;
    std::vector<uint8_t>().swap(later_->rgba);
  }
  // True when the picture has pixels of its own, painted or waiting, or a mesh.
  bool Drawn() const { return !rgba.empty() || later_ || iconMesh; }

 private:
  struct Later {
    std::function<std::vector<uint8_t>()> paint;
    std::mutex mutex;
    bool painted = false;
    std::vector<uint8_t> rgba;
  };
  std::shared_ptr<Later> later_;
};

using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace sh
