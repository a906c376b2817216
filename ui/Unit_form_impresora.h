#pragma once
// The printer the program prints on, and the question that chooses it.
class QPrinter;
class QWidget;

// The current printer settings of the process (made on first use, gone with
// the application).
QPrinter& Impresora_Actual();

// Empty when the printer can print; else why not (no print destination).
const char* Error_Impresora(const QPrinter& impresora);

// The print dialog over `ventana` (null: the active window) on the current
// printer; true when confirmed. Without any print destination it says so
// and answers false.
bool Pregunta_Impresora(QWidget* ventana = nullptr);
