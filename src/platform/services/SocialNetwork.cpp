/*
 * Sets the flag before `done` runs, so the callback sees IsInitialized() true; a repeated
 * Initialize calls `done` again.
 */
#include "platform/services/SocialNetwork.h"

#include "platform/engine/DebugLog.h"

namespace sh {

void LoggingSocialNetwork::Initialize(const std::function<void()>& done) {
  initialized_ = true;
  DebugLog::Log("Social network initialised");
  if (done) done();
}

void LoggingSocialNetwork::ActivateApp() {
  ++activations_;
  DebugLog::Log("Social network: app activation");
}

}  // namespace sh
