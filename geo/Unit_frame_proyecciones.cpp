/*
 * Lets the user choose a projection, its datum and its parameters on a working copy, so the
 * caller's projection changes only in Aplica. Inicializa makes the copy and fills the lists;
 * Crea_Campos asks the copy for its parameters and builds their rows of controls, and
 * Lee_Parametros writes the typed values back through the pointers those parameters carry. The
 * pointers lead into the copy, so the rows must be deleted before its type changes and built again
 * after. A second dialog edits the units and offsets of the same copy.
 */
#include "Unit_frame_proyecciones.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "Config_gps.h"
#include "Datums.h"
#include "Errores_qor.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Punt_coords.h"
#include "Unidades.h"
#include "Unit_frame_controles.h"
#include "Unit_frame_coordenada_angular.h"
#include "Unit_frame_textos.h"

namespace {

using geo_textos::Q;

// Marks a parameter limit that is not set; the range counts only when both ends are set.
constexpr int Sin_Limite = -9999;

}  // namespace

TFrame_Proyecciones::TFrame_Proyecciones(QWidget* padre) : QWidget(padre), params_(new TParamsProy) {
  LabelProyeccion = Crea_Control<QLabel>(this, "LabelProyeccion", 4, 2, 240, 16);
  ComboBoxProyecciones = Crea_Control<QComboBox>(this, "ComboBoxProyecciones", 4, 18, 240, 22);
  LabelDatum = Crea_Control<QLabel>(this, "LabelDatum", 4, 42, 240, 16);
  ComboBoxDatums = Crea_Control<QComboBox>(this, "ComboBoxDatums", 4, 58, 240, 22);
  BotUnidades = Crea_Control<QPushButton>(this, "BotUnidades", 4, 82, 150, 18);
  BotUnidades->hide();
  BotTest = Crea_Control<QPushButton>(this, "BotTest", 158, 82, 86, 18);
  BotTest->setText(QString::fromUtf8(Idioma_DorodEDE.Texto(211)));
  BotTest->hide();
  PanelOpcionesProys = new QWidget(this);
  PanelOpcionesProys->setObjectName("PanelOpcionesProys");
  PanelOpcionesProys->hide();
  Coloca_Panel(true);

  connect(ComboBoxProyecciones, &QComboBox::activated, this, [this] { ComboBoxProyeccionesChange(); });
  connect(BotUnidades, &QPushButton::clicked, this, [this] { BotUnidadesClick(); });
  connect(BotTest, &QPushButton::clicked, this, [this] { BotTestClick(); });
}

TFrame_Proyecciones::~TFrame_Proyecciones() = default;

// Places the panel under the lists or to their right and fits the frame around both. Two numeric
// parameters give a panel of 170 by 57: below, the frame becomes 248 by 100 + 57 + 4 = 161; at the
// right, 250 + 170 + 4 = 424 by 104. Crea_Campos recognises the lower place by y = 100, so the two
// must change together.
void TFrame_Proyecciones::Coloca_Panel(bool abajo) {
  if (abajo)
    PanelOpcionesProys->move(4, 100);
  else
    PanelOpcionesProys->move(250, 4);
  int ancho = 248, alto = 104;
  // isVisibleTo also answers true before the frame itself is on screen, when isVisible would leave
  // the panel out of the size.
  if (PanelOpcionesProys->isVisibleTo(this)) {
    ancho = std::max(ancho, PanelOpcionesProys->x() + PanelOpcionesProys->width() + 4);
    alto = std::max(alto, PanelOpcionesProys->y() + PanelOpcionesProys->height() + 4);
  }
  resize(ancho, alto);
}

// Only the pointer to the caller's projection is kept, so that projection must live until the last
// Aplica. Nothing is written to it here.
void TFrame_Proyecciones::Inicializa(TProyeccion* proyeccion, int datum, bool selector) {
  proyeccion_ = proyeccion;
  selector_ = selector;
  BotTest->setVisible(Hay_Depurador());
  LabelDatum->setText(Q(Idioma_Opciones.Texto(15)));
  LabelProyeccion->setText(Q(Idioma_Mapas.Texto(20)));

  copia_.Copia(proyeccion_);
  if (proyeccion_) copia_.Factor_Altitud = proyeccion_->Factor_Altitud;
  // Type -1 means that there is no projection to start from. The configured default is tried then,
  // and type 0 replaces it when the text cannot be read, gives an empty projection or gives one
  // that this list does not offer.
  if (copia_.Tipo() == -1) {
    DString error;
    const char* texto = config ? config->Default_Projection.Valor() : "19,Automatic,0";
    if (!copia_.Lee_Texto(texto, error) || copia_.Esta_Vacia() || !copia_.Es_Seleccionable(selector_))
      copia_.Asigna_Tipo(0);
  }

  ComboBoxProyecciones->clear();
  for (int i = 0; i < Lista_Proyecciones.Num_Elems(); ++i) {
    if (!Lista_Proyecciones.Es_Seleccionable(i, selector_)) continue;
    ComboBoxProyecciones->addItem(Q(Lista_Proyecciones.Nombre(i)), Lista_Proyecciones.Numero(i));
    if (Lista_Proyecciones.Numero(i) == copia_.Tipo())
      ComboBoxProyecciones->setCurrentIndex(ComboBoxProyecciones->count() - 1);
  }

  TComboQt c(ComboBoxDatums);
  Lista_Datums.Llena_Combo(c, datum < 0 ? Indice_Datum_Configurado() : datum);

  Crea_Campos();

  BotUnidades->setVisible(selector_);
  BotUnidades->setText(Q(Idioma_Mapas.Texto(90)));
  Estado_Unidades();
}

void TFrame_Proyecciones::Estado_Unidades() { BotUnidades->setEnabled(copia_.Tipo() != 1); }

// ---------------------------------------------------------------- parameter rows

void TFrame_Proyecciones::Borra_Campos() {
  for (int i = 0; i < params_->Num_Elems(); ++i) {
    if (!params_->Existe(i)) continue;
    TParamProy& p = params_->Elem(i);
    // Deleted at once, because the panel lives on and the width loop in Crea_Campos would
    // otherwise still find the old controls.
    delete static_cast<QWidget*>(p.Control);
    delete static_cast<QWidget*>(p.Etiqueta);
    p.Control = nullptr;
    p.Etiqueta = nullptr;
  }
  params_->Vacia();
}

void TFrame_Proyecciones::Crea_Campos() {
  Borra_Campos();
  // Each parameter points to its value inside copia_ and also holds the widgets made for it here.
  // fila is the running top of the rows: numeric and N/S rows take 24 pixels, angles the height of
  // their frame plus 5.
  copia_.Parametros(*params_);
  int fila = 4;
  for (int i = 0; i < params_->Num_Elems(); ++i) {
    TParamProy& p = params_->Elem(i);
    QString indice = QString::number(i);
    // The two helpers also store the widget in the parameter, where Borra_Campos and, for the
    // edits, Lee_Parametros look for it.
    auto etiqueta = [&](const char* nombre) {
      auto* l = Crea_Control<QLabel>(PanelOpcionesProys, nombre + indice, 2, fila + 4, 90, 16);
      l->setText(Q(p.Titulo.Texto()));
      l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      p.Etiqueta = l;
      return l;
    };
    auto edit = [&](const char* nombre, const QString& texto) {
      auto* e = Crea_Control<QLineEdit>(PanelOpcionesProys, nombre + indice, 95, fila, 70, 18);
      e->setText(texto);
      p.Control = e;
      return e;
    };
    switch (p.Tipo) {
      case TParamProy::Angulo: {
        auto* f = new TFrame_Coordenada_Angular(PanelOpcionesProys);
        f->setObjectName("FrameCoords" + indice);
        f->move(2, fila);
        f->Muestra_Valor(p.Tipo_Angulo == 1, p.Valor_Real ? *p.Valor_Real : 0, true, 1, p.Titulo.Texto());
        p.Control = f;
        fila += f->height() + 5;
        break;
      }
      case TParamProy::Real: {
        // %lf writes six decimals, 0.9996 as 0.999600. With the buddy set, a shortcut marked by &
        // in the title moves the focus to the edit.
        etiqueta("LabelDouble")->setBuddy(edit("EditDouble", QString::asprintf("%lf", *p.Valor_Real)));
        fila += 24;
        break;
      }
      case TParamProy::Entero: {
        etiqueta("LabelInt8")->setBuddy(edit("EditInt8", QString::asprintf("%d", *p.Valor_Entero)));
        fila += 24;
        break;
      }
      case TParamProy::Byte: {
        auto* l = etiqueta("LabelNS");
        auto* c = Crea_Control<QComboBox>(PanelOpcionesProys, "ComboBoxNS" + indice, 95, fila, 60, 18);
        c->addItems({"N", "S"});
        c->setCurrentIndex(*p.Valor_Byte ? 0 : 1);
        l->setBuddy(c);
        p.Control = c;
        fila += 24;
        break;
      }
      case TParamProy::Byte_Rango: {
        etiqueta("LabelInt8")->setBuddy(edit("EditInt8", QString::asprintf("%d", *p.Valor_Byte_Rango)));
        fila += 24;
        break;
      }
      default:
        break;
    }
    // Widgets added to a parent already on screen stay hidden until they are shown.
    if (p.Control) static_cast<QWidget*>(p.Control)->show();
    if (p.Etiqueta) static_cast<QWidget*>(p.Etiqueta)->show();
  }
  // The panel's visibility and size are set before Coloca_Panel, which uses both to size the
  // frame. A projection without parameters hides the panel.
  PanelOpcionesProys->setVisible(params_->Num_Elems() > 0);
  int ancho = 170;
  for (QWidget* w : PanelOpcionesProys->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    ancho = std::max(ancho, w->x() + w->width() + 2);
  PanelOpcionesProys->resize(ancho, fila + 5);
  Coloca_Panel(PanelOpcionesProys->y() == 100);
}

// Values go straight into copia_, so a failure halfway leaves the earlier ones changed, though
// only in the copy. False with an empty error means that an angle field has already told the user,
// and Aplica then adds no message.
bool TFrame_Proyecciones::Lee_Parametros(DString& error) {
  error.Vacia();
  bool angulos_ok = true;
  for (int i = 0; i < params_->Num_Elems(); ++i) {
    TParamProy& p = params_->Elem(i);
    switch (p.Tipo) {
      case TParamProy::Angulo: {
        auto* f = static_cast<TFrame_Coordenada_Angular*>(p.Control);
        double v = 0;
        // The frame has shown what is wrong; the other fields are still read.
        if (f && f->Lee_Valor(v, true)) {
          if (p.Valor_Real) *p.Valor_Real = v;
        } else {
          angulos_ok = false;
        }
        break;
      }
      case TParamProy::Real: {
        auto* e = static_cast<QLineEdit*>(p.Control);
        *p.Valor_Real = Texto_A_Real(e->text().trimmed().toStdString().c_str(), false);
        break;
      }
      case TParamProy::Entero:
      case TParamProy::Byte_Rango: {
        auto* e = static_cast<QLineEdit*>(p.Control);
        // Decimals are cut, not rounded: 12.7 gives 12. The range is checked while the value is
        // still a double, because converting one that does not fit is undefined. With limits 1 to
        // 60 a 61 is refused; without limits a byte refuses 300.
        double v = std::trunc(Texto_A_Real(e->text().trimmed().toStdString().c_str(), false));
        bool limites = p.Minimo != Sin_Limite && p.Maximo != Sin_Limite;
        // A byte holds no more than 0-255 even when the projection sets no limits.
        bool fuera = limites ? (v < p.Minimo || v > p.Maximo)
                             : (p.Tipo == TParamProy::Byte_Rango ? (v < 0 || v > 255)
                                                                  : (v < INT32_MIN || v > INT32_MAX));
        if (fuera) {
          std::string nombre(p.Titulo.Vista());
          // The & only marks the shortcut in the label: "&Zone" is reported as "Zone".
          if (size_t amp = nombre.find('&'); amp != std::string::npos) nombre.erase(amp, 1);
          error = "Wrong value for ";
          error.Anade_Texto(nombre.c_str());
          return false;
        }
        if (p.Tipo == TParamProy::Entero)
          *p.Valor_Entero = static_cast<int32_t>(v);
        else
          *p.Valor_Byte_Rango = static_cast<uint8_t>(v);
        break;
      }
      case TParamProy::Byte: {
        auto* c = static_cast<QComboBox*>(p.Control);
        *p.Valor_Byte = c->currentIndex() == 0 ? 1 : 0;
        break;
      }
      default:
        break;
    }
  }
  if (!copia_.Precalcula()) {
    error = "Error in the Projection calculations.";
    return false;
  }
  if (copia_.Proyeccion()) copia_.Proyeccion()->Cambia_Generacion();
  return angulos_ok;
}

bool TFrame_Proyecciones::Aplica(int& datum) {
  TComboQt c(ComboBoxDatums);
  // Read first but handed out only after the parameters pass, so datum stays as it was on failure
  // or when nothing is selected.
  int d = Lista_Datums.Lee_Combo(c);
  DString error;
  if (!Lee_Parametros(error)) {
    if (!error.Es_Vacia())
      plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  if (d >= 0) datum = d;
  if (proyeccion_) {
    proyeccion_->Copia(&copia_);
    proyeccion_->Precalcula();
  }
  DString texto;
  // The accepted projection becomes the default that Inicializa tries when it is given none.
  copia_.Escribe_Texto(texto);
  if (config) config->Default_Projection.Set_Valor(texto.Texto());
  return true;
}

// ---------------------------------------------------------------- handlers

void TFrame_Proyecciones::ComboBoxProyeccionesChange() {
  int i = ComboBoxProyecciones->currentIndex();
  if (i < 0) return;
  // The rows point into the projection that is about to go.
  Borra_Campos();
  copia_.Asigna_Tipo(ComboBoxProyecciones->itemData(i).toInt());
  // A projection with its own datum selects it in the list. The row is searched by name, and the
  // selection stays as it is if the list lacks that name.
  int propio = copia_.Datum_Propio();
  if (propio >= 0 && Lista_Datums.Es_Indice(propio)) {
    int j = ComboBoxDatums->findText(Q(Lista_Datums.Nombre_Datum(propio).Texto()));
    if (j >= 0) ComboBoxDatums->setCurrentIndex(j);
  }
  Crea_Campos();
  Estado_Unidades();
}

void TFrame_Proyecciones::BotUnidadesClick() {
  auto* d = new TForm_Importar_Unidades_Offsets(this);
  d->Ejecuta(copia_);
  delete d;
}

void TFrame_Proyecciones::BotTestClick() {
  int datum = -1;
  // The test applies the form for real: the caller's projection and the configured default change,
  // and only the datum is dropped.
  if (!Aplica(datum) || !proyeccion_) return;
  proyeccion_->Precalcula();
  TPuntoCoord c(-76.94368333333334, 17.932166666666667);
  vector3D xyz(0, 0, 0);
  TPuntoCoord vuelta;
  if (proyeccion_->Grados_a_Proyeccion(c, xyz, -1)) proyeccion_->Proyeccion_a_Grados(xyz, vuelta, -1);
}

// ---------------------------------------------------------------- units and offsets

TForm_Importar_Unidades_Offsets::TForm_Importar_Unidades_Offsets(QWidget* padre) : QDialog(padre) {
  auto etiqueta = [this](const char* nombre, int y) {
    return Crea_Control<QLabel>(this, nombre, 8, y + 3, 120, 16);
  };
  auto edit = [this](const char* nombre, int y) {
    return Crea_Control<QLineEdit>(this, nombre, 132, y, 150, 22);
  };
  auto combo = [this](const char* nombre, int y) {
    return Crea_Control<QComboBox>(this, nombre, 132, y, 150, 22);
  };
  LabelUnidadesXY = etiqueta("LabelUnidadesXY", 8);
  ComboBoxUnidadesXY = combo("ComboBoxUnidadesXY", 8);
  LabelOffsetX = etiqueta("LabelOffsetX", 34);
  EditOffsetX = edit("EditOffsetX", 34);
  LabelOffsetY = etiqueta("LabelOffsetY", 60);
  EditOffsetY = edit("EditOffsetY", 60);
  LabelUnidadesZ = etiqueta("LabelUnidadesZ", 90);
  ComboBoxUnidadesZ = combo("ComboBoxUnidadesZ", 90);
  LabelOffsetZ = etiqueta("LabelOffsetZ", 116);
  EditOffsetZ = edit("EditOffsetZ", 116);
  BotOk = Crea_Control<QPushButton>(this, "BotOk", 120, 148, 78, 24);
  BotOk->setDefault(true);
  BotCancel = Crea_Control<QPushButton>(this, "BotCancel", 204, 148, 78, 24);
  setFixedSize(290, 180);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TForm_Importar_Unidades_Offsets::Prepara(TProyeccion& proyeccion) {
  // The address is kept for BotOkClick, so the projection must stay alive while the dialog runs.
  proyeccion_ = &proyeccion;
  LabelUnidadesXY->setText(Q(Idioma_Mapas.Texto(134)));
  LabelOffsetX->setText("X offset");
  LabelOffsetY->setText("Y offset");
  LabelUnidadesZ->setText(Q(Idioma_Opciones.Texto(45)));
  LabelOffsetZ->setText("Z offset");
  BotOk->setText(Q(Idioma_Windows.Texto(0)));
  BotCancel->setText(Q(Idioma_Windows.Texto(1)));
  setWindowTitle(Q(Idioma_Mapas.Texto(90)));
  TComboQt xy(ComboBoxUnidadesXY), z(ComboBoxUnidadesZ);
  // The second argument picks the quantity, 1 for XY and 2 for altitude, and has to be the same in
  // the Lee_Combo calls of BotOkClick.
  Unidades.Llena_Combo(xy, 1, proyeccion.Unidad_XY);
  Unidades.Llena_Combo(z, 2, proyeccion.Unidad_Z);
  // Twelve significant digits keep 1234567.891 whole; the default of six would give 1.23457e+06.
  EditOffsetX->setText(QString::number(proyeccion.Offset.x, 'g', 12));
  EditOffsetY->setText(QString::number(proyeccion.Offset.y, 'g', 12));
  EditOffsetZ->setText(QString::number(proyeccion.Offset.z, 'g', 12));
}

bool TForm_Importar_Unidades_Offsets::Ejecuta(TProyeccion& proyeccion) {
  Prepara(proyeccion);
  return exec() == QDialog::Accepted;
}

void TForm_Importar_Unidades_Offsets::BotOkClick() {
  if (proyeccion_) {
    TComboQt xy(ComboBoxUnidadesXY), z(ComboBoxUnidadesZ);
    // The projection is written only on OK; Cancel goes to reject and leaves it as it was.
    proyeccion_->Unidad_XY = Unidades.Lee_Combo(xy, 1, false);
    proyeccion_->Unidad_Z = Unidades.Lee_Combo(z, 2, false);
    auto lee = [](QLineEdit* e) { return Texto_A_Real(e->text().trimmed().toStdString().c_str(), false); };
    proyeccion_->Offset.x = lee(EditOffsetX);
    proyeccion_->Offset.y = lee(EditOffsetY);
    proyeccion_->Offset.z = lee(EditOffsetZ);
  }
  accept();
}
