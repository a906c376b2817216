/*
 * Turns three menu commands into map searches for the main window: the server page of the visible
 * area, the download by catalogue text and the local files near a clicked point. The commands fall
 * back on each other: the nearby search goes to the download command with an empty text, and that
 * one opens the server page. Instala_Comandas_Servidor_Mapas ties them to their command numbers.
 */
#include "Servidor_mapas_principal.h"

#include <QIcon>

#include <charconv>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Dstring.h"
#include "Ejecutor_comandas.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Noticias_principal.h"
#include "Plat_dialogs.h"
#include "Protocolo_vtr.h"
#include "Punt_coords.h"
#include "Rect_coord.h"
#include "Unit_form_buscar_prox.h"
#include "Unit_form_principal.h"
#include "Unit_form_recursos.h"
#include "Unit_frame_2d.h"
#include "Version_programa.h"

namespace {

// Six decimals with a decimal point, whatever the user's locale.
std::string Grados_URL(double grados) {
  char b[64];
  const auto r = std::to_chars(b, b + sizeof b, grados, std::chars_format::fixed, 6);
  return std::string(b, r.ptr);
}

// A setting of [Internet] sent as the server gets it, encoded for the query.
std::string Valor_Internet(const char* clave) {
  DString valor;
  // Without a configuration or the key the value is empty, and the parameter stays in the address
  // with nothing after "=".
  if (!config || !config->Lee_Valor(valor, "Internet", clave)) return "";
  // Trimmed before encoding, as encoded blanks would become part of the value.
  valor.Quita_Blancos();
  return Codifica_Valor_URL(valor.Texto());
}

// The visible area, or the box that says there is none.
bool Zona_Visible(TAForm_DorodEDE& w, TRectCoord& zona) {
  // A window without a viewer gets the same box as one without a visible area.
  if (w.Visor() && w.Visor()->Get_Zona_Visible(zona)) return true;
  plat::Message_Box(Idioma_DorodEDE.Texto(68), Idioma_DorodEDE.Texto(1), plat::MB_OK);
  return false;
}

}  // namespace

std::string URL_Servidor_Mapas(const std::string& servidor, const TRectCoord& zona) {
  double lon1, lat1, lon2, lat2;
  // Longitude comes before latitude here, while the address puts latitude first.
  zona.Limites_Grados(lon1, lat1, lon2, lat2);
  return servidor + "/mapserver/index.php?lang=" + std::to_string(config ? config->num_idioma.Valor() : 1) +
         "&vetra=1&lat1=" + Grados_URL(lat1) + "&lon1=" + Grados_URL(lon1) + "&lat2=" + Grados_URL(lat2) +
         "&lon2=" + Grados_URL(lon2) + "&sxprod=" + std::to_string(Edicion_Compilada) +
         "&instid=" + Valor_Internet("Installation_Id") + "&versionexe=" + std::to_string(Obten_Version_Programa()) +
         "&publ=" + Valor_Internet("Distribution_Code");
}

void Comanda_Pagina_Servidor_Mapas(TAForm_DorodEDE& w) {
  TRectCoord zona;
  if (!Zona_Visible(w, zona)) return;
  const std::string servidor = URL_Servicio(Servidor_Aplicacion());
  if (servidor.empty()) {
    Aviso_Servicio_No_Configurado("Servidor_Aplicacion");
    return;
  }
  Abre_Pagina_Servicio(w, URL_Servidor_Mapas(servidor, zona), true);
}

void Comanda_Descarga_Mapa_Zona(TAForm_DorodEDE& w, const char* texto) {
  if (!texto || !*texto) {
    Comanda_Pagina_Servidor_Mapas(w);
    return;
  }
  TRectCoord zona;
  // The area only serves as a condition here; the downloader receives just the text.
  if (!Zona_Visible(w, zona)) return;
  w.Descarga_Mapa_Zona(texto);
}

void Comanda_Mapas_Cercanos(TAForm_DorodEDE& w) {
  TDatos_DorodEDEwin* v = w.Visor();
  if (!v) return;
  TPuntoCoord punto;
  // The point must be converted and valid before it is used; without a georeference the command
  // ends silently.
  if (v->Sin_Referencia() || !v->Contexto.Pixel_a_Coord(v->Posicion_Menu, punto) || !punto.Es_Valida()) return;
  std::vector<std::string> ficheros;
  bool internet = false;
  bool ok;
  // When set, this callback replaces the dialog and fills the same outputs.
  if (w.OnBuscaProximos) {
    ok = w.OnBuscaProximos(punto, ficheros, internet);
  } else {
    TForm_Buscar_Prox form(&w);
    ok = form.Ejecuta(v, punto, ficheros, internet);
  }
  // A search that was not accepted opens no files, but its internet flag still counts below.
  if (!ok) ficheros.clear();
  for (const std::string& f : ficheros) w.Abre_Fichero(f.c_str(), true);
  // The empty text leads to the server page.
  if (ficheros.empty() && internet) Comanda_Descarga_Mapa_Zona(w, "");
}

void Instala_Comandas_Servidor_Mapas(TAForm_DorodEDE& w) {
  using P = const TPeticionComanda&;
  // The handlers below keep a reference to the window, so it must outlive them.
  TEjecutorComandas& e = w.Ejecutor();
  // The search's rows show the program's element images.
  TForm_Buscar_Prox::Imagen_Elemento = [](int i) { return TForm_Recursos::Global().ImageListElementos.Icono(i); };
  e.Pon_Manejador(341, [&w](P) -> TElementoGPS* {
    Comanda_Pagina_Servidor_Mapas(w);
    return nullptr;
  });
  e.Pon_Manejador(338, [&w](P p) -> TElementoGPS* {
    Comanda_Descarga_Mapa_Zona(w, p.Parametro());
    return nullptr;
  });
  e.Pon_Manejador({152, 153, 154, 155, 156}, [&w](P) -> TElementoGPS* {
    Comanda_Mapas_Cercanos(w);
    return nullptr;
  });
}
