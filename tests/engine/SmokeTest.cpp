/*
 * Runs one frame and expects the created object to remain.
 */
#include <gtest/gtest.h>
#include "platform/engine/Scene.h"
TEST(Smoke, Builds) { sh::Scene s; s.CreateObject("a"); s.Frame(0.02); EXPECT_EQ(s.ObjectCount(), 1u); }
