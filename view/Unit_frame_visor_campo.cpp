/*
 * Turns one field of the viewer into a painted tile. Asigna binds the tile to a viewer and a
 * field, runs Actualiza and sets the size; Actualiza reads the value, tests the alarm, chooses the
 * colours and asks for a repaint when one is due. Qt later calls the paint box, and the drawing
 * goes through PaintBoxCampoPaint, Pinta and Pinta_Cuerpo, using what Actualiza stored, though
 * some fields take the mobile or further values while painting. The route panel, the symbol, the
 * wind rose and the callbacks to the main window and dialogs are globals shared by the tiles.
 */
#include "Unit_frame_visor_campo.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Campos.h"
#include "Config_gps.h"
#include "Control_flota.h"
#include "Idc_vector.h"
#include "Idioma_gps.h"
#include "Mapa_satelites.h"
#include "Nom_fitx.h"
#include "Objetos_idc.h"
#include "Pitidos.h"
#include "Reloj_display_analogico.h"
#include "Unidades.h"
#include "Unit_frame_center_thermals.h"
#include "Valor_campo.h"
#include "Visor_senderix.h"

namespace {

QString Q_Campo(const char* t) { return QString::fromUtf8(t ? t : ""); }

int g_contador = 0;
std::function<void(int)> g_mensajes;
std::function<bool(TAlarmaCampo&, int)> g_editor_alarmas;
std::function<std::unique_ptr<TFramePoliv>(TVisor_Senderix*)> g_creador_ruta;
std::unique_ptr<TFramePoliv>* g_panel_ruta = nullptr;  // shared by every tile, never freed

// The picture of field 314: loaded when the name changes.
struct TDatosSigSymbolo {
  DString Fichero;
  TDibIG Imagen;
  TRectIG Rect;
};
TDatosSigSymbolo* g_simbolo = nullptr;

// The boat's wind rose, loaded once.
TDibIG* g_rosa_barco = nullptr;
bool g_rosa_fallida = false;

// False when no image reader is installed as well as when the read fails. The error text is
// dropped, so callers learn only that there is no picture.
bool Lee_Bmp(TDibIG& dib, const char* fichero) {
  const TLectoresImagen* l = Lectores_Imagen();
  DString error;
  return l && l->lee_bmp && l->lee_bmp(dib, fichero, error);
}

// The panel is made at the first request that finds a maker installed, with that caller's viewer;
// later calls return the same panel whatever viewer they pass. Null while there is no maker, so
// callers test the result.
TFramePoliv* Panel_Ruta(TVisor_Senderix* visor) {
  if (!g_panel_ruta) g_panel_ruta = new std::unique_ptr<TFramePoliv>;
  if (!*g_panel_ruta && g_creador_ruta) *g_panel_ruta = g_creador_ruta(visor);
  return g_panel_ruta->get();
}

TDatosMovilMovingMap* Movil_Actual(TVisor_Senderix* v) { return v ? v->Flota.Movil_Actual() : nullptr; }

// Fields drawn three base heights tall.
bool Campo_Alto(int id) {
  // Field 49 is three heights tall too, but Asigna handles it apart because it also doubles the
  // width.
  switch (id) {
    case 47: case 66: case 67: case 87: case 313: case 314: case 2606: return true;
    default: return false;
  }
}

// [ViewMode]: the view mode of a field, 0 when none was chosen (read raw, so
// that fields never switched leave no key).
int Modo_Guardado(int id) {
  DString clave, v;
  clave.Anade_Entero(id);
  return config && config->Lee_Valor(v, "ViewMode", clave.Texto()) ? int(v.Entero()) : 0;
}

void Guarda_Modo(int id, int modo) {
  if (!config) return;
  DString clave, v;
  clave.Anade_Entero(id);
  v.Anade_Entero(modo);
  config->Graba_Valor("ViewMode", clave.Texto(), v.Texto());
}

}  // namespace

void TFrame_Visor_Campo::Pon_Mensajes_Principal(std::function<void(int)> f) { g_mensajes = std::move(f); }
void TFrame_Visor_Campo::Avisa_Principal(int mensaje) {
  if (g_mensajes) g_mensajes(mensaje);
}
void TFrame_Visor_Campo::Pon_Editor_Alarmas(std::function<bool(TAlarmaCampo&, int)> f) {
  g_editor_alarmas = std::move(f);
}
void TFrame_Visor_Campo::Pon_Creador_Panel_Ruta(std::function<std::unique_ptr<TFramePoliv>(TVisor_Senderix*)> f) {
  // The next Panel_Ruta builds its panel with the new maker.
  g_creador_ruta = std::move(f);
  // A panel made by the former maker (over its viewer) goes with it.
  if (g_panel_ruta) g_panel_ruta->reset();
}

// The paint box: the tile draws everything on it.
class TPaintBoxCampo : public QWidget {
 public:
  // The tile is the Qt parent, so it deletes the box with itself and f_ is a plain back pointer.
  explicit TPaintBoxCampo(TFrame_Visor_Campo* f) : QWidget(f), f_(f) { setObjectName("PaintBoxCampo"); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    f_->PaintBoxCampoPaint(p);
  }
  void resizeEvent(QResizeEvent*) override {}

 private:
  TFrame_Visor_Campo* f_;
};

TFrame_Visor_Campo::TFrame_Visor_Campo(QWidget* propietario) : QWidget(propietario) {
  setObjectName(QString("Frame_Visor_Campo_%1").arg(g_contador++));
  resize(kAncho_Inicial, kAlto_Inicial);
  PaintBoxCampo = new TPaintBoxCampo(this);
  PaintBoxCampo->setGeometry(0, 0, width(), height());
  PopupMenuVisorCampo = new QMenu(this);
  PopupMenuVisorCampo->setObjectName("PopupMenuVisorCampo");
  // The action's name doubles as its text until Asigna puts the translated one. The handler is a
  // member pointer, called on this tile.
  auto item = [this](const char* nombre, void (TFrame_Visor_Campo::*manejador)()) {
    QAction* a = PopupMenuVisorCampo->addAction(nombre);
    a->setObjectName(nombre);
    connect(a, &QAction::triggered, this, [this, manejador] { (this->*manejador)(); });
    return a;
  };
  MenuVisorDigital = item("MenuVisorDigital", &TFrame_Visor_Campo::MenuVisorDigitalClick);
  MenuVisorReloj = item("MenuVisorReloj", &TFrame_Visor_Campo::MenuVisorRelojClick);
  MenuVisorDigital->setCheckable(true);
  MenuVisorReloj->setCheckable(true);
  PopupMenuVisorCampo->addSeparator();
  MenuVisorAlarmas = item("MenuVisorAlarmas", &TFrame_Visor_Campo::MenuVisorAlarmasClick);
  MenuVisorSelecCampos = item("MenuVisorSelecCampos", &TFrame_Visor_Campo::MenuVisorSelecCamposClick);
  MenuVisorCopiar = item("MenuVisorCopiar", &TFrame_Visor_Campo::MenuVisorCopiarClick);
  MenuCamposVerLista = item("MenuCamposVerLista", &TFrame_Visor_Campo::MenuCamposVerListaClick);
  MenuVisorResetearValor = item("MenuVisorResetearValor", &TFrame_Visor_Campo::MenuVisorResetearValorClick);
  Colores_Normales();
  // Taken right after the resize to kAlto_Inicial, so it is 57. Tall tiles and dials are sized in
  // multiples of it, for example 3 * 57 = 171.
  Alto_Base = height();
}

TFrame_Visor_Campo::~TFrame_Visor_Campo() = default;

void TFrame_Visor_Campo::Colores_Normales() {
  const bool noche = config && config->Vision_Nocturna.Valor();
  Color_Fondo = noche ? TColorIG::Negro() : TColorIG::Blanco();
  Color_Texto = noche ? TColorIG::Blanco() : TColorIG::Negro();
}

void TFrame_Visor_Campo::Marca_Modos() {
  MenuVisorDigital->setChecked(Modo_Vista == 0);
  MenuVisorReloj->setChecked(Modo_Vista == 1);
}

// Visor and Id_Campo have to be set before Actualiza, which reads the value through them. Widths
// are 160 or 320, so a wide tile takes exactly two cells of the panel's grid when the narrowest
// tile is 160.
void TFrame_Visor_Campo::Asigna(TVisor_Senderix* visor, int id) {
  Visor = visor;
  Id_Campo = id;
  Nombre_Campo(id, Caption);
  Alarma.Lee(id);
  Actualiza();
  MenuVisorDigital->setText(Q_Campo(Idioma_DorodEDE.Texto(217)));
  MenuVisorReloj->setText(Q_Campo(Idioma_DorodEDE.Texto(218)));
  MenuVisorAlarmas->setText(Q_Campo(Idioma_Vuelos.Texto(162)));
  MenuVisorSelecCampos->setText(Q_Campo(Idioma_Vuelos.Texto(43)));
  MenuCamposVerLista->setText(Q_Campo(Idioma_MovingMap.Texto(15)));
  MenuVisorResetearValor->setText(Q_Campo(Idioma_MovingMap.Texto(58)));
  Marca_Modos();
  MenuVisorResetearValor->setVisible(id == 64 || id == 65);
  MenuVisorCopiar->setVisible(false);
  int ancho = id == 603 || id == 604 ? 320 : 160, alto = height();
  if (id == 49) {
    ancho = 320;
    alto = 3 * Alto_Base;
  } else if (Campo_Alto(id)) {
    alto = 3 * Alto_Base;
  }
  if (id == 603 || id == 604) MenuVisorCopiar->setVisible(true);
  // The dial's click handler stores a 1 only for fields 21, 22 and 62; a missing key reads as 0
  // and leaves the size chosen above.
  if (Modo_Guardado(id) == 1) {
    alto = 3 * Alto_Base;
    Modo_Vista = 1;
    Marca_Modos();
  }
  resize(ancho, alto);
  PaintBoxCampo->setGeometry(0, 0, ancho, alto);
}

// Without a viewer, v stays as the caller made it.
void TFrame_Visor_Campo::Lee_Valor(int id, TValCampo& v) {
  if (Visor) Visor->Retorna_Val_Campo_Global(id, v, false, true);
}

// Fields 66 and 67 pass the update to shared panels and leave this tile's text, value, alarm and
// colours alone. The others read the value in the user's unit, which is what the tile shows, and
// convert it back only to test the alarm.
void TFrame_Visor_Campo::Actualiza() {
  if (Id_Campo == 66) {
    if (TFramePoliv* p = Panel_Ruta(Visor)) p->Actualiza();
  } else if (Id_Campo == 67) {
    Panel_Termicas(Visor).Actualiza();
  } else {
    Texto_Valor.Vacia();
    TValCampo v;
    Lee_Valor(Id_Campo, v);
    Texto_Valor = v.Texto;
    Valor = v.Valor();
    const int tipo = Tipo_Magnitud_Campo(Id_Campo);
    // The alarm's limits are in the base unit.
    Valor_Base = tipo ? Unidades.De_Unidad_Usuario(Valor, tipo) : Valor;
    // The colours are chosen anew at each update, so the first one without an alarm brings the
    // normal ones back. While the alarm fires, its sound is requested at each update, not just at
    // the first.
    if (Alarma.Salta(Valor_Base)) {
      Color_Fondo = TColorIG::Rojo();
      Color_Texto = TColorIG::Blanco();
      if (Alarma.Sonido_Activo) Thread_Pitidos().Reproduce(Alarma.Fichero_Sonido.Cadena.Texto(), false);
    } else {
      Colores_Normales();
    }
  }
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  // Pinta sets Ultimo_Pintado, so the wait runs from the last real drawing and not from the last
  // request: an update 0.4 s after a paint stores its value without repainting, one at 1.2 s
  // repaints. Fields 0 and 18 skip the wait.
  if (ahora.Diferencia(Ultimo_Pintado).Segundos() > 1.0 || Id_Campo == 0 || Id_Campo == 18) Repinta_Caja();
  Marca_Modos();
}

void TFrame_Visor_Campo::Repinta_Caja() {
  ++Repintados;
  // This only queues a paint event, and Qt can merge several requests into one, so Repintados may
  // exceed the paints made.
  PaintBoxCampo->update();
}

void TFrame_Visor_Campo::contextMenuEvent(QContextMenuEvent* e) { PopupMenuVisorCampo->popup(e->globalPos()); }

void TFrame_Visor_Campo::MenuVisorDigitalClick() {
  Modo_Vista = 0;
  resize(width(), Alto_Base);
  // The paint box is in no layout, so it must be given the tile's new size by hand after a resize.
  PaintBoxCampo->setGeometry(0, 0, width(), height());
  Guarda_Modo(Id_Campo, 0);
  Actualiza();
}

void TFrame_Visor_Campo::MenuVisorRelojClick() {
  // These are the fields for which Preajuste_Reloj has a dial; for the rest Pinta_Cuerpo would
  // find none to draw.
  if (Id_Campo != 21 && Id_Campo != 22 && Id_Campo != 62) return;
  Modo_Vista = 1;
  resize(width(), 4 * Alto_Base);
  PaintBoxCampo->setGeometry(0, 0, width(), height());
  Guarda_Modo(Id_Campo, 1);
  Actualiza();
}

void TFrame_Visor_Campo::MenuVisorAlarmasClick() {
  // The editor gets the tile's own alarm by reference, so limits it changes count from the next
  // Actualiza.
  if (g_editor_alarmas) g_editor_alarmas(Alarma, Id_Campo);
}

void TFrame_Visor_Campo::MenuVisorSelecCamposClick() {
  Avisa_Principal(kMensaje_Seleccion_Campos);
}

void TFrame_Visor_Campo::MenuVisorCopiarClick() {
  QGuiApplication::clipboard()->setText(Q_Campo(Texto_Valor.Texto()));
}

void TFrame_Visor_Campo::MenuCamposVerListaClick() {
  Avisa_Principal(kMensaje_Ver_Lista);
}

void TFrame_Visor_Campo::MenuVisorResetearValorClick() {
  // The counters live in the viewer's fleet, not in the tile; the Actualiza below reads the value
  // back after the reset.
  if (Visor && Id_Campo == 64) Visor->Flota.Resetea_Odometro();
  if (Visor && Id_Campo == 65) Visor->Flota.Resetea_Parcial();
  Actualiza();
}

bool TFrame_Visor_Campo::Preajuste_Reloj(int id, double valor, TRelojAnalogico& r) {
  switch (id) {
    case 21:
      r.Minimo = 0;
      // The steps grow with the scale, which keeps 8 or 10 label steps: 120 takes the scale to
      // 140, with 140 / 14 = 10 label steps of 14 / 3.5 = 4 marks each. A value equal to a limit
      // takes the next scale, so 50 already uses 140.
      if (valor < 50) {
        r.Maximo = 50, r.Paso_Etiquetas = 5, r.Paso_Marcas = 1;
      } else if (valor < 140) {
        r.Maximo = 140, r.Paso_Etiquetas = 14, r.Paso_Marcas = 3.5;
      } else {
        r.Maximo = 220, r.Paso_Etiquetas = 27.5, r.Paso_Marcas = 6.875;
      }
      r.Angulo_2 = 0;
      // Radians: about 250 degrees away from Angulo_2.
      r.Angulo_1 = 4.3633231;
      r.Factor = -1;
      r.Alto_Fuente_Etiquetas = 20;
      r.Decimales_Etiquetas = 0;
      return true;
    case 22:
      r.Minimo = 0, r.Maximo = 360, r.Paso_Etiquetas = 45, r.Paso_Marcas = 3;
      // The two angles are a full turn apart, pi / 2 + 3 * pi / 2 = 2 * pi, so 0 and 360 fall on
      // the same point of the dial.
      r.Angulo_2 = M_PI / 2;
      r.Angulo_1 = -3 * M_PI / 2;
      r.Factor = 1;
      r.Alto_Fuente_Etiquetas = 12;
      r.Aguja_Coloreada = 1;
      return true;
    case 62:
      r.Minimo = -5, r.Maximo = 5, r.Paso_Etiquetas = 1, r.Paso_Marcas = 0.2;
      // About 15 and 345 degrees, in radians. With a mark every 0.2, each label step of 1 holds 5.
      r.Angulo_2 = 0.2617994;
      r.Angulo_1 = 6.0213859;
      r.Factor = -1;
      r.Alto_Fuente_Etiquetas = 20;
      r.Decimales_Etiquetas = 0;
      r.Aguja_Coloreada = 1;
      return true;
    default: return false;
  }
}

// Pinta draws through an IDC, so the tile goes first into a memory image of its size and from
// there to Qt's painter. With an empty size or an image that can't be created nothing is drawn,
// and Ultimo_Pintado keeps its old time.
void TFrame_Visor_Campo::PaintBoxCampoPaint(QPainter& p) {
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  TImagenIG imagen;
  if (!imagen.Crea(w, h)) return;
  IDCdir dc(w, h);
  TCanvasIG lienzo(imagen.Get_HDC());
  dc.Set_Canvas(&lienzo);
  Pinta(dc);
  // lienzo is declared after dc and so destroyed before it; detaching it here keeps dc from
  // pointing at a dead canvas.
  dc.Set_Canvas(nullptr);
  const TDatosDib d = imagen.Datos_Dib();
  // QImage wraps these pixels without copying them, so imagen must live until drawImage returns.
  // Bytes_Fila gives the row stride, and with RGB32 Qt ignores the fourth byte of each pixel.
  if (d.bits && d.ancho > 0) p.drawImage(0, 0, QImage(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32));
}

void TFrame_Visor_Campo::Pinta(IDC& dc) {
  const int w = width(), h = height();
  const TColorIG gris = TColorIG::TColorIG_RGB(230, 230, 230);
  dc.Set_Brocha(gris);
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Pinta_Rectangulo(TRectIG(0, 0, w - 1, 20));
  dc.Set_Fuente("Arial", 18, FW_BOLD);
  dc.Set_Color_Texto(TColorIG::Negro());
  dc.Set_Color_Fondo(gris);
  dc.Set_Modo_Fondo(OPAQUE);
  dc.Escribe_Texto(2, 2, Caption.Texto());
  // The top is 19 while the band's bottom is 20, so the two frames overlap and leave no gap.
  const TRectIG cuerpo(0, 19, w - 1, h - 1);
  dc.Set_Brocha(Color_Fondo);
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Pinta_Rectangulo(cuerpo);
  dc.Set_Color_Texto(Color_Texto);
  dc.Set_Color_Fondo(Color_Fondo);
  Pinta_Cuerpo(dc, cuerpo);
  // Actualiza measures its one second wait from here.
  Ultimo_Pintado.Pon_Ahora();
}

// Fields with a picture of their own return inside the switch. Those that leave it through default
// are written as text or drawn as a dial, according to Modo_Vista.
void TFrame_Visor_Campo::Pinta_Cuerpo(IDC& dc, const TRectIG& cuerpo) {
  TDatosMovilMovingMap* movil = Movil_Actual(Visor);
  switch (Id_Campo) {
    case 0:
    case 19: {
      // A copy, so Texto_Valor keeps its tab. Only the last tab becomes a line break, which puts
      // what follows it on a second line.
      DString t = Texto_Valor;
      const int tab = t.Busca_Ultimo('\t');
      if (tab >= 0) t.Elem(tab) = '\n';
      dc.Set_Fuente("Arial", 18, FW_BOLD);
      TRectIG r(cuerpo.left + 2, cuerpo.top + 1, cuerpo.right, cuerpo.bottom);
      dc.Escribe_Texto_Rect(t.Texto(), r, DT_WORDBREAK | DT_NOPREFIX);
      return;
    }
    case 47: {
      if (!movil) return;
      if (!Brujula) Brujula = std::make_unique<TBrujula>(1);
      TRectIG r = cuerpo;
      r.Agranda(-2, -2);
      dc.Set_Region_Recorte(TRegionIG(r));
      Brujula->Pinta(dc, movil->Rumbo_Icono(), r);
      dc.Quita_Region_Recorte();
      return;
    }
    case 49: {
      // The field's text holds the sentences, parsed again at each paint. The map is drawn from
      // the origin of its own image and then copied to the body's place.
      TMapaSatelites mapa;
      mapa.Lee_Sentencias(Texto_Valor.Texto(), true, true);
      TImagenIG imagen;
      const int w = cuerpo.Ancho(), h = cuerpo.Alto();
      if (w <= 0 || h <= 0 || !imagen.Crea(w, h)) return;
      IDCdir sub(w, h);
      TCanvasIG lienzo(imagen.Get_HDC());
      sub.Set_Canvas(&lienzo);
      mapa.Pinta(sub, TRectIG(0, 0, w, h));
      sub.Set_Canvas(nullptr);
      dc.Pinta_Imagen(imagen, cuerpo);
      return;
    }
    case 66:
      if (TFramePoliv* p = Panel_Ruta(Visor)) p->Pinta(dc, cuerpo, false);
      return;
    case 67: Panel_Termicas(Visor).Pinta(dc, cuerpo, false); return;
    case 87: {
      if (!movil) return;
      const DString fichero = movil->Fichero_Foto.Cadena;
      if (fichero != fichero_foto_) {
        // Remembered before loading, so a photo that can't be read is not tried again at each
        // paint, only once the name changes.
        fichero_foto_ = fichero;
        foto_.Libera();
        if (!fichero.Es_Vacia() && !Lee_Bmp(foto_, fichero.Texto())) foto_.Libera();
      }
      const int fw = foto_.Ancho(), fh = foto_.Alto();
      if (foto_.Vacio() || fw < 10 || cuerpo.Ancho() < 10 || fh <= 0) return;
      // Scaled into the body keeping its proportions, centred on the other axis.
      const double escala = std::min(double(cuerpo.Ancho()) / fw, double(cuerpo.Alto()) / fh);
      // A 300 by 200 photo in a 150 by 150 body gets the scale min(0.5, 0.75) = 0.5: it is drawn
      // 150 by 100, with 25 pixels free above and below.
      const int w = int(fw * escala), h = int(fh * escala);
      const int x = cuerpo.left + (cuerpo.Ancho() - w) / 2, y = cuerpo.top + (cuerpo.Alto() - h) / 2;
      dc.Set_Modo_Stretch(HALFTONE);
      dc.Pinta_Dib(TRectIG(x, y, x + w, y + h), TRectIG(0, 0, fw, fh), foto_, SRCCOPY);
      return;
    }
    case 313: {
      if (!movil || !movil->Destino) return;
      const TPointIG c = cuerpo.Centro();
      const double r = std::min(cuerpo.Ancho(), cuerpo.Alto()) * 5.0 / 12.0;
      // Valor is in degrees, clockwise from the top. For 0 the angle is 90, and since y grows
      // downwards the arrow runs from the bottom to the top; for 90 it runs from left to right.
      const double a = (Valor + 90) * M_PI / 180.0;
      const TPointIG desde{int(c.x + r * std::cos(a)), int(c.y + r * std::sin(a))};
      const TPointIG hasta{int(c.x - r * std::cos(a)), int(c.y - r * std::sin(a))};
      dc.Set_Pluma(Color_Texto, 2);
      dc.Set_Brocha(Color_Texto);
      dc.Pinta_Flecha(desde, hasta, 20, true, false, 0, 0.25);
      return;
    }
    case 314: {
      if (Texto_Valor.Es_Vacia()) return;
      if (!g_simbolo) g_simbolo = new TDatosSigSymbolo;
      if (g_simbolo->Fichero != Texto_Valor) {
        // As with the photo, the name is kept even when the load fails; the empty image then draws
        // nothing until the text changes.
        g_simbolo->Fichero = Texto_Valor;
        g_simbolo->Imagen.Libera();
        if (Lee_Bmp(g_simbolo->Imagen, Texto_Valor.Texto()))
          g_simbolo->Rect = TRectIG(0, 0, g_simbolo->Imagen.Ancho(), g_simbolo->Imagen.Alto());
      }
      if (!g_simbolo->Imagen.Vacio()) dc.Pinta_Dib(cuerpo, g_simbolo->Rect, g_simbolo->Imagen, SRCCOPY);
      return;
    }
    case 2606: {
      // After a failed load the file is not tried again while the program runs; the texts and
      // needles are drawn without the picture.
      if (!g_rosa_barco && !g_rosa_fallida) {
        g_rosa_barco = new TDibIG;
        TStringNomFitx f;
        f.Compone(Directorio_Programa().Texto(), "symbols/internal/boat_wind.bmp");
        if (!Lee_Bmp(*g_rosa_barco, f.Cadena.Texto())) {
          delete g_rosa_barco;
          g_rosa_barco = nullptr;
          g_rosa_fallida = true;
        }
      }
      if (g_rosa_barco)
        dc.Pinta_Dib(cuerpo, TRectIG(0, 0, g_rosa_barco->Ancho(), g_rosa_barco->Alto()), *g_rosa_barco, SRCCOPY);
      const TPointIG c = cuerpo.Centro();
      TValCampo v68, v2604, v2610, v2611;
      Lee_Valor(68, v68);
      Lee_Valor(2604, v2604);
      if (Visor) {
        Visor->Retorna_Val_Campo_Global(2610, v2610, true, false);
        Visor->Retorna_Val_Campo_Global(2611, v2611, true, false);
      }
      dc.Set_Fuente("Arial", 14, FW_BOLD);
      dc.Set_Modo_Fondo(TRANSPARENT);
      dc.Escribe_Texto(c.x - 20, cuerpo.bottom - 40, v68.Texto.Texto());
      dc.Escribe_Texto(c.x - 20, cuerpo.bottom - 20, v2604.Texto.Texto());
      auto aguja = [&](double rumbo, TColorIG color) {
        // rumbo is in radians, clockwise from the top: 0 gives a stroke straight up, from 20 to 50
        // pixels off the centre, and pi / 2 one to the right.
        const double a = M_PI / 2 - rumbo;
        dc.Set_Pluma(color, 3);
        dc.Pinta_Linea(int(c.x + 20 * std::cos(a)), int(c.y - 20 * std::sin(a)), int(c.x + 50 * std::cos(a)),
                       int(c.y - 50 * std::sin(a)));
      };
      aguja(v2611.Valor(), TColorIG::Cian());
      // Drawn after the cyan one, so blue covers it where both directions agree.
      aguja(v2610.Valor(), TColorIG::Azul());
      dc.Set_Modo_Fondo(OPAQUE);
      return;
    }
    case 48: return;
    default: break;
  }
  dc.Set_Fuente("Arial", Id_Campo == 603 || Id_Campo == 604 ? 11 : 28, FW_BOLD);
  if (Modo_Vista == 0) {
    dc.Escribe_Texto(cuerpo.left + 2, cuerpo.top + 2, Texto_Valor.Texto());
    return;
  }
  TRelojAnalogico reloj;
  if (!Preajuste_Reloj(Id_Campo, Valor, reloj)) return;
  reloj.Dibuja(dc, cuerpo, Valor);
}
