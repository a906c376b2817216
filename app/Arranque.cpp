#include "Arranque.h"

#include <string_view>

#include "Animador.h"
#include "Campos.h"
#include <QKeyEvent>

#include "Cjtos_comandas.h"
#include "Comandas.h"
#include "Estado_comandas.h"
#include "Teclas.h"
#include "Unit_form_principal.h"
#include "Unit_form_recursos.h"
#include "Unit_frame_3d.h"
#include "Unit_form_messagebox_check.h"
#include "Unit_form_menus_principal.h"
#include "Color_ig.h"
#include "Color_variable.h"
#include "Config_gps.h"
#include "Config_puertos.h"
#include "Conversiones.h"
#include "Datums.h"
#include "Dem_indice.h"
#include "Garmin_enlace.h"
#include "Fichero_igc.h"
#include "Firma_igc.h"
#include "Idioma_gps.h"
#include "Indice_mapas.h"
#include "Lectores_imagen.h"
#include "Lista_protocolos.h"
#include "Mapa_satelites.h"
#include "Mapas_dll.h"
#include "Balizas_plugin.h"
#include "Nombres_igc.h"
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
#include "Protocolos.h"
#include "Simulador.h"
#include "Proyecciones.h"
#include "Punt_grados.h"
#include "Registra.h"
#include "Registro_formatos.h"
#include "Servicios_flota_visor.h"
#include "Shapes_dbf.h"
#include "Termica.h"
#include "Thread_tiempo_real.h"
#include "Unit_form_controlpanel_difigly.h"
#include "Unit_form_esperar_gps.h"
#include "Unit_form_vista_satelites.h"
#include "Unit_frame_esperar_gps.h"
#include "Unit_frame_lista_moviles.h"
#include "Unit_frame_ventanas.h"
#include "Vol_gps.h"
#include "Vol_gps_plugin.h"
#include "Visor_senderix.h"
#include "Xml_qor.h"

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
}

void Arranque_Comandas() { Carga_Cjtos_Comandas_Inicio(); }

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
  // Downloaded tracks are named in the IGC convention.
  Registra_Nombres_IGC_Formato();
  // Tracks estimate their wind and ask polars through the moving map's services.
  navegacion::Instala_Ganchos_Track();
  // The flight sections find thermals through the navigation layer's maker.
  Instala_Termicas();
  TShapesDBFParser::Pon_Escritor_Icono(Guarda_Icono_Fichero);
  Registra_Lectores_Imagen();
  // The map index keeps elevation grids through the elevation library.
  Instala_Dems_Indice_Mapas();
  Lista_Mapas_PlugIn().Carga_PlugIns(error);
  Registra_PlugIns_Track();
  // Waypoint files, drawing exports and map calibrations of the loaded plug-ins.
  Registra_Servicios_PlugIns();
  Instala_PlugIns_Dialogo();
  if (!error.Es_Vacia()) Traza((std::string("Start-up: map plug-ins: ") + error.Texto()).c_str());
  return error;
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
    return;
  }
  conversiones::Pon_Cierre_Elemento([visor](TElementoGPS& e) { visor->Cierra_Elemento(&e); });
  // The mobiles list shows the downloads of the fleet's third link.
  TFrame_Lista_Moviles::Pon_Estado_Descargas([visor] {
    TEstadoDescargas e;
    visor->Flota.Estado_Descargas(e.Visible, e.Maximo, e.Posicion, e.Texto);
    return e;
  });
}
