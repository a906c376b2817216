// The main window's editing of vector maps and zones: the edit switch, new
// polygons, lines and points in the active layer, drawing order, polyline
// properties and point coordinates, the helix, the layers of a vector map
// (new, deleted with undo, active), lines joined with those that go on from
// their ends, and the layer manager.
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Capas_polilineas.h"
#include "Charts.h"
#include "Cjto_polilineas.h"
#include "Deshacer.h"
#include "Dstring.h"
#include "Ejecutor_comandas.h"
#include "Idc_senderix.h"
#include "Monitor_proc.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial.h"
#include "Mapa_vectorial_base.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Polilineas.h"
#include "Proceso_lento.h"
#include "Proyeccion.h"
#include "Relieve.h"
#include "Registra.h"
#include "Ventanas.h"
#include "Unit_form_edit_capas.h"
#include "Unit_form_pregunta_coordenada.h"
#include "Unit_form_pregunta_radios.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Vectores_auxiliares.h"
#include "Visor_senderix.h"

namespace {

// A layer taken out of its set with the polylines that belonged to it; undo
// puts both back where they were, redo takes them out again.
class TBorradoCapa : public TAccionUndoLineas {
 public:
  // The set and layer set are held by reference, so both must still exist when undo or redo runs.
  // The map may be null; it is used just to mark it as modified.
  TBorradoCapa(TCapasPolilineas& capas, TCjtoPolilineasCoords& cjto, TElementoGPS* mapa)
      : capas_(capas), cjto_(cjto), mapa_(mapa) {}
  // Ownership follows fuera_. After Quita or Rehace the step holds the layer and its polylines, so
  // dropping the step frees them. After Deshace they belong to the document again, and deleting
  // them here would leave dangling pointers in both sets.
  ~TBorradoCapa() override {
    // Whatever is out of the document when the step goes is ours.
    if (!fuera_) return;
    delete capa_;
    for (auto& [i, p] : lineas_) delete p;
  }
  // Takes the layer and its polylines out; false when the layer is not in the set.
  bool Quita(TCapaPolilineas* capa) {
    // The position is kept so that Deshace can put the layer back in the same place in the list. A
    // negative result means the layer is not there, and nothing has been changed yet.
    indice_capa_ = capas_.Capas.Busca(capa);
    if (indice_capa_ < 0) return false;
    capa_ = capa;
    Saca();
    return true;
  }
  // Puts the layer back first, then rebuilds the polyline list, and calls Refresca_Capas once both
  // are complete. A second call in a row does nothing, because fuera_ is already false.
  void Deshace() override {
    if (!fuera_) return;
    // The index is clamped because the set may hold fewer layers than when the layer was taken
    // out: old index 4 with 2 layers left inserts at 2, the end.
    capas_.Capas.Inserta(capa_, std::min(indice_capa_, capas_.Num_Capas()));
    // Merge the removed polylines back at their old indices in one pass.
    const int n = cjto_.Num_Polilineas();
    // Example of the merge: from A B C D E, the layer owned B and D, so lineas_ holds (1,B) and
    // (3,D), and quedan holds A C E. Positions 0 to 4 then receive A, B, C, D, E, the old drawing
    // order.
    std::vector<TPolilineaCoords*> quedan;
    quedan.reserve(size_t(n));
    for (int i = 0; i < n; ++i) quedan.push_back(&cjto_.Polilinea(i));
    // Empties the list but must leave the polylines alive, since the same pointers are inserted
    // again below.
    cjto_.Polilineas.Vacia_Borrar(false);
    size_t k = 0, j = 0;
    const size_t total = quedan.size() + lineas_.size();
    for (size_t pos = 0; pos < total; ++pos) {
      // A removed polyline goes in when its old index is reached; otherwise the next kept one
      // does. If the kept ones run out early because the set has shrunk, the rest are appended:
      // with one kept polyline and one removed from index 5, position 0 takes the kept one and
      // position 1 the removed one.
      if (k < lineas_.size() && lineas_[k].first == int(pos))
        cjto_.Polilineas.Inserta(lineas_[k++].second);
      else if (j < quedan.size())
        cjto_.Polilineas.Inserta(quedan[j++]);
      else
        cjto_.Polilineas.Inserta(lineas_[k++].second);
    }
    // The polylines are the set's again. The list must also be empty before a redo, because Saca
    // appends to it.
    lineas_.clear();
    fuera_ = false;
    cjto_.Refresca_Capas();
    Marca();
  }
  // Redo looks the layer up again and lets Saca gather its polylines anew, so the stored indices
  // match the lists as they are now. It returns false when the layer is already out or no longer
  // in the set.
  bool Rehace() override {
    if (fuera_) return false;
    indice_capa_ = capas_.Capas.Busca(capa_);
    if (indice_capa_ < 0) return false;
    Saca();
    return true;
  }
  int Num_Lineas() const { return int(lineas_.size()); }

 private:
  // Shared by the first removal and by redo. It expects capa_ and a valid indice_capa_, with
  // lineas_ empty.
  void Saca() {
    // Only the list entry goes. The layer object must survive, as its Id is read next and undo
    // needs it later.
    capas_.Capas.Quita_Elem(indice_capa_);
    const int id = capa_->Id;
    const int n = cjto_.Num_Polilineas();
    std::vector<TPolilineaCoords*> quedan;
    quedan.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
      TPolilineaCoords* p = &cjto_.Polilinea(i);
      // A polyline belongs to the layer if either its layer number or its layer pointer says so.
      // The stored index is its place in the full list before removal, in rising order, which the
      // merge in Deshace depends on.
      if (p->Num_Capa == id || p->Capa == capa_)
        lineas_.emplace_back(i, p);
      else
        quedan.push_back(p);
    }
    // With no polylines on the layer the list is left untouched.
    if (!lineas_.empty()) {
      cjto_.Polilineas.Vacia_Borrar(false);
      for (TPolilineaCoords* p : quedan) cjto_.Polilineas.Inserta(p);
    }
    // The edited polyline and vertices are kept as indices. After the removal they could point at
    // another polyline or past the end, so the selection is cleared.
    cjto_.Pol_Editada = -1;
    cjto_.Vertice_Desde = cjto_.Vertice_Hasta = -1;
    fuera_ = true;
    Marca();
  }
  void Marca() {
    cjto_.Marca_Modificado();
    if (mapa_) mapa_->Marca_Modificado();
  }

  TCapasPolilineas& capas_;
  TCjtoPolilineasCoords& cjto_;
  TElementoGPS* mapa_;
  // Stays set after an undo, so that redo can find the same layer again.
  TCapaPolilineas* capa_ = nullptr;
  int indice_capa_ = -1;
  // Old index and polyline, in rising index order; filled only while the layer is out.
  std::vector<std::pair<int, TPolilineaCoords*>> lineas_;
  // True while the layer and its polylines are out of the document. It decides who owns them and
  // whether undo or redo may run.
  bool fuera_ = false;
};

// The polyline set of a vector map's layer set, and that map; null when the
// set does not belong to a vector map.
TMapaVectorial* Mapa_De_Capas(TCapasPolilineas* capas, TCjtoPolilineasCoords** cjto) {
  // The map is looked for first as the parent of the polyline set, then as the parent of the layer
  // set itself. So a map can be returned while the polyline set is null, and a caller that needs
  // the set must check both.
  TCjtoPolilineasCoords* c = Polilineas_De_Capas(capas);
  auto* mapa = dynamic_cast<TMapaVectorial*>(c ? c->Padre() : nullptr);
  if (!mapa) mapa = dynamic_cast<TMapaVectorial*>(capas ? capas->Padre() : nullptr);
  if (cjto) *cjto = c;
  return mapa;
}

}  // namespace

// ---------------------------------------------------------------- vector-map edit mode

void TAForm_DorodEDE::Click_Command_Mapas_Editar_Vectorial() {
  // Used by the exits that may have changed the mode, so that cursor and menu checks follow it.
  auto refresca = [this] {
    if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
    Actu_Checks_Global();
  };
  TMapa* mapa = nullptr;
  // The command is a switch: in mode 19 with a set being edited it ends the editing and asks
  // nothing.
  if (visor_->Modo_Edicion == 19 && visor_->Cjto_Editado) {
    visor_->Edita_Mapa_Vectorial(false, nullptr);
    refresca();
    return;
  }
  if (visor_->Charts.Mapas.Num_Elems() == 0) {
    visor_->Fin_Herramienta();
    plat::Message_Box(Idioma_DorodEDE.Texto(66), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION);
    Actu_Checks_Global();
    return;
  }
  std::vector<TMapa*> vectoriales;
  for (TMapa* m : visor_->Charts.Mapas) {
    if (!m) continue;
    if (!mapa && m->Vectorial_Editable()) mapa = m;
    if (m->Tiene_Vectorial()) vectoriales.push_back(m);
  }
  // Only a single vector map is taken without asking.
  if (vectoriales.size() != 1) {
    Vector<DString> opciones(int32_t(vectoriales.size()) + 1, 4);
    for (TMapa* m : vectoriales) {
      opciones.Inserta(m->Fichero.Nombre());
    }
    int indice = 0;
    TForm_Pregunta_Radios pregunta(this);
    if (!pregunta.Pregunta(opciones, indice, Idioma_DorodEDE.Texto(1), Idioma_Mapas.Texto(197))) return;
    // The options were added in the order of vectoriales, so the chosen index selects the map
    // directly. An index out of range gives null and ends in the message below.
    mapa = indice >= 0 && indice < int(vectoriales.size()) ? vectoriales[size_t(indice)] : nullptr;
  } else {
    mapa = vectoriales[0];
  }
  // The list was built from maps that have vector data, which need not be editable, so the choice
  // is checked here before the mode changes.
  if (!mapa || !mapa->Vectorial_Editable()) {
    plat::Message_Box(Idioma_Relieves.Texto(38), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION);
    visor_->Fin_Herramienta();
    refresca();
    return;
  }
  visor_->Edita_Mapa_Vectorial(true, mapa);
  refresca();
}

void TAForm_DorodEDE::Click_Command_Popup_Mapas_Editar() {
  Cancela_Accion_Mapa();
  auto* mapa = dynamic_cast<TMapa*>(visor_->Activo());
  // The first argument turns editing on or off: in mode 19 it is false and editing ends, in
  // another mode it is true and the selected map is opened for editing.
  if (mapa && mapa->Tiene_Vectorial()) visor_->Edita_Mapa_Vectorial(visor_->Modo_Edicion != 19, mapa);
  if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
  Actu_Checks_Global();
}

// ---------------------------------------------------------------- new polylines

void TAForm_DorodEDE::Nueva_Polilinea_Editada(int tipo, bool en_cursor) {
  TCjtoPolilineasCoords* cjto = visor_->Cjto_Editado;
  if (!cjto) return;
  Cancela_Accion_Mapa();
  // Stays at -1 until the set has accepted the polyline, so a failure before that leaves
  // Deshaz_Polilinea_Nueva with nothing to remove.
  int indice = -1;
  try {
    auto nueva = std::make_unique<TPolilineaCoords>(cjto);
    nueva->Tipo_Polilinea = int8_t(tipo);
    // Both the layer number and the pointer are filled in, since the code that deletes a layer
    // accepts either as proof of belonging.
    nueva->Num_Capa = cjto->Capas.Id_Capa_Activa();
    nueva->Capa = cjto->Capas.Busca_Capa(nueva->Num_Capa);
    TPolilineaCoords* p = nueva.get();
    // From here the set holds the polyline and p is only a view of it. A negative index is turned
    // into an exception so that it takes the same way out as other failures.
    indice = cjto->Anyade_Polilinea(nueva.release());
    if (indice < 0) throw std::runtime_error("the polyline set refused the new polyline");
    const bool con_mapa = visor_->Charts.Mapas.Num_Elems() > 0;
    // The first point comes from the pop-up position, and only when a map is loaded and the pixel
    // converts to a coordinate. Otherwise the polyline starts empty.
    if (en_cursor && con_mapa) {
      TPuntoCoord c;
      if (visor_->Dc->Pixel_a_Coord(visor_->Posicion_Menu, c)) {
        p->Anyade_Punto(c);
        p->Calcula_Limites();
      }
    }
    if (!con_mapa) visor_->Zoom_Todo(false, nullptr);
    if (Frame_Propiedades()) {
      visor_->Set_Polilinea_Editada(p);
      Muestra_Propiedades_Elemento();
    }
    visor_->Undo_Lineas.Anota_Paso(cjto, p, false, true, false);
    // The index is asked for again from the pointer instead of reusing indice, so it stays right
    // even if the position changed in the meantime.
    cjto->Pol_Editada = cjto->Indice_Polilinea(p);
    cjto->Vertice_Desde = cjto->Vertice_Hasta = -1;
    // A point placed at the cursor is already complete, so the command is skipped for it. An area
    // with its first point, or a point element still without coordinates, goes on to the command.
    if (!(tipo == POLIL_PUNTO && p->Num_Puntos() > 0)) visor_->Ejecuta_Comando(1635, 0, nullptr);
    Refresca_Vista(nullptr);
    if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
  } catch (const std::exception& e) {
    // The creation is one step: a half-made polyline does not stay behind.
    Traza((std::string("Error creating a polyline: ") + e.what()).c_str());
    Deshaz_Polilinea_Nueva(cjto, indice);
  } catch (...) {
    Traza("Error creating a polyline");
    Deshaz_Polilinea_Nueva(cjto, indice);
  }
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Deshaz_Polilinea_Nueva(TCjtoPolilineasCoords* cjto, int indice) {
  // An index of -1 means the polyline never entered the set, so there is nothing to take back.
  if (indice < 0 || indice >= cjto->Num_Polilineas()) return;
  TPolilineaCoords* p = &cjto->Polilinea(indice);
  // The selection is dropped before the polyline is deleted; otherwise the viewer's active element
  // would point at freed memory.
  if (visor_->Activo() == p) visor_->Set_Polilinea_Editada(nullptr);
  if (visor_->Undo_Lineas.Num_Pasos() > 0) visor_->Undo_Lineas.Descarta_Ultimo();
  cjto->Borra_Polilinea(indice);
  cjto->Pol_Editada = -1;
  cjto->Vertice_Desde = cjto->Vertice_Hasta = -1;
  visor_->Repinta(nullptr);
}

// ---------------------------------------------------------------- properties and point coordinates

void TAForm_DorodEDE::PopupZonaPropiedadesClick() {
  const int modo = visor_->Modo_Edicion;
  TCjtoPolilineasCoords* cjto = visor_->Cjto_Editado;
  if ((modo == 16 || modo == 19) && cjto) {
    TPolilineaCoords* p = cjto->Editada();
    if (!p) return;
    // The step is recorded before the properties are shown, so it holds the polyline as it was
    // before any change made there.
    visor_->Undo_Lineas.Anota_Paso(cjto, p, false, false, false);
    visor_->Set_Polilinea_Editada(p);
  } else {
    TElementoGPS* elem = visor_->Activo();
    TPolilineaCoords* p = nullptr;
    if (elem && elem->Tipo == TIPO_ELEM_POLILINEA) {
      p = static_cast<TPolilineaCoords*>(elem);
    } else if (auto* mapa = dynamic_cast<TMapa*>(elem); mapa && mapa->Tiene_Vectorial()) {
      TCjtoPolilineasCoords* lineas = visor_->Lineas_Mapa_Vectorial(mapa);
      // When a vector map is the active element, the active point number is read as the index of a
      // polyline in that map, hence the range check.
      const int i = visor_->Punto_Activo;
      if (lineas && i >= 0 && i < lineas->Num_Polilineas()) p = &lineas->Polilinea(i);
    }
    if (!p) {
      // The polyline under the pop-up point, within 5 pixels.
      TPuntoCoord c;
      TProyeccion* proy = visor_->Dc->Get_Proyeccion();
      if (visor_->Dc->Pixel_a_Coord(visor_->Posicion_Menu, c) && proy) {
        // The scale is in pixels per metre, so its inverse is metres per pixel. At 0.5 the inverse
        // is 2 and the 5 pixel tolerance becomes 10 metres. A scale of zero or less falls back to
        // 1 to avoid the division.
        const double metros_pixel = visor_->Dc->Escala() > 0 ? 1.0 / visor_->Dc->Escala() : 1.0;
        for (TMapa* m : visor_->Charts.Mapas) {
          TCjtoPolilineasCoords* lineas = visor_->Lineas_Mapa_Vectorial(m);
          if (!lineas) continue;
          int pol = -1, a = -1, b = -1, segmento = -1;
          // Maps are tried in chart order and the first one with a polyline within the tolerance
          // wins, even if a later map has a closer one.
          if (lineas->Busca_Polilinea(c, pol, a, b, segmento, proy->Proyeccion(), 5 * metros_pixel, metros_pixel,
                                      true) &&
              pol >= 0 && pol < lineas->Num_Polilineas()) {
            p = &lineas->Polilinea(pol);
            break;
          }
        }
      }
    }
    if (!p) return;
    visor_->Set_Polilinea_Editada(p);
  }
  Muestra_Propiedades_Elemento();
}

void TAForm_DorodEDE::PupupZonaCoordsPuntClick() {
  TCjtoPolilineasCoords* cjto = visor_->Cjto_Editado;
  if (!cjto) return;
  TPolilineaCoords* p = cjto->Editada();
  const int seleccionado = cjto->Vertice_Desde;
  if (!p || seleccionado < -1) return;
  // With no vertex selected (-1) the first point is edited. The title still shows the raw
  // selection, for example (3,-1) for polyline 3.
  const int punto = seleccionado < 0 ? 0 : seleccionado;
  // Also covers an empty polyline: point 0 is not below a count of 0.
  if (punto >= p->Num_Puntos()) return;
  // A kilometre value shows with one decimal; read back, a comma is accepted.
  DString etiqueta_pk, pk;
  const bool con_pk = p->Texto_PK(punto, etiqueta_pk, pk);
  if (con_pk) {
    char texto[48];
    std::snprintf(texto, sizeof texto, "%.1f", double(p->Punto(punto).Valor_Punto));
    pk = texto;
  }
  // The dialog works on a copy, so cancelling leaves the point as it was.
  TPuntoCoord c = p->Punto(punto);
  const std::string titulo = std::string(Idioma_Relieves.Texto(43)) + " (" + std::to_string(cjto->Pol_Editada) + "," +
                             std::to_string(seleccionado) + ")";
  const char* etiqueta = con_pk ? etiqueta_pk.Texto() : nullptr;
  DString* extra = con_pk ? &pk : nullptr;
  // When the hook is set it answers in place of the window, with the same coordinate and extra
  // field.
  const bool aceptado = OnPreguntaCoordenadaExtra
                            ? OnPreguntaCoordenadaExtra(c, titulo, etiqueta, extra)
                            : Pregunta_Coordenada(c, titulo.c_str(), false, -1, etiqueta, extra, visor_.get(), this);
  if (!aceptado) return;
  // Recorded after acceptance and before the first write: a cancelled dialog leaves no undo step,
  // and an accepted one can be taken back.
  visor_->Undo_Lineas.Anota_Paso(cjto, p, false, false, false);
  // The whole point is overwritten by the dialog's coordinate, so its value is saved and put back.
  // For a kilometre point, the text typed by the user then replaces it.
  const float valor = p->Punto(punto).Valor_Punto;
  p->Punto(punto) = c;
  p->Punto(punto).Valor_Punto = valor;
  if (con_pk) p->Asigna_PK(punto, pk.Texto());
  p->Calcula_Limites();
  p->Marca_Modificado();
  cjto->Marca_Modificado();
  visor_->Datos_Cambiados(p);
  Refresca_Vista(nullptr);
}

// ---------------------------------------------------------------- the layer manager

void TAForm_DorodEDE::Muestra_Gestor_Capas(TMapa* mapa) {
  auto* base = mapa ? dynamic_cast<TMapaVectorialBase*>(mapa->Mapa_Vectorial) : nullptr;
  if (!base) return;
  TVisorCapas vista;
  // The scale is read at each call, so the layer window works with the current zoom.
  vista.Pixels_Metro = [this] { return visor_->Dc->Escala(); };
  vista.Repinta = [this] { visor_->Repinta(nullptr); };
  Muestra_Capas(base, vista, this);
  visor_->Repinta(nullptr);
}

void TAForm_DorodEDE::Click_Command_Mapas_GestorCapas_Vectorial() {
  Cancela_Accion_Mapa();
  // From the main menu the manager needs edit mode 19 and exactly one map, so there is no doubt
  // which map is meant. The pop-up command works outside edit mode too.
  if (visor_->Modo_Edicion != 19 || visor_->Charts.Mapas.Num_Elems() != 1) return;
  Muestra_Gestor_Capas(&visor_->Charts.Mapas.Elem(0));
}

void TAForm_DorodEDE::Click_Command_Popup_Mapas_GestorCapas() {
  Cancela_Accion_Mapa();
  auto* mapa = dynamic_cast<TMapa*>(visor_->Activo());
  if (!mapa && visor_->Charts.Mapas.Num_Elems() == 1) mapa = &visor_->Charts.Mapas.Elem(0);
  if (mapa && mapa->Tiene_Vectorial()) Muestra_Gestor_Capas(mapa);
}

// ---------------------------------------------------------------- the helix

void TAForm_DorodEDE::Click_Command_EditPol_CrearTornillo() {
  TCjtoPolilineasCoords* cjto = visor_->Cjto_Editado;
  TPolilineaCoords* p = cjto ? cjto->Editada() : nullptr;
  if (!p) return;
  const int primero = cjto->Vertice_Desde, ultimo = cjto->Vertice_Hasta;
  // The helix needs a range of at least two vertices inside the polyline: 2 to 5 of 6 points
  // passes, while 2 to 2 or 2 to 6 is refused.
  if (primero < 0 || ultimo <= primero || ultimo >= p->Num_Puntos()) return;
  // The set's own projection is preferred and the view's is the fallback. Without either the
  // command stops before an undo step is recorded.
  const TProyeccionVirtual* proy = cjto->Proyeccion.Proyeccion();
  if (!proy && visor_->Dc->Get_Proyeccion()) proy = visor_->Dc->Get_Proyeccion()->Proyeccion();
  if (!proy) return;
  visor_->Undo_Lineas.Anota_Paso(cjto, p, false, false, false);
  p->Crea_Tornillo(Vueltas_Tornillo, Radio_Tornillo, Puntos_Vuelta_Tornillo, primero, ultimo, proy);
  p->Calcula_Limites();
  cjto->Marca_Modificado();
  visor_->Datos_Cambiados(p);
  visor_->Repinta(nullptr);
}

// ---------------------------------------------------------------- auxiliary vectors

void TAForm_DorodEDE::Click_Command_EditPol_Nuevo_Vector_Auxiliar() {
  TCjtoPolilineasCoords* cjto = visor_->Cjto_Editado;
  if (!cjto) return;
  Cancela_Accion_Mapa();
  try {
    auto* vector = new TPolilineaCoords(cjto);
    vector->Tipo_Polilinea = POLIL_VECTOR_AUX;
    const int indice = cjto->Anyade_Polilinea(vector);
    // The next clicks draw it.
    cjto->Pol_Editada = indice;
    cjto->Vertice_Desde = cjto->Vertice_Hasta = -1;
    Refresca_Vista(nullptr);
    if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
  } catch (...) {
    Traza("Error creating an auxiliary vector");
  }
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Click_Command_EditPol_Desplazar_Matrix() {
  TCjtoPolilineasCoords* cjto = visor_->Cjto_Editado;
  // When the move reports that it did nothing, the view is left alone.
  if (!cjto || !Desplaza_Con_Vectores(*cjto)) return;
  visor_->Datos_Cambiados(nullptr);
  visor_->Dc->Redibujado_Total = true;
  Refresca_Vista(nullptr);
  if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
}

// ---------------------------------------------------------------- elevation by line

void TAForm_DorodEDE::Comanda_Modifica_DEM_Con_Linea() {
  TCjtoPolilineasCoords* cjto = visor_->Cjto_Editado;
  TPolilineaCoords* linea = cjto ? cjto->Editada() : nullptr;
  if (!linea) return;
  // The worker only computes the changes, on a copy of the line: the grids
  // change here, on the main thread, once every relief is done, so the view
  // never paints a half-written grid and a stopped run changes nothing.
  struct Datos {
    TPolilineaCoords linea{nullptr};
    // Raw pointers to the viewer's reliefs, which must stay alive during the run. cambios runs
    // parallel to them: entry i holds the changes of relief i.
    std::vector<TRelieve*> relieves;
    std::vector<std::vector<TRelieve::TCambioCelda>> cambios;
  } datos;
  datos.linea.Copia(*linea);
  for (int i = 0; i < visor_->Relieves.Num_Relieves(); ++i)
    if (visor_->Relieves.Existe_Relieve(i) && visor_->Relieves.Relieve(i).Tiene_Dem())
      datos.relieves.push_back(&visor_->Relieves.Relieve(i));
  // Sized before the worker starts, because the worker writes to cambios[i] by index.
  datos.cambios.resize(datos.relieves.size());
  auto tarea = [](void* d, DString& error, TMonitorProc* monitor) {
    auto* p = static_cast<Datos*>(d);
    for (size_t i = 0; i < p->relieves.size(); ++i) {
      // A relief that fails loses its partial changes, but only a cancellation ends the run. If
      // the second of three fails without being cancelled, the first and third are still applied
      // later.
      if (p->relieves[i]->Cambios_Con_Linea(p->linea, monitor, p->cambios[i])) continue;
      p->cambios[i].clear();
      if (monitor && monitor->Cancelado()) {
        error = "Cancelled";
        return false;
      }
    }
    return true;
  };
  DString error;
  const char* titulo = Idioma_DorodEDE.Texto(1);
  if (!Ejecuta_Proceso_Lento(tarea, &datos, error, "Modificando DEM", titulo)) {
    if (!error.Es_Vacia()) plat::Message_Box(error.Texto(), titulo, plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  for (size_t i = 0; i < datos.relieves.size(); ++i) datos.relieves[i]->Aplica_Cambios(datos.cambios[i], false);
  visor_->Dc->Redibujado_Total = true;
  visor_->Repinta(nullptr);
}

// ---------------------------------------------------------------- layers

void TAForm_DorodEDE::Comanda_Nueva_Capa() {
  auto* capas = dynamic_cast<TCapasPolilineas*>(visor_->Activo());
  if (!capas || !Mapa_De_Capas(capas, nullptr)) return;
  auto* capa = new TCapaPolilineas(capas);
  // Polylines refer to their layer by number, so a repeated Id would mix the contents of two
  // layers.
  capa->Id = capas->Id_Capa_Libre();
  capa->Nombre_Capa = "New Layer";
  // The layer is inserted before its properties are shown and taken out again if the window is not
  // accepted.
  capas->Capas.Inserta(capa);
  if (Muestra_Propiedades_Modal(capa, true, Idioma_Mapas.Texto(173), 1102)) {
    visor_->Zoom_Todo(false, nullptr);
  } else {
    capas->Quita_Capa(capa);
  }
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Comanda_Borra_Capa() {
  auto* capa = dynamic_cast<TCapaPolilineas*>(visor_->Activo());
  auto* capas = capa ? dynamic_cast<TCapasPolilineas*>(capa->Padre()) : nullptr;
  TCjtoPolilineasCoords* cjto = nullptr;
  TMapaVectorial* mapa = capas ? Mapa_De_Capas(capas, &cjto) : nullptr;
  // A shapefile's table holds one row per polyline: its layers stay.
  if (!mapa || !cjto || !mapa->No_Es_SHP()) return;
  // The question is asked only when polylines would go with the layer; an empty layer is removed
  // at once. The test is the same as the one in TBorradoCapa::Saca and must stay equal to it.
  bool con_lineas = false;
  for (int i = 0; i < cjto->Num_Polilineas() && !con_lineas; ++i) {
    const TPolilineaCoords& p = cjto->Polilinea(i);
    con_lineas = p.Num_Capa == capa->Id || p.Capa == capa;
  }
  if (con_lineas && plat::Message_Box(Idioma_Mapas.Texto(176), Idioma_DorodEDE.Texto(1),
                                      plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
    return;
  {
    TRelojTierra reloj;
    // The selection is cleared first, as the layer and its polylines pass to the undo step, which
    // may delete them later.
    visor_->Set_Polilinea_Editada(nullptr);
    auto accion = std::make_unique<TBorradoCapa>(*capas, *cjto, mapa);
    // If the layer is not found, the step is destroyed while it owns nothing, so nothing is
    // deleted.
    if (!accion->Quita(capa)) return;
    // Undone with the set's other edits.
    visor_->Undo_Lineas.Anota_Accion(cjto, std::move(accion));
  }
  visor_->Datos_Cambiados(nullptr);
  visor_->Zoom_Todo(false, nullptr);
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Comanda_Capa_Activa() {
  auto* capa = dynamic_cast<TCapaPolilineas*>(visor_->Activo());
  auto* capas = capa ? dynamic_cast<TCapasPolilineas*>(capa->Padre()) : nullptr;
  if (!capas) return;
  capas->Activa_Capa(capa);
  visor_->Datos_Cambiados(capa);
  visor_->Zoom_Todo(false, nullptr);
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Comanda_Capa_De_Linea() {
  TElementoGPS* elem = visor_->Activo();
  TCjtoPolilineasCoords* cjto = visor_->Cjto_Editado;
  if (!elem || elem->Tipo != TIPO_ELEM_POLILINEA || !cjto) return;
  // The layer is found by the polyline's number, not by its stored pointer. It then becomes the
  // active element, so the properties shown are the layer's.
  TCapaPolilineas* capa = cjto->Capas.Busca_Capa(static_cast<TPolilineaCoords*>(elem)->Num_Capa);
  if (!capa) return;
  visor_->Set_Polilinea_Editada(capa);
  Muestra_Propiedades_Elemento();
}

// ---------------------------------------------------------------- joining lines

namespace {

// The selected line of the edited set joined with the lines that go on from
// either of its ends (an end within the set's joining distance), one after
// another until none goes on. Only a line of the same kind, layer and level
// joins: an area or a point joins nothing, and a line of another layer would
// lose its own style. One undo step; the number of lines joined in.
int Fusiona_Lineas(TVisor_Senderix& visor) {
  TCjtoPolilineasCoords* cjto = visor.Cjto_Editado;
  TPolilineaCoords* p = cjto ? cjto->Editada() : nullptr;
  if (!p || p->Num_Puntos() < 2 || p->Tipo_Polilinea == POLIL_AREA || p->Tipo_Polilinea == POLIL_PUNTO ||
      p->Tipo_Polilinea == POLIL_VECTOR_AUX)
    return 0;
  int unidas = 0;
  // The last point's end is followed until nothing more joins there, then the first point's end. A
  // stop at one end does not prevent joins at the other.
  for (bool final : {true, false}) {
    for (;;) {
      // Line and vertex are read again each round, because a join lengthens the line and may move
      // its index. For a line of 5 points the vertex is 4 at the far end and 0 at the start.
      TPolilineaCoords* a = cjto->Editada();
      const int vertice = final ? a->Num_Puntos() - 1 : 0;
      // With true the call only reports which line would join; the same call with false further
      // down performs the join. This leaves room to check the candidate and record undo while both
      // lines are intact.
      const int otra = cjto->Une_Extremo(cjto->Pol_Editada, vertice, true);
      if (otra < 0) break;
      TPolilineaCoords& o = cjto->Polilinea(otra);
      if (o.Tipo_Polilinea != a->Tipo_Polilinea || o.Num_Capa != a->Num_Capa ||
          !cjto->Mismo_Nivel(cjto->Pol_Editada, otra))
        break;
      // The line as it was first, then each line joined in, as one step.
      if (unidas == 0) visor.Undo_Lineas.Anota_Paso(cjto, a, false, false, false);
      visor.Undo_Lineas.Anota_Paso(cjto, &o, true, false, true);
      if (cjto->Une_Extremo(cjto->Pol_Editada, vertice, false) < 0) {
        visor.Undo_Lineas.Descarta_Ultimo();
        break;
      }
      ++unidas;
    }
  }
  if (unidas == 0) return 0;
  TPolilineaCoords* unida = cjto->Editada();
  unida->Marca_Modificado();
  cjto->Marca_Modificado();
  // Vertex numbers chosen before the join may now mean other points, so the selection is cleared.
  cjto->Vertice_Desde = cjto->Vertice_Hasta = -1;
  visor.Datos_Cambiados(nullptr);
  visor.Dc->Redibujado_Total = true;
  visor.Repinta(nullptr);
  return unidas;
}

}  // namespace

// ---------------------------------------------------------------- binding

void TAForm_DorodEDE::Instala_Comandas_Polilineas() {
  using P = const TPeticionComanda&;
  // Wraps a method without arguments as a handler. The method pointer is captured by value,
  // because the handlers are called long after this function has returned.
  auto accion = [this](void (TAForm_DorodEDE::*f)()) {
    return [this, f](P) -> TElementoGPS* {
      (this->*f)();
      return nullptr;
    };
  };
  ejecutor_.Pon_Manejador(318, accion(&TAForm_DorodEDE::Click_Command_Mapas_Editar_Vectorial));
  ejecutor_.Pon_Manejador(362, accion(&TAForm_DorodEDE::Click_Command_Popup_Mapas_Editar));
  ejecutor_.Pon_Manejador(322, accion(&TAForm_DorodEDE::Click_Command_Mapas_GestorCapas_Vectorial));
  ejecutor_.Pon_Manejador(364, accion(&TAForm_DorodEDE::Click_Command_Popup_Mapas_GestorCapas));
  ejecutor_.Pon_Manejador({1605, 1807}, [this](P p) -> TElementoGPS* {
    Nueva_Polilinea_Editada(POLIL_AREA, p.En_Cursor);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1606, [this](P p) -> TElementoGPS* {
    Nueva_Polilinea_Editada(POLIL_PK, p.En_Cursor);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1637, [this](P p) -> TElementoGPS* {
    Nueva_Polilinea_Editada(POLIL_PUNTO, p.En_Cursor);
    return nullptr;
  });
  // One handler serves both drawing orders and tells them apart by the command number: 1619 sends
  // to the back, 1620 to the front.
  ejecutor_.Pon_Manejador({1619, 1620}, [this](P p) -> TElementoGPS* {
    TCjtoPolilineasCoords* cjto = visor_->Cjto_Editado;
    if (!cjto || !cjto->Editada()) return nullptr;
    if (p.Id == 1619)
      cjto->Enviar_Atras();
    else
      cjto->Enviar_Delante();
    visor_->Dc->Redibujado_Total = true;
    visor_->Repinta(nullptr);
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1621, accion(&TAForm_DorodEDE::Click_Command_EditPol_CrearTornillo));
  // The number of joined lines is not needed here; the checks are refreshed even when nothing
  // joined.
  ejecutor_.Pon_Manejador(1626, [this](P) -> TElementoGPS* {
    Fusiona_Lineas(*visor_);
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1624, accion(&TAForm_DorodEDE::Click_Command_EditPol_Nuevo_Vector_Auxiliar));
  ejecutor_.Pon_Manejador(1625, accion(&TAForm_DorodEDE::Click_Command_EditPol_Desplazar_Matrix));
  ejecutor_.Pon_Manejador(1631, accion(&TAForm_DorodEDE::Comanda_Modifica_DEM_Con_Linea));
  // The line properties by mode: a landscape's line editor, the edited
  // track's line, or the polyline's properties.
  ejecutor_.Pon_Manejador(1610, [this](P) -> TElementoGPS* {
    const int modo = visor_->Modo_Edicion;
    if (modo == 14) {
      PupupPuntEditarLineaClick();
    } else if (modo == 17) {
      if (TPolilineaCoords* p = visor_->Cjto_Editado ? visor_->Cjto_Editado->Editada() : nullptr) {
        visor_->Set_Polilinea_Editada(p);
        Muestra_Propiedades_Elemento();
      }
    } else {
      PopupZonaPropiedadesClick();
    }
    return nullptr;
  });
  // Point coordinates: a landscape's point in relief editing, the edited
  // polyline's in zone and vector-map editing.
  ejecutor_.Pon_Manejador(1611, [this](P) -> TElementoGPS* {
    const int modo = visor_->Modo_Edicion;
    // Mode 17 is left out of both branches, so the command does nothing there.
    if (modo == 16 || modo == 19)
      PupupZonaCoordsPuntClick();
    else if (modo != 17)
      PupupPuntEditarPuntClick();
    return nullptr;
  });
  // These commands act on the viewer's active element: 366 expects a layer set, 369 and 372 a
  // layer, and 1644 a polyline. With another kind of element they return without changing
  // anything.
  ejecutor_.Pon_Manejador(366, accion(&TAForm_DorodEDE::Comanda_Nueva_Capa));
  ejecutor_.Pon_Manejador(369, accion(&TAForm_DorodEDE::Comanda_Borra_Capa));
  ejecutor_.Pon_Manejador(372, accion(&TAForm_DorodEDE::Comanda_Capa_Activa));
  ejecutor_.Pon_Manejador(1644, accion(&TAForm_DorodEDE::Comanda_Capa_De_Linea));
}
