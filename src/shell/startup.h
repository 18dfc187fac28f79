#pragma once
// Registrations every run of the shell needs before its first frame: the
// built-in actions, the component types that node templates may name and
// the loaders of typed assets (textures, node templates).
void RegisterShellTypes();
