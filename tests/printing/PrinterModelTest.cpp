// The printer template's geometry: the controller's frame, the head's reach, the placement of a
// printing object and the slot every part must stay in.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_inverse.hpp>

#include "core/GameManager.h"
#include "platform/render/RenderComponents.h"
#include "printing/PrinterController.h"
#include "printing/PrinterModel.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

// Sets up a further printer from the template in a slot of its own and measures it without running
// a frame, so axis positions stay as the tests set them. Most checks carry a point from an
// object's own coordinates into the controller's frame, where z is the vertical, and compare it
// with constants of PrinterController and PrinterModel. This ties the drawn parts to the numbers
// that the print moves and clips by.
constexpr float kSlotX = 30.0f;

class PrinterModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.Launch();
    root = &harness.GetScene().Instantiate(GameManager::Instance->PrinterPrefab);
    // The game's first printer stands at x = 0, so the two do not overlap.
    root->SetWorldPosition(Vec3(kSlotX, 0, 0));
    controller = root->Child(1)->GetComponent<PrinterController>();
    ASSERT_NE(controller, nullptr) << "child 1 carries the controller";
  }

  // A point of `object` (in its own coordinates) seen in the controller's frame.
  Vec3 InController(const SceneObject& object, Vec3 local) const {
    // Goes from the object's space to the world, then through the inverse of the controller's
    // matrix. The w of 1 makes the translations count.
    return Vec3(glm::inverse(controller->Owner().WorldMatrix()) * object.WorldMatrix() * Vec4(local, 1));
  }

  test::GameHarness harness;
  SceneObject* root = nullptr;
  PrinterController* controller = nullptr;
};

TEST_F(PrinterModelTest, TheNozzleTipFollowsTheThreeAxesAtTheClipHeight) {
  const Vec3 up = controller->Owner().WorldRotation() * Vec3(0, 0, 1);
  EXPECT_NEAR(up.y, 1.0f, 1e-5f) << "the controller's z is the vertical";

  const PrinterAxesObjects& axes = controller->PrinterAxesObjects;
  const SceneObject* nozzle = root->Find("Printer/ZFrame/ZAxis/YFrame/YAxis/XFrame/XAxis/Model/Nozzle");
  ASSERT_NE(nozzle, nullptr);
  // The lowest point of the nozzle's mesh, in the nozzle's own coordinates, serves as the tip.
  const float tipY = nozzle->GetComponent<MeshRenderer>()->GetMeshBounds().Min().y;
  for (const Vec3 head :
       {Vec3(0, 0, controller->MinAxisPos.z), Vec3(0.4f, -0.3f, 0.1f), Vec3(-0.5f, 0.55f, 0.6f)}) {
    // Each axis object is moved along one component only. They are nested, z holding y holding x,
    // so the three offsets add up at the nozzle.
    axes.XAxisObject->transform.localPosition = Vec3(head.x, 0, 0);
    axes.YAxisObject->transform.localPosition = Vec3(0, head.y, 0);
    axes.ZAxisObject->transform.localPosition = Vec3(0, 0, head.z);
    const Vec3 tip = InController(*nozzle, Vec3(0, tipY, 0));
    EXPECT_NEAR(tip.x, head.x, 1e-4f);
    EXPECT_NEAR(tip.y, head.y, 1e-4f);
    // During a print _ClipOffset has this same value, so the object is revealed exactly up to the
    // tip.
    EXPECT_NEAR(tip.z, head.z - PrinterController::kNozzleDrop, 1e-4f);
  }
  // At the start of a print the tip touches the bed.
  axes.ZAxisObject->transform.localPosition = Vec3(0, 0, controller->MinAxisPos.z);
  // The bed's top seen in the controller's frame. Adding the offset to the root's position works
  // because the root is moved but not rotated.
  const Vec3 parked(glm::inverse(controller->Owner().WorldMatrix()) *
                    Vec4(root->WorldPosition() + Vec3(PrinterModel::kPrinterX, PrinterModel::kBedTop, 0), 1));
  EXPECT_NEAR(parked.z, controller->MinAxisPos.z - PrinterController::kNozzleDrop, 1e-4f);
}

TEST_F(PrinterModelTest, APrintingObjectStandsOnTheBedHiddenAndStandsUpright) {
  controller->SpawnObject(GameManager::Instance->GetCurrentObject());
  ASSERT_NE(controller->CurrentObject, nullptr);
  const auto* renderer = controller->CurrentObject->GetComponent<MeshRenderer>();
  const Bounds b = renderer->GetMeshBounds();
  EXPECT_EQ(renderer->material.Shader(), ShaderKind::Printing);
  EXPECT_EQ(renderer->material.GetFloat("_ClipOffset"), PrinterController::kHiddenClip);
  // Only z is read from these points, so the mesh's own x and z can stay 0.
  const Vec3 low = InController(*controller->CurrentObject, Vec3(0, b.Min().y, 0));
  const Vec3 high = InController(*controller->CurrentObject, Vec3(0, b.Max().y, 0));
  EXPECT_NEAR(low.z, PrinterController::kBedHeight, 1e-4f);
  EXPECT_NEAR(high.z - low.z, b.Size().y, 1e-4f) << "the mesh's y runs along the controller's z";
  // The same bed height in world terms. Adding b.Min().y unchanged holds only while the object is
  // upright and unscaled in the world.
  EXPECT_NEAR(controller->CurrentObject->WorldPosition().y + b.Min().y, PrinterModel::kBedTop, 1e-4f);
}

TEST_F(PrinterModelTest, EveryPartStaysInItsSlotAndTheDropPointIsAboveTheCrate) {
  // The head at its widest reach, so the sweep is checked too.
  const PrinterAxesObjects& axes = controller->PrinterAxesObjects;
  axes.XAxisObject->transform.localPosition = Vec3(0.55f, 0, 0);
  axes.YAxisObject->transform.localPosition = Vec3(0, 0.6f, 0);
  axes.ZAxisObject->transform.localPosition = Vec3(0, 0, controller->MaxAxisPos.z);
  std::vector<MeshRenderer*> renderers;
  std::vector<SceneObject*> stack = {root};
  // Walks the whole tree under the root, so the crate at child 2 is checked along with the
  // printer.
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (auto* r = o->GetComponent<MeshRenderer>()) renderers.push_back(r);
    for (SceneObject* c : o->Children()) stack.push_back(c);
  }
  // Keeps the loop below from passing on an empty or nearly empty list.
  ASSERT_GT(renderers.size(), 20u);
  for (const MeshRenderer* r : renderers) {
    const Bounds b = r->GetMeshBounds();
    for (int corner = 0; corner < 8; ++corner) {
      // The bits of corner choose max or min for each axis: 5 is binary 101, so max x, min y, max
      // z. All eight are tried because a rotated part can reach furthest in the world at any of
      // them.
      const Vec3 local(corner & 1 ? b.Max().x : b.Min().x, corner & 2 ? b.Max().y : b.Min().y,
                       corner & 4 ? b.Max().z : b.Min().z);
      const Vec3 world(r->Owner().WorldMatrix() * Vec4(local, 1));
      // The slot is 3 wide, here from 28.5 to 31.5 with the edges themselves excluded.
      EXPECT_GT(world.x, kSlotX - 1.5f) << r->Owner().Path();
      EXPECT_LT(world.x, kSlotX + 1.5f) << r->Owner().Path();
      EXPECT_GE(world.y, PrinterModel::kFloorTop - 1e-4f) << r->Owner().Path();
    }
  }
  const Vec3 drop = controller->DropObjectPoint->WorldPosition();
  const Vec3 crate = root->Child(2)->WorldPosition();
  // A finished object is let go at this point and falls from there, so it must lie over the
  // crate's own position in both x and z.
  EXPECT_NEAR(drop.x, crate.x, 0.05f);
  EXPECT_NEAR(drop.z, crate.z, 0.05f);
  EXPECT_GT(drop.y, PrinterModel::kBedTop);
}

}  // namespace
}  // namespace sh
