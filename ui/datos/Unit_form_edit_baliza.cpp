/*
 * Builds and runs the modal waypoint editor, and holds the calls that open it. A caller puts its
 * inputs in the public fields and calls Ejecuta, which copies the waypoint into copia_, fills the
 * controls through Muestra_Copia and waits. OK goes through Acepta, which gathers the controls
 * into copia_ and then copies that into the waypoint. The flags rellenando_ and posicion_cambiada_
 * tell a position changed by the user from one filled in by code. The waypoint pointer is lent for
 * one run and cleared afterwards.
 */
#include "Unit_form_edit_baliza.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Baliza.h"
#include "Balizas.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Punt_coords.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_coordenadas.h"
#include "Visor_senderix.h"

using ui_textos::Q;

namespace {

QString Numero(double v) { return QString::number(v, 'g', 10); }

}  // namespace

// Makes the controls and their connections once; the waypoint's values arrive later, in
// Muestra_Copia. The empty waypoint in copia_ only keeps the pointer valid until Ejecuta replaces
// it.
TForm_Edit_Baliza::TForm_Edit_Baliza(QWidget* padre) : QDialog(padre), copia_(std::make_unique<TBaliza>(nullptr)) {
  setObjectName("Form_Edit_Baliza");
  setWindowTitle(Q(Idioma_Balizas.Texto(7)));
  auto* l = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  l->addWidget(PageControl, 1);

  TabSheetNombre = new QWidget;
  auto* f = new QFormLayout(TabSheetNombre);
  EditNomCurt = new QLineEdit(TabSheetNombre);
  EditNomCurt->setObjectName("EditNomCurt");
  EditNomLlarg = new QLineEdit(TabSheetNombre);
  EditNomLlarg->setObjectName("EditNomLlarg");
  f->addRow(Q(Idioma_Balizas.Texto(6)), EditNomCurt);
  f->addRow(Q(Idioma_Balizas.Texto(5)), EditNomLlarg);
  CheckBoxVerNombre = new QCheckBox(Q(Idioma_Balizas.Texto(50)), TabSheetNombre);
  CheckBoxVerDescrip = new QCheckBox(Q(Idioma_Balizas.Texto(51)), TabSheetNombre);
  f->addRow(CheckBoxVerNombre);
  f->addRow(CheckBoxVerDescrip);
  ComboBoxIcono = new QComboBox(TabSheetNombre);
  ComboBoxIcono->setObjectName("ComboBoxIcono");
  ComboBoxIcono->setEditable(true);
  f->addRow(Q(Idioma_Balizas.Texto(2)), ComboBoxIcono);
  ComboBoxPosTexto = new QComboBox(TabSheetNombre);
  ComboBoxPosTexto->setObjectName("ComboBoxPosTexto");
  // The label places of TBaliza::Posicion_Texto, 0 to 5.
  for (int linea : {18, 19, 20, 21, 22}) ComboBoxPosTexto->addItem(Q(Idioma_Balizas.Texto(linea)));
  ComboBoxPosTexto->addItem(Q(Idioma_Balizas.Texto(3)));
  f->addRow(Q(Idioma_Balizas.Texto(15)), ComboBoxPosTexto);
  Frame_Boton_Color_Letras = new TFrame_Boton_Color(TabSheetNombre);
  Frame_Boton_Color_Fondo = new TFrame_Boton_Color(TabSheetNombre);
  f->addRow(Frame_Boton_Color_Letras);
  f->addRow(Frame_Boton_Color_Fondo);
  CheckBoxVerAltura = new QCheckBox(Q(Idioma_Balizas.Texto(52)), TabSheetNombre);
  f->addRow(CheckBoxVerAltura);
  auto* botones_nombre = new QHBoxLayout;
  ButtonDefecto = new QPushButton(Q(Idioma_Balizas.Texto(12)), TabSheetNombre);
  ButtonJerq = new QPushButton(Q(Idioma_Balizas.Texto(28)), TabSheetNombre);
  // No hierarchy of waypoints exists to be edited.
  ButtonJerq->setEnabled(false);
  botones_nombre->addWidget(ButtonDefecto);
  botones_nombre->addWidget(ButtonJerq);
  botones_nombre->addStretch(1);
  f->addRow(botones_nombre);
  PageControl->addTab(TabSheetNombre, Q(Idioma_Balizas.Texto(29)));

  TabSheetCoordenadas = new QWidget;
  auto* c = new QVBoxLayout(TabSheetCoordenadas);
  Frame_Coordenadas1 = new TFrame_Coordenadas(TabSheetCoordenadas);
  c->addWidget(Frame_Coordenadas1);
  c->addStretch(1);
  PageControl->addTab(TabSheetCoordenadas, Q(Idioma_Balizas.Texto(13)));

  TabSheetAvanzado = new QWidget;
  auto* a = new QFormLayout(TabSheetAvanzado);
  auto* zoom = new QHBoxLayout;
  EditNivelZoom = new QLineEdit(TabSheetAvanzado);
  EditNivelZoom->setObjectName("EditNivelZoom");
  ButtonUsarNivelZoomActual = new QPushButton(Q(Idioma_Balizas.Texto(27)), TabSheetAvanzado);
  zoom->addWidget(EditNivelZoom, 1);
  zoom->addWidget(ButtonUsarNivelZoomActual);
  a->addRow(Q(Idioma_Balizas.Texto(24)), zoom);
  PanelSonidos = new QWidget(TabSheetAvanzado);
  a->addRow(PanelSonidos);
  EditRadio = new QLineEdit(TabSheetAvanzado);
  EditRadio->setObjectName("EditRadio");
  a->addRow(Q(Idioma_Balizas.Texto(58)), EditRadio);
  PageControl->addTab(TabSheetAvanzado, Q(Idioma_Balizas.Texto(25)));

  auto* b = new QHBoxLayout;
  BotHelp = new QPushButton(Q(Idioma_Menu.Texto(169)), this);
  BotHelp->setEnabled(false);
  BotonOk = new QPushButton(ui_textos::Estandar(Idioma_Windows.Aceptar, "Aceptar"), this);
  BotonOk->setObjectName("BotonOk");
  BotonOk->setDefault(true);
  BotonCancel = new QPushButton(ui_textos::Estandar(Idioma_Windows.Cancelar, "Cancelar"), this);
  BotonCancel->setObjectName("BotonCancel");
  b->addWidget(BotHelp);
  b->addStretch(1);
  b->addWidget(BotonOk);
  b->addWidget(BotonCancel);
  l->addLayout(b);

  // The window closes only when Acepta succeeds; after a position that cannot be read it stays
  // open with what was typed.
  connect(BotonOk, &QPushButton::clicked, this, [this] {
    if (Acepta()) accept();
  });
  connect(BotonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonDefecto, &QPushButton::clicked, this, [this] { ButtonDefectoClick(); });
  connect(ButtonUsarNivelZoomActual, &QPushButton::clicked, this, [this] { ButtonUsarNivelZoomActualClick(); });
  // Filling the frame from code may report a change too; rellenando_ keeps that from counting as
  // an edit by the user.
  Frame_Coordenadas1->OnCambio = [this] {
    if (!rellenando_) posicion_cambiada_ = true;
  };
  Frame_Coordenadas1->OnCambioSistema = Frame_Coordenadas1->OnCambio;
  resize(420, 420);
  Aplica_Fuente_Form(this, nullptr, 0);
}

TForm_Edit_Baliza::~TForm_Edit_Baliza() = default;

// Copies the values of copia_ into the controls. The whole fill runs with rellenando_ set, and
// posicion_cambiada_ is cleared at the end, so a freshly opened editor holds no pending position.
void TForm_Edit_Baliza::Muestra_Copia() {
  rellenando_ = true;
  const TBaliza& b = *copia_;
  EditNomCurt->setText(Q(b.Nombre_Baliza.Texto()));
  EditNomLlarg->setText(Q(b.Descripcion.Texto()));
  CheckBoxVerNombre->setChecked(b.Presentacion & PRESENTA_NOMBRE);
  CheckBoxVerDescrip->setChecked(b.Presentacion & PRESENTA_DESCRIPCION);
  CheckBoxVerAltura->setChecked(b.Presentacion & PRESENTA_ALTITUD);
  // The list holds just the current symbol; another one is typed, as the box is editable. Clearing
  // it first drops the symbol of the previous waypoint, since the window is reused.
  ComboBoxIcono->clear();
  ComboBoxIcono->addItem(Q(b.Simbolo.Texto()));
  ComboBoxIcono->setCurrentIndex(0);
  // A stored place outside 0 to 5 has no item and is shown as the first one; OK then stores 0.
  ComboBoxPosTexto->setCurrentIndex(b.Posicion_Texto >= 0 && b.Posicion_Texto <= 5 ? b.Posicion_Texto : 0);
  Frame_Boton_Color_Letras->Inicializa(b.Color_Texto.valor, false, Idioma_Balizas.Texto(16), false);
  Frame_Boton_Color_Fondo->Inicializa(b.Color_Fondo.valor, b.Texto_Transparente != 0, Idioma_Balizas.Texto(17), true);
  Frame_Coordenadas1->Inicializa(TPuntoCoordProy(b.Coord), -1, false, -1, 0, nullptr, 0, 0);
  // Zero or a negative number means no value and shows as an empty field; Acepta turns an empty
  // field back into -1 for the zoom level and 0 for the radius.
  EditNivelZoom->setText(b.Nivel_Zoom > 0 ? Numero(b.Nivel_Zoom) : QString());
  EditRadio->setText(b.Radio > 0 ? Numero(b.Radio) : QString());
  posicion_cambiada_ = false;
  rellenando_ = false;
}

// Needs Baliza set, else it answers Rejected without showing anything. A new copy is made for each
// run, so edits dropped by Cancel do not reach the next waypoint.
int TForm_Edit_Baliza::Ejecuta() {
  if (!Baliza) return QDialog::Rejected;
  copia_ = std::make_unique<TBaliza>(nullptr);
  copia_->Copia(*Baliza);
  PageControl->setCurrentIndex(0);
  Muestra_Copia();
  return exec();
}

// Reads the position first, as it is the one step that can fail: on failure neither the other
// controls nor the waypoint have been touched.
bool TForm_Edit_Baliza::Acepta() {
  if (!Baliza) return false;
  TBaliza& b = *copia_;
  // An untouched position is not read back, so the coordinates keep their stored precision instead
  // of what the entry shows.
  if (posicion_cambiada_) {
    TPuntoCoord c = b.Coord;
    if (!Frame_Coordenadas1->Lee_Coord(c, true)) {
      PageControl->setCurrentWidget(TabSheetCoordenadas);
      return false;
    }
    b.Coord = c;
  }
  b.Nombre_Baliza.Asigna_Texto(EditNomCurt->text().toUtf8().constData());
  b.Descripcion.Asigna_Texto(EditNomLlarg->text().toUtf8().constData());
  // Sets or clears one flag and leaves the other bits of Presentacion alone, including those
  // without a check box here. With flag 2, a value of 5 becomes 7 when set, and 7 becomes 5 when
  // cleared.
  auto bit = [&b](bool si, uint8_t f) { b.Presentacion = si ? uint8_t(b.Presentacion | f) : uint8_t(b.Presentacion & ~f); };
  bit(CheckBoxVerNombre->isChecked(), PRESENTA_NOMBRE);
  bit(CheckBoxVerDescrip->isChecked(), PRESENTA_DESCRIPCION);
  bit(CheckBoxVerAltura->isChecked(), PRESENTA_ALTITUD);
  const QByteArray simbolo = ComboBoxIcono->currentText().toUtf8();
  // Simbolo_Fallido is reset only for a different symbol; an unchanged one keeps its mark.
  if (simbolo != QByteArray(b.Simbolo.Texto())) {
    b.Simbolo.Asigna_Texto(simbolo.constData());
    b.Simbolo_Fallido = 0;
  }
  b.Posicion_Texto = ComboBoxPosTexto->currentIndex();
  b.Color_Texto = TColorIG(Frame_Boton_Color_Letras->Color());
  b.Color_Fondo = TColorIG(Frame_Boton_Color_Fondo->Color());
  b.Texto_Transparente = Frame_Boton_Color_Fondo->Transparente() ? 1 : 0;
  bool ok = false;
  const double zoom = EditNivelZoom->text().trimmed().toDouble(&ok);
  b.Nivel_Zoom = ok && zoom > 0 ? float(zoom) : -1.f;
  const double radio = EditRadio->text().trimmed().toDouble(&ok);
  b.Radio = ok && radio > 0 ? float(radio) : 0.f;
  // The only write to the waypoint. It comes after every control has been read, and the waypoint
  // is marked as modified even when the values are the same as before.
  Baliza->Copia(b);
  Baliza->Marca_Modificado();
  return true;
}

void TForm_Edit_Baliza::ButtonDefectoClick() {
  // The look shown becomes the default of new waypoints.
  TBaliza muestra(nullptr);
  // Starts from copia_ so that settings not read below keep the waypoint's values. The sample is a
  // local object: neither copia_ nor the waypoint changes, and a later Cancel does not undo the
  // new default.
  muestra.Copia(*copia_);
  muestra.Simbolo.Asigna_Texto(ComboBoxIcono->currentText().toUtf8().constData());
  muestra.Color_Texto = TColorIG(Frame_Boton_Color_Letras->Color());
  muestra.Color_Fondo = TColorIG(Frame_Boton_Color_Fondo->Color());
  muestra.Texto_Transparente = Frame_Boton_Color_Fondo->Transparente() ? 1 : 0;
  muestra.Posicion_Texto = ComboBoxPosTexto->currentIndex();
  muestra.Predetermina();
}

void TForm_Edit_Baliza::ButtonUsarNivelZoomActualClick() {
  // The field gets 100 times the metres per pixel of the current view: 5 metres per pixel gives
  // 500. Without a viewer or its drawing context the field stays as it is.
  if (Visor && Visor->Dc) EditNivelZoom->setText(Numero(Visor->Dc->Metros_por_Pixel() * 100.0));
}

namespace {
TForm_Edit_Baliza* g_editor = nullptr;
void Borra_Editor() {
  delete g_editor;
  g_editor = nullptr;
}
}  // namespace

TForm_Edit_Baliza& Form_Edit_Baliza() {
  if (!g_editor) {
    g_editor = new TForm_Edit_Baliza;
    // The editor is a widget and must be destroyed while the application object is still being
    // taken down, not later with the static objects. Qt calls this routine at that moment.
    qAddPostRoutine(Borra_Editor);
  }
  return *g_editor;
}

// Lends the waypoint to the editor for one run. The caller keeps ownership, and the waypoint must
// outlive the call.
bool Edita_Baliza(TForm_Edit_Baliza& editor, TBaliza* baliza, bool flag_1, TVisor_Senderix* visor, bool flag_2,
                  TElementoGPS* elemento, TBalizas* lista) {
  if (!baliza) return false;
  editor.Lista = lista;
  editor.Elemento = elemento;
  editor.Visor = visor;
  editor.Baliza = baliza;
  editor.Flag_1 = flag_1;
  editor.Flag_2 = flag_2;
  editor.Modo = 0;
  const bool ok = editor.Ejecuta() == QDialog::Accepted;
  // A pointer left here could outlive its waypoint in the shared editor; with null, Ejecuta and
  // Acepta refuse to work.
  editor.Baliza = nullptr;
  return ok;
}

bool Nueva_Baliza(TForm_Edit_Baliza& editor, TBalizas* lista, const TPuntoCoord& posicion, int modo,
                  TVisor_Senderix* visor, TElementoGPS* elemento) {
  if (!lista) return false;
  // The waypoint knows its list from the start but is not in it yet. Until OK the unique_ptr owns
  // it, so each early return destroys it.
  auto nueva = std::make_unique<TBaliza>(lista);
  nueva->Coord = posicion;
  if (modo == 2) lista->Asigna_Nombre_Libre(*nueva, nullptr);
  editor.Lista = lista;
  editor.Elemento = elemento;
  editor.Visor = visor;
  editor.Baliza = nueva.get();
  editor.Flag_1 = editor.Flag_2 = false;
  editor.Modo = modo;
  const bool ok = editor.Ejecuta() == QDialog::Accepted;
  editor.Baliza = nullptr;
  if (!ok) return false;
  // Ownership is given up before the insertion, so that leaving the function does not destroy a
  // waypoint the list now holds. The plain pointer stays usable for the selection after the sort.
  TBaliza* b = nueva.release();
  lista->Inserta_Baliza(b, -1, true);
  lista->Ordena_Por_Nombre();
  if (visor) visor->Selecciona_Elemento(b);
  return true;
}

bool Edita_Baliza_Senyalada(TForm_Edit_Baliza& editor, TVisor_Senderix* visor) {
  if (!visor) return false;
  TElementoGPS* e = visor->Senyalado();
  // The viewer may point at other kinds of element; this check is what makes the cast to TBaliza
  // below valid.
  if (!e || e->Tipo != TIPO_ELEM_BALIZA) return false;
  if (!Edita_Baliza(editor, static_cast<TBaliza*>(e), false, visor, false, static_cast<TElementoGPS*>(visor),
                    &visor->Balizas_Activas()))
    return false;
  visor->Zoom_Todo(false, e);
  return true;
}
