#include "Ejecutor_comandas.h"

#include <algorithm>

namespace {

const std::string kVacio;

}  // namespace

void TEjecutorComandas::Lista(std::initializer_list<int> ids, const char* nombre) {
  for (int id : ids) tabla_[id] = TEntrada{nombre, nullptr};
}

void TEjecutorComandas::Rango(int desde, int hasta, const char* nombre) {
  for (int id = desde; id <= hasta; ++id) tabla_[id] = TEntrada{nombre, nullptr};
}

TEjecutorComandas::TEjecutorComandas() {
  // Views and frames.
  Lista({104}, "ToolButtonZoomFinestraClick");
  Lista({105}, "ToolButtonPanClick");
  Lista({108}, "Click_Command_Vistas_Ver_Lupa");
  Lista({109}, "Click_Command_Vistas_Ver_MapaTotal");
  Lista({112}, "Conmuta_Vista_3D");
  Lista({115}, "Cambia_Orientacion_Campos");
  Lista({126}, "Conmuta_Arbol_Datos");
  Lista({129}, "Conmuta_Vision_Nocturna");
  Lista({136}, "Conmuta_Pantalla_Completa");
  Lista({140}, "Ir_a_Coordenada");
  Lista({142}, "Modo_Rotar");
  Lista({144}, "Modo_Inclinar");
  Lista({151, 451, 653, 851, 1251}, "Muestra_Propiedades_Elemento");
  Rango(152, 156, "Busca_Proximos");
  // Moving map and live links.
  Lista({201, 237}, "Conmuta_Moving_Map");
  Lista({223}, "Muestra_Frames_Moving_Map");
  Lista({229}, "Click_Command_MovingMap_Crear_Marca_Pos_GPS_Dlg");
  Lista({233}, "Conmuta_Log_NMEA");
  Lista({780}, "PopupVuelosNoAterrizaAquiClick");
  Lista({781}, "PopupVuelosAterrizajeAquiClick");
  Lista({782}, "PopupVuelosStartHereClick");
  Lista({242}, "Conmuta_Segundo_Puerto");
  Lista({250}, "Pide_Retraso_Animacion");
  Lista({251, 252, 258}, "Conmuta_Broadcast");
  Lista({253}, "Asistente_Amigos");
  Lista({261}, "Conmuta_Frame_Media");
  Lista({262}, "Conmuta_Video");
  Lista({268}, "Ir_a_Lugar");
  Lista({280}, "Centra_Movil");
  Lista({281}, "Quita_Movil");
  Lista({282}, "Propiedades_Movil");
  // Maps.
  Lista({301}, "Abre_Mapas");
  Lista({303}, "Lista_Mapas");
  Lista({304}, "Propiedades_Mapa_Activo");
  Lista({305}, "Click_Command_Mapas_Abrir_Index");
  Lista({306}, "Abre_Imagen_Mapa");
  Lista({307}, "Calibra_Mapa_Activo");
  Lista({310}, "Click_Command_Mapas_Descargar_DigitalChartWorld");
  Lista({311}, "Click_Command_Mapas_Descargar_DEM_Nima");
  Lista({332}, "Click_Command_Mapas_Descargar_DEM_HGT_100");
  Lista({314}, "Crea_Mapa_Vectorial");
  Lista({316}, "Abre_Mapa_Formatos");
  Lista({317}, "Une_Mapas");
  Lista({318}, "Click_Command_Mapas_Editar_Vectorial");
  Lista({321}, "Click_Command_Mapas_Crear_Vectorial_conTracks");
  Lista({322}, "Click_Command_Mapas_GestorCapas_Vectorial");
  Lista({324}, "Click_Command_Mapas_ConvertirDir");
  Lista({325}, "Click_Command_Mapas_Abrir_TOP50");
  Lista({326}, "Click_Command_Mapas_Abrir_URL");
  Lista({334}, "Transparencia_Mapa_Activo");
  Lista({337}, "Proyeccion_Vista");
  Lista({338}, "Descarga_Mapas_Zona");
  Lista({339}, "Carpetas_Mapas");
  Lista({341}, "Servidor_Mapas_Zona");
  Lista({354}, "Propiedades_Mapa");
  Lista({356}, "Transparencia_Mapa_Cursor");
  Lista({359}, "Calibra_Mapa_Seleccionado");
  Lista({360}, "Click_Command_Popup_Mapas_Enviar_PDA");
  Lista({362}, "Click_Command_Popup_Mapas_Editar");
  Lista({363}, "Click_Command_Popup_Mapas_Guardar_Como");
  Lista({364}, "Click_Command_Popup_Mapas_GestorCapas");
  Lista({365}, "Click_Command_Popup_Mapas_MoverCalibracion");
  Lista({366}, "Nueva_Capa");
  Lista({369}, "Borra_Capa");
  Lista({372}, "Activa_Capa");
  Lista({374}, "Guarda_Elemento");
  // Waypoints.
  Lista({401}, "Ver_Todas_Balizas");
  Lista({402}, "Abre_Waypoints");
  Lista({403}, "Cierra_Waypoints");
  Lista({404}, "Imprime_Waypoints");
  Lista({405}, "Lista_Waypoints");
  Lista({406, 407}, "Guarda_Waypoints");
  Lista({408}, "Nuevo_Waypoint");
  Lista({409}, "Click_Command_Waypoints_DescargarWEB");
  Lista({410}, "Click_Command_Waypoints_Send_PDA");
  Lista({411}, "Waypoints_Fotos");
  Lista({415}, "Importa_Waypoints");
  Lista({450}, "Waypoint_En_Cursor");
  Lista({457}, "Proyecta_Waypoint");
  // File.
  Lista({501}, "Opciones");
  Lista({503}, "Cierra_Objetos");
  Lista({504}, "MenuArchivoImprimirClick");
  Lista({505}, "Exporta_Pagina_Web");
  Lista({506}, "Salir");
  Lista({507}, "Click_Command_Archivo_Salir_Apagar");
  Rango(510, 519, "Abre_Reciente");
  Lista({550}, "Abre_Imagen_Relieve");
  Lista({551}, "Click_Command_Archivo_DovEdar");
  Lista({552}, "Restaura_Aplicacion");
  Lista({554}, "Abre_Fotos");
  Lista({555}, "Abre_Script");
  Lista({556}, "Pagina_Web");
  Lista({557}, "Editor_Script");
  // Reliefs.
  Lista({601}, "Abre_Relieves");
  Lista({602}, "Lista_Relieves");
  Lista({603}, "Guardar1Click");
  Lista({604}, "GuardarComo1Click");
  Lista({605}, "CerrarRelieve1Click");
  Lista({606}, "EditarelRelieve1Click");
  Lista({607}, "Regenerar1Click");
  Lista({608}, "Click_Command_Mapa3D_Importar");
  Lista({609}, "Click_Command_Mapa3D_MPV_a_3DR");
  Lista({610}, "Click_Command_Mapa3D_3DR_a_DEM");
  Lista({611}, "Exporta_Relieve");
  Lista({651}, "Abre_Mapa_Indice_Cursor");
  Lista({655}, "Opciones_Vista");
  // Tracks.
  Lista({701}, "Abre_Tracks");
  Lista({702}, "Lista_Tracks");
  Lista({703}, "Graficas");
  Lista({704}, "Abre_Libro_Vuelo");
  Lista({705}, "Libro_Vuelo_Servidor");
  Lista({706}, "Play");
  Lista({707}, "Pausa");
  Lista({708}, "Stop");
  Lista({709}, "MenuVuelosCerrarClick");
  Lista({711, 772}, "Click_Command_Vuelos_ColorVariable");
  Lista({713}, "Click_Command_Vuelos_GuardarTodos");
  Lista({714}, "Click_Command_Vuelos_Rew");
  Lista({715}, "Click_Command_Vuelos_FF");
  Lista({716}, "Click_Command_Vuelos_Rew_Previous");
  Lista({717}, "Click_Command_Vuelos_FF_Next");
  Lista({718}, "MenuVuelosLibroCambioClick");
  Lista({719}, "MenuLibroCrearClick");
  Lista({720}, "MenuVuelosCrearTrackClick");
  Lista({721}, "MenuVuelosSimularClick");
  Lista({722}, "Click_Command_Vuelos_Importar");
  Lista({724}, "Click_Command_Vuelos_Polar_Crear");
  Lista({725}, "Click_Command_Vuelos_Polar_Editar");
  Lista({729}, "Une_Tracks");
  Lista({751}, "Propiedades_Track_Editado");
  Lista({755}, "Graficas_Track_Cursor");
  Lista({760}, "Edita_Punto_Cursor");
  Lista({761}, "Play_Desde_Cursor");
  Lista({762}, "Edita_Track");
  Lista({763}, "Propiedades_Track");
  Lista({764}, "PopupVuelosSendServerClick");
  Lista({766}, "PopupVuelosOptimizarClick");
  Lista({770}, "Click_Command_Popup_Vuelos_EnviarTracksPriv");
  Lista({771}, "PopupVueloEnviarTermicasWPTClick");
  Lista({765}, "Comanda_Track_A_PDA");
  Lista({767}, "Propiedades_Tramo");
  Lista({773}, "PupupModifEliminarPuntoClick");
  Lista({774}, "InicioSubtrackAqui1Click");
  Lista({775}, "FinalSubtrackAqui1Click");
  Lista({777}, "EliminarSubtrack1Click");
  Lista({779}, "GraficaSubtrackClick");
  Lista({776}, "Divide_Tracks");
  Lista({778}, "Guarda_Subtrack");
  Lista({784}, "Lista_Puntos");
  Lista({787}, "Lista_Tramos");
  Lista({794}, "Pagina_Track");
  // Routes.
  Lista({801}, "Abre_Ruta");
  Lista({802}, "Lista_Rutas");
  Lista({803}, "NuevaRutaClick");
  Lista({850}, "PopupEditRutaClick");
  Lista({852}, "PopupRutaCerrarClick");
  Lista({854}, "Recalcula_Ruta");
  Lista({856}, "Click_Command_Popup_Rutas_Insertar_WPT");
  Lista({859}, "PopupRutasEnviarPDAClick");
  Lista({863}, "RutaTracksPantallaClick");
  Lista({864}, "RutaTracksLibroClick");
  Lista({865}, "Click_Command_Popup_Rutas_Graficas");
  Lista({868}, "Click_Command_Popup_Rutas_Empezar_Nueva_Aqui");
  Lista({862}, "PopupRutaCrearCompeClick");
  // Workspaces.
  Lista({901}, "Abre_Workspace");
  Lista({902}, "Guarda_Workspace");
  // The GPS.
  Lista({1001}, "Recibe_Tracks_GPS");
  Lista({1002}, "Recibe_Waypoints_GPS");
  Lista({1003}, "Recibe_Rutas_GPS");
  Lista({1006}, "MenuCommEnviarRutaClick");
  Lista({1011}, "MenuApagarClick");
  Lista({1012}, "PonerEnHoraClick");
  Lista({1013}, "MenuCommConfigClick");
  Lista({1014}, "Click_Command_Comm_Enviar_Tracks");
  Lista({1015}, "MenuBorrarTrackClick");
  Lista({1016}, "Click_Command_Comm_Borrar_Waypoints");
  Lista({1017}, "Click_Command_Comm_Borrar_Rutas");
  Lista({1018}, "MenuIntroducirNombreGPSClick");
  Lista({1007}, "Click_Command_Comm_Bajar_Almanak");
  Lista({1008}, "Click_Command_Comm_Enviar_Almanak");
  Lista({1009}, "Click_Command_Comm_Enviar_Fecha");
  Lista({1010}, "MenuCommPreguntarVersionClick");
  Lista({1019}, "Click_Command_Comm_Dowload_VetraPocket");
  Lista({1020}, "Panel_Control_GPS");
  // Competition.
  Lista({1101}, "MenuCompeAbrirMangaClick");
  Lista({1102, 1104, 1105, 1106, 1107, 1108, 1109, 1110, 1111, 1123, 1124, 1125}, "Competicion_Vacio");
  Lista({1103}, "MenuCompeCrearNuevaMangaClick");
  Lista({1112}, "Click_Command_Competicion_Arrancar_RACE");
  // Logbook.
  Lista({1201, 1202, 1204, 1207, 1208, 1209, 1210}, "Comando_Libro_Vuelos");
  Lista({1203}, "Cierra_Libro_Vuelo");
  Lista({1250}, "Vuelo_Libro_Seleccionado");
  Lista({1252}, "Edita_Vuelo_Libro");
  // Help.
  Lista({1501}, "MenuAyudaIndexWEB_PilotoClick");
  Lista({1502}, "MenuAyudaIndexWEB_CompeClick");
  Lista({1503}, "Opciones_Pagina");
  Lista({1506}, "Opciones_Pagina_2");
  Lista({1504}, "Acercadem1Click");
  Lista({1505}, "Click_Command_Ayuda_Integrada");
  Lista({1507}, "Ayuda_Indice");
  // Editing.
  Lista({1601}, "Cancela_Edicion");
  Lista({1602}, "Altura_Relieve");
  Lista({1603}, "Linea_Arista");
  Lista({1604}, "Linea_Rio");
  Lista({1605, 1807}, "Nueva_Zona");
  Lista({1606}, "Nueva_Linea");
  Lista({1607}, "Borra_Linea_Relieve");
  Lista({1609}, "Comando_Elemento_Editado");
  Lista({1610}, "Propiedades_Linea");
  Lista({1611}, "Edita_Punto");
  Lista({1614}, "Conmuta_Iman_Polilineas");
  Lista({1615}, "Conmuta_Edicion_Track");
  Rango(1619, 1628, "Comando_Edicion_Polilinea");
  Lista({1630}, "Click_Command_EditPol_Edit_Altimetria_Linea");
  Lista({1629}, "Conmuta_Submodo_Vertices");
  Lista({1631}, "Modifica_DEM");
  Lista({1637}, "Nuevo_Punto_Linea");
  Lista({1638}, "Comando_Cursor");
  Lista({1644}, "Propiedades_Capa_Linea");
  Lista({1647}, "Conmuta_Edicion_Mapa");
  Lista({1648}, "Selecciona_Waypoint");
  Rango(1701, 1703, "Comando_Editor_Rutas");
  Lista({1801}, "MenuZonaAbrirClick");
  Lista({1802}, "MenuZonaCerrarClick");
  Lista({1806}, "PopupZonasEditClick");
  Lista({1808}, "MenuZonaJuntarClick");
  Lista({1803}, "MenuZonaGuardarClick");
  Lista({1804}, "MenuZonaGuardarComoClick");
  Lista({1805}, "MenuZonaCrearNuevaClick");
  Lista({1809}, "MenuZonaEscalaClick");
  Lista({2214}, "Waypoint_Altura");
  Lista({2216}, "Selecciona_Track_Cursor");
  Lista({2217}, "Roadbook");
  // Photos.
  Lista({2301}, "Fotos_Carpeta");
  Lista({2302}, "Lista_Fotos");
  Lista({2303}, "Asistente_Fotos");
  Lista({2304}, "Refresca_Fotos");
  Lista({2357}, "Fotos_Tracks");
  // Empty handlers, and ids with none.
  Lista({139, 243, 244, 248, 249, 254, 256, 257, 264, 283, 336, 352, 418, 553, 558, 559, 783, 1126, 1127, 1645},
        "Vacio");
  Lista({508, 872, 1639, -1}, "");
  Rango(1113, 1122, "");
}

bool TEjecutorComandas::Pon_Manejador(int id, TManejador manejador) {
  auto it = tabla_.find(id);
  if (it == tabla_.end()) return false;
  it->second.Manejador = std::move(manejador);
  return true;
}

bool TEjecutorComandas::Pon_Manejador(std::initializer_list<int> ids, const TManejador& manejador) {
  bool todos = true;
  for (int id : ids) todos = Pon_Manejador(id, manejador) && todos;
  return todos;
}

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
  std::sort(ids.begin(), ids.end());
  return ids;
}

TElementoGPS* TEjecutorComandas::Ejecutar(int id, const char* texto, bool en_cursor) {
  const TPeticionComanda p{id, texto, en_cursor};
  auto it = tabla_.find(id);
  if (it != tabla_.end()) {
    if (!it->second.Manejador) return nullptr;
    TElementoGPS* r = it->second.Manejador(p);
    return id == 314 || id == 554 ? r : nullptr;
  }
  if (Visor && Visor(p) && Refresca_Estados) Refresca_Estados();
  return nullptr;
}
