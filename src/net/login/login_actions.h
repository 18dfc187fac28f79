#pragma once
// Registers the login and role actions (1001, 1002, 1005, 1008) with
// ActionFactory. Called once at startup: registration is explicit because a
// static library's self-registering initialisers would be dropped by the linker.
void RegisterLoginActions();
