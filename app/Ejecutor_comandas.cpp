/*
 * Keeps a map from command id to handler name and function, and runs commands through it. The
 * constructor fills the map from a fixed table with names alone; functions are bound afterwards by
 * id, and binding cannot add an id. Running a command looks its id up once: a listed id ends at
 * its handler or at nothing, and only an unlisted one is offered to the viewer hook. The map is
 * thus the border between the main window's commands and the viewer's.
 */
#include "Ejecutor_comandas.h"

#include <algorithm>

namespace {

// Nombre_Manejador returns a reference, so its answer for an unlisted id needs a string that
// outlives the call.
const std::string kVacio;

}  // namespace

// Assigns whole entries: an id given twice keeps the later name, and a function already bound to
// it would be lost. The table must therefore be filled before handlers are bound.
void TEjecutorComandas::Lista(std::initializer_list<int> ids, const char* nombre) {
  for (int id : ids) tabla_[id] = TEntrada{nombre, nullptr};
}

// Both ends are included: 510 to 519 makes ten entries. A first id above the last makes none.
void TEjecutorComandas::Rango(int desde, int hasta, const char* nombre) {
  for (int id = desde; id <= hasta; ++id) tabla_[id] = TEntrada{nombre, nullptr};
}

namespace {

// Each command id with the name of its handler; the handlers are installed by
// name later (Pon_Manejador). Empty names: ids the program knows that run
// nothing.
struct TFilaComanda {
  const char* nombre;
  // A range row needs at least two ids here, since the constructor reads the first and the second
  // without looking at the size.
  std::initializer_list<int> ids;  // with `rango`: the first and the last id
  // Left out, the ids are taken one by one: {201, 237} is two commands, while {152, 156} with the
  // flag is five.
  bool rango = false;
};

// Being listed here is what keeps an id from the viewer, even when nothing is bound to it: adding
// an id takes it from the viewer's dispatcher, and removing one sends it there. One name may cover
// several rows: Comando_Edicion_Polilinea holds 1619 to 1621 and 1624 to 1627, while 1622 and 1623
// between them sit in the Vacio row. The row with -1 also catches a request whose id was left at
// its default.
const TFilaComanda kComandas[] = {
    // Views and frames.
    {"ToolButtonZoomFinestraClick", {104}},
    {"ToolButtonPanClick", {105}},
    {"Click_Command_Vistas_Ver_Lupa", {108}},
    {"Click_Command_Vistas_Ver_MapaTotal", {109}},
    {"Conmuta_Vista_3D", {112}},
    {"Cambia_Orientacion_Campos", {115}},
    {"Conmuta_Arbol_Datos", {126}},
    {"Conmuta_Vision_Nocturna", {129}},
    {"Conmuta_Pantalla_Completa", {136}},
    {"Ir_a_Coordenada", {140}},
    {"Modo_Rotar", {142}},
    {"Modo_Inclinar", {144}},
    {"Muestra_Propiedades_Elemento", {151, 451, 653, 851, 1251}},
    {"Busca_Proximos", {152, 156}, true},
    // Moving map and live links.
    {"Conmuta_Moving_Map", {201, 237}},
    {"Muestra_Frames_Moving_Map", {223}},
    {"Click_Command_MovingMap_Crear_Marca_Pos_GPS_Dlg", {229}},
    {"Conmuta_Log_NMEA", {233}},
    {"PopupVuelosNoAterrizaAquiClick", {780}},
    {"PopupVuelosAterrizajeAquiClick", {781}},
    {"PopupVuelosStartHereClick", {782}},
    {"Conmuta_Segundo_Puerto", {242}},
    {"Pide_Retraso_Animacion", {250}},
    {"Conmuta_Broadcast", {251, 252, 258}},
    {"Asistente_Amigos", {253}},
    {"Conmuta_Frame_Media", {261}},
    {"Conmuta_Video", {262}},
    {"Ir_a_Lugar", {268}},
    {"Centra_Movil", {280}},
    {"Quita_Movil", {281}},
    {"Propiedades_Movil", {282}},
    // Maps.
    {"Abre_Mapas", {301}},
    {"Lista_Mapas", {303}},
    {"Propiedades_Mapa_Activo", {304}},
    {"Click_Command_Mapas_Abrir_Index", {305}},
    {"Abre_Imagen_Mapa", {306}},
    {"Calibra_Mapa_Activo", {307}},
    {"Click_Command_Mapas_Descargar_DigitalChartWorld", {310}},
    {"Click_Command_Mapas_Descargar_DEM_Nima", {311}},
    {"Click_Command_Mapas_Descargar_DEM_HGT_100", {332}},
    {"Crea_Mapa_Vectorial", {314}},
    {"Abre_Mapa_Formatos", {316}},
    {"Une_Mapas", {317}},
    {"Click_Command_Mapas_Editar_Vectorial", {318}},
    {"Click_Command_Mapas_Crear_Vectorial_conTracks", {321}},
    {"Click_Command_Mapas_GestorCapas_Vectorial", {322}},
    {"Click_Command_Mapas_ConvertirDir", {324}},
    {"Click_Command_Mapas_Abrir_TOP50", {325}},
    {"Click_Command_Mapas_Abrir_URL", {326}},
    {"Transparencia_Mapa_Activo", {334}},
    {"Proyeccion_Vista", {337}},
    {"Descarga_Mapas_Zona", {338}},
    {"Carpetas_Mapas", {339}},
    {"Servidor_Mapas_Zona", {341}},
    {"Propiedades_Mapa", {354}},
    {"Transparencia_Mapa_Cursor", {356}},
    {"Calibra_Mapa_Seleccionado", {359}},
    {"Click_Command_Popup_Mapas_Enviar_PDA", {360}},
    {"Click_Command_Popup_Mapas_Editar", {362}},
    {"Click_Command_Popup_Mapas_Guardar_Como", {363}},
    {"Click_Command_Popup_Mapas_GestorCapas", {364}},
    {"Click_Command_Popup_Mapas_MoverCalibracion", {365}},
    {"Nueva_Capa", {366}},
    {"Borra_Capa", {369}},
    {"Activa_Capa", {372}},
    {"Guarda_Elemento", {374}},
    // Waypoints.
    {"Ver_Todas_Balizas", {401}},
    {"Abre_Waypoints", {402}},
    {"Cierra_Waypoints", {403}},
    {"Imprime_Waypoints", {404}},
    {"Lista_Waypoints", {405}},
    {"Guarda_Waypoints", {406, 407}},
    {"Nuevo_Waypoint", {408}},
    {"Click_Command_Waypoints_DescargarWEB", {409}},
    {"Click_Command_Waypoints_Send_PDA", {410}},
    {"Waypoints_Fotos", {411}},
    {"Importa_Waypoints", {415}},
    {"Waypoint_En_Cursor", {450}},
    {"Abre_Enlace_Waypoint", {583}},
    {"Proyecta_Waypoint", {457}},
    // File.
    {"Opciones", {501}},
    {"Cierra_Objetos", {503}},
    {"MenuArchivoImprimirClick", {504}},
    {"Exporta_Pagina_Web", {505}},
    {"Salir", {506}},
    {"Click_Command_Archivo_Salir_Apagar", {507}},
    {"Abre_Reciente", {510, 519}, true},
    {"Abre_Imagen_Relieve", {550}},
    {"Restaura_Aplicacion", {552}},
    {"Abre_Fotos", {554}},
    {"Abre_Script", {555}},
    {"Pagina_Web", {556}},
    {"Editor_Script", {557}},
    // Reliefs.
    {"Abre_Relieves", {601}},
    {"Lista_Relieves", {602}},
    {"Guardar1Click", {603}},
    {"GuardarComo1Click", {604}},
    {"CerrarRelieve1Click", {605}},
    {"EditarelRelieve1Click", {606}},
    {"Regenerar1Click", {607}},
    {"Click_Command_Mapa3D_Importar", {608}},
    {"Click_Command_Mapa3D_MPV_a_3DR", {609}},
    {"Click_Command_Mapa3D_3DR_a_DEM", {610}},
    {"Exporta_Relieve", {611}},
    {"Abre_Mapa_Indice_Cursor", {651}},
    {"Opciones_Vista", {655}},
    // Tracks.
    {"Abre_Tracks", {701}},
    {"Lista_Tracks", {702}},
    {"Graficas", {703}},
    {"Abre_Libro_Vuelo", {704}},
    {"Libro_Vuelo_Servidor", {705}},
    {"Play", {706}},
    {"Pausa", {707}},
    {"Stop", {708}},
    {"MenuVuelosCerrarClick", {709}},
    {"Click_Command_Vuelos_ColorVariable", {711, 772}},
    {"Click_Command_Vuelos_GuardarTodos", {713}},
    {"Click_Command_Vuelos_Rew", {714}},
    {"Click_Command_Vuelos_FF", {715}},
    {"Click_Command_Vuelos_Rew_Previous", {716}},
    {"Click_Command_Vuelos_FF_Next", {717}},
    {"MenuVuelosLibroCambioClick", {718}},
    {"MenuLibroCrearClick", {719}},
    {"MenuVuelosCrearTrackClick", {720}},
    {"MenuVuelosSimularClick", {721}},
    {"Click_Command_Vuelos_Importar", {722}},
    {"Click_Command_Vuelos_Polar_Crear", {724}},
    {"Click_Command_Vuelos_Polar_Editar", {725}},
    {"Une_Tracks", {729}},
    {"Propiedades_Track_Editado", {751}},
    {"Graficas_Track_Cursor", {755}},
    {"Edita_Punto_Cursor", {760}},
    {"Play_Desde_Cursor", {761}},
    {"Edita_Track", {762}},
    {"Propiedades_Track", {763}},
    {"PopupVuelosSendServerClick", {764}},
    {"PopupVuelosOptimizarClick", {766}},
    {"Click_Command_Popup_Vuelos_EnviarTracksPriv", {770}},
    {"PopupVueloEnviarTermicasWPTClick", {771}},
    {"Comanda_Track_A_PDA", {765}},
    {"Propiedades_Tramo", {767}},
    {"PupupModifEliminarPuntoClick", {773}},
    {"InicioSubtrackAqui1Click", {774}},
    {"FinalSubtrackAqui1Click", {775}},
    {"EliminarSubtrack1Click", {777}},
    {"GraficaSubtrackClick", {779}},
    {"Divide_Tracks", {776}},
    {"Guarda_Subtrack", {778}},
    {"Lista_Puntos", {784}},
    {"Lista_Tramos", {787}},
    {"Pagina_Track", {794}},
    // Routes.
    {"Abre_Ruta", {801}},
    {"Lista_Rutas", {802}},
    {"NuevaRutaClick", {803}},
    {"PopupEditRutaClick", {850}},
    {"PopupRutaCerrarClick", {852}},
    {"Recalcula_Ruta", {854}},
    {"Click_Command_Popup_Rutas_Insertar_WPT", {856}},
    {"PopupRutasEnviarPDAClick", {859}},
    {"RutaTracksPantallaClick", {863}},
    {"RutaTracksLibroClick", {864}},
    {"Click_Command_Popup_Rutas_Graficas", {865}},
    {"Click_Command_Popup_Rutas_Empezar_Nueva_Aqui", {868}},
    {"PopupRutaCrearCompeClick", {862}},
    // Workspaces.
    {"Abre_Workspace", {901}},
    {"Guarda_Workspace", {902}},
    // The GPS.
    {"Recibe_Tracks_GPS", {1001}},
    {"Recibe_Waypoints_GPS", {1002}},
    {"Recibe_Rutas_GPS", {1003}},
    {"MenuCommEnviarRutaClick", {1006}},
    {"MenuApagarClick", {1011}},
    {"PonerEnHoraClick", {1012}},
    {"MenuCommConfigClick", {1013}},
    {"Click_Command_Comm_Enviar_Tracks", {1014}},
    {"MenuBorrarTrackClick", {1015}},
    {"Click_Command_Comm_Borrar_Waypoints", {1016}},
    {"Click_Command_Comm_Borrar_Rutas", {1017}},
    {"MenuIntroducirNombreGPSClick", {1018}},
    {"Click_Command_Comm_Bajar_Almanak", {1007}},
    {"Click_Command_Comm_Enviar_Almanak", {1008}},
    {"Click_Command_Comm_Enviar_Fecha", {1009}},
    {"MenuCommPreguntarVersionClick", {1010}},
    {"Click_Command_Comm_Dowload_VetraPocket", {1019}},
    {"Panel_Control_GPS", {1020}},
    // Competition.
    {"MenuCompeAbrirMangaClick", {1101}},
    {"Competicion_Vacio", {1102, 1104, 1105, 1106, 1107, 1108, 1109, 1110, 1111, 1123, 1124, 1125}},
    {"MenuCompeCrearNuevaMangaClick", {1103}},
    {"Click_Command_Competicion_Arrancar_RACE", {1112}},
    // Logbook.
    {"Comando_Libro_Vuelos", {1201, 1202, 1204, 1207, 1208, 1209, 1210}},
    {"Cierra_Libro_Vuelo", {1203}},
    {"Vuelo_Libro_Seleccionado", {1250}},
    {"Edita_Vuelo_Libro", {1252}},
    // Help.
    {"MenuAyudaIndexWEB_PilotoClick", {1501}},
    {"MenuAyudaIndexWEB_CompeClick", {1502}},
    {"Opciones_Pagina", {1503}},
    {"Opciones_Pagina_2", {1506}},
    {"Acercadem1Click", {1504}},
    {"Click_Command_Ayuda_Integrada", {1505}},
    {"Ayuda_Indice", {1507}},
    // Editing.
    {"Cancela_Edicion", {1601}},
    {"Altura_Relieve", {1602}},
    {"Linea_Arista", {1603}},
    {"Linea_Rio", {1604}},
    {"Nueva_Zona", {1605, 1807}},
    {"Nueva_Linea", {1606}},
    {"Borra_Linea_Relieve", {1607}},
    {"Comando_Elemento_Editado", {1609}},
    {"Propiedades_Linea", {1610}},
    {"Edita_Punto", {1611}},
    {"Conmuta_Iman_Polilineas", {1614}},
    {"Conmuta_Edicion_Track", {1615}},
    {"Comando_Edicion_Polilinea", {1619, 1621}, true},
    {"Comando_Edicion_Polilinea", {1624, 1627}, true},
    {"Click_Command_EditPol_Edit_Altimetria_Linea", {1630}},
    {"Conmuta_Submodo_Vertices", {1629}},
    {"Modifica_DEM", {1631}},
    {"Nuevo_Punto_Linea", {1637}},
    {"Comando_Cursor", {1638}},
    {"Propiedades_Capa_Linea", {1644}},
    {"Conmuta_Edicion_Mapa", {1647}},
    {"Selecciona_Waypoint", {1648}},
    {"Comando_Editor_Rutas", {1701, 1703}, true},
    {"MenuZonaAbrirClick", {1801}},
    {"MenuZonaCerrarClick", {1802}},
    {"PopupZonasEditClick", {1806}},
    {"MenuZonaJuntarClick", {1808}},
    {"MenuZonaGuardarClick", {1803}},
    {"MenuZonaGuardarComoClick", {1804}},
    {"MenuZonaCrearNuevaClick", {1805}},
    {"MenuZonaEscalaClick", {1809}},
    {"Waypoint_Altura", {2214}},
    {"Selecciona_Track_Cursor", {2216}},
    {"Roadbook", {2217}},
    // Photos.
    {"Fotos_Carpeta", {2301}},
    {"Lista_Fotos", {2302}},
    {"Asistente_Fotos", {2303}},
    {"Refresca_Fotos", {2304}},
    {"Fotos_Tracks", {2357}},
    // Empty handlers, and ids with none.
    {"Vacio", {139, 243, 244, 248, 249, 254, 256, 257, 264, 283, 336, 352, 418, 551, 553, 558, 559, 783, 1126, 1127,
               1622, 1623, 1628, 1645}},
    {"", {508, 872, 1639, -1}},
    {"", {1113, 1122}, true},
};

}  // namespace

// Leaves each listed id with a name and no function; until Pon_Manejador binds one, Ejecutar
// accepts the id and returns null.
TEjecutorComandas::TEjecutorComandas() {
  for (const TFilaComanda& f : kComandas) {
    if (f.rango)
      Rango(*f.ids.begin(), *(f.ids.begin() + 1), f.nombre);
    else
      Lista(f.ids, f.nombre);
  }
}

// Looks the id up with find, as indexing the map would create the missing entry and so take the id
// from the viewer. Binding again replaces the former function, and binding an empty one makes the
// id count as not built.
bool TEjecutorComandas::Pon_Manejador(int id, TManejador manejador) {
  auto it = tabla_.find(id);
  if (it == tabla_.end()) return false;
  it->second.Manejador = std::move(manejador);
  return true;
}

// Gives each id its own copy of the function, so state captured by value is not shared between
// them. An empty list answers true.
bool TEjecutorComandas::Pon_Manejador(std::initializer_list<int> ids, const TManejador& manejador) {
  bool todos = true;
  for (int id : ids) todos = Pon_Manejador(id, manejador) && todos;
  return todos;
}

// The reference points into the table and holds as long as the executor does. An empty answer does
// not tell an unlisted id from one listed with an empty name, such as 508; Listada does.
const std::string& TEjecutorComandas::Nombre_Manejador(int id) const {
  auto it = tabla_.find(id);
  return it == tabla_.end() ? kVacio : it->second.Nombre;
}

bool TEjecutorComandas::Construida(int id) const {
  auto it = tabla_.find(id);
  return it != tabla_.end() && it->second.Manejador != nullptr;
}

std::vector<int> TEjecutorComandas::Ids() const {
  std::vector<int> ids;
  ids.reserve(tabla_.size());
  for (const auto& [id, entrada] : tabla_) ids.push_back(id);
  // The map has no order of its own, so the ascending order comes from this sort.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Works in three steps: the trace line, the table, and the viewer if the table lacks the id. A
// null result does not mean failure: it is also the answer for an id without a function, for a
// handled command whose result is dropped, and for whatever the viewer takes.
TElementoGPS* TEjecutorComandas::Ejecutar(int id, const char* texto, bool en_cursor, TOrigenComanda origen) {
  // The request carries the caller's text pointer, not a copy; a handler that needs the text after
  // it returns must copy it.
  const TPeticionComanda p{id, texto, en_cursor, origen};
  if (Traza_Comandas_Activa()) {
    std::string linea = "command\t" + std::to_string(id) + "\t" + Nombre_Origen(origen);
    // The text field is left out when empty, so a line has three or four tab-separated fields.
    if (texto && *texto) linea += "\t" + Campo_Traza(texto);
    Escribe_Traza_Comandas(linea);
  }
  auto it = tabla_.find(id);
  if (it != tabla_.end()) {
    // The search stops here for a listed id, bound or not; falling through would offer it to the
    // viewer.
    if (!it->second.Manejador) return nullptr;
    TElementoGPS* r = it->second.Manejador(p);
    // Handlers of other ids may return an element too, but the caller does not get it.
    return id == 314 || id == 554 ? r : nullptr;
  }
  // The order of the tests matters: without a viewer hook nothing runs, and the refresh comes
  // after a true answer and only if its own hook is set.
  if (Visor && Visor(p) && Refresca_Estados) Refresca_Estados();
  return nullptr;
}
