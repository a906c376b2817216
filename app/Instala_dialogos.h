#pragma once
// The main window's part in opening and saving elements: element messages
// shown as boxes over it, the export projection edited in the projection
// form and the fields of a table export chosen in the field chooser.
class QWidget;

// The main window calls it at creation, and with nullptr when it goes.
void Instala_Dialogos_Elementos(QWidget* principal);
