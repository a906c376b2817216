#pragma once
// Registers the program's own file types with the desktop, so that opening
// such a file from a file manager opens it in the program: one shared-mime-info
// package per type in $XDG_DATA_HOME/mime/packages and the program's desktop
// entry in $XDG_DATA_HOME/applications listing every type registered.
#include <string>
#include <vector>

struct TTipoFichero {
  const char* Extension;    // ".TRK"
  const char* Id_Tipo;      // "Senderix.track.1"
  const char* Descripcion;  // "Senderix Track"
  int Indice_Icono;         // kept for the table; icons come from the program's own
};

// The program's nine types, as the folders option page registers them.
const std::vector<TTipoFichero>& Tipos_Fichero_Senderix();

// "Senderix.track.1" -> "application/x-senderix-track-1".
std::string Tipo_Mime(const char* id_tipo);

// Writes the type's package and adds it to the desktop entry, then refreshes the
// desktop's databases when their tools are installed. False when a file cannot
// be written. The icon file and index have no meaning on this desktop.
bool Registra_Tipo_Fichero(const char* extension, const char* id_tipo, const char* fichero_icono,
                           int indice_icono, const char* descripcion);

// All nine; false when any failed.
bool Registra_Tipos_Senderix();

// The data folder of the desktop: $XDG_DATA_HOME, or ~/.local/share.
std::string Carpeta_Datos_Escritorio();
