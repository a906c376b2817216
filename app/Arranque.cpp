#include "Arranque.h"

#include <string_view>

#include "Animador.h"
#include "Campos.h"
#include <QApplication>
#include <QPointer>
#include <QKeyEvent>

#include "Cjtos_comandas.h"
#include "Credenciales_internet.h"
#include "Comandas.h"
#include "Estado_comandas.h"
#include "Teclas.h"
#include "Unit_form_principal.h"
#include "Unit_form_recursos.h"
#include "Unit_form_seleccion_campos.h"
#include "Dialogo_fichero.h"
#include "Unit_frame_lista_elementos.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_graficas.h"
#include "Unit_frame_graficas_inferior.h"
#include "Unit_form_edit_punttrack.h"
#include "Unit_form_messagebox_check.h"
#include "Unit_form_menus_principal.h"
#include "Color_ig.h"
#include "Color_variable.h"
#include "Config_gps.h"
#include "Cjto_polilineas.h"
#include "Cjtos_elementos.h"
#include "Config_puertos.h"
#include "Conversiones.h"
#include "Datos_olc.h"
#include "Datums.h"
#include "Dibujo_dxf.h"
#include "Dibujo_shp.h"
#include "Enviador_posiciones_mlp.h"
#include "Dem_indice.h"
#include "Garmin_enlace.h"
#include "Fichero_igc.h"
#include "Firma_igc.h"
#include "Descarga_mapa_plugin.h"
#include "Icono_mapa_dib.h"
#include "Unit_form_esperar_url.h"
#include "Unit_form_descargamapasinternet.h"
#include "Servicios_descarga_dem.h"
#include "Idioma_gps.h"
#include "Indice_mapas.h"
#include "Lectores_imagen.h"
#include "Lista_protocolos.h"
#include "Mapa_vectorial_base.h"
#include "Mapa_vectorial_fast.h"
#include "Crea_mapa_vectorial.h"
#include "Mapa_vectorial.h"
#include "Mapa_satelites.h"
#include "Movingmap.h"
#include "Mapas_dll.h"
#include "Balizas_plugin.h"
#include "Nombres_igc.h"
#include "Optimizacion_olc.h"
#include "Polar.h"
#include "Protocolo_brauniger.h"
#include "Panel_digifly.h"
#include "Panel_graviter.h"
#include "Protocolo_galileo.h"
#include "Protocolo_global.h"
#include "Protocolo_graviter.h"
#include "Protocolo_log_it.h"
#include "Protocolo_magellan.h"
#include "Protocolo_mlr.h"
#include "Protocolo_mlr_nmea.h"
#include "Protocolo_nmea.h"
#include "Protocolo_silva.h"
#include "Protocolo_top.h"
#include "Protocolo_sirf.h"
#include "Protocolo_suunto.h"
#include "Protocolo_aprs.h"
#include "Protocolo_vtr.h"
#include "Protocolos.h"
#include "Simulador.h"
#include "Proyecciones.h"
#include "Punt_grados.h"
#include "Registra.h"
#include "Internet_qor.h"
#include "Libro_de_vuelo.h"
#include "Despegues.h"
#include "Estadisticas_libro.h"
#include <QDate>
#include <QLocale>
#include "Visor_senderix_servicios.h"
#include "Vol_gps_formatos.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Servicios_flota_visor.h"
#include "Shapes_dbf.h"
#include "Termica.h"
#include "Thread_tiempo_real.h"
#include "Unit_form_controlpanel_difigly.h"
#include "Unit_form_esperar_gps.h"
#include "Unit_form_vista_satelites.h"
#include "Unit_frame_esperar_gps.h"
#include "Unit_frame_lista_moviles.h"
#include "Unit_form_opciones.h"
#include "Unit_frame_opciones_comm.h"
#include "Unit_frame_opciones_defecto.h"
#include "Unit_frame_opciones_fotos.h"
#include "Unit_frame_opciones_video.h"
#include "Unit_frame_opciones_generales.h"
#include "Unit_frame_opciones_graficas.h"
#include "Unit_frame_opciones_movingmap.h"
#include "Unit_frame_opciones_relieves.h"
#include "Unit_frame_opciones3d_comun.h"
#include "Unit_frame_opciones_teclas.h"
#include "Unit_frame_opciones_tracks.h"
#include "Unit_frame_opciones_waypoints.h"
#include "Unit_frame_opciones_vis_nocturna.h"
#include "Unit_frame_opciones_carpetas.h"
#include "Unit_frame_opciones_coords.h"
#include "Unit_frame_opciones_internacional.h"
#include "Unit_frame_opciones_navegacion_onroad.h"
#include "Unit_frame_opciones_mapa.h"
#include "Proceso_lento.h"
#include "Unit_form_esperar_proceso.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_ventanas.h"
#include "Vol_gps.h"
#include "Vol_gps_plugin.h"
#include "Visor_senderix.h"
#include "Xml_qor.h"
#include "Zona_mapa.h"
#include "Indice_geocodes.h"
#include "Unit_frame_geocodes.h"

namespace {

DString Texto_Idioma(const char* seccion, int linea) {
  const TIdiomaSeccion* s = Idioma_Def_GPS.Busca_Seccion(seccion ? seccion : "");
  return DString(s ? s->Texto(linea) : "");
}

void Textos_Campo(int campo, DString& nombre, DString& unidad) {
  Nombre_Campo(campo, nombre);
  unidad.Asigna_Texto(Nombre_Unidad_Campo(campo));
}

// An IGC file's G record signs every byte before its first G line.
bool Verifica_Firma(const TVolGPS& track, const DString& registro_g) {
  const std::string_view igc(track.IGC_Original.Texto(), track.IGC_Original.Longitud());
  if (igc.empty()) return false;
  size_t fin = igc.rfind('G', 0) == 0 ? 0 : std::string_view::npos;
  for (size_t p = igc.find('\n'); fin == std::string_view::npos && p != std::string_view::npos;
       p = igc.find('\n', p + 1))
    if (p + 1 < igc.size() && igc[p + 1] == 'G') fin = p + 1;
  if (fin == std::string_view::npos) return false;
  TFirmaVetraIGC firma;
  return firma.Comprueba(igc.data(), int(fin), registro_g.Texto());
}

// The protocol names as the list holds them, kept for the port records'
// plain look-ups.
std::vector<std::string>& Nombres_Protocolos() {
  static std::vector<std::string> nombres;
  return nombres;
}

int Indice_Protocolo(const char* nombre) { return Lista_Protocolos().Busca_Nombre(nombre); }

const char* Nombre_Protocolo(int indice) {
  const auto& n = Nombres_Protocolos();
  return indice >= 0 && size_t(indice) < n.size() ? n[size_t(indice)].c_str() : nullptr;
}

}  // namespace

void Arranque_Paleta() {
  if (config) Lee_Paleta_Colores(config->Basic_Colors.Copia().Texto());
}

bool Arranque_Idioma(DString& error) {
  const int idioma = config ? config->num_idioma.Valor() : 0;
  const bool ok = Idioma_Def_GPS.Pon_Idioma(idioma, error);
  Pon_Texto_Idioma_Geo(Texto_Idioma);
  TEstadoXML::Pon_Textos_Error(Idioma_DorodEDE.Texto(50), Idioma_DorodEDE.Texto(51));
  Instala_Textos_Campo(Textos_Campo);
  return ok;
}

bool Arranque_Datums(DString& error) {
  static bool leidos = false;
  if (leidos) return true;
  leidos = Lista_Datums.Lee_Ficheros(error);
  return leidos;
}

void Arranque_Proyecciones() {
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  Lista_Proyecciones.Llena();
  if (!Colores_Hipsometricos.Carga()) Traza("Start-up: default hypsometric colours");
}

void Arranque_Protocolos() {
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  Registra_Protocolos_NMEA();
  Registra_Protocolo_Silva();
  Registra_Protocolo_Garmin();
  Registra_Protocolo_Brauniger();
  Registra_Protocolo_Magellan();
  Registra_Protocolos_MLR_Nmea();
  Registra_Protocolo_MLR();
  Registra_Protocolos_Log_It();
  Registra_Protocolos_Galileo(Lee_IGC_Texto);
  Registra_Protocolo_Graviter();
  Registra_Protocolo_Global();
  Registra_Protocolos_Aircotec();
  Registra_Protocolos_Sirf();
  Registra_Protocolos_Suunto();
  Registra_Protocolos_APRS();
  Registra_Protocolo_VTR();
  // The friends service posts the user's mobile state as the moving map writes it.
  Pon_Texto_Estado_Web([](TMovil* movil, DString& texto) {
    if (auto* m = dynamic_cast<TDatosMovilMovingMap*>(movil)) m->Escribe_Descripcion(texto);
  });
  // The Digifly panel's parameters and dialog live above the protocols.
  Pon_Rellena_Panel_Graviter(Rellena_Panel_Digifly);
  Pon_Editor_Panel_Graviter(Edita_Panel_Digifly);
  TListaProtocolos& lista = Lista_Protocolos();
  lista.Rellena();
  auto& nombres = Nombres_Protocolos();
  nombres.clear();
  for (int i = 0; i < lista.Num_Elems(); ++i) nombres.emplace_back(lista.Elem(i).Nombre().Texto());
  Pon_Lista_Protocolos(Indice_Protocolo, Nombre_Protocolo);
  // A slot's protocol comes from the program's port list (the one the link
  // dialogs edit, under its lock), not from a second reading of gps.ini.
  Pon_Lector_Protocolo_Puerto([](int puerto, int& numero, DString& nombre) {
    if (!config || !config->Puertos.Existe(puerto)) return false;
    try {
      const TConfigPuerto p = config->Puertos.Get_Puerto(puerto);
      numero = p.Indice_Protocolo;
      nombre = p.Nombre_Protocolo;
      return true;
    } catch (const TXErrorVectoresDG&) {
      // Removed by the link's thread in between.
      return false;
    }
  });
  // The fleet's live links read each slot's protocol on a thread of their own.
  Instala_Enlace_Tiempo_Real();
  Instala_Envios_Posiciones();
  // The live-tracking sender the moving map makes on its first batch.
  Instala_Enviador_Posiciones_MLP();
  // Replayed tracks feed their positions to the device on port 0.
  TAnimador::Pon_Envio_Posiciones(
      [](const TVecDatosGPSActual& lista, DString& error, bool opcion) {
        return Protocolos().Encola_Envio(lista, error, opcion);
      });
  // So does the 3D simulator, which ignores the answer.
  simulador::Pon_Envio_Posiciones([](const TVecDatosGPSActual& lista, bool opcion) {
    DString texto;
    Protocolos().Encola_Envio(lista, texto, opcion);
  });
}

namespace {

// The satellites window draws the moving map's sky view.
class TDibujoMapaSatelites : public TDibujoSatelites {
 public:
  void Actualiza(const char* texto, bool fix, bool enlace) override { mapa_.Lee_Sentencias(texto, fix, enlace); }
  void Pinta(IDC& dc, const TRectIG& rect) override { mapa_.Pinta(dc, rect); }

 private:
  TMapaSatelites mapa_;
};

}  // namespace

void Arranque_Transferencias(QWidget* principal, const TWindowQOR* ventana, plat::Handle handle) {
  Pon_Fabrica_Dibujo_Satelites([] { return std::make_unique<TDibujoMapaSatelites>(); });
  Instala_Dialogos_Dispositivos(principal);
  Protocolos().Pon_Destino(ventana);
  TFrame_Esperar_GPS::Pon_Ventana_Principal(handle);
  TFormFlotante::Pon_Ventana_Principal(handle);
  Instala_Credenciales_Internet(principal);
  // The map catalogue fetches under the wait window and loads its icons as pictures.
  Instala_Descarga_Con_Espera(principal);
  Pon_Carga_Icono_Mapa(&Carga_Icono_Mapa_Dib);
  // The map downloader obtains entries through their download plug-ins.
  Instala_Descarga_Mapa_PlugIn();
}

void Arranque_Esperas(bool instala) {
  if (instala) Instala_Ventana_Proceso_Lento();
  else proceso_lento::Pon_Fabrica_Ventana(nullptr);
}

void Arranque_Comandas() { Carga_Cjtos_Comandas_Inicio(); }

// The field chooser draws the field icons of the resources; the element
// tables save their web pages through the program's file dialog.
void Arranque_Campos() {
  Pon_Imagenes_Campos(&TForm_Recursos::Global().ImageListCampos16);
  TFrame_Lista_Elementos::Pide_Fichero_Web = [](DString& fichero) {
    TStringNomFitx nombre(fichero);
    if (!Dialogo_Fichero(11, nombre, DIALOGO_GUARDAR, Idioma_Menu.Texto(51))) return false;
    fichero = nombre.Cadena;
    return true;
  };
}

void Instala_Servicios_3D() {
  TServiciosComandas3D& s = Servicios_Comandas_3D();
  s.Texto_Comanda = Texto_Comanda;
  s.Es_Repetitiva = Es_Comanda_Repetitiva;
  s.Estado_Comun = [](int id, TVisor_Senderix* visor, TEstadoComanda3D& e) {
    const TEstadoComanda c = Calcula_Estado_Comanda(id, visor);
    e.Tipo = c.Tipo;
    e.Marcado = c.Marcado;
    e.Visible = c.Visible;
    e.Activo = c.Activo;
  };
  s.Botones = [] { return Cjto_Comandas(Cjto_Botones3D); };
  s.Teclas = [] { return Cjto_Comandas(Cjto_Teclas3D); };
  TFrame_3D::Icono_Comanda = [](int id, bool marcado) {
    return TForm_Recursos::Global().DavavIdedUZA2020.Icono(Icono_Comanda(id, marcado));
  };
  // The graph frame's tool buttons take the program's glyphs.
  Ganchos_Graficas().Glifo = [](int i) { return TForm_Recursos::Global().DavavIdedUZA2020.Icono(i); };
  // The graphs' subtrack analysis window, and field 66's route profile panel.
  Instala_Ganchos_Tramo_Graficas();
  Instala_Panel_Ruta();
  // The context menu shows the main key set's keys, as the main window's menus do.
  TFrame_3D::Atajo_Comanda = [](int id) {
    const TVectorComandas* teclas = Cjto_Comandas(Cjto_Teclas);
    const int tecla = teclas ? teclas->Tecla_Comanda(id) : 0;
    return tecla > 0 ? Secuencia_Tecla(tecla) : QKeySequence();
  };
  // The 3D view's notices that the user may switch off.
  TFrame_3D::Pregunta_Check = [](const char* texto, const char* titulo, unsigned flags, bool* mostrar) {
    return MessageBox_Check(texto, titulo, flags, mostrar);
  };
  // The keys as the main window reads them.
  TFrame_3D::Codigo_Tecla_Qt = [](QKeyEvent* k) {
    const int vk = TAForm_DorodEDE::Tecla_Virtual(k->key(), k->modifiers() & Qt::KeypadModifier);
    if (!vk) return 0;
    const Qt::KeyboardModifiers m = k->modifiers();
    return Codigo_Tecla(vk, m & Qt::ShiftModifier, m & Qt::ControlModifier, m & Qt::AltModifier);
  };
}

DString Arranque_Formatos_PlugIns() {
  static bool hecho = false;
  static DString error;
  if (hecho) return error;
  hecho = true;
  Registra_Formatos_GPS();
  vol_gps::Pon_Verificador_Firma(Verifica_Firma);
  // Opened tracks take the name of the known take-off site they start at.
  vol_gps::Pon_Buscador_Despegues([](const TPuntoCoord& c, DString& nombre, double& distancia) {
    return Basedatos_Despegues().Despegue_Cercano(c, nombre, &distancia);
  });
  // Downloaded tracks are named in the IGC convention.
  Registra_Nombres_IGC_Formato();
  // Contest claim files open as routes; tracks become routes through the
  // flight analysis.
  rutas::Registra_Lector_Ruta("OLC", olc::Lee_Ruta_OLC);
  vec_rutas::Pon_Conversor_Track_Ruta(
      [](TVolGPS& t, TRuta& r, int modo, int n, TMonitorProc* m) { return Calcula_Ruta_De_Track(t, r, modo, n, m); });
  // Tracks estimate their wind and ask polars through the moving map's services.
  navegacion::Instala_Ganchos_Track();
  // The flight sections find thermals through the navigation layer's maker.
  Instala_Termicas();
  TShapesDBFParser::Pon_Escritor_Icono(Guarda_Icono_Fichero);
  Registra_Lectores_Imagen();
  // The map index keeps elevation grids through the elevation library.
  Instala_Dems_Indice_Mapas();
  // Layer sets under a vector map reach its polylines; drawings open and
  // export as DXF without the drawing plug-in, which takes over when loaded.
  Instala_Mapas_Vectoriales();
  // Charts open ZNA and MPV files as zone maps.
  Instala_Zonas_Mapa();
  // Fast vector maps (MPVF); zone maps still open through the same creator.
  Instala_Mapas_Vectoriales_Fast();
  // MPV, DBX, OpenAir TXT, GML and shapefiles open as editable vector maps.
  Instala_Mapas_Vectoriales_Editables();
  // The moving map speaks the manoeuvres of on-road routes.
  movingmap::Instala_Sonidos_Carretera();
  Instala_Compactacion_Vectorial();
  Instala_Servicios_Vectoriales();
  Registra_Dibujo_DXF();
  Registra_Dibujo_SHP();
  Arranque_Capas_Globales();
  Lista_Mapas_PlugIn().Carga_PlugIns(error);
  Registra_PlugIns_Track();
  // Waypoint files, drawing exports and map calibrations of the loaded plug-ins.
  Registra_Servicios_PlugIns();
  Instala_PlugIns_Dialogo();
  if (!error.Es_Vacia()) Traza((std::string("Start-up: map plug-ins: ") + error.Texto()).c_str());
  return error;
}

void Arranque_Capas_Globales() {
  if (polilineas::Capas_Globales() == nullptr) polilineas::Pon_Capas_Globales(new TCapasPolilineas(nullptr));
}

void Fin_Capas_Globales() {
  TCapasPolilineas* capas = polilineas::Capas_Globales();
  polilineas::Pon_Capas_Globales(nullptr);
  delete capas;
}

void Arranque_Carpetas() {
  if (config) config->Resuelve_Carpetas();
}

void Arranque_Indice_Mapas(TIndiceMapas& indice, plat::Handle ventana, uint32_t mensaje) {
  // The frames of maps indexed now show as soon as the update ends.
  indice.Pon_Aviso_Fin(ventana, mensaje);
  DString error;
  if (!indice.Lanza_Actualizacion(false, false, error) && !error.Es_Vacia())
    Traza((std::string("Start-up: map index: ") + error.Texto()).c_str());
}

void Arranque_Visor(TVisor_Senderix* visor) {
  // The fleet's live threads ask the viewer data through the main thread.
  Instala_Servicios_Flota(visor);
  if (!visor) {
    conversiones::Pon_Cierre_Elemento(nullptr);
    TFrame_Lista_Moviles::Pon_Estado_Descargas(nullptr);
    TFrame_GeoCodes::Pon_Buscador(nullptr);
    return;
  }
  // The address search looks in the place-name indexes of the loaded vector maps.
  TFrame_GeoCodes::Pon_Buscador([visor](const TGeoCode& consulta, QWidget*, std::vector<TGeoCode>& lugares,
                                        int maximo, DString& mensaje) {
    return visor->Charts.Busca_Lugares(consulta, lugares, maximo, mensaje);
  });
  conversiones::Pon_Cierre_Elemento([visor](TElementoGPS& e) { visor->Cierra_Elemento(&e); });
  // The mobiles list shows the downloads of the fleet's third link.
  TFrame_Lista_Moviles::Pon_Estado_Descargas([visor] {
    TEstadoDescargas e;
    visor->Flota.Estado_Descargas(e.Visible, e.Maximo, e.Posicion, e.Texto);
    return e;
  });
}

void Arranque_Ganchos_Libro_Vuelos(plat::Handle principal, uint32_t mensaje) {
  Registra_Libro_Vuelos(
      [](TVolGPS& t, const DString& fichero, DString& error, bool) {
        return Libro_Vuelos().Abre_Track(fichero.Texto(), t, error, nullptr);
      },
      [](TVolGPS& t, DString& error, bool graba_indice, bool renumera) {
        int id = 0;
        return Libro_Vuelos().Guarda_Track(t, error, id, graba_indice, renumera);
      });
  vol_gps::Pon_Actualizador_Libro([](TVolGPS& t, int, const DString&) {
    DString error;
    int id = 0;
    if (Libro_Vuelos().Guarda_Track(t, error, id, true, true)) return true;
    Traza((std::string("Logbook: ") + error.Texto()).c_str());
    return false;
  });
  visor_senderix::Pon_Lector_Libro_Vuelos([](const char* fichero, TVolGPS& t) {
    DString error;
    return Libro_Vuelos().Abre_Track(fichero, t, error, nullptr);
  });
  // Tracks of the track server through the program's web client.
  Pon_Descargador_Track([](const char* url, const char* destino, const char*, DString& error) {
    TInternetQOR red;
    return red.Descarga(url, destino, error);
  });
  TLibro_de_Vuelos::Pon_Aviso_Cambio(
      [principal, mensaje](int id) { plat::Post_Message(principal, mensaje, uint64_t(uint32_t(id))); });
  // The logbook's months in the system's language.
  estadisticas_libro::Pon_Nombre_Mes([](int mes, int anyo) {
    return DString(QLocale::system().toString(QDate(anyo, mes, 1), QStringLiteral("MMMM - yyyy")).left(100).toStdString().c_str());
  });
}

void Arranque_Libro_Vuelos() {
  if (!config) return;
  const DString nombre = config->Logbook_Name.Copia();
  if (nombre.Es_Vacia()) return;
  DString error;
  TLibro_de_Vuelos& libro = Libro_Vuelos();
  if (!libro.Abre(nombre.Texto(), error)) {
    Traza((std::string("Logbook: ") + error.Texto()).c_str());
    return;
  }
  DString linea;
  linea.Formatea("Logbook: %s opened, %d flights", libro.Fichero.Texto(), libro.Num_Vuelos());
  Traza(linea.Texto());
}

void Fin_Libro_Vuelos() { Libro_Vuelos().Cierra(); }

void Arranque_Opciones() {
  TFrame_Opciones_Generales::Registra();
  TFrame_Opciones_Defecto::Registra();
  TFrame_Opciones_Teclas::Registra();
  TFrame_Opciones_Waypoints::Registra();
  Registra_Paginas_Opciones_3D();
  TFrame_Opciones_Comm::Registra();
  TFrame_Opciones_Vis_Nocturna::Registra();
  Repinta_Frame_Graficas = [](TFrame_Graficas_2005* g) { g->Repintate(); };
  TFrame_Opciones_MovingMap::Registra();
  TFrame_Opciones_MovingMap_Track::Registra();
  TFrame_Opciones_MovingMap_TrackIcon::Registra();
  TFrame_Opciones_MovingMap_TrackLog::Registra();
  TFrame_Opciones_Tracks::Registra();
  TFrame_Opciones_Relieves::Registra();
  TFrame_Opciones_Graficas::Registra();
  TFrame_Opciones_Fotos::Registra();
  TFrame_Opciones_Video::Registra();
  TFrame_Opciones_Mapa::Registra();
  TFrame_Opciones_Carpetas_Mapas::Registra();
  TFrame_Opciones_Vista_2D::Registra();
  TFrame_Opciones_Cuadricula::Registra();
  TFrame_Opciones_Vista_3D::Registra();
  TFrame_Opciones_Coords::Registra();
  TFrame_Opciones_Carpetas::Registra();
  TFrame_Opciones_Navegacion::Registra();
  TFrame_Opciones_Navegacion_OnRoad::Registra();
  TFrame_Opciones_Internacional::Registra();
  TFrame_3D::Dialogo_Opciones = [](TFrame_3D& frame, TRegeneracion3D& regeneracion, TSimulador* simulador) {
    TForm_Opciones dialogo(&frame);
    dialogo.Ejecuta_3D(&frame, &regeneracion, simulador);
  };
  TFrame_3D::Dialogo_Simulador = [](QWidget* owner, TSimulador& simulador) {
    TForm_Opciones dialogo(owner);
    dialogo.Ejecuta_Simulador(&simulador);
  };
  TFrame_3D::Dialogo_Punto_Track = [](QWidget* owner, TVisor_Senderix* visor, TVolGPS& track, int punto) {
    return Edita_Punto_Track(owner, track, punto, visor);
  };
  TFrame_3D::Dialogo_Teclas = [](QWidget* owner, int indice) {
    TForm_Opciones dialogo(owner);
    uint8_t cambio = 0;
    dialogo.Ejecuta_Teclas(indice, &cambio, true);
    return cambio != 0;
  };
  TFrame_Lista_Moviles::Pon_Opciones_Track([] {
    TForm_Opciones dialogo(QApplication::activeWindow());
    dialogo.Ejecuta_Track_MovingMap();
  });
}

void Arranque_Descargas_Relieve(TAForm_DorodEDE* principal, plat::Handle handle) {
  Instala_Servicios_Descarga_Dem();
  if (!principal) return;
  // The window is made on first use and kept; the result names outlive any
  // run, also one that was cancelled and still ends on its worker.
  struct Estado {
    QPointer<TForm_DescargadorMapasInternet> forma;
    TStringNomFitx modal, fondo;
    // The window goes first: its worker may still write into the names.
    ~Estado() { delete forma.data(); }
  };
  auto estado = std::make_shared<Estado>();
  principal->Formulario_Descarga = [principal, handle, estado](int tipo, const TRectCoord& zona, double, bool sincrono,
                                                               std::string& fichero) {
    if (tipo < 2 || tipo > 4) {
      plat::Message_Box(Idioma_Mapas.Texto(32), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
      return false;
    }
    if (!estado->forma) estado->forma = new TForm_DescargadorMapasInternet(principal);
    if (!sincrono) return estado->forma->Descarga_En_Fondo(tipo, zona, &estado->fondo, handle);
    if (!estado->forma->Descarga_Modal(tipo, zona, &estado->modal)) return false;
    fichero = estado->modal.Texto();
    return true;
  };
}
