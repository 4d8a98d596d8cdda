/*
 * Takes the logging social network through initialisation and one activation, and checks its
 * state, its count and its log lines.
 */
#include <gtest/gtest.h>

#include "platform/engine/DebugLog.h"
#include "platform/services/SocialNetwork.h"

namespace sh {
namespace {

TEST(LoggingSocialNetwork, InitialisesThenReportsActivations) {
  DebugLog::Clear();
  LoggingSocialNetwork social;
  EXPECT_FALSE(social.IsInitialized());
  bool done = false;
  social.Initialize([&] { done = social.IsInitialized(); });
  EXPECT_TRUE(done) << "the completion runs at once, after initialisation";
  // A repeated initialisation with no completion is accepted and adds no activation.
  social.Initialize(nullptr);
  social.ActivateApp();
  EXPECT_EQ(social.Activations(), 1);
  EXPECT_TRUE(DebugLog::Contains("Social network initialised"));
  EXPECT_TRUE(DebugLog::Contains("Social network: app activation"));
}

}  // namespace
}  // namespace sh
