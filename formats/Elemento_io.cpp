/*
 * Puts dialogs, messages and the slow-task runner around an element's own read and write. A save
 * goes from Guarda, or from Guarda_Como after Pide_Nombre_Guardar, to Guarda_En_Fichero; a load
 * goes from Abre_Con_Dialogo to Abre_Fichero and Lee_Fichero. Both end in Ejecuta, which pauses
 * painting while Tarea_Guardar or Tarea_Leer runs. The CSV table is the exception: Guarda_CSV
 * writes it directly on the calling thread. A false result with an empty error text means that
 * there is nothing to show, as after a refusal. The export projection and datum are globals, so a
 * choice made for one export stays for the next.
 */
#include "Elemento_io.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Campos.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Dialogo_fichero.h"
#include "Elemento_gps.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Monitor_proc.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Proyeccion.h"
#include "Punt_coords.h"
#include "Temporales.h"
#include "Valor_campo.h"
#include "Vol_gps.h"

namespace {

// Guarda_CSV recognises a position in two ways: in a track by the field id 24, in other elements
// by a field whose magnitude is 18.
constexpr int kCampo_Posicion = 24;
constexpr int kMagnitud_Posicion = 18;

bool Empieza_Por(const char* texto, const char* prefijo) {
  return texto && std::strncmp(texto, prefijo, std::strlen(prefijo)) == 0;
}

DString Caption() { return Idioma_DorodEDE.Texto(1); }

// The answer a box that could not be shown gives: never one that goes on to
// write or discard something unasked.
int Respuesta_Suprimida(unsigned flags) {
  // The low four bits of a message box's flags hold its button set; the icon bits above them must
  // be masked off before the comparison.
  switch (flags & 0xF) {
    case plat::MB_OKCANCEL:
    case plat::MB_YESNOCANCEL:
    case plat::MB_RETRYCANCEL: return plat::IDCANCEL;
    case plat::MB_YESNO: return plat::IDNO;
    case plat::MB_ABORTRETRYIGNORE: return plat::IDABORT;
  }
  return plat::IDOK;
}

// The slow tasks: a save or a read of one element.
struct TTareaElemento {
  TElementoGPS* Elemento;
  std::string Fichero;
};

bool Tarea_Guardar(void* dato, DString& error, TMonitorProc* monitor) {
  auto* t = static_cast<TTareaElemento*>(dato);
  return t->Elemento->Gravate_Como(t->Fichero.c_str(), error, monitor);
}

bool Tarea_Leer(void* dato, DString& error, TMonitorProc* monitor) {
  auto* t = static_cast<TTareaElemento*>(dato);
  try {
    if (!Empieza_Por(t->Fichero.c_str(), "http://"))
      return t->Elemento->Abre(t->Fichero.c_str(), error, monitor);
    const DString local = Nombre_Local_URL(t->Fichero.c_str());
    if (local.Es_Vacia()) {
      error = DString("No file name in the address ").Anade_Texto(t->Fichero.c_str());
      return false;
    }
    const TStringNomFitx temporal = Gestor_Temporales.Temporal_Con_Nombre(local.Texto());
    TInternetQOR internet;
    if (!internet.Descarga(t->Fichero.c_str(), temporal.Texto(), error, monitor)) return false;
    if (!t->Elemento->Abre(temporal.Texto(), error, monitor)) return false;
    // Read from a temporary file: a later save asks for a name.
    t->Elemento->Pon_Flag(FLAG_ELEM_NUEVO, true);
    return true;
  } catch (...) {
    error = DString("Undefined Exception reading ").Anade_Texto(t->Fichero.c_str());
    return false;
  }
}

// Each value ends with a tab, the last of a row too, and a comma becomes a space: "1,5" is written
// as "1 5" and a tab.
void Anade_Valor_CSV(std::string& linea, const DString& texto) {
  for (const char* p = texto.Texto(); *p; ++p) linea += *p == ',' ? ' ' : *p;
  linea += '\t';
}

// "%.7f" without printf, which would cost most of a large export. printf
// rounds the exact binary value: where the scaled value lies too near a half
// for its own rounding error to be ruled out, or is out of range, printf
// decides.
void Anade_7_Decimales(std::string& linea, double v) {
  const double e = std::fabs(v) * 1e7;
  // The gap to the next double above e measures how coarse the scaled value is; within two such
  // gaps of a half, the multiplication alone could have tipped the rounding the other way.
  const double ulp = std::nextafter(e, HUGE_VAL) - e;
  if (!(e < 9e15) || std::fabs(e - std::floor(e) - 0.5) <= 2 * ulp) {
    char b[64];
    const int n = std::snprintf(b, sizeof b, "%.7f", v);
    linea.append(b, size_t(n));
    return;
  }
  long long n = std::llround(v * 1e7);
  // The sign is written apart because the integer part may be 0: -0.5 gives n = -5000000, whose
  // quotient 0 would lose the minus. signbit also keeps it for values that round to zero, as
  // printf does.
  if (n < 0 || std::signbit(v)) {
    linea += '-';
    n = n < 0 ? -n : n;
  }
  char b[32];
  auto r = std::to_chars(b, b + sizeof b, n / 10000000);
  linea.append(b, r.ptr);
  linea += '.';
  const long long f = n % 10000000;
  char d[7];
  long long x = f;
  // Filled from the right so that leading zeros stay: 3.0000012 gives n = 30000012, integer part 3
  // and the digits 0000012.
  for (int i = 6; i >= 0; --i) {
    d[i] = char('0' + x % 10);
    x /= 10;
  }
  linea.append(d, 7);
}

// Turns a coordinate into two columns, x and y, each closed by a tab. It works on a copy, since
// the datum change alters the point and the element must keep its own. The projection is held by
// reference and must outlive this object.
struct TExportaXY {
  int Origen;
  int Destino;
  const TProyeccion& Proyeccion;

  void Anade(std::string& linea, const TPuntoCoord& c) {
    TPuntoCoord p = c;
    if (Origen != Destino) p.Cambia_Datum(Origen, Destino);
    vector2D xy(0, 0);
    Proyeccion.Grados_a_XY(p, xy, Destino);
    Anade_7_Decimales(linea, xy.x);
    linea += '\t';
    Anade_7_Decimales(linea, xy.y);
    linea += '\t';
  }
};

}  // namespace

// ---------------------------------------------------------------- tables

int Tipo_Dialogo_Elemento(const TElementoGPS& e) {
  switch (e.Tipo) {
    case 0: return 0;
    case 1: return 5;
    case 2: case 4: case 7: case 9: case 39: return 50;
    case 3: return 4;
    case 5: return 20;
    case 6: return e.Fichero.Es_Extension("3dr") ? 15 : 16;
    case 23: return 16;
    case 8: return e.Fichero.Es_Extension("mpv") ? 25 : 2;
    case 20: return 25;
    case 10: return 21;
    case 11: return 7;
    case 13: return 34;
    case 15: return 37;
    case 36: return 51;
  }
  return -1;
}

DString Titulo_Abrir(int tipo) {
  switch (tipo) {
    case 0: return Idioma_Menu.Texto(6);
    case 1: return Idioma_Menu.Texto(18);
    case 3: return Idioma_Menu.Texto(12);
    case 5: return Idioma_DorodEDE.Texto(251);
    case 6: return Idioma_Menu.Texto(62);
    case 8: return Idioma_Menu.Texto(3);
  }
  return DString();
}

DString Titulo_Guardar(int tipo) {
  switch (tipo) {
    case 3: return Idioma_Menu.Texto(16);
    case 8: return Idioma_Mapas.Texto(17);
    case 0: {
      DString t(Idioma_Vuelos.Texto(8));
      // The '&' that marks a shortcut letter in menu texts has no place in a window title.
      t.Borra_Caracter('&');
      return t;
    }
  }
  return DString();
}

// ---------------------------------------------------------------- TElementoIO

TElementoIO& TElementoIO::Global() {
  static TElementoIO io;
  return io;
}

void TElementoIO::Pon_Callback(TFuncMensaje callback, void* usuario) {
  callback_ = callback;
  usuario_ = usuario;
}

void TElementoIO::Pon_Pausa_Pintura(TFuncPausaPintura func, void* usuario) {
  pausa_ = func;
  usuario_pausa_ = usuario;
}

int TElementoIO::Mensaje(const char* texto, const char* caption, unsigned flags) {
  // A callback that runs a message loop can lead back here; the second message gets the cautious
  // answer at once instead of a box on top of the first.
  if (mostrando_) return Respuesta_Suprimida(flags);
  mostrando_ = true;
  int r;
  if (callback_) r = callback_(usuario_, texto ? texto : "", caption ? caption : "", flags);
  else r = plat::Message_Box(texto ? texto : "", caption ? caption : "", flags);
  mostrando_ = false;
  return r;
}

// False keeps the element open: after Cancel, after a failed save and after a cancelled name
// dialog. With three buttons, No returns true and the changes are dropped; with two, the choice is
// to save or to stay. If another message is showing, the suppressed answer is Cancel, so nothing
// is lost.
bool TElementoIO::Pregunta_Guardar_Si_Modificado(TElementoGPS& e, bool tres_botones) {
  if (!e.Esta_Modificado()) return true;
  if (e.Tiene_Flag(FLAG_ELEM_GRABAR_SIN_PREGUNTAR) && !e.Tiene_Flag(FLAG_ELEM_NUEVO)) return Guarda(e);
  DString texto = Formatea_Idioma(Idioma_DorodEDE.Texto(52), e.Fichero.Texto());
  texto.Anade_Caracter(' ').Anade_Texto(Idioma_DorodEDE.Texto(8));
  const unsigned botones = tres_botones ? plat::MB_YESNOCANCEL : plat::MB_OKCANCEL;
  const int r = Mensaje(texto.Texto(), Caption().Texto(), botones | plat::MB_ICONQUESTION);
  if (r == plat::IDCANCEL) return false;
  if (r == plat::IDYES || r == plat::IDOK) return Guarda(e);
  return true;
}

bool TElementoIO::Guarda(TElementoGPS& e) {
  // An empty element counts as saved, so closing it is not held up by a name dialog.
  if (e.Esta_Vacio()) return true;
  if (e.Fichero.Es_Vacio() || e.Tiene_Flag(FLAG_ELEM_NUEVO)) return Guarda_Como(e, -1);
  const DString propio = e.Fichero.Cadena;
  return Guarda_En_Fichero(propio.Texto(), e);
}

// Fills antiguo only when it returns true. For an export format the user may also edit the global
// projection and datum, and cancelling that cancels the save; with no editor installed, the
// current ones are used.
bool TElementoIO::Pide_Nombre_Guardar(TElementoGPS& e, TStringNomFitx& antiguo, TStringNomFitx& nuevo,
                                      int tipo, const char* titulo) {
  nuevo = e.Nombre_Fichero_Grabar();
  if (tipo < 0) tipo = Tipo_Dialogo_Elemento(e);
  // Kept in a variable because titulo may point into it until the dialog has closed.
  const DString titulo_defecto = Titulo_Guardar(e.Tipo);
  if (!titulo) titulo = titulo_defecto.Texto();
  if (!Dialogo_Fichero(tipo, nuevo, DIALOGO_GUARDAR, titulo)) return false;
  if (e.Es_Formato_Exportacion(nuevo.Texto())) {
    if (edita_proyeccion_ && !edita_proyeccion_(Proyeccion_Exportacion, Datum_Exportacion)) return false;
    Proyeccion_Exportacion.Asigna_Metrico(false);
  }
  antiguo = e.Fichero;
  return true;
}

bool TElementoIO::Guarda_Como(TElementoGPS& e, int tipo, const char* titulo) {
  TStringNomFitx antiguo, nuevo;
  if (!Pide_Nombre_Guardar(e, antiguo, nuevo, tipo, titulo)) return false;
  if (nuevo.Es_Extension("CSV")) {
    VectorP<TElementoGPS> subelementos(10, 10, false);
    e.Lista_Subelementos(subelementos);
    if (subelementos.Num_Elems() == 0) return false;
    TCampos ofrecidos, elegidos;
    // The first subelement offers the fields for the whole table, so an element without
    // subelements cannot be exported this way. With no field chooser installed the export ends
    // here, without a message.
    subelementos.Elem(0).Retorna_Lista_Campos(ofrecidos);
    if (!seleccion_campos_ || !seleccion_campos_(ofrecidos, elegidos)) return false;
    return Guarda_CSV(nuevo.Texto(), e, elegidos);
  }
  const bool ok = Guarda_En_Fichero(nuevo.Texto(), e);
  // The element goes back to its former name when the write failed or when it cannot be saved as
  // itself, so that a later Guarda does not aim at the new file.
  if (!ok || !e.Se_Puede_Grabar()) e.Fichero = antiguo;
  return ok;
}

bool TElementoIO::Ejecuta(bool (*tarea)(void*, DString&, TMonitorProc*), void* dato, DString& error,
                          const char* etiqueta, bool espera) {
  if (pausa_) pausa_(usuario_pausa_, true);
  bool ok = false;
  try {
    ok = Ejecuta_Proceso_Lento(tarea, dato, error, etiqueta, Caption().Texto(), espera);
  } catch (...) {
    // Painting must resume on this path too, or the view would stay frozen after an exception; the
    // caller still receives it.
    if (pausa_) pausa_(usuario_pausa_, false);
    throw;
  }
  if (pausa_) pausa_(usuario_pausa_, false);
  return ok;
}

bool TElementoIO::Guarda_En_Fichero(const char* fichero, TElementoGPS& e) {
  const std::string nombre(fichero ? fichero : "");
  const DString etiqueta = Formatea_Idioma(Idioma_DorodEDE.Texto(122), nombre.c_str());
  TTareaElemento tarea{&e, nombre};
  DString error;
  const bool ok = Ejecuta(Tarea_Guardar, &tarea, error, etiqueta.Texto(), true);
  if (ok) {
    // An export (DXF, SHP ...) did not write the element's own file: its
    // changes are still unsaved.
    const bool propio = e.Fichero.Igual(nombre.c_str()) && !e.Es_Formato_Exportacion(nombre.c_str());
    if (propio) e.Desmarca_Modificado();
  } else if (!error.Es_Vacia()) {
    Mensaje(error.Texto(), Caption().Texto(), plat::MB_OK | plat::MB_ICONERROR);
  }
  return ok;
}

// Writes one row per track point, or per subelement for other elements. The element's modified
// mark is left alone, since this table is not its own file.
bool TElementoIO::Guarda_CSV(const char* fichero, TElementoGPS& e, const TCampos& campos) {
  TFicheroQOR f;
  if (!f.Abre(fichero, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    Mensaje(Formatea_Idioma(Idioma_DorodEDE.Texto(51), fichero).Texto(), Caption().Texto(),
            plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  const int origen = Indice_Datum_Configurado();
  // A negative export datum means the configured one; origin and destination are then equal and
  // TExportaXY skips the datum change.
  const int destino = Datum_Exportacion < 0 ? origen : Datum_Exportacion;
  TExportaXY xy{origen, destino, Proyeccion_Exportacion};
  std::string bloque;
  bloque.reserve(1 << 20);
  bool ok = true;
  // Rows gather in memory and go out in blocks of about 1 MiB, checked after each whole row. A
  // failed write clears ok, which stops the row loops.
  auto vuelca = [&](bool siempre) {
    if (bloque.size() < (1u << 20) && !siempre) return;
    if (!bloque.empty() && !f.Graba_Bloque(bloque.data(), int64_t(bloque.size()))) ok = false;
    bloque.clear();
  };
  TValCampo valor;
  if (e.Tipo == TIPO_ELEM_VUELO) {
    auto& track = static_cast<TVolGPS&>(e);
    const int n = track.Num_Puntos();
    for (int i = 0; i < n && ok; ++i) {
      for (int c = 0; c < campos.Num_Elems(); ++c) {
        const int id = campos.Elem_Const(c).Id;
        if (id == kCampo_Posicion) {
          xy.Anade(bloque, track.Punto(i).Coord);
          bloque += '\t';
        } else {
          track.Retorna_Val_Campo_Punto(id, i, valor, false, false);
          Anade_Valor_CSV(bloque, valor.Texto);
        }
      }
      bloque += "\r\n";
      vuelca(false);
    }
  } else {
    VectorP<TElementoGPS> subelementos(10, 10, false);
    e.Lista_Subelementos(subelementos);
    for (int i = 0; i < subelementos.Num_Elems() && ok; ++i) {
      TElementoGPS& sub = subelementos.Elem(i);
      for (int c = 0; c < campos.Num_Elems(); ++c) {
        const int id = campos.Elem_Const(c).Id;
        // A subelement without a coordinate falls back to the field's text.
        const TPuntoCoord* coord = Tipo_Magnitud_Campo(id) == kMagnitud_Posicion ? sub.Coordenada() : nullptr;
        if (coord) {
          xy.Anade(bloque, *coord);
        } else {
          sub.Retorna_Val_Campo_Global(id, valor, false, false);
          Anade_Valor_CSV(bloque, valor.Texto);
        }
      }
      bloque += "\r\n";
      vuelca(false);
    }
  }
  vuelca(true);
  // Closing can fail as well, so its result counts, and it must come after the last block has gone
  // out.
  if (!f.Cierra()) ok = false;
  if (!ok)
    Mensaje(Formatea_Idioma(Idioma_DorodEDE.Texto(51), fichero).Texto(), Caption().Texto(),
            plat::MB_OK | plat::MB_ICONERROR);
  return ok;
}

bool TElementoIO::Abre_Con_Dialogo(TElementoGPS& e, bool* zoom, TFileThumbPaint* pintor) {
  TStringNomFitx nombre;
  const DString titulo = Titulo_Abrir(e.Tipo);
  if (!Dialogo_Fichero(Tipo_Dialogo_Elemento(e), nombre, DIALOGO_ABRIR, titulo.Texto(), nullptr, nullptr,
                       nullptr, zoom, pintor))
    return false;
  return Abre_Fichero(e, nombre.Texto(), -1, true);
}

bool TElementoIO::Abre_Fichero(TElementoGPS& e, const char* fichero, int64_t tamano, bool espera) {
  DString error;
  const bool ok = Lee_Fichero(e, fichero, error, tamano, espera);
  if (!ok && !error.Es_Vacia()) Mensaje(error.Texto(), Caption().Texto(), plat::MB_OK | plat::MB_ICONERROR);
  return ok;
}

bool TElementoIO::Lee_Fichero(TElementoGPS& e, const char* fichero, DString& error, int64_t tamano,
                              bool espera) {
  const std::string nombre(fichero ? fichero : "");
  error.Vacia();
  // A negative size means unknown and skips the question. A refusal returns false with error still
  // empty, so Abre_Fichero shows no message; a suppressed question answers No and also refuses.
  if (tamano >= 0 && !Gestion_Ram.Cabe(tamano)) {
    DString texto;
    texto.Formatea("The operation of loading %s can be very slou due to memory lack. Continue?",
                   TStringNomFitx(nombre).Nombre().Texto());
    if (Mensaje(texto.Texto(), Caption().Texto(), plat::MB_YESNO | plat::MB_ICONINFORMATION) != plat::IDYES)
      return false;
  }
  const DString etiqueta = Formatea_Idioma(Idioma_DorodEDE.Texto(82), nombre.c_str());
  TTareaElemento tarea{&e, nombre};
  bool ok = false;
  try {
    ok = Ejecuta(Tarea_Leer, &tarea, error, etiqueta.Texto(), espera);
  } catch (...) {
    error = DString("Undefined Exception reading ").Anade_Texto(nombre.c_str());
    ok = false;
  }
  return ok;
}
