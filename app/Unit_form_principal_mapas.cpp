// The main window's map commands: save as another format (363), the current
// map's properties (304, 354), moving a calibration (365), the view's
// projection (337), the image-server URLs (326), the view as a picture (550),
// the map-frame folder (339), going to a coordinate (140), the fast vector
// map export, and the map pop-up's own items (moving-map exclusion, ocean
// colour).
#include <QAction>
#include <QMenu>

#include <memory>
#include <string>
#include <vector>

#include "Charts.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Dib_formato.h"
#include "Elemento_io.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"
#include "Monitor_proc.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Proyeccion.h"
#include "Proyecciones.h"
#include "Rect_coord.h"
#include "Unit_form_mpvf.h"
#include "Unit_form_offset_track.h"
#include "Unit_form_pregunta_coordenada.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_principal.h"
#include "Unit_form_proyeccion.h"
#include "Unit_form_select_directory.h"
#include "Unit_frame_2d.h"
#include "Ventanas.h"
#include "Visor_senderix.h"

namespace {

// Removes only the first ampersand, so a menu text such as "Go &to" can serve as the window title
// "Go to". A null text gives an empty string.
std::string Sin_Ampersand_Mapas(const char* texto) {
  std::string t = texto ? texto : "";
  if (const size_t p = t.find('&'); p != std::string::npos) t.erase(p, 1);
  return t;
}

// The fast vector map written by the slow-task runner.
struct TTareaMPVF {
  // The map is borrowed, and the struct itself is a local of Crea_Mapa_Vectorial_Rapido passed by
  // address, so it has to outlive the run of the task.
  TMapa* mapa;
  std::string fichero;
};

// Callback for Ejecuta_Proceso_Lento. The static_cast checks nothing, so dato must point to a
// TTareaMPVF. The level plan is left as default-constructed, and error and monitor are handed
// straight to the builder.
bool Tarea_MPVF(void* dato, DString& error, TMonitorProc* monitor) {
  auto* t = static_cast<TTareaMPVF*>(dato);
  TParamsCreateVect plan;
  return t->mapa->Crea_MPVF(nullptr, t->fichero.c_str(), plan, error, monitor);
}

}  // namespace

// Chooses the map a command acts on. The map found for the active element wins, provided it is in
// the Charts list; otherwise a single loaded map is taken. With two maps loaded and neither of
// them active the result is null, and the callers here then do nothing.
TMapa* TAForm_DorodEDE::Mapa_Comando() const {
  TElementoGPS* e = visor_->Activo();
  if (TMapa* m = visor_->Busca_Mapa(e); m && visor_->Charts.Mapas.Busca(m) >= 0) return m;
  if (visor_->Charts.Num_Mapas() == 1) return visor_->Charts.Mapa_Actual();
  return nullptr;
}

// The handlers capture this, so the executor must not run them once the window is gone. Each one
// returns null because none of these commands produces an element.
void TAForm_DorodEDE::Instala_Comandas_Mapas() {
  using P = const TPeticionComanda&;
  ejecutor_.Pon_Manejador(363, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    Guarda_Mapa_Como();
    // Runs here and not inside Guarda_Mapa_Como, which has several early returns, so the checks
    // are refreshed after a cancelled save too.
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(304, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    // Command 304 takes the current map, while 354 goes through Mapa_Comando and so can reach
    // another one. Muestra_Propiedades_Elemento receives no argument, which is why both make the
    // map the active element first.
    if (TMapa* m = visor_->Charts.Mapa_Actual()) {
      visor_->Pon_Activo(m);
      Muestra_Propiedades_Elemento();
    }
    return nullptr;
  });
  ejecutor_.Pon_Manejador(354, [this](P) -> TElementoGPS* {
    if (TMapa* m = Mapa_Comando()) {
      visor_->Pon_Activo(m);
      Muestra_Propiedades_Elemento();
    }
    return nullptr;
  });
  ejecutor_.Pon_Manejador(365, [this](P) -> TElementoGPS* {
    Mueve_Calibracion_Mapa();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(337, [this](P) -> TElementoGPS* {
    Proyeccion_Vista();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(326, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    Abre_URL_Mapa();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(550, [this](P p) -> TElementoGPS* {
    // The text of the request is the target file. When it is null or empty, Exporta_Vista asks for
    // a name.
    Exporta_Vista(p.Texto);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(339, [this](P) -> TElementoGPS* {
    Carpetas_Mapas();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(140, [this](P) -> TElementoGPS* {
    Ir_A_Coordenada();
    return nullptr;
  });
}

// ---------------------------------------------------------------------------
// Save as (363)

bool TAForm_DorodEDE::Crea_Mapa_Vectorial_Rapido(TMapa* mapa, const char* fichero) {
  if (!mapa || !fichero || !*fichero) return false;
  // When the hook is set it takes the whole job: neither the form nor the slow task below runs.
  if (OnMapaVectorialRapido) {
    OnMapaVectorialRapido(*mapa, fichero);
    return false;
  }
  // A zone map: the form proposes its levels and builds on OK (it stays over
  // the window meanwhile, one for the whole program).
  if (!form_mpvf_) form_mpvf_ = new TForm_MPVF(this);
  TVisorMPVF v;
  // The form works with plain elements, so the callback closes one only if it is a map and is in
  // the viewer's list; otherwise it does nothing.
  v.Cierra_Mapa = [this](TElementoGPS* fuente) {
    auto* m = dynamic_cast<TMapa*>(fuente);
    if (m && visor_->Charts.Mapas.Busca(m) >= 0) visor_->Cierra_Mapa(m);
  };
  v.Abre_Mapa = [this](const char* f) { Abre_Fichero(f, true); };
  // True means the form has taken the map and will build it later, so nothing may be written here.
  // False falls through to the immediate build.
  if (form_mpvf_->Prepara(mapa, fichero, v)) return false;
  // Any other map: the builder's own level plan, at once.
  TTareaMPVF tarea{mapa, fichero};
  DString error;
  // This call blocks until the task ends, which is what lets tarea and error be locals. A run that
  // fails without an error text shows no message box.
  if (!Ejecuta_Proceso_Lento(Tarea_MPVF, &tarea, error, fichero, Idioma_DorodEDE.Texto(1)) && !error.Es_Vacia())
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  return false;
}

// Shared ending of the save paths. The title is composed again because the map's file name may
// have changed, and the redraw flag goes up before Repinta so that this repaint already sees it.
void TAForm_DorodEDE::Ajusta_Vista_Tras_Guardar() {
  visor_->Compone_Titulo();
  visor_->Zoom_Todo(false, nullptr);
  visor_->Dc->Redibujado_Total = true;
  visor_->Repinta(&Repintado_Normal);
}

// Saves by one of two routes: a vector map whose own file is not an imp is written through its
// vector object, and everything else through the map itself. In both routes an MPVF target is
// diverted to the fast map export, and a cancelled dialog leaves before anything has changed.
void TAForm_DorodEDE::Guarda_Mapa_Como() {
  TMapa* mapa = Mapa_Comando();
  if (!mapa) return;
  TElementoIO& io = TElementoIO::Global();
  if (TMapaVectorialInterfaz* vectorial = mapa->Mapa_Vectorial; vectorial && !mapa->Fichero.Es_Extension("imp")) {
    TStringNomFitx antiguo, destino;
    if (!io.Pide_Nombre_Guardar(*vectorial, antiguo, destino, 25)) return;
    if (destino.Es_Extension("MPVF")) {
      Crea_Mapa_Vectorial_Rapido(mapa, destino.Texto());
    } else {
      // The vector object is what gets written, so it first receives the map's calibration and
      // file name. Writing before these two steps would use whatever it held earlier.
      mapa->Calibra_Vectorial();
      vectorial->Fichero = mapa->Fichero;
      if (io.Guarda_En_Fichero(destino.Texto(), *vectorial)) {
        // An export format does not become the map's file: the vector keeps the name copied from
        // the map above, and the next line copies that same name back. For any other format both
        // end up with destino.
        if (!vectorial->Es_Formato_Exportacion(destino.Texto())) vectorial->Fichero = destino;
        mapa->Fichero = vectorial->Fichero;
        mapa->Desmarca_Modificado();
      }
    }
    Ajusta_Vista_Tras_Guardar();
    return;
  }
  TStringNomFitx antiguo, destino;
  if (!io.Pide_Nombre_Guardar(*mapa, antiguo, destino, mapa->Mapa_Vectorial ? 25 : 2)) return;
  TStringNomFitx principal;
  mapa->Nombre_Imagen(principal);
  const bool ecw = destino.Es_Extension("ecw");
  // True only when an ecw picture is saved onto itself. With a map whose picture is a.ecw, the
  // target a.ecw gives true and b.ecw gives false, so only b.ecw leads to the compression question
  // below.
  const bool sobre_si_mismo = ecw && !principal.Es_Vacio() && principal.Igual(destino.Texto());
  if (destino.Es_Extension("JP2") || (ecw && !sobre_si_mismo)) {
    // A negative answer abandons the save while the map and its files are still untouched.
    if (visor_->Pide_Compresion_ECW() < 0) return;
  }
  if (destino.Es_Extension("MPVF")) {
    Crea_Mapa_Vectorial_Rapido(mapa, destino.Texto());
    Ajusta_Vista_Tras_Guardar();
    return;
  }
  // The writers work on a temporary file in the target's folder and rename
  // it when complete, so that the image read stays whole until then.
  if (sobre_si_mismo) mapa->Cierra_Imagen();
  const bool ok = io.Guarda_En_Fichero(destino.Texto(), *mapa);
  // The picture closed for the replacement is opened again whether or not the write succeeded,
  // because the map stays loaded and still needs it.
  if (sobre_si_mismo) {
    DString error;
    bool falta = false;
    mapa->Abre_Imagen(1, error, false, falta, nullptr);
  }
  if (!ok) {
    // Puts back the name that Pide_Nombre_Guardar handed out in antiguo, so a failed save does not
    // leave the map bound to the target.
    mapa->Fichero = antiguo;
  } else if (ecw && mapa->Fichero.Es_Extension("IMP")) {
    // The definition follows the new picture.
    io.Guarda_Como(*mapa);
  }
  Ajusta_Vista_Tras_Guardar();
}

// ---------------------------------------------------------------------------
// Calibration offset (365) and the view's projection (337)

void TAForm_DorodEDE::Mueve_Calibracion_Mapa() {
  TMapa* mapa = Mapa_Comando();
  if (!mapa) return;
  // The dialog or the hook edits this copy, so cancelling leaves the map's calibration as it was.
  vector2D offset = mapa->Offset_Calibracion;
  const std::string titulo = Idioma_Mapas.Texto(142);
  bool aceptado = false;
  if (OnPreguntaOffset) {
    aceptado = OnPreguntaOffset(offset, titulo);
  } else {
    TForm_Offset_Track f(this);
    // These three only fill the parameters of a dialog shared with tracks; their values are
    // dropped, as the map takes just the plane offset.
    double altura = 0, baro = 0, tiempo = 0;
    aceptado = f.Pregunta(offset, altura, baro, tiempo, titulo.c_str(), false, false, false, true);
  }
  if (!aceptado) return;
  mapa->Offset_Calibracion = offset;
  // Needs the new offset already stored, since it gets no argument and works from the map's own
  // fields. The rotated image was made with the earlier matrix, so it is released afterwards.
  mapa->Crea_Matriz_Transformacion();
  mapa->Libera_Imagen_Girada();
  // Only a change to the current map adjusts the view's reference; moving another map leaves it
  // alone.
  if (mapa == visor_->Charts.Mapa_Actual()) visor_->Ajusta_Referencia_Mapa();
  visor_->Datos_Cambiados(mapa);
  visor_->Dc->Redibujado_Total = true;
  visor_->Repinta(&Repintado_Normal);
}

void TAForm_DorodEDE::Proyeccion_Vista() {
  TProyeccion proyeccion;
  // The edit starts from a copy of the view's projection, or from a default one when the view has
  // none, so a cancelled dialog changes nothing.
  if (const TProyeccion* actual = visor_->Dc->Get_Proyeccion()) proyeccion.Copia(actual);
  bool aceptado = false;
  if (OnEditaProyeccionVista) {
    aceptado = OnEditaProyeccionVista(proyeccion);
  } else {
    TForm_Proyeccion f(this);
    aceptado = f.Ejecuta(proyeccion, nullptr);
  }
  if (!aceptado) return;
  TMapa* mapa = visor_->Charts.Mapa_Actual();
  // With no map, or a virtual one, the viewer takes the projection itself. A real map stores its
  // own copy instead.
  if (!mapa || mapa->Virtual) {
    visor_->Fija_Proyeccion(proyeccion);
  } else {
    // A real map draws itself in the projection the view asks for.
    TRectCoord zona;
    // Must be read before the projection changes, because the same pixels would cover other ground
    // afterwards. The zoom below uses it to bring the user back to the same area.
    const bool hay_zona = visor_->Get_Zona_Visible(zona);
    mapa->Proyeccion_Vista_Mapa = std::make_unique<TProyeccion>();
    mapa->Proyeccion_Vista_Mapa->Copia(&proyeccion);
    visor_->Dc->Set_Proyeccion(proyeccion);
    // The transformation has to follow the new projection before Zoom_a_Zona works with it.
    visor_->Dc->Calcula_Transformacion();
    if (hay_zona) visor_->Zoom_a_Zona(zona, 0);
  }
  visor_->Dc->Redibujado_Total = true;
  visor_->Repinta(&Repintado_Normal);
  Actu_Checks_Global();
}

// ---------------------------------------------------------------------------
// Image-server URL (326)

void TAForm_DorodEDE::Abre_URL_Mapa() {
  // Gathers the non-empty recent addresses in their stored order; the first becomes the proposed
  // text and all of them the choices.
  Vector<DString> opciones(10, 10);
  if (config) {
    TConfigRecent& recientes = config->Recent_Url_Maps;
    for (int i = 0; i < recientes.Num_Elems(); ++i)
      if (recientes.Existe(i) && !recientes.Elem(i).Es_Vacia()) opciones.Inserta(recientes.Elem(i));
  }
  // The built-in address is offered only when the history gave nothing.
  if (opciones.Num_Elems() == 0 && *SENDERIX_URL_MAPAS_DEFECTO) opciones.Inserta(DString(SENDERIX_URL_MAPAS_DEFECTO));
  DString url;
  if (opciones.Num_Elems() > 0) url = opciones.Elem(0);
  if (!Pregunta_Texto(Idioma_Mapas.Texto(111), Idioma_DorodEDE.Texto(1), url, &opciones, 0, 0, 0)) return;
  if (!visor_->Abre_Mapa(url.Texto(), 2, true, nullptr)) return;
  // Reached only after the map has opened, so an address that failed never enters the recent
  // lists.
  if (config) {
    config->Recent_Url_Maps.Anade(url.Texto());
    config->Recent_Files.Anade(url.Texto());
  }
  Actualiza_Menu_Recientes();
  Actu_Checks_Global();
}

// ---------------------------------------------------------------------------
// The view as a picture (550)

bool TAForm_DorodEDE::Exporta_Vista(const char* fichero) {
  TStringNomFitx nombre(fichero ? fichero : "");
  // A name that comes with the command skips the dialog. Cancelling the dialog returns false
  // without an error message.
  if (nombre.Es_Vacio() && !Dialogo_Fichero(30, nombre, DIALOGO_GUARDAR, Idioma_Relieves.Texto(92))) return false;
  if (!frame_2d_) return false;
  plat::Busy_Cursor_Guard reloj;
  // The picture is copied from the screen image, so a pending repaint is carried out first;
  // otherwise the file would show the view before the latest change.
  if (frame_2d_->Repintado_Pendiente()) frame_2d_->Repinta_Ahora();
  TDibIGformat dib;
  DString error;
  bool ok = dib.Lee_Bitmap(frame_2d_->Imagen_Pantalla().bitmap, false, false);
  if (ok) {
    // The writer gets 24 bits per pixel whatever the depth of the screen image.
    dib.Convierte_Bits_Pixel(24);
    ok = dib.Graba(nombre.Texto(), error, nullptr);
  } else {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre.Texto());
  }
  if (!ok) {
    // Graba may fail without giving a text; the general message with the file name then keeps the
    // box from being empty.
    if (error.Es_Vacia()) error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre.Texto());
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Map-frame folder (339)

void TAForm_DorodEDE::Carpetas_Mapas() {
  // The lambda below uses config without testing it, so this check covers it as well.
  if (!config) return;
  std::vector<std::string> raices;
  for (int i = 0; i < config->Dir_Mapas.Num(); ++i)
    if (!config->Dir_Mapas.Carpeta(i).Es_Vacia()) raices.emplace_back(config->Dir_Mapas.Carpeta(i).Texto());
  std::string carpeta = config->Dir_Mapas_Marcos.Valor();
  TDatos_DorodEDEwin* v = visor_.get();
  // Every folder the user moves to shows its maps at once.
  auto al_elegir = [v](const char* elegida) {
    config->Dir_Mapas_Marcos.Set_Valor(elegida ? elegida : "");
    v->Dc->Redibujado_Total = true;
    v->Repinta(&Repintado_Normal);
  };
  // With the hook set no dialog is created; both ways receive the same al_elegir, so choices are
  // applied alike.
  if (OnSeleccionaCarpeta) {
    OnSeleccionaCarpeta(carpeta, raices, al_elegir);
  } else {
    TForm_SelectDirectory f(this);
    Vector<DString> lista(5, 5);
    for (const std::string& r : raices) lista.Inserta(DString(r.c_str()));
    TStringNomFitx nombre(carpeta.c_str());
    f.Selecciona(Idioma_DorodEDE.Texto(1), Idioma_Mapas.Texto(165), nombre, lista,
                 [&al_elegir](void*, const char* c) { al_elegir(c); }, nullptr);
    carpeta = f.Carpeta_Actual().Texto();
  }
  // Applies the final folder once more, so the setting and the map match it even if no choice was
  // reported along the way.
  al_elegir(carpeta.c_str());
  Actu_Checks_Global();
}

// ---------------------------------------------------------------------------
// Go to a coordinate (140)

void TAForm_DorodEDE::Ir_A_Coordenada() {
  TPuntoCoord c;
  // Without a reference a pixel has no coordinate, so the dialog starts from the default point.
  if (!visor_->Sin_Referencia()) {
    const TRectIG r = visor_->Dc->Rect_Vista;
    // Proposes the centre of the view: a rectangle from 0 to 800 across and 0 to 600 down gives
    // pixel (400, 300).
    visor_->Dc->Pixel_a_Coord(TPointIG((r.left + r.right) / 2, (r.top + r.bottom) / 2), c);
  }
  const std::string titulo = Sin_Ampersand_Mapas(Idioma_Menu.Texto(157));
  // The point c is both the proposal and the answer, so after acceptance it holds the coordinate
  // to go to.
  const bool aceptado = OnPreguntaCoordenada
                            ? OnPreguntaCoordenada(c, titulo)
                            : Pregunta_Coordenada(c, titulo.c_str(), false, -1, nullptr, nullptr, visor_.get(), this);
  if (!aceptado) return;
  visor_->Dc->Zoom_Escala_Centro(c, visor_->Charts.Max_Pixels_Metro());
  visor_->Dc->Redibujado_Total = true;
  visor_->Repinta(&Repintado_Normal);
  Actu_Checks_Global();
}

// ---------------------------------------------------------------------------
// The map pop-up's own items

void TAForm_DorodEDE::PopupMapasExluirMovingMapClick() {
  if (!visor_->Excluye_Mapa_Moving_Map()) return;
  visor_->Repinta(&Repintado_Normal);
}

void TAForm_DorodEDE::PopupMapasSetColorMarClick() { visor_->Color_Mar(); }

void TAForm_DorodEDE::Anyade_Popup_Mapas(QMenu* menu) {
  // The two items are added only when a map can be resolved, so the menu stays as it was
  // otherwise.
  if (!menu || !Mapa_Comando()) return;
  TMapa* mapa = Mapa_Comando();
  menu->addSeparator();
  QAction* excluir = menu->addAction(QString::fromUtf8(Idioma_Mapas.Texto(208)), this,
                                     [this] { PopupMapasExluirMovingMapClick(); });
  excluir->setObjectName("PopupMapasExluirMovingMap");
  excluir->setCheckable(true);
  // The mark is read while the menu is being built. Setting it does not run the click handler,
  // because addAction connects to triggered and setChecked does not emit that signal.
  excluir->setChecked(mapa->Excluido_Moving_Map);
  QAction* mar = menu->addAction(QString::fromUtf8(Idioma_3D.Texto(14)), this, [this] { PopupMapasSetColorMarClick(); });
  mar->setObjectName("PopupMapasSetColorMar");
}
