/*
 * Lets the user edit the levels of an MPVF map and then makes the file. Prepara takes the source,
 * fills Parametros with default levels and shows the window without waiting. The grid mirrors
 * Parametros.Capas, with level index i in row i + 1; a typed value goes to Parametros and
 * Puntos_Fila recounts that row. rellenando_ keeps the form's own writes from coming back as
 * edits. ButtonOkClick runs the slow task, then has the viewer close the source and open the
 * result.
 */
#include "Unit_form_mpvf.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "Capas_polilineas.h"
#include "Charts.h"
#include "Crea_mpvf.h"
#include "Dstring.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Rect_coord.h"
#include "Zona_mapa.h"

namespace {

// The order is fixed by the column numbers used in StringGridCapasSetEditText, Puntos_Fila and
// Rellena_Rejilla.
const char* const Cabeceras[7] = {"Level", "Scale Min", "Scale Max", "X cells", "Y cells", "total points",
                                  "points per cel"};

QString Real(double x) {
  DString t;
  t.Anade_Real(x);
  return QString::fromUtf8(t.Texto());
}

// Borrowed pointers only: source, file name and levels must stay alive and unchanged while the
// task runs.
struct TDatosMPVF {
  TElementoGPS* Fuente;
  const char* Fichero;
  TParamsCreateVect* Parametros;
};

// p must point to a TDatosMPVF, as the cast cannot check it. The map object ends with the call;
// what remains is the file, which the viewer opens by name.
bool Tarea_MPVF(void* p, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosMPVF*>(p);
  TMapa mapa(nullptr);
  return mapa.Crea_MPVF(d->Fuente, d->Fichero, *d->Parametros, error, monitor);
}

}  // namespace

TForm_MPVF::TForm_MPVF(QWidget* padre) : QDialog(padre) {
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromUtf8(Idioma_DorodEDE.Texto(1)));
  setModal(false);
  resize(700, 260);
  auto* caja = new QVBoxLayout(this);
  StringGridCapas = new QTableWidget(2, 7, this);
  // The first row is the grid's fixed row of titles: no header of Qt's own.
  StringGridCapas->verticalHeader()->hide();
  StringGridCapas->horizontalHeader()->hide();
  StringGridCapas->horizontalHeader()->setDefaultSectionSize(95);
  StringGridCapas->horizontalHeader()->setStretchLastSection(true);
  StringGridCapas->setContextMenuPolicy(Qt::CustomContextMenu);
  caja->addWidget(StringGridCapas);
  PopupMenu = new QMenu(this);
  Aadir1 = PopupMenu->addAction(QString::fromUtf8(Idioma_Windows.Texto(14)));
  Quitar1 = PopupMenu->addAction(QString::fromUtf8(Idioma_Windows.Texto(15)));
  connect(Aadir1, &QAction::triggered, this, [this] { Aadir1Click(); });
  connect(Quitar1, &QAction::triggered, this, [this] { Quitar1Click(); });
  connect(StringGridCapas, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu->popup(StringGridCapas->viewport()->mapToGlobal(p)); });
  connect(StringGridCapas, &QTableWidget::cellChanged, this, [this](int fila, int columna) {
    // cellChanged also fires when the code sets an item. Note that the signal gives row then
    // column, while the handler takes column then row.
    if (rellenando_) return;
    const QTableWidgetItem* item = StringGridCapas->item(fila, columna);
    StringGridCapasSetEditText(columna, fila, item ? item->text() : QString());
  });
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  ButtonOk = new QPushButton(QStringLiteral("OK"), this);
  BotonCancel = new QPushButton(QString::fromUtf8(Idioma_Windows.Texto(1)), this);
  botones->addWidget(ButtonOk);
  botones->addWidget(BotonCancel);
  caja->addLayout(botones);
  connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
  connect(BotonCancel, &QPushButton::clicked, this, [this] { BotonCancelClick(); });
}

// The source may be a zone itself or a map whose vector map is one. Anything else, null included,
// gives null.
TZonaMapa* TForm_MPVF::Zona() const {
  if (auto* z = dynamic_cast<TZonaMapa*>(Fuente)) return z;
  if (auto* m = dynamic_cast<TMapa*>(Fuente)) return dynamic_cast<TZonaMapa*>(m->Mapa_Vectorial);
  return nullptr;
}

bool TForm_MPVF::Prepara(TElementoGPS* fuente, const char* fichero, const TVisorMPVF& visor) {
  Fuente = fuente;
  Fichero.Asigna(fichero ? fichero : "");
  Visor = visor;
  TRectCoord limites;
  if (fuente) fuente->Anyade_Limites(limites);
  TZonaMapa* zona = Zona();
  // Refused without showing the window, though Fuente, Fichero and Visor have already been
  // replaced.
  if (!zona) return false;
  const int64_t total = zona->Num_Puntos_Escala(-1);
  // The finest scale any layer of lines is limited to (-1 none).
  const TCapasPolilineas& capas = zona->Polilineas.Capas;
  const double menor = Resolucion_Fuente_MPVF(capas);
  Parametros.Capas.clear();
  Parametros.Niveles_Por_Defecto(limites, total, menor, &capas);
  Rellena_Rejilla(true);
  show();
  raise();
  return true;
}

void TForm_MPVF::Puntos_Fila(int fila) {
  // Row 0 wraps round to the largest size_t, so the range test below rejects the title row as
  // well.
  const size_t i = size_t(fila - 1);
  TZonaMapa* zona = Zona();
  if (!zona || i >= Parametros.Capas.size()) return;
  // A level is counted at the minimum scale of the level before it, and the first one at 0: with
  // minima 40 and 10, row 2 is counted at 40.
  const double escala = i == 0 ? 0.0 : Parametros.Capas[i - 1].Escala_Min;
  const int64_t puntos = zona->Num_Puntos_Escala(escala);
  const int64_t celdas = int64_t(Parametros.Capas[i].Celdas_X) * Parametros.Capas[i].Celdas_Y;
  // Restored, not cleared: within Rellena_Rejilla the flag is already set, and clearing it would
  // turn the next rows' cells into edits.
  const bool antes = rellenando_;
  rellenando_ = true;
  StringGridCapas->setItem(fila, 5, new QTableWidgetItem(QString::number(puntos)));
  // Whole division: 1000 points over 4 x 3 cells show 83. A product of zero or less divides by 1.
  StringGridCapas->setItem(fila, 6, new QTableWidgetItem(QString::number(puntos / (celdas > 0 ? celdas : 1))));
  rellenando_ = antes;
}

void TForm_MPVF::Rellena_Rejilla(bool editables) {
  rellenando_ = true;
  const int niveles = int(Parametros.Capas.size());
  // Keeps one row under the titles even with no levels; two levels give three rows.
  StringGridCapas->setRowCount(std::max(1, niveles) + 1);
  // The first row holds the headers, as a fixed row of the grid.
  for (int c = 0; c < 7; ++c) {
    auto* item = new QTableWidgetItem(QString::fromUtf8(Cabeceras[c]));
    item->setFlags(Qt::ItemIsEnabled);
    StringGridCapas->setItem(0, c, item);
  }
  for (int i = 0; i < niveles; ++i) {
    const int fila = i + 1;
    const TParamsCreateVectCapa& n = Parametros.Capas[size_t(i)];
    auto* nivel = new QTableWidgetItem(QString::number(i + 1));
    nivel->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    StringGridCapas->setItem(fila, 0, nivel);
    if (editables) {
      StringGridCapas->setItem(fila, 1, new QTableWidgetItem(Real(n.Escala_Min)));
      StringGridCapas->setItem(fila, 2, new QTableWidgetItem(Real(n.Escala_Max)));
      StringGridCapas->setItem(fila, 3, new QTableWidgetItem(QString::number(n.Celdas_X)));
      StringGridCapas->setItem(fila, 4, new QTableWidgetItem(QString::number(n.Celdas_Y)));
    }
    Puntos_Fila(fila);
  }
  rellenando_ = false;
}

void TForm_MPVF::StringGridCapasSetEditText(int columna, int fila, const QString& texto) {
  if (fila < 1 || fila > int(Parametros.Capas.size())) return;
  TParamsCreateVectCapa& n = Parametros.Capas[size_t(fila - 1)];
  const DString t(texto.toUtf8().constData());
  switch (columna) {
    case 1: n.Escala_Min = t.Real(true); break;
    // The cast drops the fraction, so 3.9 is stored as 3.
    case 3: n.Celdas_X = int32_t(t.Real(true)); break;
    case 4: n.Celdas_Y = int32_t(t.Real(true)); break;
    default: break;
  }
  Puntos_Fila(fila);
}

void TForm_MPVF::Aadir1Click() {
  Parametros.Capas.push_back(TParamsCreateVectCapa{0, 0, 1, 1});
  Rellena_Rejilla(true);
}

void TForm_MPVF::Quitar1Click() {
  const int fila = StringGridCapas->currentRow();
  // The last level cannot be removed. currentRow is -1 when no cell is current, and row 0 holds
  // the titles.
  if (Parametros.Capas.size() <= 1 || fila < 1 || fila > int(Parametros.Capas.size())) return;
  Parametros.Capas.erase(Parametros.Capas.begin() + (fila - 1));
  Rellena_Rejilla(true);
}

bool TForm_MPVF::ButtonOkClick() {
  TDatosMPVF d{Fuente, Fichero.Texto(), &Parametros};
  DString error;
  const char* titulo = Idioma_DorodEDE.Texto(1);
  // On failure the dialog stays open with its levels, ready for another try; an empty error gets a
  // general text.
  if (!Ejecuta_Proceso_Lento(Tarea_MPVF, &d, error, "Making MPVF map", titulo)) {
    plat::Message_Box(error.Es_Vacia() ? Idioma_Windows.Texto(36) : error.Texto(), titulo,
                      plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  if (Visor.Cierra_Mapa) Visor.Cierra_Mapa(Fuente);
  // The viewer has been told to close the source, so the form drops its pointer. Zona then gives
  // null until the next Prepara.
  Fuente = nullptr;
  if (Visor.Abre_Mapa) Visor.Abre_Mapa(Fichero.Texto());
  hide();
  return true;
}

// Only hides: the levels stay in Parametros until Prepara replaces them.
void TForm_MPVF::BotonCancelClick() { hide(); }
