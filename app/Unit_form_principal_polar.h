#pragma once
// The main window's polar editor: command 724 opens the editor on a new polar.
class TAForm_DorodEDE;

void Instala_Editor_Polar(TAForm_DorodEDE& ventana);
