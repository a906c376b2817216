#pragma once
// Commands 722 and 415: a delimited text file read into a new track or a new
// waypoint list, through the text import and projection dialogs.
class TAForm_DorodEDE;

void Instala_Importa_Texto(TAForm_DorodEDE& ventana);
