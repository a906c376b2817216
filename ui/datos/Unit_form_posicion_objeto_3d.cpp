/*
 * Edits the steps that place a 3D object and writes them to its ".matrix" text file. Muestra
 * drives it: Carga fills Transformaciones, the dialog runs modally, and Graba runs only after OK.
 * The buttons change Transformaciones itself, recompute its matrix and then call Rellena, so the
 * table is just a view in which row i stands for step i. Graba writes to the name that Carga left
 * in Fichero_Matriz, so Carga must come first.
 */
#include "Unit_form_posicion_objeto_3d.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>

#include "Fichero_qor.h"
#include "Idioma_gps.h"

TForm_Posicion_Objeto_3D::TForm_Posicion_Objeto_3D(QWidget* padre) : QDialog(padre) {
  setObjectName("Form_Posicion_Objeto_3D");
  setWindowTitle(QString::fromUtf8(Idioma_Windows.Texto(69)));
  auto* capas = new QVBoxLayout(this);
  StringGridTransf = new QTableWidget(this);
  StringGridTransf->setObjectName("StringGridTransf");
  StringGridTransf->setColumnCount(1);
  StringGridTransf->horizontalHeader()->setStretchLastSection(true);
  StringGridTransf->verticalHeader()->hide();
  StringGridTransf->verticalHeader()->setDefaultSectionSize(16);
  StringGridTransf->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGridTransf->setSelectionMode(QAbstractItemView::SingleSelection);
  capas->addWidget(StringGridTransf, 1);
  auto* botones = new QHBoxLayout;
  auto boton = [&](const char* nombre, const char* texto) {
    auto* b = new QPushButton(QString::fromUtf8(texto), this);
    b->setObjectName(nombre);
    botones->addWidget(b);
    return b;
  };
  BotTranslacion = boton("BotTranslacion", "Desplazamiento");
  BotEscala = boton("BotEscala", "Escalado");
  BotGiro = boton("BotGiro", "Giro");
  BotQuitar = boton("BotQuitar", Idioma_Windows.Quitar ? Idioma_Windows.Quitar->Texto.Texto() : "&Quitar");
  capas->addLayout(botones);
  auto* fin = new QHBoxLayout;
  fin->addStretch(1);
  BotOk = new QPushButton("OK", this);
  BotOk->setObjectName("BotOk");
  BotCancel = new QPushButton(Idioma_Windows.Cancelar ? QString::fromUtf8(Idioma_Windows.Cancelar->Texto.Texto())
                                                      : QString("&Cancelar"),
                              this);
  BotCancel->setObjectName("BotCancel");
  fin->addWidget(BotOk);
  fin->addWidget(BotCancel);
  capas->addLayout(fin);
  // Scalings and turns are read and kept, not yet typed in here.
  BotEscala->setEnabled(false);
  BotGiro->setEnabled(false);
  connect(BotTranslacion, &QPushButton::clicked, this, [this] { BotTranslacionClick(); });
  connect(BotQuitar, &QPushButton::clicked, this, [this] { BotQuitarClick(); });
  connect(BotOk, &QPushButton::clicked, this, [this] { accept(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { reject(); });
  resize(320, 240);
}

void TForm_Posicion_Objeto_3D::Carga(const TStringNomFitx& objeto) {
  Fichero_Matriz = objeto;
  Fichero_Matriz.Cadena.Anade_Texto(".matrix");
  // Drops the steps of an earlier object first, so that a dialog used twice does not mix two
  // placements.
  Transformaciones.Borra_Transformaciones();
  Transformaciones.Lee_Fichero(objeto);
  Transformaciones.Nombre_Fichero = Fichero_Matriz;
  Rellena();
}

// False means either a cancelled dialog or a failed write; the caller cannot tell them apart.
// After Cancel the edited steps stay in memory until the next Carga.
bool TForm_Posicion_Objeto_3D::Muestra(const TStringNomFitx& objeto) {
  Carga(objeto);
  if (exec() != QDialog::Accepted) return false;
  return Graba();
}

void TForm_Posicion_Objeto_3D::Rellena() {
  const int n = Transformaciones.Transformaciones.Num_Elems();
  // An empty list still shows one blank row.
  StringGridTransf->setRowCount(std::max(1, n));
  StringGridTransf->clearContents();
  for (int i = 0; i < n; ++i) {
    // A gap in the list keeps its blank row. Closing it up would shift the later rows, and
    // BotQuitarClick, which uses the row number as the index, would remove the wrong step.
    if (!Transformaciones.Transformaciones.Existe(i)) continue;
    const DString t = Transformaciones.Transformaciones.Elem(i).Nombre();
    StringGridTransf->setItem(i, 0, new QTableWidgetItem(QString::fromUtf8(t.Texto())));
  }
}

void TForm_Posicion_Objeto_3D::BotTranslacionClick() {
  auto* t = new TTransformacionMat3D;
  t->Tipo = TTransformacionMat3D::Traslacion;
  Transformaciones.Transformaciones.Inserta(t);
  Transformaciones.Calcula_Matriz();
  Rellena();
  // The last row exists only once Rellena has grown the table, so the selection comes after it.
  StringGridTransf->setCurrentCell(Transformaciones.Transformaciones.Num_Elems() - 1, 0);
}

void TForm_Posicion_Objeto_3D::BotQuitarClick() {
  const int fila = StringGridTransf->currentRow();
  // Without a current cell the row is -1. With an empty list the blank row 0 can be current, and 0
  // >= 0 leaves here too.
  if (fila < 0 || fila >= Transformaciones.Transformaciones.Num_Elems()) return;
  Transformaciones.Transformaciones.Borra_Elem(fila);
  Transformaciones.Calcula_Matriz();
  Rellena();
}

bool TForm_Posicion_Objeto_3D::Graba() {
  std::string texto = "Senderix 3D object placement\nkind,x,y,z,value\n";
  for (int i = 0; i < Transformaciones.Transformaciones.Num_Elems(); ++i) {
    if (!Transformaciones.Transformaciones.Existe(i)) continue;
    const TTransformacionMat3D& t = Transformaciones.Transformaciones.Elem(i);
    const char* tipo = t.Tipo == TTransformacionMat3D::Traslacion ? "trans"
                       : t.Tipo == TTransformacionMat3D::Escalado ? "scale"
                       : t.Tipo == TTransformacionMat3D::Giro     ? "turn"
                                                                  : nullptr;
    if (!tipo) continue;
    DString linea;
    // A translation by (1.5, 0, -2) with value 0 becomes "trans,1.5,0,-2,0": at most nine
    // significant digits, without trailing zeros.
    linea.Formatea("%s,%.9g,%.9g,%.9g,%.9g\n", tipo, t.Vector.x, t.Vector.y, t.Vector.z, t.Valor);
    texto += linea.Texto();
  }
  TFicheroQOR f;
  // The chain stops at the first failure, and a failed close also makes the save fail.
  return f.Abre(Fichero_Matriz, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO) &&
         f.Graba_Bloque(texto.data(), int64_t(texto.size())) && f.Cierra();
}
