/*
 * Edits one calibration point of the map in place, moving values between the TPuntoUnion, two
 * pixel fields and a coordinate editor. Inicia binds the page to its point, map, viewer and wizard
 * and has to run first. Clicks on the map and chosen waypoints go straight into the point and are
 * then shown, while typed coordinates reach it only through Guarda, which also decides whether the
 * point is active. The entry settings are shared through a pointer: Guarda updates them and
 * Muestra_Coordenada reads them.
 */
#include "Unit_frame_calibrar_punto.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cmath>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Punt_utm.h"
#include "Unit_frame_calibrar_inferior.h"
#include "Unit_frame_controles.h"
#include "Unit_frame_coordenadas.h"
#include "Visor_calibracion.h"

namespace {

QString Q_Punto(const char* t) { return QString::fromUtf8(t ? t : ""); }

// A given coordinate counts only when it is a valid position away from (0, 0).
bool Tiene_Valor(const TPuntoCoordProy& c) {
  if (c.Proyeccion == 1 && !c.Coord.Es_Valida()) return false;
  // One axis away from zero is enough, so a place on the equator such as (-3.7, 0) still counts.
  return std::fabs(c.X()) >= 0.001 || std::fabs(c.Y()) >= 0.001;
}

// A pixel field: a decimal number with a point; false when empty or unreadable.
bool Lee_Campo(const QLineEdit* e, double& valor) {
  const QString t = e->text().trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  // The C locale matches the point that QString::number writes in Muestra_Pixel, whatever the
  // user's locale. A failed conversion still writes valor, so callers must go by the result.
  valor = QLocale::c().toDouble(t, &ok);
  return ok;
}

}  // namespace

TFrame_Calibrar_Punto::TFrame_Calibrar_Punto(QWidget* padre) : QWidget(padre) {
  resize(800, 136);
  Panel_Puntos_BMP = Crea_Control<QWidget>(this, "Panel_Puntos_BMP", 0, 0, 200, 136);
  LabelCoordBitmap = Crea_Control<QLabel>(Panel_Puntos_BMP, "LabelCoordBitmap", 8, 6, 185, 16);
  LabelX = Crea_Control<QLabel>(Panel_Puntos_BMP, "LabelX", 8, 32, 20, 16);
  LabelX->setText("X:");
  EditX = Crea_Control<QLineEdit>(Panel_Puntos_BMP, "EditX", 30, 28, 90, 22);
  LabelY = Crea_Control<QLabel>(Panel_Puntos_BMP, "LabelY", 8, 60, 20, 16);
  LabelY->setText("Y:");
  EditY = Crea_Control<QLineEdit>(Panel_Puntos_BMP, "EditY", 30, 56, 90, 22);
  // Pon_Vertical repeats the left edges 201 and 560 to restore this side-by-side layout, so change
  // them in both places.
  Panel_Coordenadas = Crea_Control<QWidget>(this, "Panel_Coordenadas", 201, 0, 358, 136);
  Frame_Coordenadas = new TFrame_Coordenadas(Panel_Coordenadas);
  Frame_Coordenadas->setObjectName("Frame_Coordenadas");
  Frame_Coordenadas->move(0, 0);
  PanelBotones = Crea_Control<QWidget>(this, "PanelBotones", 560, 0, 180, 136);
  BotVerPunto = Crea_Control<QPushButton>(PanelBotones, "BotVerPunto", 8, 6, 160, 25);
  BotUsarWaypoint = Crea_Control<QPushButton>(PanelBotones, "BotUsarWaypoint", 8, 36, 160, 25);
  BotEliminarPunto = Crea_Control<QPushButton>(PanelBotones, "BotEliminarPunto", 8, 66, 160, 25);
  connect(BotVerPunto, &QPushButton::clicked, this, [this] { BotVerPuntoClick(); });
  connect(BotUsarWaypoint, &QPushButton::clicked, this, [this] { BotUsarWaypointClick(); });
  connect(BotEliminarPunto, &QPushButton::clicked, this, [this] { BotEliminarPuntoClick(); });
}

void TFrame_Calibrar_Punto::Inicia(TPuntoUnion* punto, TMapa* mapa, TVisorCalibracion* visor,
                                   TFrame_Calibrar_Inferior* asistente, TEntradaCoordenadas* entrada) {
  punto_ = punto;
  mapa_ = mapa;
  visor_ = visor;
  asistente_ = asistente;
  entrada_ = entrada;
  Muestra_Pixel();
  Muestra_Coordenada();
  // Connected after the fields are filled, so the first fill of a new page does not reach the
  // wizard.
  Frame_Coordenadas->OnCambio = [this] {
    if (asistente_) asistente_->Coordenada_Editada();
  };
  LabelCoordBitmap->setText(Q_Punto(Idioma_Mapas.Texto(177)));
  BotVerPunto->setText(Q_Punto(Idioma_Mapas.Texto(4)));
  BotUsarWaypoint->setText(Q_Punto(Idioma_Mapas.Texto(5)));
  BotEliminarPunto->setText(Q_Punto(Idioma_Mapas.Texto(46)));
}

void TFrame_Calibrar_Punto::Muestra_Pixel() {
  if (!punto_) return;
  // An x of -1 marks a point without a pixel. The text is rounded: 103.26 shows as 103.3, and the
  // next Lee_Pixel stores 103.3.
  if (punto_->Pixel.x > -1) {
    EditX->setText(QString::number(punto_->Pixel.x, 'f', 1));
    EditY->setText(QString::number(punto_->Pixel.y, 'f', 1));
  } else {
    EditX->clear();
    EditY->clear();
  }
}

void TFrame_Calibrar_Punto::Muestra_Coordenada() {
  if (!punto_ || !mapa_ || !entrada_) return;
  // Works on a copy, so a coordinate derived from the projected one is only displayed until Guarda
  // reads it back.
  TPuntoCoordProy c = punto_->Coordenada;
  if (!Tiene_Valor(c) && punto_->Proyectado_Dado.x >= 0) {
    // A projected calibration (a world file) gave the point in the map's
    // projection only.
    TPuntoCoord g;
    if (mapa_->Proyeccion_Mapa.XY_a_Grados(punto_->Proyectado_Dado, g, mapa_->Datum)) c.Asigna_Grados(g);
  }
  if (!Tiene_Valor(c)) c = TPuntoCoordProy();
  DString zona;
  // The zone is offered only when both number and letter are known.
  if (entrada_->Zona > 0 && entrada_->Letra_Zona) zona = TZonaUTM(entrada_->Zona, entrada_->Letra_Zona).Texto();
  Frame_Coordenadas->Inicializa(c, entrada_->Sistema, false, mapa_->Datum, 0, zona.Texto(),
                                entrada_->Letra_Latitud, entrada_->Letra_Longitud);
}

bool TFrame_Calibrar_Punto::Lee_Pixel() {
  if (!punto_) return false;
  double x = -1, y = -1;
  const bool hay_x = Lee_Campo(EditX, x);
  const bool hay_y = Lee_Campo(EditY, y);
  // The fields are stored separately: 120.5 with an empty y leaves (120.5, -1) and returns false.
  punto_->Pixel.x = hay_x ? x : -1;
  punto_->Pixel.y = hay_y ? y : -1;
  return hay_x && hay_y;
}

bool TFrame_Calibrar_Punto::Guarda(bool informa) {
  if (!punto_ || !mapa_) return false;
  const bool pixel = Lee_Pixel();
  TPuntoCoordProy c;
  // A point without a pixel is left untouched or incomplete, never an error.
  const bool coordenada = Frame_Coordenadas->Lee_Punto(c, informa && pixel);
  // When the editor cannot be read the point keeps its earlier coordinate, but the next line
  // deactivates it.
  if (coordenada) punto_->Coordenada = c;
  punto_->Activo = pixel && coordenada;
  if (entrada_) {
    entrada_->Sistema = Frame_Coordenadas->Sistema();
    if ((entrada_->Sistema == 0 || entrada_->Sistema == 19) && punto_->Activo) {
      TPuntoUTM u;
      // The zone comes from the converted coordinate, in the map's datum. After a point in 30 T,
      // the next page to be filled starts with 30 T.
      if (punto_->Coordenada.A_UTM(u, mapa_->Datum) && u.Zona.Numero > 0) {
        entrada_->Zona = uint8_t(u.Zona.Numero);
        entrada_->Letra_Zona = u.Zona.Letra;
      }
    }
  }
  return punto_->Activo;
}

bool TFrame_Calibrar_Punto::Pon_Pixel(double x, double y, const TPuntoCoord* c) {
  if (!punto_) return false;
  if (x < 0 || y < 0) {
    if (visor_) visor_->Pitido();
    QApplication::beep();
    return false;
  }
  // Asks only if both pixel values are set; the -1 marker falls below -0.5. Answering no leaves
  // the point unchanged.
  if (punto_->Pixel.x > -0.5 && punto_->Pixel.y > -0.5) {
    const DString texto = Formatea_Idioma(Idioma_Mapas.Texto(47), Numero_Punto());
    if (plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) !=
        plat::IDYES)
      return false;
  }
  punto_->Pixel = vector2D(x, y);
  Muestra_Pixel();
  // Without a coordinate only the pixel changes, and whatever the coordinate editor holds stays
  // there.
  if (c) {
    Pon_Coordenada(*c);
    if (asistente_) asistente_->Punto_Asignado();
  }
  return true;
}

void TFrame_Calibrar_Punto::Pon_Coordenada(const TPuntoCoord& c) {
  TPuntoCoordProy p(c);
  // The datum change must come before storing, because the point's coordinate is kept and shown in
  // the map's datum.
  p.Cambia_Datum(Datum_Configurado_Mapas(), mapa_->Datum);
  punto_->Coordenada = p;
  Muestra_Coordenada();
}

int TFrame_Calibrar_Punto::Numero_Punto() const {
  if (!mapa_) return 0;
  // Points are matched by address, not by value, so two with equal contents stay distinct. Empty
  // slots still count: a point in slot 2 is number 3 even if slot 1 is empty.
  for (int i = 0; i < mapa_->Puntos.Num(); ++i)
    if (mapa_->Puntos.Hay(i) && &mapa_->Puntos.Punto(i) == punto_) return i + 1;
  return 0;
}

void TFrame_Calibrar_Punto::Pon_Vertical(bool vertical) {
  // Stacks the panels at heights 0, 120 and 240; the pixel panel stays at the origin in both
  // layouts.
  Panel_Coordenadas->move(vertical ? 0 : 201, vertical ? 120 : 0);
  PanelBotones->move(vertical ? 0 : 560, vertical ? 240 : 0);
}

void TFrame_Calibrar_Punto::BotVerPuntoClick() {
  if (!visor_ || !mapa_) return;
  // Reads the fields first, so a pixel just typed can be viewed before the page is saved; this
  // also writes it to the point.
  if (!Lee_Pixel()) return;
  vector2D d;
  if (!mapa_->Pixel_a_Dispositivo(visor_->Vista(), punto_->Pixel, d)) return;
  visor_->Centra_En(d.x, d.y);
}

void TFrame_Calibrar_Punto::BotUsarWaypointClick() {
  if (!visor_ || !mapa_) return;
  TPuntoCoord c;
  // If no waypoint is chosen, the point and the editor stay as they were.
  if (!visor_->Elige_Baliza(c)) return;
  Pon_Coordenada(c);
  if (asistente_) asistente_->Punto_Asignado();
}

void TFrame_Calibrar_Punto::BotEliminarPuntoClick() {
  // Only a request: deleting the point takes this page with it, including the button whose click
  // is still being handled.
  if (asistente_) asistente_->Pide_Borrar_Punto();
}
