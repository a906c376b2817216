// The relief commands: editing the lines of a landscape (a triangulated
// model), switching relief editing, regenerating, saving and closing
// reliefs, and exporting the visible zone of a grid.
#include <QPointer>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Config_gps.h"
#include "Dem.h"
#include "Dialogo_fichero.h"
#include "Elemento_io.h"
#include "Estado_comandas.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Polilineas.h"
#include "Relieve.h"
#include "Stopper_relieve.h"
#include "Tin.h"
#include "Unidades.h"
#include "Unit_form_edit_linea.h"
#include "Unit_form_pregunta_coordenada.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_principal.h"
#include "Unit_form_regenerador.h"
#include "Unit_frame_2d.h"

namespace {

// Made on first use and shown again later; a window that went with its owner is made again.
QPointer<TForm_Regenerador>& Regenerador() {
  static QPointer<TForm_Regenerador> form;
  return form;
}

}  // namespace

// Answers null unless the set holds exactly one relief and slot 0 is in use; with none, or with
// two or more, there is no telling which one a command means. Callers must test the result before
// using it.
TRelieve* TAForm_DorodEDE::Relieve_Unico() const {
  TRelieves& r = visor_->Relieves;
  if (r.Num_Relieves() != 1 || !r.Existe_Relieve(0)) return nullptr;
  return &r.Relieve(0);
}

TForm_Regenerador* TAForm_DorodEDE::Form_Regenerador() {
  if (!Regenerador()) Regenerador() = new TForm_Regenerador(this);
  return Regenerador();
}

// Mode 14 and Cjto_Editado are set together. Cjto_Editado points inside the relief's tin, so a
// relief without one gets an empty model first, and that tin must stay alive until the editing
// ends.
void TAForm_DorodEDE::Entra_Edicion_Relieve(TRelieve& relieve) {
  if (!relieve.tin) relieve.tin = new Ttin();
  visor_->Modo_Edicion = 14;
  visor_->Cjto_Editado = &relieve.tin->Lineas;
}

void TAForm_DorodEDE::Sale_Edicion_Relieve() {
  if (visor_->Modo_Edicion == 14) visor_->Fin_Herramienta();
}

// The vertex is edited as a copy, c, and stored only at the end, so leaving the coordinate dialog
// without accepting changes nothing in the line.
void TAForm_DorodEDE::PupupPuntEditarPuntClick() {
  Cancela_Accion_Mapa();
  TRelieve* r = Relieve_Unico();
  if (!r || !r->tin) return;
  TCjtoPolilineasCoords& lineas = r->tin->Lineas;
  const int linea = lineas.Pol_Editada;
  int punto = lineas.Vertice_Desde;
  // Vertice_Desde may be -1, which the next line takes as vertex 0; anything lower is refused. An
  // index inside the range can still be an unused slot, hence the test with Existe.
  if (linea < 0 || punto < -1 || linea >= lineas.Num_Polilineas() || !lineas.Polilineas.Existe(linea)) return;
  if (punto == -1) punto = 0;
  TPolilineaCoords& p = lineas.Polilinea(linea);
  if (punto >= p.Num_Puntos()) return;
  TPuntoCoord c = p.Punto(punto);
  const float antigua = c.Altitud;
  const std::string titulo = std::string(Idioma_Relieves.Texto(43)) + " (" + std::to_string(linea) + "," +
                             std::to_string(lineas.Vertice_Desde) + ")";
  const bool aceptado = OnPreguntaCoordenada ? OnPreguntaCoordenada(c, titulo)
                                              : Pregunta_Coordenada(c, titulo.c_str(), true, -1, nullptr, nullptr,
                                                                    visor_.get(), this);
  if (!aceptado) return;
  // A contour line with one vertex at another altitude is no longer level, so the user chooses.
  // Yes gives the new altitude to the entire line, No keeps it on this vertex alone, and Cancel
  // restores the old altitude while a changed position is still stored.
  if (p.Tipo_Polilinea == POLIL_NIVEL && c.Altitud != antigua) {
    const int r_pregunta = plat::Message_Box(Idioma_Relieves.Texto(41), Idioma_DorodEDE.Texto(1),
                                             plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    if (r_pregunta == plat::IDCANCEL) {
      c.Altitud = antigua;
    } else if (r_pregunta == plat::IDYES) {
      // A contour line has one altitude, a whole number.
      const float entera = static_cast<float>(std::trunc(double(c.Altitud)));
      // With 812.7 typed, trunc gives 812 and every vertex gets it. The copy c needs it too,
      // because it is written over its vertex after this block and would put 812.7 back.
      for (int i = 0; i < p.Num_Puntos(); ++i) p.Punto(i).Altitud = entera;
      c.Altitud = entera;
    }
  }
  p.Punto(punto) = c;
  p.Marca_Modificado();
  r->Marca_Modificado();
  visor_->Repinta(nullptr);
}

void TAForm_DorodEDE::PupupPuntEditarLineaClick() {
  TRelieve* r = Relieve_Unico();
  if (!r || !r->tin) return;
  TCjtoPolilineasCoords& lineas = r->tin->Lineas;
  const int linea = lineas.Pol_Editada;
  if (linea < 0 || linea >= lineas.Num_Polilineas() || !lineas.Polilineas.Existe(linea)) return;
  bool cambiado;
  if (OnEditaLinea) {
    cambiado = OnEditaLinea(lineas.Polilinea(linea), linea);
  } else {
    TForm_Edit_Linea f(this);
    cambiado = f.Edita(lineas.Polilinea(linea), linea);
  }
  if (!cambiado) return;
  r->Marca_Modificado();
  visor_->Repinta(nullptr);
}

// Starts a line of the kind given by id, from the place of the context menu when en_cursor is set.
// 1602 is a contour line and asks for its altitude; 1603 gives type 1 and the other id type 2,
// both with altitude -1.
void TAForm_DorodEDE::Nueva_Linea_Relieve(int id, bool en_cursor) {
  Cancela_Accion_Mapa();
  TRelieve* r = Relieve_Unico();
  if (!r) return;
  TPuntoCoord punto;
  bool con_punto = false;
  if (en_cursor) {
    try {
      con_punto = visor_->Dc->Pixel_a_Coord(visor_->Posicion_Menu, punto);
    } catch (...) {
      con_punto = false;
    }
    // A contour line asked for at the cursor is abandoned when there is no point there. The other
    // kinds go on and start without one, as does any kind when en_cursor is false.
    if (id == 1602 && !con_punto) return;
  }
  double altitud = -1;
  int tipo = id == 1603 ? 1 : 2;
  if (id == 1602) {
    tipo = POLIL_NIVEL;
    const std::string pregunta = std::string(Idioma_Relieves.Texto(36)) + "\r\n[" +
                                 Unidades.Nombre_Unidad_Usuario(2) + "]";
    DString respuesta;
    // The place of the new contour stays marked while its altitude is asked.
    if (con_punto) visor_->Apuntador.Pon_y_Pinta(punto, *visor_->Dc);
    const bool respondida = Pregunta_Texto(pregunta.c_str(), Idioma_DorodEDE.Texto(1), respuesta, this);
    if (con_punto) {
      visor_->Apuntador.Quita();
      visor_->Repinta(nullptr);
    }
    if (!respondida) return;
    // An empty answer means altitude 0. Otherwise atof reads the leading number, so "850 m" gives
    // 850 and text without a number gives 0, and the result is converted from the user's unit.
    altitud = respuesta.Es_Vacia() ? 0.0 : Unidades.De_Unidad_Usuario(std::atof(respuesta.Texto()), 2);
  }
  // The model is created after the last early return, so a cancelled question does not leave an
  // empty tin on the relief.
  if (!r->tin) r->tin = new Ttin();
  r->tin->Lineas.Nueva_Polilinea(punto, con_punto, visor_->Dc, altitud, tipo);
  visor_->Repinta(nullptr);
}

void TAForm_DorodEDE::Regenerar1Click() {
  Cancela_Accion_Mapa();
  TRelieve* r = Relieve_Unico();
  if (!r || !r->tin) return;
  TCjtoPolilineasCoords& lineas = r->tin->Lineas;
  // Outside relief editing a line still selected from before is dropped, so the question below
  // comes up only in mode 14. Yes keeps the line selected while Triangula runs, No clears the
  // selection first and Cancel stops here.
  if (visor_->Modo_Edicion != 14) lineas.Pol_Editada = -1;
  if (lineas.Pol_Editada >= 0) {
    const int respuesta = plat::Message_Box(Idioma_DorodEDE.Texto(237),
                                            Idioma_DorodEDE.Texto(1),
                                            plat::MB_YESNOCANCEL | plat::MB_ICONINFORMATION);
    if (respuesta == plat::IDCANCEL) return;
    if (respuesta == plat::IDNO) lineas.Pol_Editada = -1;
  }
  TForm_Regenerador* f = Form_Regenerador();
  f->show();
  Stopper_Relieve.Reinicia();
  std::string error;
  try {
    r->tin->Triangula(*visor_->Dc);
  } catch (const DString& e) {
    error = e.Texto();
  } catch (const char* e) {
    error = e ? e : "";
  }
  f->hide();
  visor_->Contexto.Redibujado_Total = true;
  visor_->Repinta(nullptr);
  if (!error.empty()) plat::Message_Box(error, Idioma_DorodEDE.Texto(238), plat::MB_OK | plat::MB_ICONERROR);
}

// Switches editing on and off for a single landscape. Without maps, with a relief that has a grid
// (dem) or with several reliefs, editing ends and a message is shown; with no relief at all a
// landscape is created and opened for editing.
void TAForm_DorodEDE::EditarelRelieve1Click() {
  Cancela_Accion_Mapa();
  if (!visor_->Charts.Hay_Mapas()) {
    Sale_Edicion_Relieve();
    plat::Message_Box(Idioma_DorodEDE.Texto(66), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION);
    return;
  }
  TRelieves& relieves = visor_->Relieves;
  const int n = relieves.Num_Relieves();
  if (n == 0) {
    Nuevo_Paisaje();
    Actu_Checks_Global();
  } else if (TRelieve* r = Relieve_Unico(); r && !r->dem) {
    if (visor_->Modo_Edicion == 14)
      Sale_Edicion_Relieve();
    else
      Entra_Edicion_Relieve(*r);
    Actu_Checks_Global();
  } else {
    Sale_Edicion_Relieve();
    plat::Message_Box(n == 1 ? Idioma_Relieves.Texto(38) : Idioma_Relieves.Texto(37), Idioma_DorodEDE.Texto(1),
                      plat::MB_OK | plat::MB_ICONINFORMATION);
  }
  visor_->Repinta(nullptr);
  if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
}

TRelieve* TAForm_DorodEDE::Nuevo_Paisaje() {
  auto* r = new TRelieve(&visor_->Relieves);
  r->Fichero.Asigna("New Landscape.3dr");
  r->Pon_Flag(FLAG_ELEM_NUEVO, true);
  // The set takes the relief over when it accepts it; if it refuses, the relief still belongs to
  // this method and is deleted here. Editing starts only after it has been accepted, and gives it
  // its empty tin.
  if (!visor_->Relieves.Anyade_Relieve(r, -1)) {
    delete r;
    return nullptr;
  }
  Entra_Edicion_Relieve(*r);
  return r;
}

void TAForm_DorodEDE::PopupRelieveCancelarClick() {
  bool habia = false;
  // Pol_Editada is read before Fin_Edicion, which may clear it. The edited set can also belong to
  // a relief in the loop and so be ended twice; habia is only ever raised, so the second pass
  // cannot hide what the first found.
  auto termina = [this, &habia](TCjtoPolilineasCoords& c) {
    if (c.Pol_Editada >= 0) habia = true;
    c.Fin_Edicion(visor_->Dc);
  };
  if (visor_->Cjto_Editado) termina(*visor_->Cjto_Editado);
  TRelieves& relieves = visor_->Relieves;
  for (int i = 0; i < relieves.Num_Relieves(); ++i)
    if (relieves.Existe_Relieve(i) && relieves.Relieve(i).tin) termina(relieves.Relieve(i).tin->Lineas);
  if (habia) visor_->Repinta(nullptr);
}

void TAForm_DorodEDE::Guardar1Click() {
  Cancela_Accion_Mapa();
  TRelieves& relieves = visor_->Relieves;
  for (int i = 0; i < relieves.Num_Relieves(); ++i)
    if (relieves.Existe_Relieve(i)) TElementoIO::Global().Guarda(relieves.Relieve(i));
  visor_->Zoom_Todo(false, nullptr);
}

void TAForm_DorodEDE::GuardarComo1Click() {
  Cancela_Accion_Mapa();
  TRelieve* r = Relieve_Unico();
  if (!r) return;
  TElementoIO::Global().Guarda_Como(*r);
  visor_->Zoom_Todo(false, nullptr);
}

void TAForm_DorodEDE::CerrarRelieve1Click() {
  Cancela_Accion_Mapa();
  if (visor_->Pregunta_Guardar_Relieves(true)) {
    // Editing ends before the set is emptied because Cjto_Editado points into a relief's tin while
    // mode 14 is on. If the user backs out of the question, nothing is closed.
    Sale_Edicion_Relieve();
    visor_->Relieves.Vacia();
    visor_->Charts.Actualiza_Orden_Dems();
    visor_->Contexto.Redibujado_Total = true;
    visor_->Repinta(nullptr);
  }
  Actu_Checks_Global();
}

void TAForm_DorodEDE::EnviarLineaOtroClick() {
  Cancela_Accion_Mapa();
  TRelieve* r = Relieve_Unico();
  if (!r || !r->tin) return;
  // The other relief is a local object with no parent: it is loaded, given the line, saved and
  // dropped at the end of the call, without ever joining the document.
  TRelieve otro(nullptr);
  if (!TElementoIO::Global().Abre_Con_Dialogo(otro)) return;
  if (!otro.tin) otro.tin = new Ttin();
  // The other relief's file is rewritten only when it gained the line.
  if (r->tin->Copia_Linea_Seleccionada(*otro.tin)) {
    otro.tin->Lineas_Modificadas = 1;
    otro.Marca_Modificado();
    TElementoIO::Global().Guarda(otro);
  }
}

void TAForm_DorodEDE::PopupModifEliminarDespClick() {
  visor_->Modo_Edicion = 9;
  if (frame_2d_) frame_2d_->Pide_Repintado(nullptr);
}

void TAForm_DorodEDE::Exporta_Zona_DEM() {
  Cancela_Accion_Mapa();
  TRectCoord zona;
  if (!visor_->Charts.Hay_Mapas() || !visor_->Get_Zona_Visible(zona)) return;
  TRelieve* r = Relieve_Unico();
  if (!r || !r->dem) return;
  DString respuesta("-1");
  // The limit is asked first and the cut made in memory, and only a successful cut leads to the
  // file dialog, so no name is asked for when there is nothing to write.
  if (!Pregunta_Texto(Idioma_DorodEDE.Texto(235), Idioma_DorodEDE.Texto(1), respuesta, this)) return;
  const long long maximo = std::atoll(respuesta.Texto());
  Tdem recorte(nullptr, nullptr);
  DString error;
  // The cut thins to every n-th row and column, n = trunc(sqrt(cells / maximo) + 1).
  if (!r->dem->Extrae_Zona(zona, recorte, maximo, nullptr, error)) {
    plat::Message_Box(error.Es_Vacia() ? Idioma_Windows.Texto(45) : error.Texto(),
                      Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(23, nombre, DIALOGO_GUARDAR, Idioma_Relieves.Texto(100)) || nombre.Es_Vacio()) return;
  error.Vacia();
  if (!recorte.Gravate_Como(nombre.Texto(), error, nullptr))
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

void TAForm_DorodEDE::Instala_Comandas_Relieves() {
  using P = const TPeticionComanda&;
  // Editable: its model is in memory and the user opened it; a relief seen
  // through a map of the chart set is only shown.
  Consultas_Estado().Relieve_Editable = [](TRelieve& r) {
    // The cast gives null for a relief without a parent or with a parent of another class, and
    // Busca then requires the relief to be in that set's own list.
    auto* cjto = dynamic_cast<TRelieves*>(r.Padre());
    return (r.dem || r.tin) && cjto && cjto->Relieves.Busca(&r) >= 0;
  };
  ejecutor_.Pon_Manejador(603, Accion_Ventana(&TAForm_DorodEDE::Guardar1Click));
  ejecutor_.Pon_Manejador(604, Accion_Ventana(&TAForm_DorodEDE::GuardarComo1Click));
  ejecutor_.Pon_Manejador(605, [this](P) -> TElementoGPS* {
    CerrarRelieve1Click();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(606, [this](P) -> TElementoGPS* {
    EditarelRelieve1Click();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(607, Accion_Ventana(&TAForm_DorodEDE::Regenerar1Click));
  ejecutor_.Pon_Manejador(611, Accion_Ventana(&TAForm_DorodEDE::Exporta_Zona_DEM));
  ejecutor_.Pon_Manejador({1602, 1603, 1604}, [this](P p) -> TElementoGPS* {
    Nueva_Linea_Relieve(p.Id, p.En_Cursor);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1611, [this](P) -> TElementoGPS* {
    const int modo = visor_->Modo_Edicion;
    if (modo != 16 && modo != 19 && modo != 17) PupupPuntEditarPuntClick();
    return nullptr;
  });
}
