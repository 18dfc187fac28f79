#pragma once
// Registrations every run of the shell needs before its first frame: the
// built-in actions and the component types that node templates may name.
void RegisterShellTypes();
