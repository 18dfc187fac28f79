/*
 * SetUp fills in the boot services before it makes the host, which starts only with a test's first
 * Step.
 */
#pragma once
// A headless player whose first scene holds the application host.
#include <gtest/gtest.h>

#include "app/app_behaviour.h"
#include "app/app_mgr.h"
#include "app/minimal_boot.h"
#include "engine/node.h"
#include "support/test_player.h"

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppMgr::Services() = BootServices{};
    FillMissingBootServices(AppMgr::Services());
    hostNode = engine::Node::Create("AppBehaviour");
    host = hostNode->AddComponent<AppBehaviour>();
  }
  void TearDown() override {
    // Disposes the shared manager while the player member still exists, then resets the services
    // for the next test.
    AppMgr::Dispose();
    AppMgr::Services() = BootServices{};
  }
  testing_support::TestPlayer player;
  engine::Node* hostNode = nullptr;
  AppBehaviour* host = nullptr;
};
