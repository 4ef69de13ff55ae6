#pragma once
// The shell's side of the editor component "Tessary": the site key in the registry, the window
// counts, the open documents and the site window's stored geometry.

// Installs the services; start-up calls it before the editor component is made.
void InstallEditorComponentServices();
