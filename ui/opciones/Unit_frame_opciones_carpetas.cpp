/*
 * Builds two option pages that edit the program's folder settings. The data folders page rebuilds
 * its rows from the configuration on each load, and its link asks the enclosing options dialog for
 * the map folders page. The map folders page keeps its list in the configuration and uses the grid
 * as a view of it: typed text is first taken into the list, then a button changes the list, stores
 * it and refills the grid. Storing marks a rescan as due, which runs on request or when the page
 * is applied. Both pages need a loaded configuration and keep working as empty pages without one.
 */
#include "Unit_frame_opciones_carpetas.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Config_gps.h"
#include "Datos_senderix.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Opciones_util.h"
#include "Indice_mapas.h"
#include "Temps.h"
#include "Unit_form_opciones.h"
#include "Unit_form_textos.h"
#include "Unit_form_top50.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_ventanas.h"
#include "Version_programa.h"

using opciones_util::Fondo_Blanco;
using opciones_util::U8;
using ui_textos::Q;

// Both pages go through this variable, and callers test it before the call, so an empty function
// acts like a cancelled dialog. The text passed in carpeta is the starting value and is replaced
// by the choice.
std::function<bool(QWidget*, const char*, DString&)> Pide_Carpeta_Opciones =
    [](QWidget* owner, const char* titulo, DString& carpeta) { return Selecciona_Directorio(owner, titulo, carpeta); };

namespace {

// A null linea means the language has no such entry, and the built-in caption is used in its
// place.
QString Texto_Boton_Windows(const TIdiomaLinea* linea, const char* defecto) {
  return Q(linea ? linea->Texto.Texto() : defecto);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Folders

void TFrame_Opciones_Carpetas::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Carpetas",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Carpetas(owner); });
}

// Only the link is built here. The rows wait for Carga, because their captions and number depend
// on the language and the configuration.
TFrame_Opciones_Carpetas::TFrame_Opciones_Carpetas(QWidget* owner) : QWidget(owner), owner_(owner) {
  setObjectName("Frame_Opciones_Carpetas");
  Fondo_Blanco(this);
  resize(538, 365);
  LabelCarpetasMapas = new QLabel(this);
  LabelCarpetasMapas->setObjectName("LabelCarpetasMapas");
  LabelCarpetasMapas->setGeometry(160, 12, 265, 16);
  LabelCarpetasMapas->setStyleSheet("color: blue; text-decoration: underline;");
  LabelCarpetasMapas->setCursor(Qt::PointingHandCursor);
  // A click on the link: the label has no signal of its own.
  struct Enlace : QObject {
    // Typed pointer to the page, which is also the filter's QObject parent, so the filter is
    // destroyed along with the page.
    TFrame_Opciones_Carpetas* p;
    explicit Enlace(TFrame_Opciones_Carpetas* pp) : QObject(pp), p(pp) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonRelease) p->LabelCarpetasMapasClick();
      // Returning false lets the label go on handling the event itself.
      return false;
    }
  };
  LabelCarpetasMapas->installEventFilter(new Enlace(this));
}

TFrame_Opciones_Carpetas::~TFrame_Opciones_Carpetas() = default;

void TFrame_Opciones_Carpetas::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Opciones.Texto(13)); }

void TFrame_Opciones_Carpetas::Ayuda() { Muestra_Ayuda_Contexto(0, 214); }

// Can run more than once: it drops the old rows and builds new ones from the current
// configuration. Without a configuration the page is left with no rows, and Aplica then has
// nothing to write.
void TFrame_Opciones_Carpetas::Carga() {
  LabelCarpetasMapas->setText(Q(Idioma_Opciones.Texto(11)));
  // The rows of an earlier load go, last first.
  const QObjectList hijos = children();
  // hijos is a copy of the child list, so deleting widgets, which changes the real list, does not
  // upset the loop. The "aaa" prefix marks the row widgets; the link label lacks it and survives.
  for (int i = int(hijos.size()) - 1; i >= 0; --i)
    if (hijos[i]->isWidgetType() && hijos[i]->objectName().startsWith("aaa")) delete hijos[i];
  // The old entries point to widgets that have just been deleted, so they must go before anything
  // reads filas_.
  filas_.clear();
  if (!config) return;
  // The edition decides which rows exist: 0 shows nine, 1 shows seven (the six common ones and
  // Relieves), and other values show the six common ones.
  const int edicion = config->TipoPrograma.Valor();
  const bool soar = edicion == 0;
  const bool terra = edicion == 1;
  struct Fila {
    const char* caption;
    TstringConfig* variable;
    bool visible;
  };
  // The order here is the order on screen. A new setting needs just a line in this table, since
  // Aplica and Explora work from filas_.
  const Fila tabla[] = {
      {Idioma_Opciones.Texto(12), &config->Vuelos, true},
      {Idioma_Opciones.Texto(131), &config->Vuelos_moving_map, true},
      {Idioma_Opciones.Texto(21), &config->Balizas, true},
      {Idioma_Opciones.Texto(22), &config->Rutas_Directorios, true},
      {Idioma_Opciones.Texto(23), &config->Compes, soar},
      {Idioma_Opciones.Texto(25), &config->Relieves, soar || terra},
      {Idioma_Competicion.Texto(230), &config->Race, soar},
      {Idioma_Opciones.Texto(135), &config->Perfiles, true},
      {Idioma_Fotos.Texto(30), &config->Fotos, true},
  };
  for (const Fila& f : tabla)
    if (f.visible) filas_.push_back({DString(f.caption), f.variable, nullptr, nullptr, nullptr});
  int y = 0;
  for (size_t i = 0; i < filas_.size(); ++i) {
    // The row's widgets are stored in the entry itself, so filas_ must be complete before this
    // loop; growing it here could move the entries and leave r dangling.
    TItemPathCarpetas& r = filas_[i];
    r.Label = new QLabel(Q(r.Caption.Texto()), this);
    r.Label->setObjectName(QString("aaaLabelX%1").arg(i));
    r.Label->setGeometry(8, y + 46, 146, 13);
    r.Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    r.Edit = new QLineEdit(Q(r.Variable->Copia().Texto()), this);
    r.Edit->setObjectName(QString("aaaEditX%1").arg(i));
    r.Edit->setGeometry(160, y + 40, 265, 21);
    r.Button = new QPushButton("...", this);
    r.Button->setObjectName(QString("aaaButtonX%1").arg(i));
    r.Button->setGeometry(432, y + 40, 25, 21);
    // The lambda keeps the row number and not a reference to the entry; Explora checks the number
    // against filas_ when the click comes.
    const int fila = int(i);
    connect(r.Button, &QPushButton::clicked, this, [this, fila] { Explora(fila); });
    // Qt leaves children hidden when they are added to a parent that is already visible, so rows
    // made by a later load need an explicit show.
    for (QWidget* w : {static_cast<QWidget*>(r.Label), static_cast<QWidget*>(r.Edit), static_cast<QWidget*>(r.Button)})
      w->show();
    // The second row is followed by a wider gap that sets the first two apart: the edits stand at
    // 40, 64, 96, 120 and so on, down to 240 with nine rows.
    y += i == 1 ? 32 : 24;
  }
}

void TFrame_Opciones_Carpetas::Aplica() {
  // Writes the text of each row, changed or not, into its setting as UTF-8.
  for (TItemPathCarpetas& r : filas_) r.Variable->Set_Valor(r.Edit->text().toUtf8().constData());
}

// Opens the chooser at the text now in the edit, even if it has not been stored yet. A cancel
// leaves the row as it was. After a choice Aplica runs for the whole page, so text typed in other
// rows is stored too.
void TFrame_Opciones_Carpetas::Explora(int fila) {
  if (fila < 0 || fila >= int(filas_.size())) return;
  TItemPathCarpetas& r = filas_[size_t(fila)];
  DString carpeta(r.Edit->text().toUtf8().constData());
  if (!Pide_Carpeta_Opciones || !Pide_Carpeta_Opciones(this, r.Caption.Texto(), carpeta)) return;
  r.Edit->setText(Q(carpeta.Texto()));
  Aplica();
}

void TFrame_Opciones_Carpetas::LabelCarpetasMapasClick() {
  // The dialog that owns the page shows the map folders page.
  for (QWidget* w = owner_ ? owner_ : parentWidget(); w; w = w->parentWidget())
    if (auto* dialogo = dynamic_cast<TForm_Opciones*>(w)) {
      // Must match the name under which the map folders page registers itself.
      dialogo->Pide_Pagina("TFrame_Opciones_Carpetas_Mapas");
      return;
    }
}

// ---------------------------------------------------------------------------------------
// Map folders

std::function<void(TDatos_DorodEDEwin*)> TFrame_Opciones_Carpetas_Mapas::Explora = [](TDatos_DorodEDEwin* visor) {
  // Without a viewer, or with one that has no map index, there is nothing to rescan.
  if (!visor || !visor->Indice_Mapas) return;
  // One update at a time: a background one that runs is waited for.
  visor->Indice_Mapas->Espera_Actualizacion();
  DString error;
  visor->Indice_Mapas->Lanza_Actualizacion(true, true, error);
};

void TFrame_Opciones_Carpetas_Mapas::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Carpetas_Mapas", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones_Carpetas_Mapas(owner, a.Visor);
  });
}

// The limits lie between the spans of Segundos_Intervalo, so a span stored from the combo comes
// back as the same item: 1 gives 0, 86400 gives 1, 604800 gives 2 and 22896000 gives 3. Other
// stored values go to the band they fall in; 172800 (two days) shows as item 1. Change both
// functions together.
int TFrame_Opciones_Carpetas_Mapas::Indice_Intervalo(double s) {
  if (s < 43200) return 0;
  if (s < 259200) return 1;
  if (s < 864000) return 2;
  return 3;
}

// An index outside 0 to 3, such as the -1 of a combo with no selection, yields 1 second, the same
// as item 0.
double TFrame_Opciones_Carpetas_Mapas::Segundos_Intervalo(int indice) {
  static const double segundos[4] = {1, 86400, 604800, 22896000};
  return indice >= 0 && indice < 4 ? segundos[indice] : 1;
}

TFrame_Opciones_Carpetas_Mapas::TFrame_Opciones_Carpetas_Mapas(QWidget* owner, TDatos_DorodEDEwin* visor)
    : QWidget(owner), visor_(visor) {
  setObjectName("Frame_Opciones_Carpetas_Mapas");
  Fondo_Blanco(this);
  resize(575, 340);
  auto* capa = new QVBoxLayout(this);
  LabelMapas = new QLabel(this);
  capa->addWidget(LabelMapas);
  auto* fila = new QHBoxLayout;
  StringGridDirsMapas = new QTableWidget(this);
  StringGridDirsMapas->setObjectName("StringGridDirsMapas");
  StringGridDirsMapas->setColumnCount(2);
  StringGridDirsMapas->horizontalHeader()->hide();
  StringGridDirsMapas->verticalHeader()->hide();
  StringGridDirsMapas->verticalHeader()->setDefaultSectionSize(18);
  StringGridDirsMapas->setSelectionMode(QAbstractItemView::SingleSelection);
  fila->addWidget(StringGridDirsMapas, 1);
  auto* botones = new QVBoxLayout;
  ButtonAnyadirDirMapa = new QPushButton(this);
  ButtonAnyadirDirMapa->setObjectName("ButtonAnyadirDirMapa");
  ButtonExplorarMapas = new QPushButton(this);
  ButtonExplorarMapas->setObjectName("ButtonExplorarMapas");
  ButtonEliminarDirMapa = new QPushButton(this);
  ButtonEliminarDirMapa->setObjectName("ButtonEliminarDirMapa");
  BotScanAhora = new QPushButton(this);
  BotScanAhora->setObjectName("BotScanAhora");
  for (QPushButton* b : {ButtonAnyadirDirMapa, ButtonExplorarMapas, ButtonEliminarDirMapa, BotScanAhora})
    botones->addWidget(b);
  botones->addStretch(1);
  fila->addLayout(botones);
  capa->addLayout(fila, 1);
  auto* abajo = new QHBoxLayout;
  LabelScanMaps = new QLabel(this);
  ComboBoxScan = new QComboBox(this);
  ComboBoxScan->setObjectName("ComboBoxScan");
  BotTop50 = new QPushButton(this);
  BotTop50->setObjectName("BotTop50");
  abajo->addWidget(LabelScanMaps);
  abajo->addWidget(ComboBoxScan);
  abajo->addStretch(1);
  abajo->addWidget(BotTop50);
  capa->addLayout(abajo);

  connect(ButtonAnyadirDirMapa, &QPushButton::clicked, this, [this] { ButtonAnyadirDirMapaClick(); });
  connect(ButtonExplorarMapas, &QPushButton::clicked, this, [this] { ButtonExplorarMapasClick(); });
  connect(ButtonEliminarDirMapa, &QPushButton::clicked, this, [this] { ButtonEliminarDirMapaClick(); });
  connect(BotScanAhora, &QPushButton::clicked, this, [this] { BotScanAhoraClick(); });
  connect(BotTop50, &QPushButton::clicked, this, [this] { BotTop50Click(); });
  // activated comes from a choice by the user and not from setCurrentIndex, so loading the page
  // does not overwrite a stored interval that matches no item exactly.
  connect(ComboBoxScan, &QComboBox::activated, this, [this](int) { ComboBoxScanChange(); });
  // itemChanged is also emitted when code sets cells, so llenando_ keeps a refill from counting as
  // typing.
  connect(StringGridDirsMapas, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
    if (!llenando_) editada_ = true;
  });
}

void TFrame_Opciones_Carpetas_Mapas::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Opciones.Texto(11)); }

// Rebuilds the grid from the list and discards whatever was typed, so callers that may hold typed
// text run Toma_Ediciones first. It reads config unchecked; the callers have tested it.
void TFrame_Opciones_Carpetas_Mapas::Llena_Rejilla() {
  llenando_ = true;
  const TConfigDirMapas& dirs = config->Dir_Mapas;
  // With no folders one blank row remains, giving the user a cell to type the first folder in.
  StringGridDirsMapas->setRowCount(std::max(1, dirs.Num()));
  for (int i = 0; i < StringGridDirsMapas->rowCount(); ++i) {
    auto* numero = new QTableWidgetItem(QString::number(i + 1));
    // The row number is for display, so it is made read-only; Toma_Ediciones reads column 1 alone.
    numero->setFlags(numero->flags() & ~Qt::ItemIsEditable);
    StringGridDirsMapas->setItem(i, 0, numero);
    StringGridDirsMapas->setItem(i, 1, new QTableWidgetItem(i < dirs.Num() ? Q(dirs.Carpeta(i).Texto()) : QString()));
  }
  llenando_ = false;
}

void TFrame_Opciones_Carpetas_Mapas::Carga() {
  // A fresh load forgets a rescan left pending by earlier changes.
  explorar_ = false;
  LabelMapas->setText(Q(Idioma_Opciones.Texto(11)));
  ButtonAnyadirDirMapa->setText(Texto_Boton_Windows(Idioma_Windows.Agregar, "&Agregar"));
  ButtonExplorarMapas->setText(Texto_Boton_Windows(Idioma_Windows.Modificar, "&Modificar"));
  ButtonEliminarDirMapa->setText(Texto_Boton_Windows(Idioma_Windows.Quitar, "&Quitar"));
  BotScanAhora->setText(Q(Idioma_Opciones.Texto(119)));
  LabelScanMaps->setText(Q(Idioma_Opciones.Texto(112)));
  BotTop50->setText(Q(Idioma_Mapas.Texto(145)));
  StringGridDirsMapas->setColumnWidth(0, 32);
  StringGridDirsMapas->setColumnWidth(1, 300);
  if (!config) return;
  Llena_Rejilla();
  ComboBoxScan->clear();
  // The four captions must follow the order of the spans in Segundos_Intervalo, since the item's
  // position is what links them.
  for (int n = 113; n <= 116; ++n) ComboBoxScan->addItem(Q(Idioma_Opciones.Texto(n)));
  ComboBoxScan->setCurrentIndex(Indice_Intervalo(config->Scan_forMaps_Interval.Get_Valor().Segundos()));
  editada_ = false;
}

// Expects config to be set. It only notes that a rescan is due; Aplica or BotScanAhoraClick starts
// it, so several changes in a row cost one scan.
void TFrame_Opciones_Carpetas_Mapas::Graba_Lista() {
  config->Dir_Mapas_Marcos.Set_Valor("");
  config->Dir_Mapas.Graba();
  explorar_ = true;
}

// Does nothing unless a cell was edited, so the list is not rewritten and no rescan falls due just
// because the page is applied.
void TFrame_Opciones_Carpetas_Mapas::Toma_Ediciones() {
  if (!editada_ || !config) return;
  TConfigDirMapas& dirs = config->Dir_Mapas;
  std::vector<DString> nuevas;
  for (int i = 0; i < dirs.Num(); ++i) {
    const QTableWidgetItem* celda = StringGridDirsMapas->item(i, 1);
    // A missing cell keeps the folder the list already has. The texts are gathered before Vacia
    // because the list is also their source.
    nuevas.emplace_back(celda ? celda->text().toUtf8().constData() : dirs.Carpeta(i).Texto());
  }
  // With no folder the grid's one empty row takes the first.
  if (dirs.Num() == 0)
    if (const QTableWidgetItem* celda = StringGridDirsMapas->item(0, 1); celda && !celda->text().isEmpty())
      nuevas.emplace_back(celda->text().toUtf8().constData());
  dirs.Vacia();
  for (const DString& d : nuevas) dirs.Anade(d.Texto());
  Graba_Lista();
  editada_ = false;
}

void TFrame_Opciones_Carpetas_Mapas::ButtonAnyadirDirMapaClick() {
  if (!config) return;
  // Typed text must reach the list first, or the refill at the end would wipe it.
  Toma_Ediciones();
  DString carpeta;
  if (!Pide_Carpeta_Opciones || !Pide_Carpeta_Opciones(this, LabelMapas->text().toUtf8().constData(), carpeta))
    return;
  config->Dir_Mapas.Anade(carpeta.Texto());
  Graba_Lista();
  Llena_Rejilla();
}

void TFrame_Opciones_Carpetas_Mapas::ButtonExplorarMapasClick() {
  if (!config) return;
  const int r = StringGridDirsMapas->currentRow();
  TConfigDirMapas& dirs = config->Dir_Mapas;
  // Also covers the blank row of an empty list, which has no folder to change.
  if (r < 0 || r >= dirs.Num()) return;
  Toma_Ediciones();
  DString carpeta = dirs.Carpeta(r);
  if (!Pide_Carpeta_Opciones || !Pide_Carpeta_Opciones(this, LabelMapas->text().toUtf8().constData(), carpeta))
    return;
  std::vector<DString> copia;
  // The list is rebuilt with the new folder in the same place: changing row 1 of A, B, C to X
  // gives A, X, C.
  for (int i = 0; i < dirs.Num(); ++i) copia.push_back(i == r ? carpeta : dirs.Carpeta(i));
  dirs.Vacia();
  for (const DString& d : copia) dirs.Anade(d.Texto());
  Graba_Lista();
  Llena_Rejilla();
}

void TFrame_Opciones_Carpetas_Mapas::ButtonEliminarDirMapaClick() {
  if (!config) return;
  // Taken before the count is tested, so a first folder just typed in is part of it.
  Toma_Ediciones();
  TConfigDirMapas& dirs = config->Dir_Mapas;
  // The last folder stays.
  if (dirs.Num() < 2) return;
  const int r = StringGridDirsMapas->currentRow();
  if (r < 0 || r >= dirs.Num()) return;
  std::vector<DString> copia;
  for (int i = 0; i < dirs.Num(); ++i)
    if (i != r) copia.push_back(dirs.Carpeta(i));
  dirs.Vacia();
  for (const DString& d : copia) dirs.Anade(d.Texto());
  Graba_Lista();
  Llena_Rejilla();
}

// Clears the pending mark after the scan, so applying the page later does not scan again for the
// same changes.
void TFrame_Opciones_Carpetas_Mapas::Explora_Mapas() {
  if (Explora) Explora(visor_);
  explorar_ = false;
}

void TFrame_Opciones_Carpetas_Mapas::BotScanAhoraClick() {
  // Takes typed folders into the list first, so the scan covers them as well. It runs even when
  // nothing changed.
  Toma_Ediciones();
  Explora_Mapas();
}

void TFrame_Opciones_Carpetas_Mapas::ComboBoxScanChange() {
  if (!config) return;
  // Stored at once, without waiting for Aplica: choosing item 2 stores 604800 seconds.
  config->Scan_forMaps_Interval.Set_Valor(TDifTemps(Segundos_Intervalo(ComboBoxScan->currentIndex())));
}

// Button changes and the interval are already stored by now, so what remains is typed text and a
// rescan still due. A second call with no new edits does nothing.
void TFrame_Opciones_Carpetas_Mapas::Aplica() {
  Toma_Ediciones();
  if (explorar_) Explora_Mapas();
}

void TFrame_Opciones_Carpetas_Mapas::BotTop50Click() {
  TForm_TOP50_Folders dialogo(this);
  dialogo.Edita();
}
