#pragma once
// The window side of the command trace (Traza_comandas.h): what the user
// sees after a command (windows and dialogs shown, frames brought in front)
// and where the entries are (menus as they open, the bars' buttons, the data
// tree's rows), so that a check can click them as a user does.
class QApplication;
class QWidget;

// With the trace open, watches every window of the application.
void Instala_Traza_Ventanas(QApplication& app);
// A frame brought in front, also when it was shown already (no show event
// then tells it).
void Traza_Frame_Delante(const QWidget* frame);
