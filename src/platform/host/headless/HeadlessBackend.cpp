/*
 * Answers a screenshot request with a logged reason and false, writing no file.
 */
#include "platform/host/headless/HeadlessBackend.h"

#include "platform/engine/DebugLog.h"

namespace sh {

bool HeadlessBackend::SaveScreenshot(const std::string& path) {
  DebugLog::Log("Screenshot needs the window host; not written: " + path);
  return false;
}

}  // namespace sh
