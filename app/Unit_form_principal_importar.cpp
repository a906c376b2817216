// Vector drawings, DEM files and vector maps turned into the program's maps
// and reliefs (the vector import, 608, 609, 610), and the routing network of
// the editable vector map (1627).
#include <sys/statvfs.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "Capas_polilineas.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Dem.h"
#include "Dialogo_fichero.h"
#include "Ejecutor_comandas.h"
#include "Elemento_io.h"
#include "Extension_nombre.h"
#include "Fichero_idioma.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Importar_vectorial.h"
#include "Mapa_vectorial.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Relieve.h"
#include "Tin.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_frame_ventanas.h"
#include "Unit_form_principal.h"
#include "Unit_form_proyeccion.h"
#include "Unit_frame_2d.h"
#include "Visor_senderix.h"

namespace {

// Runs imports and conversions as slow processes: a form method gathers the user's answers, packs
// them into a plain struct, and Ejecuta_Proceso_Lento hands that struct to a task function as a
// void pointer. A task reports through its bool result and an error text, and an empty error text
// means there is nothing to tell the user. Importa_Relieve chooses its route by file extension,
// with drawings going on to Importa_Vectorial, while Crea_DEM_De_3DR works on a relief already
// open in the viewer. The command handlers installed at the end start these paths and return null.
// New data is loaded, or a landscape given up, only after the result has been written.
const char* Titulo() { return Idioma_DorodEDE.Texto(1); }

void Error(const DString& error) {
  // An empty error means a cancel or a quiet failure, so callers may pass their error text on
  // without testing it first.
  if (!error.Es_Vacia()) plat::Message_Box(error.Texto(), Titulo(), plat::MB_OK | plat::MB_ICONERROR);
}

// A real with a decimal point whatever the locale: "2,5" reads 2.
double Real_C(const char* texto, double defecto) {
  // Text that is null, empty, not numeric or out of range yields defecto, because from_chars
  // leaves v unset in those cases.
  if (!texto) return defecto;
  while (*texto == ' ' || *texto == '\t') ++texto;
  const char* fin = texto;
  while (*fin) ++fin;
  double v = defecto;
  // from_chars rejects a leading plus sign, so it is stepped over: "+12.5" reads 12.5 instead of
  // falling back to the default.
  if (*texto == '+') ++texto;
  const auto r = std::from_chars(texto, fin, v);
  return r.ec == std::errc() ? v : defecto;
}

// A source on a read-only file system (a disc) has nothing written beside it.
bool En_Solo_Lectura(const std::string& fichero) {
  std::filesystem::path carpeta = std::filesystem::path(fichero).parent_path();
  // A bare file name has no parent path, and statvfs needs a folder to look at, so the current one
  // is used.
  if (carpeta.empty()) carpeta = ".";
  struct statvfs sv {};
  // A failed statvfs counts as writable, so the caller then keeps the source's folder as its
  // proposal.
  return statvfs(carpeta.c_str(), &sv) == 0 && (sv.f_flag & ST_RDONLY) != 0;
}

bool Es_Ext(const std::string& f, const char* ext) { return TStringNomFitx(f.c_str()).Es_Extension(ext); }

// Input of Tarea_Convierte_Dem. A negative Datum, or an empty Proyeccion, means that no projection
// is handed to the import.
struct TDatosDem {
  std::string Origen, Destino;
  TProyeccion Proyeccion;
  int Datum = -2;
};

// Reads the source DEM into a local Tdem and writes it under Destino. Nothing is shared with the
// viewer, so a failure leaves the open reliefs as they were.
bool Tarea_Convierte_Dem(void* p, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosDem*>(p);
  Tdem dem(nullptr, nullptr);
  bool necesita = false;
  // Both halves are required: a projection chosen without a datum (-1 or -2) is treated as no
  // projection at all.
  const bool con_proyeccion = !d->Proyeccion.Esta_Vacia() && d->Datum >= 0;
  if (!dem.Importa(d->Origen.c_str(), necesita, error, con_proyeccion ? &d->Proyeccion : nullptr, d->Datum,
                            monitor))
    return false;
  // The import can succeed and still report that the file lacks a projection; writing stops here
  // with a message instead of saving a grid with no known position.
  if (necesita) {
    error = "A projection is needed for ";
    error.Anade_Texto(d->Origen.c_str());
    return false;
  }
  return dem.Gravate_Como(d->Destino.c_str(), error, monitor);
}

// Input of Tarea_Rasteriza. Relieve is borrowed from the caller and receives the grid in its dem;
// Paso and Flag come from Pregunta_Paso_Malla.
struct TDatosRasteriza {
  TRelieve* Relieve;
  double Paso;
  TProyeccion Proyeccion;
  bool Flag;
};

bool Tarea_Rasteriza(void* p, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosRasteriza*>(p);
  // Without a tin there are no lines to work from: the task fails with the error left empty, so no
  // message follows.
  return d->Relieve->tin && d->Relieve->Lineas_a_DEM(d->Paso, d->Proyeccion, monitor, error, d->Flag);
}

// Input of one pass of Tarea_Red. Mapa is borrowed, and the struct is reused with other values
// when the network is made in two passes.
struct TDatosRed {
  TMapaVectorial* Mapa;
  int Nivel;
  bool Primera_De_Dos;
  double Tolerancia;
  bool Intersecciones;
};

bool Tarea_Red(void* p, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosRed*>(p);
  return d->Mapa->Crea_Red_Nivel(d->Nivel, d->Primera_De_Dos, d->Tolerancia, d->Intersecciones, monitor, error);
}

}  // namespace

// Asks for the grid step and then a yes/no question. False means that one of the two was
// cancelled, and paso may already hold the new step by then, so callers must drop both values.
bool TAForm_DorodEDE::Pregunta_Paso_Malla(double& paso, bool& flag) {
  DString texto;
  // The proposal is cut to a whole number, so a default of 2.5 is shown as 2, but the answer may
  // carry decimals. Unreadable text keeps the step passed in.
  texto.Formatea("%d", int(paso));
  if (!Pregunta_Texto(Idioma_Relieves.Texto(118), Titulo(), texto, nullptr)) return false;
  paso = Real_C(texto.Texto(), paso);
  const int r = plat::Message_Box(Idioma_Relieves.Texto(119), Titulo(), plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
  if (r == plat::IDCANCEL) return false;
  // The flag is the inverse of the answer: No sets it, Yes clears it.
  flag = r == plat::IDNO;
  return true;
}

bool TAForm_DorodEDE::Pregunta_Proyeccion_Importar(TProyeccion& proyeccion, int& datum, const std::string& fichero,
                                                   const TExtensionFichero& zona, bool uno, bool& carpeta,
                                                   bool& todo_en_uno, bool& capa) {
  // The language text is a printf format: its fields take their arguments checked.
  const DString titulo =
      Formatea_Idioma(Idioma_Mapas.Texto(73), TStringNomFitx(fichero.c_str()).Nombre_Sin_Extension().Texto());
  // An installed hook answers in place of the dialog. It gets neither zona nor uno, which only the
  // dialog uses.
  if (OnProyeccionDatumVectorial)
    return OnProyeccionDatumVectorial(proyeccion, datum, titulo.Texto(), carpeta, todo_en_uno, capa);
  return Form_Proyeccion_Datum()->Ejecuta(proyeccion, datum, titulo.Texto(), zona, true, fichero.c_str(), carpeta,
                                          todo_en_uno, capa, uno);
}

// Two slow processes with the questions between them: the drawing is read first because its
// projection and limits feed the projection dialog, then it is written and loaded. Only the first
// file is read here; the length of the list just tells the dialog whether there is a single file.
bool TAForm_DorodEDE::Importa_Vectorial(const std::vector<std::string>& ficheros, bool a_mapa) {
  if (ficheros.empty()) return false;
  auto d = std::make_unique<TDatosImportarMPV>();
  d->Origen = ficheros[0];
  DString error;
  // The lambda captures nothing and gets its data through p, so what it reads stays in d for the
  // questions and for the second process.
  auto lee = [](void* p, DString& error, TMonitorProc* monitor) {
    auto* d = static_cast<TDatosImportarMPV*>(p);
    if (!Abre_Dibujo_Vectorial(d->Origen.c_str(), d->Dibujo, d->Proyeccion, error, monitor)) return false;
    Limites_Dibujo_Vectorial(d->Dibujo, d->Extremos);
    return true;
  };
  if (!Ejecuta_Proceso_Lento(lee, d.get(), error, "Reading Vector Image", Titulo())) {
    Error(error);
    return false;
  }
  d->Datum = Lista_Datums.Busca_Nombre(d->Nombre_Datum.Texto());
  TExtensionFichero zona;
  // Extremos is ordered left, right, top, bottom, not as x and y pairs.
  zona.Izquierda = d->Extremos[0];
  zona.Derecha = d->Extremos[1];
  zona.Arriba = d->Extremos[2];
  zona.Abajo = d->Extremos[3];
  if (!Pregunta_Proyeccion_Importar(d->Proyeccion, d->Datum, d->Origen, zona, ficheros.size() == 1,
                                    d->Carpeta_Entera, d->Todo_En_Uno, d->Capa_Por_Fichero))
    return false;
  TStringNomFitx destino(d->Origen.c_str());
  destino.Cambia_Extension(a_mapa ? "mpv" : "hdr");
  // Nothing can be written beside a source on a disc: the bare name.
  if (En_Solo_Lectura(d->Origen)) destino = TStringNomFitx(destino.Nombre().Texto());
  if (!Dialogo_Fichero(a_mapa ? 29 : 14, destino, DIALOGO_GUARDAR, Idioma_Mapas.Texto(78)) || destino.Es_Vacio())
    return false;
  d->Destino = destino.Texto();
  // The extension the user settled on decides from here on, not a_mapa: only a grid needs a step,
  // with 10 proposed.
  if (destino.Es_Extension("HDR")) {
    d->Paso_Malla = 10.0;
    if (!Pregunta_Paso_Malla(d->Paso_Malla, d->Flag_Malla)) return false;
  }
  auto escribe = [](void* p, DString& error, TMonitorProc* monitor) {
    return Set_Extremos_Mapa_Vectorial(*static_cast<TDatosImportarMPV*>(p), error, monitor);
  };
  if (!Ejecuta_Proceso_Lento(escribe, d.get(), error, "Saving Vector Map", Titulo())) {
    Error(error);
    return false;
  }
  // The two map extensions go into the map index and open as a map; whatever else was chosen is
  // loaded as a relief.
  if (destino.Es_Extension("MPV") || destino.Es_Extension("IMP")) {
    visor_->Anyade_a_Indice_Mapas(d->Destino.c_str());
    visor_->Abre_Mapa(d->Destino.c_str(), 2, true, nullptr);
  } else {
    visor_->Carga_Relieve(d->Destino.c_str(), true);
  }
  visor_->Zoom_Todo(true, nullptr);
  Actu_Checks_Global();
  return true;
}

// Gives the relief a grid. False covers both a cancel and a failure; on a cancelled question error
// stays empty, so the caller's Error call shows nothing.
bool TAForm_DorodEDE::Rasteriza_Relieve(TRelieve& relieve, double paso_defecto, DString& error) {
  TDatosRasteriza d{&relieve, paso_defecto, TProyeccion(), false};
  if (!Pregunta_Paso_Malla(d.Paso, d.Flag)) return false;
  // The grid takes the projection of the current view; when the view has none, the empty one is
  // passed.
  if (const TProyeccion* vista = visor_->Dc->Get_Proyeccion()) d.Proyeccion.Copia(vista);
  return Ejecuta_Proceso_Lento(Tarea_Rasteriza, &d, error, "Creating DEM", Titulo());
}

// Makes a grid from the relief's landscape and saves it, with three endings: saved as a grid,
// which replaces the landscape; saved as 3DR, which drops the grid; or failed or cancelled, which
// drops the grid and restores the file name. Only the first returns true.
bool TAForm_DorodEDE::Crea_DEM_De_3DR(TRelieve* relieve) {
  if (!relieve) return false;
  DString error;
  double paso = 50.0;
  bool flag = false;
  if (!Pregunta_Paso_Malla(paso, flag)) return false;
  TDatosRasteriza d{relieve, paso, TProyeccion(), flag};
  if (const TProyeccion* vista = visor_->Dc->Get_Proyeccion()) d.Proyeccion.Copia(vista);
  // Kept because the name is switched to HDR before the save, and a cancelled save must not leave
  // the relief pointing at a file that was never written.
  const TStringNomFitx antiguo = relieve->Fichero;
  bool guardado = false, como_3dr = false;
  if (Ejecuta_Proceso_Lento(Tarea_Rasteriza, &d, error, "Creating DEM", Titulo())) {
    relieve->Marca_Modificado();
    relieve->Fichero = Con_Extension_Del_Nombre(relieve->Fichero, "HDR");
    guardado = TElementoIO::Global().Guarda_Como(*relieve);
    // The save may change the extension. A 3DR was written correctly but is not the grid asked
    // for, so guardado is turned off and the two flags are never both true.
    como_3dr = guardado && relieve->Fichero.Es_Extension("3DR");
    guardado = guardado && !como_3dr;
  }
  if (como_3dr) {
    // Saved as a landscape: the landscape was written, the new grid goes.
    delete relieve->dem;
    relieve->dem = nullptr;
    visor_->Repinta(nullptr);
    Actu_Checks_Global();
    return false;
  }
  if (guardado) {
    // The grid is the relief now: the landscape it came from goes.
    if (relieve->tin) relieve->tin->Vacia();
    if (relieve->dem) relieve->Fichero = relieve->dem->Fichero;
    visor_->Zoom_Todo(true, nullptr);
    Actu_Checks_Global();
    return true;
  }
  // A cancelled save has nothing to say.
  if (!error.Es_Vacia()) Error(error);
  // The landscape has not been touched up to here, so removing the grid and restoring the name
  // brings the relief back; deleting a null dem does nothing.
  delete relieve->dem;
  relieve->dem = nullptr;
  relieve->Fichero = antiguo;
  visor_->Repinta(nullptr);
  return false;
}

// Routes by extension: drawings go through the vector import, an MPV has its lines read into a
// relief, and the rest is tried as a DEM. The DEM is imported twice, first to learn its corners
// and whether it needs a projection, then in the slow process that writes it.
void TAForm_DorodEDE::Importa_Relieve() {
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(24, nombre, DIALOGO_ABRIR, Idioma_Relieves.Texto(99)) || nombre.Es_Vacio()) return;
  const std::string fichero = nombre.Texto();
  if (Es_Ext(fichero, "DWG") || Es_Ext(fichero, "DXF") || Es_Ext(fichero, "DGN")) {
    // With a_mapa false the drawing is proposed as an HDR grid instead of a vector map.
    Importa_Vectorial({fichero}, false);
    return;
  }
  DString error;
  if (Es_Ext(fichero, "MPV")) {
    auto relieve = std::make_unique<TRelieve>(nullptr);
    if (!relieve->Lee_Lineas_Vectorial(nullptr, fichero.c_str())) return;
    TStringNomFitx destino = Con_Extension_Del_Nombre(TStringNomFitx(fichero.c_str()), "3DR");
    if (!Dialogo_Fichero(14, destino, DIALOGO_GUARDAR) || destino.Es_Vacio()) return;
    // A 3DR takes the lines as they were read, but an HDR needs a grid first, so the step is asked
    // only in that case, with 50 proposed.
    if (destino.Es_Extension("HDR") && !Rasteriza_Relieve(*relieve, 50.0, error)) {
      Error(error);
      return;
    }
    if (!relieve->Gravate_Como(destino.Texto(), error, nullptr)) Error(error);
    return;
  }
  // A DEM of another program.
  TDatosDem d;
  d.Origen = fichero;
  bool necesita = false;
  TExtensionFichero zona;
  {
    // The block ends the busy cursor and frees the trial DEM before the dialogs open; the corners
    // are copied to zona while it still exists.
    plat::Busy_Cursor_Guard reloj;
    Tdem dem(nullptr, nullptr);
    if (!dem.Importa(fichero.c_str(), necesita, error, nullptr, -2, nullptr)) {
      Error(error);
      return;
    }
    zona.Izquierda = dem.Esquina_Sup_Izq.x;
    zona.Arriba = dem.Esquina_Sup_Izq.y;
    zona.Derecha = dem.Esquina_Inf_Der.x;
    zona.Abajo = dem.Esquina_Inf_Der.y;
  }
  TStringNomFitx destino = Con_Extension_Del_Nombre(TStringNomFitx(fichero.c_str()), "HDR");
  if (!Dialogo_Fichero(23, destino, DIALOGO_GUARDAR, Idioma_Relieves.Texto(100)) || destino.Es_Vacio()) return;
  d.Destino = destino.Texto();
  if (necesita) {
    bool carpeta = false, todo = false, capa = false;
    // The dialog starts with no datum chosen. The folder, single-file and layer answers have no
    // use for one DEM and are dropped.
    d.Datum = -1;
    if (!Pregunta_Proyeccion_Importar(d.Proyeccion, d.Datum, fichero, zona, true, carpeta, todo, capa)) return;
  }
  if (!Ejecuta_Proceso_Lento(Tarea_Convierte_Dem, &d, error, "Converting DEM file...", Titulo())) {
    Error(error);
    return;
  }
  visor_->Carga_Relieve(d.Destino.c_str(), true);
  Actu_Checks_Global();
}

// Builds the routing network on the first editable vector map. The questions come before the map
// is changed, except that the tolerance is stored in the settings at once and stays there even if
// a later question is cancelled.
void TAForm_DorodEDE::Crea_Red_Mapa_Editado() {
  TMapa* mapa = nullptr;
  for (TMapa* m : visor_->Charts.Mapas)
    if (m && m->Mapa_Vectorial && m->Mapa_Vectorial->Es_Editable()) {
      mapa = m;
      break;
    }
  // The cast gives null for an editable map of another class, and the command then ends without a
  // message.
  auto* v = mapa ? dynamic_cast<TMapaVectorial*>(mapa->Mapa_Vectorial) : nullptr;
  if (!v) return;
  // The configured datum must be the map's own, otherwise the command is refused before anything
  // is asked.
  if (Indice_Datum_Configurado() != v->Datum) {
    plat::Message_Box(Idioma_Windows.Texto(42),
                      Titulo(), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  DString texto;
  texto.Formatea("%g", config ? double(config->Intersection_Tolerance_Dist.Valor()) : 0.5);
  Pregunta_Texto("Introduce Tolerance [m]", Titulo(), texto, nullptr);
  // Stored whatever closed the question: a cancel leaves the old text.
  const double tolerancia_leida = Real_C(texto.Texto(), 0.5);
  if (config) config->Intersection_Tolerance_Dist.Set_Valor(tolerancia_leida);
  const int inter = plat::Message_Box(Idioma_Windows.Texto(43), Titulo(), plat::MB_YESNOCANCEL);
  if (inter == plat::IDCANCEL) return;
  bool dos_pasos = false;
  // A map with a single level, or with none, is not asked about two passes and goes straight to
  // one.
  if (TCapasPolilineas* niveles = v->Niveles_Mapa(); niveles && niveles->Num_Capas() > 1) {
    const int r = plat::Message_Box(Idioma_Mapas.Texto(220), Titulo(), plat::MB_YESNOCANCEL);
    if (r == plat::IDCANCEL) return;
    dos_pasos = r == plat::IDYES;
  }
  if (!v->Fichero.Es_Vacio() && !std::filesystem::path(v->Fichero.Texto()).is_absolute()) {
    // A relative name means the folder of the map's file; a map without one cannot say which.
    if (mapa->Fichero.Es_Vacio()) {
      plat::Message_Box(Idioma_Windows.Texto(44), Titulo(),
                        plat::MB_OK | plat::MB_ICONERROR);
      return;
    }
    TStringNomFitx absoluto;
    absoluto.Compone(mapa->Fichero.Directorio().Texto(), v->Fichero.Texto());
    v->Fichero = absoluto;
  }
  // The value is read back from the settings when they exist, so the passes use what was stored
  // there; without settings the typed number serves.
  auto tolerancia = [this, tolerancia_leida] {
    return config ? double(config->Intersection_Tolerance_Dist.Valor()) : tolerancia_leida;
  };
  // The one-pass case: level 0 with the user's tolerance.
  TDatosRed d{v, 0, false, tolerancia(), inter == plat::IDYES};
  // In two passes level 1 goes first with a fixed tolerance of 40, and level 0 follows with the
  // user's. With 0.5 typed, the runs are (1, true, 40) and then (0, false, 0.5).
  if (dos_pasos) {
    d.Nivel = 1;
    d.Primera_De_Dos = true;
    d.Tolerancia = 40.0;
  }
  DString error;
  bool ok = Ejecuta_Proceso_Lento(Tarea_Red, &d, error, "Creating Map Net Info...", Titulo());
  // The second pass runs only if the first succeeded; a failure in either ends in the same message
  // below.
  if (ok && dos_pasos) {
    d.Nivel = 0;
    d.Primera_De_Dos = false;
    d.Tolerancia = tolerancia();
    ok = Ejecuta_Proceso_Lento(Tarea_Red, &d, error, "Creating Map Net Info...", Titulo());
  }
  if (!ok) {
    // A failure here is always announced, with a general text standing in when the task gave none.
    plat::Message_Box(error.Es_Vacia() ? Idioma_Windows.Texto(36) : error.Texto(), Titulo(),
                      plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  // The network lives in the open map and is not saved here; the mark records that there is
  // something to save.
  v->Marca_Modificado();
  visor_->Zoom_Todo(false, mapa);
  Cancela_Edicion();
  visor_->Repinta(nullptr);
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Instala_Comandas_Importar() {
  using P = const TPeticionComanda&;
  ejecutor_.Pon_Manejador(608, [this](P) -> TElementoGPS* {
    Importa_Relieve();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(609, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    TStringNomFitx nombre;
    if (!Dialogo_Fichero(25, nombre, DIALOGO_ABRIR, Idioma_Menu.Texto(3)) || nombre.Es_Vacio()) return nullptr;
    if (!visor_->Relieves.Anyade_Relieve_Lineas(nullptr, nombre.Texto())) return nullptr;
    visor_->Zoom_Todo(true, nullptr);
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(610, [this](P) -> TElementoGPS* {
    // The command works only when exactly one relief is open, so there is no doubt which one is
    // meant.
    if (visor_->Relieves.Num_Relieves() != 1) return nullptr;
    TRelieve* r = nullptr;
    // The relief need not sit at index 0, so the slots are searched for the one that exists.
    for (int i = 0; i < visor_->Relieves.Activa().Num_Elems(); ++i)
      if (visor_->Relieves.Existe_Relieve(i)) r = &visor_->Relieves.Relieve(i);
    // Only a landscape without a grid qualifies: one that already has a dem would lose it if the
    // save were cancelled.
    if (!r || r->dem || !r->tin) return nullptr;
    Crea_DEM_De_3DR(r);
    return nullptr;
  });
  // A vector map of the tracks and routes of a folder. A failure closes
  // nothing: the user's unsaved work stays.
  ejecutor_.Pon_Manejador(321, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    DString carpeta;
    const char* pregunta = Idioma_Mapas.Texto(232);
    // An installed hook chooses the folder in place of the directory dialog.
    const bool elegida = Selecciona_Carpeta_Objetos ? Selecciona_Carpeta_Objetos(carpeta)
                                                    : Selecciona_Directorio(this, pregunta, carpeta);
    if (!elegida || carpeta.Es_Vacia()) return nullptr;
    TStringNomFitx nombre;
    if (!Dialogo_Fichero(25, nombre, DIALOGO_GUARDAR, Idioma_Mapas.Texto(78)) || nombre.Es_Vacio()) return nullptr;
    // The new map writes its empty file at once: under a passing name, so
    // that the chosen file (perhaps an older map) is only replaced by a
    // complete one.
    const std::string destino = nombre.Texto();
    // Choosing "rutas.mpv" gives the passing name "rutas.mpv.nuevo.mpv". That file is deleted as
    // soon as the map exists, and a failed deletion is ignored.
    const std::string pasajero = destino + ".nuevo.mpv";
    TMapa* mapa = visor_->Nuevo_Mapa_Vectorial(pasajero.c_str());
    std::error_code ec;
    std::filesystem::remove(pasajero, ec);
    auto* v = mapa ? dynamic_cast<TMapaVectorial*>(mapa->Mapa_Vectorial) : nullptr;
    if (!v) {
      if (mapa) visor_->Charts.Quita_Mapa(mapa);
      return nullptr;
    }
    // The map and its vector part must all carry the final name before the task runs, since the
    // passing file is gone.
    mapa->Fichero.Asigna(destino.c_str());
    mapa->Fichero_Vectorial.Asigna(destino.c_str());
    v->Fichero.Asigna(destino.c_str());
    TDatosMapaObjetos d;
    d.Mapa = mapa;
    d.Vectorial = v;
    d.Carpeta = carpeta.Texto();
    d.Fichero = destino;
    auto tarea = [](void* p, DString& error, TMonitorProc* monitor) {
      return Crea_Vectorial_Con_Objetos(*static_cast<TDatosMapaObjetos*>(p), error, monitor);
    };
    DString error;
    if (!Ejecuta_Proceso_Lento(tarea, &d, error, "Creating Vector Map", Titulo())) {
      Error(error);
      // The half-made map goes; the user's own data stays as it was.
      visor_->Charts.Quita_Mapa(mapa);
      // It may have replaced the view's reference map: the view gets one again.
      if (!visor_->Charts.Hay_Mapas()) visor_->Zoom_Todo(false, nullptr);
      visor_->Repinta(nullptr);
      return nullptr;
    }
    // Saved complete: closing it asks nothing.
    mapa->Desmarca_Modificado();
    visor_->Zoom_Todo(true, nullptr);
    // The new map is closed with the rest and opened again from its file. If the closing is
    // refused, the file is already written and the new map simply stays open.
    if (!visor_->Cierra_Todo(false)) return nullptr;
    Abre_Fichero(d.Fichero.c_str(), true);
    Actu_Checks_Global();
    return nullptr;
  });
  // The network of the first editable vector map, in one pass or in two levels.
  ejecutor_.Pon_Manejador(1627, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    Crea_Red_Mapa_Editado();
    return nullptr;
  });
}
