/*
 * Shows one position as two coordinate fields with zone, altitude and datum, and reads back what
 * the user types. Inicializa settles the caller's datum, the options and the defaults and then
 * fills the panel through Muestra_Punto, which converts the position to the shown system and
 * datum; Lee_Punto goes the opposite way. The handlers of the system, format and datum lists read
 * the typed position under the old settings and refill the panel under the new ones. The fields
 * are written and read according to sistema_, datum_mostrado_ and opciones_, so these must match
 * what is on screen.
 */
#include "Unit_frame_coordenadas.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Config_gps.h"
#include "Datums.h"
#include "Idioma_gps.h"
#include "Proyecciones.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Servicios_coordenadas.h"
#include "Unidades.h"
#include "Unit_frame_controles.h"
#include "Unit_frame_coordenada_angular.h"
#include "Unit_frame_textos.h"

namespace {

using geo_textos::Q;

// Stands for no altitude: Lee_Punto stores it when the field is blank, and as it lies below the
// -1000 limit of Muestra_Altura it comes back as a blank field.
constexpr double Sin_Altura = -9999.0;
constexpr int Tipo_Altitud = 2;  // the altitude quantity of the units

}  // namespace

TFrame_Coordenadas::TFrame_Coordenadas(QWidget* padre) : QWidget(padre) {
  auto etiqueta = [this](const char* nombre) {
    auto* l = new QLabel(this);
    l->setObjectName(nombre);
    return l;
  };
  auto combo = [this](const char* nombre) {
    auto* c = new QComboBox(this);
    c->setObjectName(nombre);
    return c;
  };
  LabelSistema = etiqueta("LabelSistema");
  ComboBoxSistema = combo("ComboBoxSistema");
  ComboBoxGGMMSS = combo("ComboBoxGGMMSS");
  Frame_Coordenada_X_o_lat = new TFrame_Coordenada_Angular(this);
  Frame_Coordenada_X_o_lat->setObjectName("Frame_Coordenada_X_o_lat");
  Frame_Coordenada_Y_o_lon = new TFrame_Coordenada_Angular(this);
  Frame_Coordenada_Y_o_lon->setObjectName("Frame_Coordenada_Y_o_lon");
  StZona = etiqueta("StZona");
  EditZona = new QLineEdit(this);
  EditZona->setObjectName("EditZona");
  ComboBoxNS_UTM = combo("ComboBoxNS_UTM");
  LabelAltura = etiqueta("LabelAltura");
  EditAltura = new QLineEdit(this);
  EditAltura->setObjectName("EditAltura");
  LabelMetrosZ = etiqueta("LabelMetrosZ");
  ButtonAlts = new QPushButton(this);
  ButtonAlts->setObjectName("ButtonAlts");
  ButtonAlts->hide();
  LabelDatum = etiqueta("LabelDatum");
  ComboBoxDatums = combo("ComboBoxDatums");
  LabelDatum->setEnabled(false);
  ComboBoxDatums->setEnabled(false);

  // The lists report only the user's choices; the zone edit reports every
  // change, its handler knows when the frame is filling itself.
  connect(EditZona, &QLineEdit::textChanged, this, [this] { EditZonaChange(); });
  connect(ComboBoxNS_UTM, &QComboBox::activated, this, [this] { ComboBoxNS_UTMChange(); });
  connect(ButtonAlts, &QPushButton::clicked, this, [this] { ButtonAltsClick(); });
  connect(ComboBoxSistema, &QComboBox::activated, this, [this] { ComboBoxSistemaChange(); });
  connect(ComboBoxGGMMSS, &QComboBox::activated, this, [this] { ComboBoxGGMMSSChange(); });
  connect(ComboBoxDatums, &QComboBox::activated, this, [this] { ComboBoxDatumsChange(); });
  Coloca_Controles();
}

// Stacks the rows by the real height of the angular fields. With fields h pixels high the second
// stands at 32 + h, the zone at 36 + 2h, the altitude at 62 + 2h, the datum at 88 + 2h, and the
// frame ends at 116 + 2h. The width only grows here.
void TFrame_Coordenadas::Coloca_Controles() {
  LabelSistema->setGeometry(4, 6, 58, 16);
  ComboBoxSistema->setGeometry(64, 2, 150, 22);
  ComboBoxGGMMSS->setGeometry(218, 2, 130, 22);
  Frame_Coordenada_X_o_lat->move(4, 28);
  int y = 28 + Frame_Coordenada_X_o_lat->height() + 4;
  Frame_Coordenada_Y_o_lon->move(4, y);
  y += Frame_Coordenada_Y_o_lon->height() + 4;
  StZona->setGeometry(4, y + 3, 58, 16);
  EditZona->setGeometry(64, y, 44, 22);
  ComboBoxNS_UTM->setGeometry(112, y, 110, 22);
  y += 26;
  LabelAltura->setGeometry(4, y + 3, 58, 16);
  EditAltura->setGeometry(64, y, 80, 22);
  LabelMetrosZ->setGeometry(148, y + 3, 30, 16);
  ButtonAlts->setGeometry(182, y, 120, 22);
  y += 26;
  LabelDatum->setGeometry(4, y + 3, 58, 16);
  ComboBoxDatums->setGeometry(64, y, 250, 22);
  y += 26;
  resize(std::max(width(), 318), y + 2);
  Fija_Tamanyo();
}

// Records the size that sizeHint answers, so it has to run again after the last resize.
// childrenRect leaves out hidden children and right() is the last pixel inside, so + 3 leaves a
// margin of two: the format list, at 218 and 130 wide, needs 347 + 3 = 350.
void TFrame_Coordenadas::Fija_Tamanyo() {
  // The controls' extent, not the width a layout stretched the frame to.
  natural_ = QSize(std::max(318, childrenRect().right() + 3), height());
  updateGeometry();
}

// ---------------------------------------------------------------- display

void TFrame_Coordenadas::Llena_Datums(int indice) {
  TComboQt c(ComboBoxDatums);
  Lista_Datums.Llena_Combo(c, indice < 0 ? Indice_Datum_Configurado() : indice);
}

void TFrame_Coordenadas::Inicializa(const TPuntoCoordProy& punto, int sistema, bool foco_altura, int datum,
                                    int opciones, const char* zona_defecto, char letra_latitud,
                                    char letra_longitud) {
  foco_altura_ = foco_altura;
  // The caller's datum is settled once here; later choices in the datum list touch only
  // datum_mostrado_. All these fields are set before Muestra_Punto, which reads them.
  datum_llamador_ = datum < 0 ? Indice_Datum_Configurado() : datum;
  opciones_ = opciones;
  zona_defecto_ = zona_defecto ? zona_defecto : "";
  letra_latitud_ = letra_latitud;
  letra_longitud_ = letra_longitud;
  ButtonAlts->setVisible(relieves_ != nullptr);
  ButtonAlts->setText(Q(Idioma_DorodEDE.Texto(57)));
  Llena_Datums(datum_llamador_);
  ComboBoxDatums->setEnabled(true);
  LabelDatum->setEnabled(true);
  Muestra_Punto(punto, sistema, datum_llamador_);
}

// Hides all three controls and then shows what the projection uses: the edit and its label for a
// zone, and the hemisphere list as well for UTM. Row 0 is north and row 1 south, an order the zone
// handlers and Lee_Punto count on.
void TFrame_Coordenadas::Muestra_Zona() {
  EditZona->hide();
  StZona->hide();
  ComboBoxNS_UTM->hide();
  if (!usa_zona_) return;
  EditZona->show();
  StZona->show();
  if (!con_hemisferio_) return;
  ComboBoxNS_UTM->clear();
  ComboBoxNS_UTM->addItem(QString("N (") + Q(Idioma_DorodEDE.Texto(130)) + ")");
  ComboBoxNS_UTM->addItem(QString("S (") + Q(Idioma_DorodEDE.Texto(131)) + ")");
  ComboBoxNS_UTM->setCurrentIndex(-1);
  ComboBoxNS_UTM->show();
}

void TFrame_Coordenadas::Muestra_Punto(const TPuntoCoordProy& punto, int sistema, int datum_mostrado) {
  // Filling EditZona runs EditZonaChange; the flag keeps that from reaching OnCambio as if the
  // user had typed.
  actualizando_ = true;
  punto_ = punto;
  sistema_ = sistema < 0 ? Sistema_Configurado() : sistema;
  datum_mostrado_ = datum_mostrado < 0 ? Indice_Datum_Configurado() : datum_mostrado;

  const TProyeccionVirtual* proy = Lista_Proyecciones.Busca_Numero(sistema_);
  usa_zona_ = proy && proy->Tiene_Zona();
  con_hemisferio_ = proy && proy->Es_UTM();

  Llena_Datums(datum_mostrado_);

  ComboBoxSistema->clear();
  for (int i = 0; i < Lista_Proyecciones.Num_Elems(); ++i) {
    if (!Lista_Proyecciones.Es_Predefinida(i)) continue;
    ComboBoxSistema->addItem(Q(Lista_Proyecciones.Nombre(i)), Lista_Proyecciones.Numero(i));
    if (Lista_Proyecciones.Numero(i) == sistema_) ComboBoxSistema->setCurrentIndex(ComboBoxSistema->count() - 1);
  }

  ComboBoxGGMMSS->setVisible(sistema_ == 1);
  ComboBoxGGMMSS->clear();
  QString grado = Q(Idioma_DorodEDE.Texto(97));
  ComboBoxGGMMSS->addItem("dd.dddddd" + grado);
  ComboBoxGGMMSS->addItem("dd" + grado + " mm.mmm'");
  ComboBoxGGMMSS->addItem("dd" + grado + " mm'ss.s\"");
  ComboBoxGGMMSS->addItem("gr (Decimal Degrees)");
  int modo = Modo_Grados_Configurado();
  // The row is the configured mode itself, which ComboBoxGGMMSSChange stores back, so the order of
  // the four entries is fixed; a mode outside 0 to 3 selects none.
  ComboBoxGGMMSS->setCurrentIndex(modo >= 0 && modo < 4 ? modo : -1);
  LabelSistema->setEnabled(true);
  ComboBoxSistema->setEnabled(true);

  Frame_Coordenada_X_o_lat->OnCambio = OnCambio;
  Frame_Coordenada_Y_o_lon->OnCambio = OnCambio;

  Muestra_Zona();

  bool valida = punto_.Es_Valida();
  TFrame_Coordenada_Angular* fx = Frame_Coordenada_X_o_lat;
  TFrame_Coordenada_Angular* fy = Frame_Coordenada_Y_o_lon;

  if (opciones_ & Valores_Planos) {
    // The degrees branch below passes 1 to have an angle shown, so plain numbers in system 1 go
    // out as 0.
    int plano = sistema_ == 1 ? 0 : sistema_;
    fx->Muestra_Valor(false, punto_.X(), valida, plano);
    fy->Muestra_Valor(true, punto_.Y(), valida, plano);
    ComboBoxNS_UTM->setCurrentIndex(-1);
    EditZona->clear();
  } else {
    TPuntoCoordProy p(punto_);
    if (valida) p.Cambia_Datum(datum_llamador_, datum_mostrado_);
    if (sistema_ == 0) {
      TPuntoUTM u;
      bool ok = valida && p.A_UTM(u, datum_mostrado_);
      if (ok && u.x > 1 && u.Zona.Numero > 0) {
        DString tx, ty;
        u.Texto_X(tx);
        u.Texto_Y(ty);
        fx->Muestra_Texto(false, tx.Texto(), 0);
        fy->Muestra_Texto(true, ty.Texto(), 0);
      } else {
        fx->Muestra_Texto(false, "", 0);
        fy->Muestra_Texto(true, "", 0);
      }
      // A position without a zone takes the start of the default one. If the resulting text is
      // shorter than three characters, the edit and the hemisphere stay blank.
      TZonaUTM zona = ok ? u.Zona : TZonaUTM();
      if (zona.Numero < 1 && !zona_defecto_.Es_Vacia()) {
        zona = TZonaUTM();
        Lee_Zona_UTM(zona, zona_defecto_.Subcadena_Longitud(0, 2).Texto());
      }
      DString texto = zona.Texto();
      if (texto.Longitud() >= 3) {
        EditZona->setText(Q(texto.Texto()));
        // setCurrentIndex does not emit activated, so ComboBoxNS_UTMChange does not run and
        // rewrite the zone just shown.
        ComboBoxNS_UTM->setCurrentIndex(zona.Letra_Hemisferio() == 'S' ? 1 : 0);
      } else {
        EditZona->clear();
        ComboBoxNS_UTM->setCurrentIndex(-1);
      }
    } else if (sistema_ == 1) {
      TPuntoGrados g;
      bool ok = valida && p.Calcula_Grados(g, datum_mostrado_);
      // In degrees the first field holds the latitude and the second the longitude, the reverse of
      // the x, y order of the other systems; the first argument is true for the north-south value
      // in both cases.
      fx->Muestra_Valor(true, g.y, ok, 1);
      fy->Muestra_Valor(false, g.x, ok, 1);
      if (!valida) {
        if (letra_latitud_ == 'N') fx->ComboBoxSigno->setCurrentIndex(0);
        if (letra_latitud_ == 'S') fx->ComboBoxSigno->setCurrentIndex(1);
        if (letra_longitud_ == 'E') fy->ComboBoxSigno->setCurrentIndex(0);
        if (letra_longitud_ == 'W') fy->ComboBoxSigno->setCurrentIndex(1);
      }
    } else {
      vector3D xyz(0, 0, 0);
      TPuntoProyZona pz;
      // The second step, which fills pz with the numbers and the zone to show, runs only when the
      // first succeeded; on failure the fields get ok as false and the zone is emptied.
      bool ok = valida && proy && proy->Coord_a_Proyeccion(p, xyz, datum_mostrado_) &&
                proy->Convierte_XY(xyz, pz);
      fx->Muestra_Valor(false, pz.x, ok, sistema_);
      fy->Muestra_Valor(true, pz.y, ok, sistema_);
      if (usa_zona_) EditZona->setText(ok ? Q(pz.Zona.Texto()) : QString());
    }
  }

  StZona->setText(Q(Idioma_DorodEDE.Texto(12)));
  LabelDatum->setText(Q(Idioma_Opciones.Texto(15)));
  LabelAltura->setText(Q(Idioma_DorodEDE.Texto(20)));
  LabelSistema->setText(Q(Idioma_Opciones.Texto(8)));
  LabelMetrosZ->setText(Q(Unidades.Nombre_Unidad_Usuario(Tipo_Altitud)));

  Muestra_Altura(punto_.Altitud());
  if (foco_altura_) {
    EditAltura->setFocus();
    EditAltura->selectAll();
  }

  bool compacto = (opciones_ & Compacto) != 0;
  for (QWidget* w : {static_cast<QWidget*>(LabelAltura), static_cast<QWidget*>(EditAltura),
                     static_cast<QWidget*>(LabelMetrosZ), static_cast<QWidget*>(LabelDatum),
                     static_cast<QWidget*>(ComboBoxDatums)})
    w->setVisible(!compacto);
  if (compacto) ButtonAlts->hide();
  Coloca_Controles();
  int ancho = std::max(Frame_Coordenada_X_o_lat->width(), ComboBoxGGMMSS->x() + ComboBoxGGMMSS->width());
  // Coloca_Controles has just stacked the rows for the full panel, so the compact places must be
  // set after it. They are fixed, with rows at 2, 28, 56 and 86, and the zone edit ends at 108,
  // within the height of 115.
  if (compacto) {
    Frame_Coordenada_X_o_lat->move(Frame_Coordenada_X_o_lat->x(), 28);
    Frame_Coordenada_Y_o_lon->move(Frame_Coordenada_Y_o_lon->x(), 56);
    ComboBoxSistema->move(ComboBoxSistema->x(), 2);
    ComboBoxGGMMSS->move(ComboBoxGGMMSS->x(), 2);
    LabelSistema->move(LabelSistema->x(), 6);
    StZona->move(StZona->x(), 89);
    EditZona->move(EditZona->x(), 86);
    ComboBoxNS_UTM->move(ComboBoxNS_UTM->x(), 86);
    resize(ancho, 115);
  } else {
    resize(ancho, height());
  }
  Fija_Tamanyo();
  actualizando_ = false;
}

void TFrame_Coordenadas::Muestra_Altura(double metros) {
  if (metros > -1000) {
    DString t;
    t.Pon_Decimales(Unidades.Decimales_Usuario(Tipo_Altitud));
    t.Anade_Real(Unidades.A_Unidad_Usuario(metros, Tipo_Altitud));
    EditAltura->setText(Q(t.Texto()));
  } else {
    EditAltura->clear();
  }
}

// ---------------------------------------------------------------- reading

bool TFrame_Coordenadas::Lee_Punto(TPuntoCoordProy& punto, bool errores) {
  std::string texto_altura = EditAltura->text().trimmed().toStdString();
  double altura = Sin_Altura;
  if (!texto_altura.empty())
    altura = Unidades.De_Unidad_Usuario(Texto_A_Real(texto_altura.c_str(), true), Tipo_Altitud);

  TFrame_Coordenada_Angular* fx = Frame_Coordenada_X_o_lat;
  TFrame_Coordenada_Angular* fy = Frame_Coordenada_Y_o_lon;
  // Starts from the position last shown, so whatever the fields do not set is kept. punto_ itself
  // does not change, nor does the caller's punto until everything has been read.
  TPuntoCoordProy p(punto_);

  if (opciones_ & Valores_Planos) {
    // Bare numbers are read back as they were shown: first x, then y.
    double x = 0, y = 0;
    if (!fx->Lee_Valor(x, errores) || !fy->Lee_Valor(y, errores)) return false;
    p.Pon_X(x);
    p.Pon_Y(y);
    p.Asigna_Altitud(altura);
    punto = p;
    Muestra_Altura(altura);
    return true;
  }

  if (sistema_ != 0) {
    double a = 0, b = 0;
    if (!fx->Lee_Valor(a, errores) || !fy->Lee_Valor(b, errores)) return false;
    if (sistema_ == 1) {
      // The latitude is typed first but x is the longitude, hence the swap: 40 and -3 become the
      // vector (-3, 40).
      p.Asigna_XY(vector2D(b, a));
      p.Cambia_Proyeccion(1, false, datum_mostrado_);
    } else {
      const TProyeccionVirtual* proy = Lista_Proyecciones.Busca_Numero(sistema_);
      TPuntoProyZona pz;
      pz.x = a;
      pz.y = b;
      pz.z = altura;
      pz.Zona = EditZona->text().toStdString();
      vector3D xyz(0, 0, 0);
      TPuntoCoord c;
      bool ok = false;
      if (proy) {
        try {
          ok = proy->Convierte_XYZ(pz, xyz) && proy->Proyeccion_a_Coord(xyz, c, datum_mostrado_);
        } catch (...) {
          ok = false;
        }
      }
      if (!ok) {
        // A position the projection cannot place is not taken as some other one.
        if (errores) {
          DString detalle;
          detalle.Formatea("%.3f %.3f", a, b);
          fy->MsgError(3, detalle.Texto());
        }
        return false;
      }
      p.Asigna_Grados(c);
    }
  } else {
    DString este, norte;
    if (!fx->Lee_Texto(este, errores) || !fy->Lee_Texto(norte, errores)) return false;
    // The zone must end up with three characters. "30" with north chosen becomes "30T"; with no
    // hemisphere chosen it stays at two and is refused, and so is a lone "5", which has to be
    // typed as "05".
    std::string zona = EditZona->text().trimmed().toStdString();
    if (zona.size() == 2) {
      // T and E stand for any northern and any southern band.
      if (ComboBoxNS_UTM->currentIndex() == 0) zona += 'T';
      if (ComboBoxNS_UTM->currentIndex() == 1) zona += 'E';
    }
    if (zona.size() != 3) {
      if (errores) fy->MsgError(2);
      return false;
    }
    TPuntoUTM u;
    DString error;
    if (!u.Lee_Textos(este.Texto(), norte.Texto(), zona.c_str(), error)) {
      if (errores) {
        QApplication::beep();
        fy->MsgError(3, error.Texto());
      }
      return false;
    }
    p.Asigna_UTM(u);
  }
  p.Cambia_Datum(datum_mostrado_, datum_llamador_);
  // Set after the datum change, so the altitude stored is the one typed, whatever the conversion
  // did to it.
  p.Asigna_Altitud(altura);
  punto = p;
  Muestra_Altura(altura);
  return true;
}

bool TFrame_Coordenadas::Lee_Coord(TPuntoCoord& coord, bool errores) {
  TPuntoCoordProy p;
  if (!Lee_Punto(p, errores)) return false;
  p.Coord_Grados(coord);
  return true;
}

void TFrame_Coordenadas::Asigna_Relieves(const TRelievesAltitud* relieves) {
  // Only the pointer is kept and nothing here deletes it: the relief data must outlive the frame's
  // use of it, or be withdrawn by passing null, which also hides the button.
  relieves_ = relieves;
  ButtonAlts->setVisible(relieves_ != nullptr && !(opciones_ & Compacto));
}

TPuntoCoordProy TFrame_Coordenadas::Punto_Actual() {
  if (opciones_ & Valores_Planos) return punto_;
  TPuntoCoordProy p;
  if (!Lee_Punto(p, false)) return TPuntoCoordProy();
  return p;
}

// ---------------------------------------------------------------- handlers

void TFrame_Coordenadas::EditZonaChange() {
  std::string t = EditZona->text().toStdString();
  if (t.size() == 3) {
    TZonaUTM zona;
    Lee_Zona_UTM(zona, t.c_str());
    if (zona.Es_Valida()) ComboBoxNS_UTM->setCurrentIndex(zona.Es_Sur() ? 1 : 0);
  }
  if (!actualizando_ && OnCambio) OnCambio();
}

// Choosing a hemisphere recomputes the band letter from the northing and keeps the number, the 30
// of "30T". With less than two characters or no northing nothing is rewritten; Lee_Punto can still
// complete a two-digit zone from the list. A changed text runs EditZonaChange, which reports it.
void TFrame_Coordenadas::ComboBoxNS_UTMChange() {
  std::string t = EditZona->text().toStdString();
  QString norte = Frame_Coordenada_Y_o_lon->Texto_Numero();
  if (t.size() <= 1 || norte.isEmpty()) return;
  TZonaUTM zona(std::atoi(t.substr(0, 2).c_str()), 0);
  zona.Letra_Por_Norte(Texto_A_Real(norte.toStdString().c_str(), true), ComboBoxNS_UTM->currentIndex() == 0);
  EditZona->setText(Q(zona.Texto().Texto()));
}

void TFrame_Coordenadas::ButtonAltsClick() {
  if (!relieves_) return;
  TPuntoCoord c;
  if (!Lee_Coord(c, true)) return;
  // Sin_Altura goes in as the answer for a place without data, and the test leaves a margin of one
  // above it instead of comparing doubles for equality.
  double a = relieves_->Altitud(c, Sin_Altura);
  if (a > -9998) {
    DString t;
    t.Pon_Decimales(Unidades.Decimales_Usuario(Tipo_Altitud));
    t.Anade_Real(Unidades.A_Unidad_Usuario(a, Tipo_Altitud));
    EditAltura->setText(Q(t.Texto()));
  } else {
    EditAltura->clear();
  }
}

void TFrame_Coordenadas::ComboBoxSistemaChange() {
  int i = ComboBoxSistema->currentIndex();
  if (i < 0) return;
  int numero = ComboBoxSistema->itemData(i).toInt();
  ComboBoxGGMMSS->setVisible(numero == 1);
  if (numero == sistema_) return;
  // Lee_Punto interprets the texts with sistema_ and datum_mostrado_, so the position is read
  // before either changes. A projection tied to a datum then brings that datum along.
  TPuntoCoordProy p = Punto_Actual();
  if (const TProyeccionVirtual* proy = Lista_Proyecciones.Busca_Numero(numero))
    if (proy->Datum >= 0) datum_mostrado_ = proy->Datum;
  Muestra_Punto(p, numero, datum_mostrado_);
  if (OnCambioSistema) OnCambioSistema();
}

void TFrame_Coordenadas::ComboBoxGGMMSSChange() {
  if (sistema_ != 1) return;
  TPuntoCoordProy p = Punto_Actual();
  int modo = ComboBoxGGMMSS->currentIndex();
  // Stored after the reading, which needs the texts still in the old format, and before
  // Muestra_Punto, which takes the format from the configuration.
  if (config && modo >= 0) config->Modo_Grados_Min_Seg.Set_Valor(modo);
  Muestra_Punto(p, sistema_, datum_mostrado_);
}

void TFrame_Coordenadas::ComboBoxDatumsChange() {
  TComboQt c(ComboBoxDatums);
  int indice = Lista_Datums.Lee_Combo(c);
  if (indice < 0) return;
  // Read under the old shown datum and then shown under the new one: the place stays and its
  // numbers change.
  TPuntoCoordProy p = Punto_Actual();
  Muestra_Punto(p, sistema_, indice);
}
