#pragma once
// Installs the picture-file readers of this folder (BMP, MBM and icons) into
// the drawing context's pictures with masks. The program calls it once at
// start-up, before any symbol is loaded; tests that load pictures call it too.
void Registra_Lectores_Imagen();
