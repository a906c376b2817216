#pragma once
// What the program sets up at start-up, in one place: the steps that the
// entry (before the application object) and the main window's FormCreate
// call, each installing the hooks that carry the upper layers' services into
// the lower ones. The lists filled here are the process's own: a step that
// fills one does it once per process, whatever the number of main windows a
// test builds.
#include "Dstring.h"
#include "Plat_messages.h"

class QWidget;
class TWindowQOR;

// In the entry, after the configuration: the basic colour palette of
// [Colores] Basic_Colors.
void Arranque_Paleta();

// FormCreate step 6: the language of [General] num_idioma, then the hooks that
// give the lower layers their language texts. False with the reader's text.
bool Arranque_Idioma(DString& error);
// Step 7: the datum files; false with the reader's text. Read once.
bool Arranque_Datums(DString& error);
// Step 8: the projections (after the datums: the national grids look theirs
// up) and the hypsometric colours.
void Arranque_Proyecciones();
// Step 9: each device protocol registers for its number, then the list, which
// the port configuration looks protocols up in.
void Arranque_Protocolos();
// After step 9: device commands run behind the wait dialog over the main
// window (null uninstalls), the Garmin track-sending question is asked there,
// the dispatcher's notices go to the window's entry and a finished download
// frame asks the window (its handle) to close it.
void Arranque_Transferencias(QWidget* principal, const TWindowQOR* ventana, plat::Handle handle);

// Slow processes (reading and saving elements, loading maps) show the
// program's wait window; false puts the platform's back.
void Arranque_Esperas(bool instala);
// Step 13: the command sets (from the "/btn:" sub-folder when one was named).
void Arranque_Comandas();
// The field icons of the field chooser.
void Arranque_Campos();
// The option pages the program has, registered for the options dialog, and
// the options dialogs that the 3D frame and the mobiles list open.
void Arranque_Opciones();
// The 3D frame's command services: captions, icons, the repeatable set, the
// common command state, its button and key sets, and the key codes.
void Instala_Servicios_3D();
// Step 18: the file formats and their hooks, then the map plug-ins and the
// track plug-ins; the plug-in loader's error text, empty when none.
DString Arranque_Formatos_PlugIns();
// The program's own layer set of default styles, empty, made once; the exit
// deletes it.
void Arranque_Capas_Globales();
void Fin_Capas_Globales();
// Step 22: the data folders of [Directorios] (the temporary one too).
void Arranque_Carpetas();

class TIndiceMapas;
// At activation, once the start files are open: the map index update of the
// document, on a thread of its own (the program stays usable and closable);
// its end posts `mensaje` to the window so that it repaints.
void Arranque_Indice_Mapas(TIndiceMapas& indice, plat::Handle ventana, uint32_t mensaje);

class TVisor_Senderix;
// With the viewer: the closing of one track that the track joins use (its
// command 750: save question, then removal); null uninstalls.
void Arranque_Visor(TVisor_Senderix* visor);
// The logbook named by [Logbook] Logbook_Name (a database or a flight book),
// opened with its flights listed (a line in the log says which, or why not);
// closed at exit.
void Arranque_Libro_Vuelos();
// The logbook's hooks: tracks named "FBK:<logbook>|<id>" read and stored
// through it, the fleet's flights read from it, and its changes posted to
// the main window (message 0x5541 with the flight id).
void Arranque_Ganchos_Libro_Vuelos(plat::Handle principal, uint32_t mensaje);
void Fin_Libro_Vuelos();

class TAForm_DorodEDE;
// The elevation downloads: the downloaders' grid and dialog services, and the
// main window's download form (kinds 2 to 4 through the internet download
// window, shown over the window; kind 1 has no downloader and is refused).
// A background run ends with message 0x151A to the handle.
void Arranque_Descargas_Relieve(TAForm_DorodEDE* principal, plat::Handle handle);
