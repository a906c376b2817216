/*
 * Connects the numbered photo commands to the open document and to the docked photo list.
 * Instala_Comandas_Fotos registers the handlers; they reach the document through the window's
 * Visor(), change its waypoints or photo folders, and then ask for a redraw or a refresh of the
 * menu checks. The list frame is not kept in a variable: Lista_Fotos searches the open frames for
 * it each time, so toggling, closing and following all work from what is really docked. The two
 * Sigue_ functions carry selection and data changes to that list, which closes once its folder is
 * gone from the photo set.
 */
#include "Unit_form_principal_fotos.h"

#include <QMenu>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Cjto_fotos.h"
#include "Config_gps.h"
#include "Contenedor.h"
#include "Ejecutor_comandas.h"
#include "Idioma_gps.h"
#include "Jpeg_exif.h"
#include "Plat_dialogs.h"
#include "Unit_form_principal.h"
#include "Unit_form_wizard_fotos.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_lista_fotos.h"
#include "Unit_frame_ventanas.h"
#include "Vector_comandas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace fotos_principal {
std::function<bool(const char* titulo, DString& carpeta)> Elige_Carpeta;
}  // namespace fotos_principal

namespace {

// The list docked in the main window: its size answers go to the frame manager.
class TListaFotosPpal : public TFrame_Lista_Fotos, public TFrameLateral {
 public:
  TListaFotosPpal() = default;
  // Both size answers come from the list's own message handler, so the frame manager can ask
  // through TFrameLateral without knowing the list's type.
  int Ancho_Preferido() override { return TFrame_Lista_Fotos::Mensaje(MSG_ANCHO_PREFERIDO); }
  int Alto_Preferido() override { return TFrame_Lista_Fotos::Mensaje(MSG_ALTO_PREFERIDO); }
};

// The same text that starts the main window's caption, used here as the title of the message
// boxes.
const char* Titulo() { return Idioma_DorodEDE.Texto(1); }

bool Elige_Carpeta(TAForm_DorodEDE& ventana, const char* titulo, DString& carpeta) {
  // A chooser set in fotos_principal replaces the dialog completely: its false also counts as a
  // cancel.
  if (fotos_principal::Elige_Carpeta) return fotos_principal::Elige_Carpeta(titulo, carpeta);
  return Selecciona_Directorio(&ventana, titulo, carpeta);
}

// The folder with that id while the photo set holds it (at any depth).
TFotos* Busca_Carpeta(TFotos* carpeta, uint64_t id) {
  // Tolerates null entries, so callers can pass list elements unchecked. The search is depth
  // first: a folder is compared before its subfolders, and the first match ends it.
  if (!carpeta) return nullptr;
  if (carpeta->Id_Elemento() == id) return carpeta;
  for (TFotos* s : carpeta->Subcarpetas)
    if (TFotos* r = Busca_Carpeta(s, id)) return r;
  return nullptr;
}

TFotos* Busca_Carpeta(TCjtoFotos* cjto, uint64_t id) {
  // An id of 0 stands for no folder and is never searched for; a missing photo set gives the same
  // null answer.
  if (!cjto || id == 0) return nullptr;
  for (TFotos* c : cjto->Carpetas)
    if (TFotos* r = Busca_Carpeta(c, id)) return r;
  return nullptr;
}

// Counts only the filled entries, as the list may hold nulls; its size could therefore be larger
// than this number.
int Num_Tracks(TDatos_DorodEDEwin& visor) {
  int n = 0;
  for (TVolGPS* t : visor.Vuelos.Vuelos)
    if (t) ++n;
  return n;
}

TVolGPS* Primer_Track(TDatos_DorodEDEwin& visor) {
  for (TVolGPS* t : visor.Vuelos.Vuelos)
    if (t) return t;
  return nullptr;
}

TFotos* Primera_Carpeta(TDatos_DorodEDEwin& visor) {
  if (!visor.Fotos) return nullptr;
  for (TFotos* c : visor.Fotos->Carpetas)
    if (c) return c;
  return nullptr;
}

// The extension includes its dot and is lowered first, so "a.JPG" gives ".jpg" and passes, while
// "a.jpeg" does not. The lambda takes unsigned char because tolower is undefined for negative
// values.
bool Es_Jpg(const std::filesystem::path& p) {
  std::string e = p.extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return e == ".jpg";
}

// 411: the waypoints of the folder's geotagged photos into the list; how many.
int Balizas_De_Fotos(const std::string& carpeta, TBalizas& lista, std::string& error) {
  std::error_code ec;
  // With the error code argument a missing or unreadable folder is reported in ec instead of
  // thrown.
  std::filesystem::directory_iterator it(std::filesystem::path(carpeta), ec);
  if (ec) {
    error = carpeta + "\r\n" + ec.message();
    return 0;
  }
  int n = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::filesystem::path& p = it->path();
    if (!Es_Jpg(p) || !it->is_regular_file(ec)) continue;
    const std::string fichero = p.string();
    TJpegExif exif;
    DString e;
    TPuntoCoord posicion;
    // A photo whose EXIF data can't be read, or that carries no position, is skipped silently and
    // the scan goes on with the next file.
    if (!exif.Lee(fichero.c_str(), e) || !exif.Lee_Posicion(posicion, e)) continue;
    auto* b = new TBaliza(&lista);
    // The waypoint takes the file name without its last extension: "lago.norte.jpg" becomes
    // "lago.norte".
    b->Nombre_Baliza.Asigna(p.stem().string().c_str());
    b->Coord = posicion;
    // The photo file itself is attached to the waypoint, by its path as found under the chosen
    // folder.
    b->Adjuntos = new TContenedor(b);
    b->Adjuntos->Anyade_Fichero(fichero.c_str(), "", 0);
    lista.Inserta_Baliza(b, -1, false);
    ++n;
  }
  return n;
}

// Fills either a new waypoint list or the active one, depending on the configuration. A new list
// belongs to the local pointer until the document accepts it, so each early return before that
// point destroys it.
void Fotos_A_Balizas(TAForm_DorodEDE& ventana) {
  TDatos_DorodEDEwin* visor = ventana.Visor();
  if (!visor) return;
  // Without a configuration the active list is used.
  const bool multiples = config && config->Multiples_WaypointFiles.Valor();
  TBalizas* lista = nullptr;
  std::unique_ptr<TBalizas> nueva;
  if (multiples) {
    nueva = std::make_unique<TBalizas>(&visor->Balizas);
    lista = nueva.get();
  } else {
    TBalizas& activa = visor->Balizas_Activas();
    // Emptying the active list would lose unsaved changes, so the user is asked first and a
    // refusal leaves the list untouched.
    if (!visor->Pregunta_Guardar_Si_Modificado(&activa, true)) return;
    activa.Vacia();
    lista = &activa;
  }
  DString carpeta;
  if (!Elige_Carpeta(ventana, Idioma_Fotos.Texto(52), carpeta)) return;
  std::string error;
  const int n = Balizas_De_Fotos(carpeta.Texto(), *lista, error);
  if (!error.empty()) plat::Message_Box(error, Titulo(), plat::MB_OK | plat::MB_ICONERROR);
  if (n > 0) {
    lista->Marca_Modificado();
    // A list the document turns down is still owned here and is freed on return.
    if (nueva && !visor->Anyade_Balizas(nueva.get())) return;
    // The document now holds the list, so ownership is given up without deleting it. When the
    // active list was used, nueva is empty and this does nothing.
    nueva.release();
    visor->Zoom_Todo(true, nullptr);
    visor->Datos_Cambiados(lista);
  }
  ventana.Actu_Checks_Global();
}

// Creates the list and connects its callbacks before docking it, then loads the folder. The
// callbacks keep plain pointers to the window and its document, so the frame must not outlive
// them.
void Abre_Lista_Fotos(TAForm_DorodEDE& ventana, TFotos* carpeta) {
  TDatos_DorodEDEwin* visor = ventana.Visor();
  auto* f = new TListaFotosPpal;
  TAForm_DorodEDE* w = &ventana;
  f->OnFotoElegida = [w](TFoto* foto) {
    // A null photo leaves the current selection as it is.
    if (foto) w->Visor()->Set_Polilinea_Editada(foto);
  };
  f->OnComanda = [w](int id) { w->Envia_Comanda(id, nullptr, false, TOrigenComanda::Frame); };
  f->OnComandasContexto = [visor](TVectorComandas& comandas) {
    visor->Crea_Menu_Moviles(comandas, false, true, visor->Activo());
  };
  f->OnLlenaMenu = [w](QMenu* menu, const TVectorComandas& comandas) { w->Llena_Menu_Comandas(menu, comandas); };
  ventana.Coloca_Frame(f, "Lista Fotos", 2, true);
  f->Carga(carpeta);
}

// Closes the list when open; otherwise opens it on the active element if that is a photo folder,
// else on the first folder. With no folder at all nothing opens, but the checks are still
// refreshed.
void Conmuta_Lista_Fotos(TAForm_DorodEDE& ventana) {
  TDatos_DorodEDEwin* visor = ventana.Visor();
  if (!visor) return;
  if (Lista_Fotos(ventana)) {
    Cierra_Lista_Fotos(ventana);
  } else {
    TElementoGPS* activo = visor->Activo();
    TFotos* carpeta = activo && activo->Tipo == TIPO_ELEM_FOTOS ? static_cast<TFotos*>(activo) : Primera_Carpeta(*visor);
    if (carpeta) Abre_Lista_Fotos(ventana, carpeta);
  }
  ventana.Actu_Checks_Global();
}

// The configured photo folder is the chooser's starting value. Gives back the opened folder, or
// null on a cancel or a failed opening, and in those cases the view and the list stay as they
// were.
TElementoGPS* Carpeta_Fotos(TAForm_DorodEDE& ventana) {
  TDatos_DorodEDEwin* visor = ventana.Visor();
  if (!visor) return nullptr;
  DString carpeta(config ? config->Fotos.Valor() : "");
  if (!Elige_Carpeta(ventana, Idioma_Fotos.Texto(52), carpeta)) return nullptr;
  DString error;
  TFotos* f = visor->Abre_Fotos(carpeta.Texto(), error);
  if (!f) return nullptr;
  visor->Zoom_Todo(true, nullptr);
  visor->Set_Polilinea_Editada(f);
  visor->Datos_Cambiados(f);
  // An open list is reloaded in place. Without one, the toggle is certain to take its opening
  // branch.
  if (TFrame_Lista_Fotos* l = Lista_Fotos(ventana))
    l->Carga(f);
  else
    Conmuta_Lista_Fotos(ventana);
  return f;
}

// The view is refreshed and zoomed after the wizard whatever its outcome, since its result is not
// looked at here.
void Asistente(TAForm_DorodEDE& ventana, TVolGPS& track, TFotos* carpeta) {
  Asistente_Geoposicion(&ventana, track, carpeta, nullptr);
  ventana.Visor()->Datos_Cambiados(nullptr);
  ventana.Visor()->Zoom_Todo(true, nullptr);
}

// The wizard needs exactly one track and one folder. What is missing is obtained by running the
// matching command, after asking; more than one of either ends with an error message.
void Geoetiqueta_Fotos(TAForm_DorodEDE& ventana) {
  TDatos_DorodEDEwin* visor = ventana.Visor();
  if (!visor || !visor->Fotos) return;
  if (visor->Fotos->Num_Carpetas() == 0) {
    if (plat::Message_Box(Idioma_Fotos.Texto(28), Titulo(), plat::MB_OKCANCEL | plat::MB_ICONQUESTION) != plat::IDOK)
      return;
    ventana.Ejecutar_Comanda(2301);
    // The folder command may have been cancelled, so the count is read again instead of assuming
    // success.
    if (visor->Fotos->Num_Carpetas() == 0) return;
  }
  const int tracks = Num_Tracks(*visor);
  const int carpetas = visor->Fotos->Num_Carpetas();
  // Only an excess is refused here: one folder with no track passes and is handled next.
  if (tracks > 1 || carpetas > 1) {
    plat::Message_Box(Idioma_Fotos.Texto(24), Titulo(), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  if (tracks == 0) {
    if (plat::Message_Box(Idioma_Fotos.Texto(29), Titulo(), plat::MB_OKCANCEL | plat::MB_ICONQUESTION) != plat::IDOK)
      return;
    ventana.Ejecutar_Comanda(701);
    // The command may have brought in no track or several. With two tracks, for example, the
    // choice would be ambiguous again, so the wizard doesn't start.
    if (Num_Tracks(*visor) != 1 || visor->Fotos->Num_Carpetas() != 1) return;
  }
  if (TVolGPS* t = Primer_Track(*visor))
    if (TFotos* c = Primera_Carpeta(*visor)) Asistente(ventana, *t, c);
}

// Takes the first folder again on each turn, because closing one changes the list being walked.
// The loop relies on a successful close removing the folder; the zoom and the checks follow even
// after a Cancel.
void Cierra_Fotos(TAForm_DorodEDE& ventana) {
  TDatos_DorodEDEwin* visor = ventana.Visor();
  if (!visor || !visor->Fotos || visor->Fotos->Num_Carpetas() == 0) return;
  // Each folder offers its modified photos for saving first: a Cancel keeps
  // that folder and the ones after it.
  while (TFotos* c = Primera_Carpeta(*visor))
    if (!visor->Cierra_Carpeta_Fotos(c)) break;
  visor->Zoom_Todo(true, nullptr);
  ventana.Actu_Checks_Global();
}

}  // namespace

// Frames are found by class name, and the cast then confirms the type before the pointer is handed
// out.
TFrame_Lista_Fotos* Lista_Fotos(const TAForm_DorodEDE& ventana) {
  for (QWidget* w : ventana.Frames_Abiertos("TFrame_Lista_Fotos"))
    if (auto* l = dynamic_cast<TFrame_Lista_Fotos*>(w)) return l;
  return nullptr;
}

void Cierra_Lista_Fotos(TAForm_DorodEDE& ventana) {
  TFrame_Lista_Fotos* l = Lista_Fotos(ventana);
  if (!l) return;
  // The frame leaves the frame manager before it is deleted, so the manager isn't left with a
  // dangling pointer.
  ventana.Retira_Frame(l);
  delete l;
}

// Needs the window's command executor to exist. Only 2301 returns an element, the folder it
// opened; the others answer null.
void Instala_Comandas_Fotos(TAForm_DorodEDE& ventana) {
  using P = const TPeticionComanda&;
  TAForm_DorodEDE* w = &ventana;
  ventana.Ejecutor().Pon_Manejador(411, [w](P) -> TElementoGPS* {
    Fotos_A_Balizas(*w);
    return nullptr;
  });
  ventana.Ejecutor().Pon_Manejador(2301, [w](P) -> TElementoGPS* { return Carpeta_Fotos(*w); });
  ventana.Ejecutor().Pon_Manejador(2302, [w](P) -> TElementoGPS* {
    Conmuta_Lista_Fotos(*w);
    return nullptr;
  });
  ventana.Ejecutor().Pon_Manejador(2303, [w](P) -> TElementoGPS* {
    Geoetiqueta_Fotos(*w);
    return nullptr;
  });
  ventana.Ejecutor().Pon_Manejador(2304, [w](P) -> TElementoGPS* {
    Cierra_Fotos(*w);
    return nullptr;
  });
  // The data tree's drop of a track on photos.
  if (TDatos_DorodEDEwin* visor = ventana.Visor())
    visor->Asistente_Fotos = [w](TVolGPS& track, TFotos* carpeta, TFoto* foto) {
      Asistente_Geoposicion(w, track, carpeta, foto);
    };
}

// The document is read only when a list is open, so a window without one needs no Visor().
void Sigue_Seleccion_Lista_Fotos(TAForm_DorodEDE& ventana) {
  if (TFrame_Lista_Fotos* l = Lista_Fotos(ventana)) l->Sigue_Seleccion(ventana.Visor()->Activo());
}

// The folder is looked up by id, not by pointer, because the folder object may already have been
// destroyed when the change arrives.
void Sigue_Datos_Lista_Fotos(TAForm_DorodEDE& ventana, TElementoGPS* cambiado) {
  TFrame_Lista_Fotos* l = Lista_Fotos(ventana);
  if (!l) return;
  // A folder no longer in the document closes its list.
  if (!Busca_Carpeta(ventana.Visor()->Fotos.get(), l->Id_Carpeta())) {
    Cierra_Lista_Fotos(ventana);
    ventana.Actu_Checks_Global();
    return;
  }
  l->Elemento_Cambiado(cambiado);
}
