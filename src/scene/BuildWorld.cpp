#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/physics/Colliders.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RenderComponents.h"
#include "printing/PrinterModel.h"
#include "scene/BuildContext.h"
#include "shell/LensFit.h"

namespace sh {
namespace {

// The row runs along +x from 0; the workshop reaches far enough either way for any row the
// upgrades can buy.
constexpr float kFloorTop = PrinterModel::kFloorTop;
constexpr float kRoomLeft = -40.0f;
constexpr float kRoomRight = 360.0f;
constexpr float kBackWallZ = -2.6f;

// Portrait framing: one 3-unit printer slot fills the width of an upright phone, seen from
// the front and a little above, with room under the HUD and above the action bar.
constexpr float kCameraHeight = 2.3f;
constexpr float kCameraDistance = 6.6f;
constexpr float kLookAtHeight = 1.05f;

void Slab(BuildContext& ctx, SceneObject& parent, const char* name, Vec3 size, Vec3 centre, Color color,
          bool solid) {
  SceneObject& o = ctx.scene.CreateObject(name, &parent);
  o.transform.localPosition = centre;
  o.AddComponent<MeshRenderer>(std::make_shared<const Mesh>(MeshBuilder::Box(size)),
                               Material(ShaderKind::Lit, color));
  if (solid) o.AddComponent<BoxCollider>(size);
}

}  // namespace

void BuildWorld(BuildContext& ctx) {
  SceneObject& camera = ctx.scene.CreateObject("Main Camera");
  camera.transform.localPosition = Vec3(0, kCameraHeight, kCameraDistance);
  const float pitch = std::atan2(kCameraHeight - kLookAtHeight, kCameraDistance);
  camera.transform.localRotation = glm::angleAxis(-pitch, Vec3(1, 0, 0));
  Camera& lens = camera.AddComponent<Camera>();
  lens.fieldOfViewDegrees = 50.0f;
  camera.AddComponent<LensFit>().fieldOfViewDegrees = lens.fieldOfViewDegrees;
  lens.clearColor = Rgba(44, 40, 38);
  ctx.named["Main Camera"] = &camera;

  // Late-afternoon sun through a workshop window: warm, from the upper left, with a soft
  // ambient so the shadowed faces of the printers keep their colour.
  SceneObject& sun = ctx.scene.CreateObject("Directional Light");
  sun.transform.localRotation = glm::quatLookAt(glm::normalize(Vec3(0.45f, -0.8f, -0.55f)), Vec3(0, 1, 0));
  Light& light = sun.AddComponent<Light>();
  light.color = Color(1.0f, 0.9f, 0.76f, 1.0f);
  light.intensity = 1.05f;
  light.ambient = Color(0.42f, 0.4f, 0.44f, 1.0f);

  SceneObject& room = ctx.scene.CreateObject("Workshop");
  const float width = kRoomRight - kRoomLeft;
  const float middle = (kRoomRight + kRoomLeft) * 0.5f;
  // The floor is solid, so an object that bounces out of a box comes to rest instead of
  // falling for ever.
  Slab(ctx, room, "Floor", {width, 0.2f, 30.0f}, {middle, kFloorTop - 0.1f, 0}, Rgba(112, 104, 96), true);
  Slab(ctx, room, "BackWall", {width, 9.0f, 0.2f}, {middle, kFloorTop + 4.5f, kBackWallZ},
       Rgba(217, 199, 167), false);
  Slab(ctx, room, "Wainscot", {width, 1.2f, 0.06f}, {middle, kFloorTop + 0.6f, kBackWallZ + 0.12f},
       Rgba(122, 86, 58), false);
  Slab(ctx, room, "Skirting", {width, 0.12f, 0.1f}, {middle, kFloorTop + 0.06f, kBackWallZ + 0.16f},
       Rgba(70, 50, 36), false);
  Slab(ctx, room, "Pegboard", {width, 1.6f, 0.05f}, {middle, 1.35f, kBackWallZ + 0.13f}, Rgba(176, 138, 92),
       false);
}

}  // namespace sh
