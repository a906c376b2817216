#pragma once
// The dialog that asks user and password when a web server refuses a request
// of a client that has none; installed for the web client at start-up.
class QWidget;

// nullptr removes it.
void Instala_Credenciales_Internet(QWidget* principal);
