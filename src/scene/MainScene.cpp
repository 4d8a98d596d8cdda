#include "platform/engine/Scene.h"
#include "scene/BuildContext.h"

namespace sh {

void BuildMainScene(BuildContext& ctx) {
  ctx.scene.BeginBuild();
  // Order matters only for the drawing order of the UI and for what later steps look up
  // in ctx.named; creation hooks all run at EndBuild.
  BuildWorld(ctx);
  BuildShell(ctx);
  BuildCore(ctx);
  BuildWorkshopManager(ctx);
  BuildPrinting(ctx);
  BuildUpgradeScreen(ctx);
  BuildLevel(ctx);
  BuildMerge(ctx);
  BuildRewards(ctx);
  BuildQuests(ctx);
  BuildSettings(ctx);
  BuildSaves(ctx);
  BuildWorkshop(ctx);
  BuildGoals(ctx);
  BuildGuides(ctx);
  ctx.scene.EndBuild();
}

}  // namespace sh
