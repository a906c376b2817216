/*
 * Lists the files that the viewer's map index finds at a position and returns the ones the user
 * picks. Ejecuta runs Prepara, the modal loop and Termina in that order. Busca fills Resultados
 * from the index by position and name; Llena_Lista then shows the results whose kind is ticked, so
 * a kind can change without a new search. Each row keeps its index into Resultados as user data,
 * and selection and sorting go back to the result through it, so a change to Resultados must be
 * followed by a new Llena_Lista.
 */
#include "Unit_form_buscar_prox.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Config_gps.h"
#include "Dstring.h"
#include "Filethumbpaintvetra.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Plat_shell.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"
#include "Unit_frame_previsualizacion.h"
#include "Valor_campo.h"
#include "Visor_senderix.h"

namespace {

constexpr int kTipo_Track = 0, kTipo_Ruta = 1, kTipo_Waypoints = 3, kTipo_Mapa = 21, kTipo_Dem = 23,
              kTipo_Fotos = 35;
// Scales at or below this are none.
constexpr double kSin_Escala = 0.000001;

QString Texto_Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

std::string Nombre_De(const TItemElemRectRet& it) { return it.Fichero.Nombre().Texto(); }

// The vector answers its elements only to a caller that may change them.
const TItemElemRectRet& Item(const VectorP<TItemElemRectRet>& v, int i) {
  return const_cast<VectorP<TItemElemRectRet>&>(v).Elem(i);
}

}  // namespace

std::function<QIcon(int)> TForm_Buscar_Prox::Imagen_Elemento;

std::function<bool(const std::string&)> TForm_Buscar_Prox::Abre_Carpeta = [](const std::string& c) {
  return plat::Shell_Open(c);
};

// Only the widgets and their connections are made here. Traduce_Textos gives captions, headers and
// ticks at each Prepara, so the captions written below are mostly placeholders.
TForm_Buscar_Prox::TForm_Buscar_Prox(QWidget* owner) : QDialog(owner) {
  setObjectName("Form_Buscar_Prox");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(590, 491);
  auto* capas = new QVBoxLayout(this);

  PanelIntro = new QWidget(this);
  auto* intro = new QHBoxLayout(PanelIntro);
  intro->setContentsMargins(0, 0, 0, 0);
  GroupBoxDonde = new QGroupBox(PanelIntro);
  auto* donde = new QVBoxLayout(GroupBoxDonde);
  LabelPosicion = new QLabel(GroupBoxDonde);
  LabelPosicion->setObjectName("LabelPosicion");
  donde->addWidget(LabelPosicion);
  GroupBoxQue = new QGroupBox(PanelIntro);
  auto* que = new QGridLayout(GroupBoxQue);
  auto casilla = [&](QCheckBox*& c, const char* nombre, const char* texto, int fila, int col) {
    c = new QCheckBox(Texto_Q(texto), GroupBoxQue);
    c->setObjectName(nombre);
    que->addWidget(c, fila, col);
  };
  casilla(CheckBoxMapas, "CheckBoxMapas", "Local Mapas", 0, 0);
  casilla(CheckBoxInternetMaps, "CheckBoxInternetMaps", "Remote Maps", 0, 1);
  casilla(CheckBoxRelieves, "CheckBoxRelieves", "Relieves", 0, 2);
  casilla(CheckBoxTracks, "CheckBoxTracks", "Tracks", 1, 0);
  casilla(CheckBoxRutas, "CheckBoxRutas", "Rutas", 1, 1);
  casilla(CheckBoxWaypoints, "CheckBoxWaypoints", "Waypoints", 1, 2);
  casilla(CheckBoxFotos, "CheckBoxFotos", "Fotos", 2, 0);
  casilla(CheckBoxWaypointIndiv, "CheckBoxWaypointIndiv", "Individual Waypoints", 2, 1);
  // Hidden, yet still part of the mask: Traduce_Textos ticks it from the setting and
  // Que_Buscar_Marcado reads it back, so its bit survives clicks on other boxes.
  CheckBoxFotos->hide();
  // The setChecked calls of Traduce_Textos do not raise clicked; with a signal that they do raise,
  // loading the setting would save it again and refill the list.
  for (QCheckBox* c : {CheckBoxMapas, CheckBoxInternetMaps, CheckBoxRelieves, CheckBoxTracks, CheckBoxRutas,
                       CheckBoxWaypoints, CheckBoxFotos})
    connect(c, &QCheckBox::clicked, this, [this] { CheckBoxObjectsClick(); });
  GroupBoxName = new QGroupBox(PanelIntro);
  auto* nombre = new QVBoxLayout(GroupBoxName);
  EditSearchName = new QLineEdit(GroupBoxName);
  EditSearchName->setObjectName("EditSearchName");
  BotScan = new QPushButton(GroupBoxName);
  BotScan->setObjectName("BotScan");
  nombre->addWidget(EditSearchName);
  nombre->addWidget(BotScan);
  connect(BotScan, &QPushButton::clicked, this, [this] { BotScanClick(); });
  intro->addWidget(GroupBoxDonde, 2);
  intro->addWidget(GroupBoxQue, 3);
  intro->addWidget(GroupBoxName, 2);
  capas->addWidget(PanelIntro);

  auto* panel1 = new QWidget(this);
  auto* medio = new QHBoxLayout(panel1);
  medio->setContentsMargins(0, 0, 0, 0);
  ListViewObjs = new QTreeWidget(panel1);
  ListViewObjs->setObjectName("ListViewObjs");
  ListViewObjs->setRootIsDecorated(false);
  ListViewObjs->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListViewObjs->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListViewObjs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListViewObjs->setColumnCount(3);
  ListViewObjs->setColumnWidth(0, 180);
  ListViewObjs->setColumnWidth(1, 120);
  ListViewObjs->header()->setSectionsClickable(true);
  ListViewObjs->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListViewObjs, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewObjsChange(); });
  connect(ListViewObjs, &QTreeWidget::itemDoubleClicked, this, [this] { BotOkClick(); });
  connect(ListViewObjs->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListViewObjsColumnClick(c); });
  PanelPrev = new QWidget(panel1);
  PanelPrev->setObjectName("PanelPrev");
  PanelPrev->setFixedSize(201, 169);
  auto* previa = new QVBoxLayout(PanelPrev);
  previa->setContentsMargins(0, 0, 0, 0);
  Vista_Previa = new TFrame_PreVisualizacion(this);
  previa->addWidget(Vista_Previa);
  medio->addWidget(ListViewObjs, 1);
  medio->addWidget(PanelPrev, 0, Qt::AlignTop);
  capas->addWidget(panel1, 1);

  auto* inferior = new QHBoxLayout;
  BotBuscarInternet = new QPushButton(this);
  BotBuscarInternet->setObjectName("BotBuscarInternet");
  BotOk = new QPushButton(this);
  BotOk->setObjectName("BotOk");
  BotCancel = new QPushButton(this);
  BotCancel->setObjectName("BotCancel");
  inferior->addWidget(BotBuscarInternet);
  inferior->addStretch(1);
  inferior->addWidget(BotOk);
  inferior->addWidget(BotCancel);
  capas->addLayout(inferior);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(BotBuscarInternet, &QPushButton::clicked, this, [this] { BotBuscarInternetClick(); });

  PopupMenu = new QMenu(this);
  PupupOpenMap = PopupMenu->addAction(QString());
  PopupMenu->setDefaultAction(PupupOpenMap);
  PopupOpenMapFolder = PopupMenu->addAction(QString());
  PopupMapDelete = PopupMenu->addAction(QString());
  PopupTodosCarpeta = PopupMenu->addAction(QString());
  connect(PupupOpenMap, &QAction::triggered, this, [this] { BotOkClick(); });
  connect(PopupOpenMapFolder, &QAction::triggered, this, [this] { PopupOpenMapFolderClick(); });
  connect(PopupMapDelete, &QAction::triggered, this, [this] { PopupMapDeleteClick(); });
  connect(PopupTodosCarpeta, &QAction::triggered, this, [this] { PopupTodosCarpetaClick(); });
  // The position comes in the coordinates of the viewport, not of the whole widget with its
  // header, so the viewport must convert it.
  connect(ListViewObjs, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu->popup(ListViewObjs->viewport()->mapToGlobal(p)); });
  // The interface font, as every form of the program.
  Aplica_Fuente_Form(this, nullptr, 0);
}

TForm_Buscar_Prox::~TForm_Buscar_Prox() {
  // The frame stops asking before its painter (and the painter's thread) goes.
  Vista_Previa->Pon_Pintor(nullptr);
  Vista_Previa->TimerRepaint->stop();
  // Deleted by hand after the frame has let go of it; the frame, a child widget, is destroyed
  // later by the base class.
  delete Miniaturas;
}

// Sets the state back to that of a first run, so one dialog can serve several. Only the address of
// ficheros is kept: the caller's vector must live until Termina.
void TForm_Buscar_Prox::Prepara(TVisor_Senderix* visor, const TPuntoCoord& posicion,
                                std::vector<std::string>& ficheros) {
  Visor = visor;
  Posicion = posicion;
  Ficheros = &ficheros;
  Buscar_Internet = 0;
  Columna_Orden = 0;
  Ascendente = 1;
  // The frame must drop the old painter before it is deleted. Without a viewer Miniaturas stays
  // null and the frame has no painter.
  Vista_Previa->Pon_Pintor(nullptr);
  delete Miniaturas;
  Miniaturas = visor ? new TFileThumbPaintVetra(visor) : nullptr;
  Vista_Previa->Pon_Pintor(Miniaturas);
  // Comes before Busca, which depends on what it sets: the mask in Que_Buscar and an emptied name
  // filter.
  Traduce_Textos();
  Busca();
}

// The rows are read after the dialog has closed, since its widgets still exist. Recoge_Seleccion
// adds to the vector without emptying it, and an OK with no row selected gives false.
bool TForm_Buscar_Prox::Termina(int resultado, bool& buscar_internet) {
  buscar_internet = Buscar_Internet != 0;
  return resultado == QDialog::Accepted && Ficheros && Recoge_Seleccion(*Ficheros);
}

bool TForm_Buscar_Prox::Ejecuta(TVisor_Senderix* visor, const TPuntoCoord& posicion,
                                std::vector<std::string>& ficheros, bool& buscar_internet) {
  Prepara(visor, posicion, ficheros);
  FormActivate();
  return Termina(exec(), buscar_internet);
}

void TForm_Buscar_Prox::Traduce_Textos() {
  DString valor;
  // Base 0 accepts decimal and 0x forms: "0x41" gives 65, that is kMapas and kMapas_Remotos. A
  // missing or empty setting takes the default, with all the kinds on; text that is not a number
  // gives 0 and an empty list.
  Que_Buscar = config && config->Lee_Valor(valor, "Windows", "Search_Objects") && !valor.Es_Vacia()
                   ? int(std::strtol(valor.Texto(), nullptr, 0))
                   : kQue_Buscar_Defecto;
  CheckBoxMapas->setChecked(Que_Buscar & kMapas);
  CheckBoxTracks->setChecked(Que_Buscar & kTracks);
  CheckBoxRelieves->setChecked(Que_Buscar & kRelieves);
  CheckBoxWaypoints->setChecked(Que_Buscar & kWaypoints);
  CheckBoxRutas->setChecked(Que_Buscar & kRutas);
  CheckBoxFotos->setChecked(Que_Buscar & kFotos);
  CheckBoxInternetMaps->setChecked(Que_Buscar & kMapas_Remotos);
  CheckBoxWaypointIndiv->setChecked(Que_Buscar & kWaypoints_Individuales);
  BotBuscarInternet->setVisible(CheckBoxMapas->isChecked() || CheckBoxInternetMaps->isChecked());
  setWindowTitle(Texto_Q(Idioma_Mapas.Texto(209)));
  BotOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "&OK"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "&Cancel"));
  PupupOpenMap->setText(Texto_Q(Idioma_Mapas.Texto(210)));
  PopupOpenMapFolder->setText(Texto_Q(Idioma_Mapas.Texto(105)));
  PopupMapDelete->setText(Texto_Q(Idioma_Mapas.Texto(106)));
  PopupTodosCarpeta->setText(Texto_Q(Idioma_Mapas.Texto(211)));
  GroupBoxDonde->setTitle(Texto_Q(Idioma_Mapas.Texto(183)));
  GroupBoxQue->setTitle(Texto_Q(Idioma_Mapas.Texto(184)));
  GroupBoxName->setTitle(Texto_Q(Idioma_Mapas.Texto(212)));
  BotScan->setText(Texto_Q(Idioma_Mapas.Texto(213)));
  CheckBoxMapas->setText(Texto_Q(Idioma_Mapas.Texto(185)));
  CheckBoxInternetMaps->setText(Texto_Q(Idioma_Mapas.Texto(186)));
  CheckBoxRelieves->setText(Texto_Q(Idioma_Menu.Texto(61)));
  CheckBoxRutas->setText(Texto_Q(Idioma_Menu.Texto(20)));
  CheckBoxWaypoints->setText(Texto_Q(Idioma_Menu.Texto(17)));
  CheckBoxWaypointIndiv->setText(Texto_Q(Idioma_Mapas.Texto(214)));
  DString tracks(Idioma_Menu.Texto(42));
  tracks.Capitaliza();
  CheckBoxTracks->setText(Texto_Q(tracks.Texto()));
  BotBuscarInternet->setText(Texto_Q(Idioma_Menu.Texto(99)));
  EditSearchName->clear();
  ListViewObjs->setHeaderLabels(
      {Texto_Q(Idioma_Mapas.Texto(215)), Texto_Q(Idioma_Mapas.Texto(222)), Texto_Q(Idioma_DorodEDE.Texto(35))});
  DString texto;
  Posicion.Texto(texto, false);
  LabelPosicion->setText(Texto_Q(texto.Texto()));
}

bool TForm_Buscar_Prox::Pasa_Filtro(const TItemElemRectRet& it) const {
  switch (it.Tipo) {
    // Maps have two bits, chosen by Remoto: with a mask of 64 a remote map passes and a local one
    // does not.
    case kTipo_Mapa: return (Que_Buscar & (it.Remoto ? kMapas_Remotos : kMapas)) != 0;
    case kTipo_Track: return (Que_Buscar & kTracks) != 0;
    case kTipo_Dem: return (Que_Buscar & kRelieves) != 0;
    case kTipo_Waypoints: return (Que_Buscar & kWaypoints) != 0;
    case kTipo_Ruta: return (Que_Buscar & kRutas) != 0;
    case kTipo_Fotos: return (Que_Buscar & kFotos) != 0;
    default: return false;
  }
}

// Takes the result that passes the filter and whose resolution lies nearest to that of the
// viewer's charts, or to 1.0 without a viewer. With a reference of 2.0 and resolutions 0, 1.5 and
// 4.0 the first is skipped, the others differ by 0.5 and 2.0, and index 1 is returned. On a tie
// the earlier result stays.
int TForm_Buscar_Prox::Resultado_Preseleccionado() const {
  const double referencia = Visor ? Visor->Charts.Resolucion_Maxima() : 1.0;
  int elegido = -1;
  double mejor = 0;
  for (int i = 0; i < Resultados.Num_Elems(); ++i) {
    const TItemElemRectRet& it = Item(Resultados, i);
    // The negated comparison skips a NaN resolution too.
    if (!Pasa_Filtro(it) || !(it.Resolucion > kSin_Escala)) continue;
    const double d = std::fabs(it.Resolucion - referencia);
    if (elegido < 0 || d < mejor) {
      elegido = i;
      mejor = d;
    }
  }
  return elegido;
}

void TForm_Buscar_Prox::Busca() {
  // Emptied before the test, so that without a viewer or index the list comes out empty rather
  // than keeping old results.
  Resultados.Vacia();
  if (Visor && Visor->Indice_Mapas) {
    const std::string filtro = EditSearchName->text().toStdString();
    Visor->Indice_Mapas->Contenido_En_Punto(Posicion, filtro.c_str(), Resultados);
  }
  Llena_Lista(Resultado_Preseleccionado());
}

// elegido is an index into Resultados, not a row: with results 0 to 3 and number 1 filtered out,
// elegido 2 becomes row 1. With -1 nothing is selected.
void TForm_Buscar_Prox::Llena_Lista(int elegido) {
  ListViewObjs->clear();
  QTreeWidgetItem* fila_elegida = nullptr;
  int n = 0, posicion_elegida = -1;
  QList<QTreeWidgetItem*> filas;
  for (int i = 0; i < Resultados.Num_Elems(); ++i) {
    const TItemElemRectRet& it = Resultados.Elem(i);
    if (!Pasa_Filtro(it)) continue;
    // Made without a parent and handed over together by addTopLevelItems, which inserts them in
    // one step; the tree owns them from then on.
    auto* fila = new QTreeWidgetItem;
    filas.append(fila);
    fila->setText(0, Texto_Q(Nombre_De(it).c_str()));
    // The link from row to result; it holds wherever sorting moves the row.
    fila->setData(0, Qt::UserRole, i);
    fila->setText(1, Texto_Q(it.Fichero.Directorio().Texto()));
    // Shown as the inverse: a resolution of 0.25 gives 4. The test also keeps zero out of the
    // division, and such a row has a blank cell.
    if (it.Resolucion > kSin_Escala) {
      TValCampo v;
      v.Pon_Valor(1.0 / it.Resolucion);
      Formatea_Valor_Campo(805, v, false, true);
      fila->setText(2, Texto_Q(v.Texto.Texto()));
    }
    if (Imagen_Elemento) fila->setIcon(0, Imagen_Elemento(Indice_Imagen(it)));
    if (i == elegido) {
      fila_elegida = fila;
      posicion_elegida = n;
    }
    ++n;
  }
  ListViewObjs->addTopLevelItems(filas);
  if (fila_elegida) {
    ListViewObjs->setCurrentItem(fila_elegida);
    fila_elegida->setSelected(true);
    ListViewObjs->scrollToItem(fila_elegida);
    // The row after it shows too, when the list scrolls.
    if (posicion_elegida >= 5 && posicion_elegida + 1 < n)
      ListViewObjs->scrollToItem(ListViewObjs->topLevelItem(posicion_elegida + 1));
  }
}

int TForm_Buscar_Prox::Indice_Imagen(const TItemElemRectRet& it) {
  switch (it.Tipo) {
    case kTipo_Track: return 3;
    case kTipo_Ruta: return 5;
    case kTipo_Waypoints: return 4;
    case kTipo_Mapa: return it.Remoto ? 13 : 2;
    case kTipo_Dem: return 1;
    case kTipo_Fotos: return 9;
    default: return 0;
  }
}

// The reverse of the ticking in Traduce_Textos. The mask is built from zero, so bits with no box
// drop out: the default 0xffffff becomes 255 with all boxes ticked. It also updates the internet
// button.
int TForm_Buscar_Prox::Que_Buscar_Marcado() {
  int q = 0;
  if (CheckBoxMapas->isChecked()) q |= kMapas;
  if (CheckBoxTracks->isChecked()) q |= kTracks;
  if (CheckBoxRelieves->isChecked()) q |= kRelieves;
  if (CheckBoxWaypoints->isChecked()) q |= kWaypoints;
  if (CheckBoxRutas->isChecked()) q |= kRutas;
  if (CheckBoxFotos->isChecked()) q |= kFotos;
  if (CheckBoxInternetMaps->isChecked()) q |= kMapas_Remotos;
  if (CheckBoxWaypointIndiv->isChecked()) q |= kWaypoints_Individuales;
  BotBuscarInternet->setVisible(CheckBoxMapas->isChecked() || CheckBoxInternetMaps->isChecked());
  return q;
}

void TForm_Buscar_Prox::CheckBoxObjectsClick() {
  Que_Buscar = Que_Buscar_Marcado();
  // Saved in decimal, which Traduce_Textos reads back. The refill works on the results already
  // held, and no row is selected after it.
  if (config) config->Graba_Valor("Windows", "Search_Objects", std::to_string(Que_Buscar).c_str());
  Llena_Lista(-1);
}

int TForm_Buscar_Prox::Resultado_Fila(int fila) const {
  const QTreeWidgetItem* it = ListViewObjs->topLevelItem(fila);
  return it ? it->data(0, Qt::UserRole).toInt() : -1;
}

std::vector<int> TForm_Buscar_Prox::Filas_Seleccionadas() const {
  // From the selection's ranges: asking each row whether it is selected
  // looks the row up from its item, which a long list pays once per row.
  std::vector<int> filas;
  for (const QModelIndex& m : ListViewObjs->selectionModel()->selectedRows(0)) filas.push_back(m.row());
  // The selection model does not promise list order, hence the sort.
  std::sort(filas.begin(), filas.end());
  return filas;
}

bool TForm_Buscar_Prox::Recoge_Seleccion(std::vector<std::string>& ficheros) const {
  bool alguna = false;
  for (const int f : Filas_Seleccionadas()) {
    const int i = Resultado_Fila(f);
    if (i < 0 || i >= Resultados.Num_Elems()) continue;
    ficheros.push_back(Item(Resultados, i).Fichero.Texto());
    alguna = true;
  }
  return alguna;
}

void TForm_Buscar_Prox::FormActivate() { ListViewObjs->setFocus(); }

// Runs at each selection change and once after a sort. With none or several rows selected the name
// is empty, and that empty name is passed on to the preview.
void TForm_Buscar_Prox::ListViewObjsChange() {
  std::vector<std::string> seleccion;
  Recoge_Seleccion(seleccion);
  Fichero_Vista_Previa = seleccion.size() == 1 ? seleccion[0] : std::string();
  Vista_Previa->Pon_Fichero(TStringNomFitx(Fichero_Vista_Previa.c_str()));
}

void TForm_Buscar_Prox::PopupOpenMapFolderClick() {
  std::vector<std::string> seleccion;
  Recoge_Seleccion(seleccion);
  if (seleccion.size() != 1) return;
  const TStringNomFitx f(seleccion[0].c_str());
  if (Abre_Carpeta) Abre_Carpeta(f.Directorio().Texto());
}

void TForm_Buscar_Prox::PopupMapDeleteClick() {
  std::vector<std::string> seleccion;
  Recoge_Seleccion(seleccion);
  if (seleccion.size() != 1) return;
  // Only a map file of this machine, and only when the user says so.
  int indice = -1;
  for (int i = 0; i < Resultados.Num_Elems(); ++i)
    if (Resultados.Elem(i).Fichero.Texto() == seleccion[0]) indice = i;
  if (indice < 0 || Resultados.Elem(indice).Tipo != kTipo_Mapa || Resultados.Elem(indice).Remoto) return;
  const std::string pregunta = std::string(Idioma_Mapas.Texto(106)) + "?\n" + seleccion[0];
  // The second button, No, is the default, so that Enter alone deletes nothing.
  if (plat::Message_Box(pregunta, Idioma_DorodEDE.Texto(1),
                        plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2) != plat::IDYES)
    return;
  std::error_code ec;
  // With the error_code form a failure does not throw. A false return leaves the index and the
  // list untouched.
  if (!std::filesystem::remove(seleccion[0], ec)) {
    plat::Message_Box(seleccion[0] + ": " + ec.message(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  // Reached only after a successful removal. The index is told to drop the file, and the list is
  // rebuilt because the numbers stored in its rows refer to Resultados as it was before the
  // deletion.
  if (Visor && Visor->Indice_Mapas) Visor->Indice_Mapas->Quita_Fichero(seleccion[0].c_str());
  Resultados.Borra_Elem(indice);
  Llena_Lista(-1);
}

void TForm_Buscar_Prox::PopupTodosCarpetaClick() {}

void TForm_Buscar_Prox::BotOkClick() { accept(); }

void TForm_Buscar_Prox::BotBuscarInternetClick() {
  // Set before closing: Termina then returns false with buscar_internet true, which tells this
  // apart from a plain cancel.
  Buscar_Internet = 1;
  reject();
}

void TForm_Buscar_Prox::BotScanClick() { Busca(); }

void TForm_Buscar_Prox::ListViewObjsColumnClick(int columna) {
  // The same column again turns the order round; another one starts ascending. Prepara leaves
  // column 0 ascending, so a first click on the name header gives descending order.
  if (columna == Columna_Orden) {
    Ascendente = Ascendente ? 0 : 1;
  } else {
    Columna_Orden = columna;
    Ascendente = 1;
  }
  Ordena();
}

int TForm_Buscar_Prox::ListViewObjsCompare(int a, int b) const {
  const TItemElemRectRet& x = Item(Resultados, a);
  const TItemElemRectRet& y = Item(Resultados, b);
  // Equal names fall back on the full path, so a/x and b/x keep a fixed order. The result is cut
  // to -1, 0 or 1, which can be negated below.
  auto por_nombre = [&] {
    int r = Compara_Sin_Mayusculas(Nombre_De(x).c_str(), Nombre_De(y).c_str());
    if (r == 0) r = Compara_Sin_Mayusculas(x.Fichero.Texto(), y.Fichero.Texto());
    return r < 0 ? -1 : r > 0 ? 1 : 0;
  };
  // In the scale column a resolution of 0.5 against 0.25 gives -1, so 2 metres per pixel comes
  // before 4; a resolution of 0 comes after both.
  int r = 0;
  if (Columna_Orden == 0) {
    r = por_nombre();
  } else if (Columna_Orden == 1) {
    r = Compara_Sin_Mayusculas(x.Fichero.Texto(), y.Fichero.Texto());
    r = r < 0 ? -1 : r > 0 ? 1 : 0;
  } else {
    // By metres per pixel (the inverse of the resolution): more detail first.
    if (x.Resolucion != y.Resolucion)
      r = y.Resolucion < x.Resolucion ? -1 : 1;
    else
      r = por_nombre();
  }
  return Ascendente ? r : -r;
}

// Sorts the numbers of the results first and moves the row items afterwards: filas gets the new
// order, por_resultado finds the item of each number.
void TForm_Buscar_Prox::Ordena() {
  const int n = ListViewObjs->topLevelItemCount();
  std::vector<int> filas;
  filas.reserve(size_t(n));
  for (int f = 0; f < n; ++f) filas.push_back(Resultado_Fila(f));
  // The selection is noted by result, since row numbers stop being valid once the rows move.
  std::vector<char> elegido(size_t(std::max(Resultados.Num_Elems(), 0)), 0);
  for (const int f : Filas_Seleccionadas())
    if (const int i = Resultado_Fila(f); i >= 0 && size_t(i) < elegido.size()) elegido[size_t(i)] = 1;
  std::sort(filas.begin(), filas.end(), [this](int a, int b) { return ListViewObjsCompare(a, b) < 0; });
  // The rows move as they are, with their selection, in one go: the list
  // tells its change once, not once a row.
  std::vector<QTreeWidgetItem*> por_resultado(elegido.size(), nullptr);
  {
    // Silences the selection model until the end of the block, so that taking rows out and
    // selecting them again does not run ListViewObjsChange at each step.
    const QSignalBlocker bloqueo(ListViewObjs->selectionModel());
    // takeChildren hands the items over to this code, so each one must be either kept in
    // por_resultado, to go back into the tree, or deleted here.
    for (QTreeWidgetItem* it : ListViewObjs->invisibleRootItem()->takeChildren()) {
      const int i = it->data(0, Qt::UserRole).toInt();
      if (i >= 0 && size_t(i) < por_resultado.size() && !por_resultado[size_t(i)])
        por_resultado[size_t(i)] = it;
      else
        delete it;
    }
    QList<QTreeWidgetItem*> ordenadas;
    for (const int i : filas)
      if (i >= 0 && size_t(i) < por_resultado.size() && por_resultado[size_t(i)]) {
        ordenadas.append(por_resultado[size_t(i)]);
        por_resultado[size_t(i)] = nullptr;
      }
    ListViewObjs->addTopLevelItems(ordenadas);
    // Items lose their selection when taken out of the tree, so it is put back once they are in
    // again.
    for (QTreeWidgetItem* it : ordenadas)
      if (elegido[size_t(it->data(0, Qt::UserRole).toInt())]) it->setSelected(true);
  }
  // Called by hand, outside the block, because the signals that would have run it were blocked.
  ListViewObjsChange();
}
