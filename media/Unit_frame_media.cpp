/*
 * Runs a side frame that shows one picture or video file, or previews and records a camera.
 * Muestra is the entry: it keeps the arguments, switches mode and, for a file, chooses picture or
 * video by its extension. A loaded picture is placed by PaintBoxPaint, which the zoom buttons,
 * wheel, scroll bars and resizes call to recompute its rectangle with Rect_Imagen. In capture mode
 * the two tool buttons set grabando_ and reproduciendo_, and Estado turns those flags into texts
 * and enabled buttons. Commands for the main window go to the handle stored by
 * Pon_Ventana_Principal, which must therefore be called first.
 */
#include "Unit_frame_media.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "Config_gps.h"
#include "Dib_formato.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Unit_frame_video.h"
#include "Video_vetra.h"

namespace {

// One handle shared by every media frame. It is 0 until Pon_Ventana_Principal runs, and atomic so
// that storing and reading it from different threads is well defined.
std::atomic<plat::Handle> g_principal{0};

// The comparison ignores case, so a file ending in "jpg" matches the entry "JPG"; the list entries
// carry no dot.
bool Es_Ext(const std::string& ext, std::initializer_list<const char*> lista) {
  for (const char* e : lista)
    if (strcasecmp(ext.c_str(), e) == 0) return true;
  return false;
}

// Takes the text after the last dot of the file name alone, so a dot in a directory does not
// count: "/a.b/foto" gives an empty string and "/a.b/foto.Jpg" gives "Jpg".
std::string Extension(const std::string& fichero) {
  const std::string n = std::filesystem::path(fichero).filename().string();
  const size_t p = n.rfind('.');
  return p == std::string::npos ? "" : n.substr(p + 1);
}

// The paint box: the picture stretched over the whole box.
class TCajaPintura : public QWidget {
 public:
  explicit TCajaPintura(QWidget* padre) : QWidget(padre) { setObjectName("PaintBox"); }
  // Set by Muestra; while it is null the box paints nothing. The proportions are kept by the
  // rectangle PaintBoxPaint gives the widget, not by the drawing.
  QImage Imagen;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (Imagen.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), Imagen);
  }
};

// Goes through Get_Pixel, so the row order and pixel layout of the source do not matter here.
// Format_RGB32 stores one 32-bit QRgb per pixel, which is what makes the cast of the scan line
// valid.
QImage Como_QImage(const TDibIG& dib) {
  const int ancho = dib.Ancho(), alto = dib.Alto();
  QImage r(ancho, alto, QImage::Format_RGB32);
  for (int y = 0; y < alto; ++y) {
    auto* fila = reinterpret_cast<QRgb*>(r.scanLine(y));
    for (int x = 0; x < ancho; ++x) {
      const TColorIG c = dib.Get_Pixel(x, y);
      fila[x] = qRgb(c.GetR(), c.GetG(), c.GetB());
    }
  }
  return r;
}

// The label is sized to its text here because no layout manages it; Panel_VideoResize uses the
// caption's width to place the value next to it.
QLabel* Etiqueta(QWidget* padre, const char* nombre, const char* texto) {
  auto* l = new QLabel(QString::fromUtf8(texto), padre);
  l->setObjectName(nombre);
  l->adjustSize();
  return l;
}

}  // namespace

void TFrame_Media::Pon_Ventana_Principal(plat::Handle principal) { g_principal.store(principal); }

// Builds the widgets of both modes at once and leaves their panels hidden; Muestra shows those it
// needs. Panel_Principal has the only stretch in the vertical layout, so it takes the height that
// the fixed panels leave.
TFrame_Media::TFrame_Media(QWidget* padre) : QFrame(padre) {
  setObjectName("Frame_Media");
  setProperty("clase_frame", "TFrame_Media");
  auto* vertical = new QVBoxLayout(this);
  vertical->setContentsMargins(0, 0, 0, 0);
  vertical->setSpacing(0);

  Panel_Principal = new QWidget(this);
  Panel_Principal->setObjectName("Panel_Principal");
  Panel_Principal->setAutoFillBackground(true);
  vertical->addWidget(Panel_Principal, 1);
  Panel_PaintBox = new QWidget(Panel_Principal);
  Panel_PaintBox->setObjectName("Panel_PaintBox");
  PaintBox = new TCajaPintura(Panel_PaintBox);
  Panel_PaintBox->hide();
  PanelScrollHoriz = new QWidget(Panel_Principal);
  PanelScrollHoriz->setObjectName("PanelScrollHoriz");
  ScrollBarHoritz = new QScrollBar(Qt::Horizontal, PanelScrollHoriz);
  ScrollBarHoritz->setObjectName("ScrollBarHoritz");
  ScrollBarVertical = new QScrollBar(Qt::Vertical, Panel_Principal);
  ScrollBarVertical->setObjectName("ScrollBarVertical");
  // Both bars start with an empty range, which PaintBoxPaint reads as a scroll fraction of 0.
  for (QScrollBar* b : {ScrollBarHoritz, ScrollBarVertical}) {
    b->setRange(0, 0);
    b->hide();
    b->setEnabled(false);
    // No effect of their own: the next paint reads the positions.
    connect(b, &QScrollBar::valueChanged, this, [this] { PaintBoxPaint(); });
  }
  PanelScrollHoriz->hide();

  Panel_Foto = new QWidget(this);
  Panel_Foto->setObjectName("Panel_Foto");
  Panel_Foto->setFixedHeight(28);
  auto* fila = new QHBoxLayout(Panel_Foto);
  fila->setContentsMargins(2, 2, 2, 2);
  const char* nombres[] = {"Button1", "Button2", "Button3", "Button4"};
  const char* textos[] = {"ZoomIN", "ZoomOUT", "TamReal", "VeuraTot"};
  // Addresses of the member pointers, so that the loop creates each button and stores it in its
  // field. The three arrays must keep the same order.
  QPushButton** botones[] = {&Button1, &Button2, &Button3, &Button4};
  for (int i = 0; i < 4; ++i) {
    *botones[i] = new QPushButton(QString::fromUtf8(textos[i]), Panel_Foto);
    (*botones[i])->setObjectName(nombres[i]);
    fila->addWidget(*botones[i]);
  }
  fila->addStretch(1);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  vertical->addWidget(Panel_Foto);
  Panel_Foto->hide();

  Panel_Video = new QWidget(this);
  Panel_Video->setObjectName("Panel_Video");
  Panel_Video->setFixedHeight(Alto_Panel_Video);
  recording = new QToolButton(Panel_Video);
  recording->setObjectName("recording");
  recording->setText("Record");
  recording->setCheckable(true);
  preview = new QToolButton(Panel_Video);
  preview->setObjectName("preview");
  preview->setText("Preview");
  preview->setCheckable(true);
  connect(recording, &QToolButton::clicked, this, [this] { recordingClick(); });
  connect(preview, &QToolButton::clicked, this, [this] { previewClick(); });
  // Each caption has a value label of the same name ending in 1. Panel_VideoResize pairs them and
  // sets their positions, so the order of creation does not matter for the layout.
  Estat = Etiqueta(Panel_Video, "Estat", "Estat:");
  archivo = Etiqueta(Panel_Video, "archivo", "Recorded file:");
  capturadora = Etiqueta(Panel_Video, "capturadora", "Capturadora:");
  videoinputs = Etiqueta(Panel_Video, "videoinputs", "Video inputs:");
  codecvid = Etiqueta(Panel_Video, "codecvid", "Codec Video:");
  codecaud = Etiqueta(Panel_Video, "codecaud", "Codec Audio:");
  calidad = Etiqueta(Panel_Video, "calidad", "Calidad:");
  frame_rate = Etiqueta(Panel_Video, "frame_rate", "Frame rate:");
  Estat1 = Etiqueta(Panel_Video, "Estat1", "");
  archivo1 = Etiqueta(Panel_Video, "archivo1", "");
  capturadora1 = Etiqueta(Panel_Video, "capturadora1", "");
  videoinputs1 = Etiqueta(Panel_Video, "videoinputs1", "");
  codecvid1 = Etiqueta(Panel_Video, "codecvid1", "");
  codecaud1 = Etiqueta(Panel_Video, "codecaud1", "");
  calidad1 = Etiqueta(Panel_Video, "calidad1", "");
  frame_rate1 = Etiqueta(Panel_Video, "frame_rate1", "");
  vertical->addWidget(Panel_Video);
  Panel_Video->hide();

  // Buttons of the form that do nothing.
  QPushButton** ocultos[] = {&BitBtn1, &BitBtn2, &BitBtn3, &StartWebCam, &StopWebCam};
  const char* nombres_ocultos[] = {"BitBtn1", "BitBtn2", "BitBtn3", "StartWebCam", "StopWebCam"};
  for (int i = 0; i < 5; ++i) {
    *ocultos[i] = new QPushButton(this);
    (*ocultos[i])->setObjectName(nombres_ocultos[i]);
    (*ocultos[i])->hide();
  }
  Timer1 = new QTimer(this);
  // One tick per second, which lets cuenta_atras_ count in seconds.
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

// The video object was given this frame and superficie_, so it is released here while both still
// exist; superficie_ is a child widget that Qt deletes later, in the base destructor.
TFrame_Media::~TFrame_Media() {
  Timer1->stop();
  video_.reset();
  imagen_.reset();
  // Only an animation that this frame paused is resumed.
  if (pauso_animacion_ && velocidad_ > 0) Comanda_Principal(Comanda_Play);
}

void TFrame_Media::Comanda_Principal(int id) {
  plat::Post_Message(g_principal.load(), MSG_COMANDA, uint64_t(id));
}

// Creates the surface and the video object on first need and keeps them for later files. flota_ is
// handed over only at creation, so Muestra stores it before calling this.
void TFrame_Media::Crea_Video() {
  if (video_) return;
  superficie_ = new TFrame_Video(Panel_Principal);
  video_ = std::make_unique<TVideoVetra>(this, superficie_, flota_);
}

// A null flota, inicio or fichero keeps the value of an earlier call, while velocidad and modo are
// replaced each time. The panels and bars are hidden first, so each path shows just what it needs.
void TFrame_Media::Muestra(int modo, TControlFlota* flota, const double* inicio, const char* fichero,
                           float velocidad) {
  const std::string nuevo = fichero ? fichero : "";
  if (!usado_) {
    usado_ = true;
  } else if (video_ && fichero && nuevo != fichero_) {
    // A running video is stopped only when a different file is named; the same name, or null,
    // leaves it alone.
    video_->Para_Video();
  }
  Panel_Principal->setBackgroundRole(QPalette::Button);
  Panel_Video->hide();
  Panel_PaintBox->hide();
  for (QScrollBar* b : {ScrollBarHoritz, ScrollBarVertical}) {
    b->hide();
    b->setEnabled(false);
  }
  PanelScrollHoriz->hide();
  if (modo_ <= 0) Panel_Foto->show();
  if (flota) flota_ = flota;
  if (inicio) {
    // The value is copied because the caller's double may not outlive the call, while inicio_ is
    // kept for later ones. inicio_ stays null until a start time has been given.
    valor_inicio_ = *inicio;
    inicio_ = &valor_inicio_;
  }
  if (fichero) fichero_ = nuevo;
  velocidad_ = velocidad;
  modo_ = modo;

  if (modo == 0) {
    Panel_Principal->setBackgroundRole(QPalette::Base);
    if (!TStringNomFitx(fichero_.c_str()).Existe()) {
      plat::Message_Box(Idioma_Windows.Texto(58), "Senderix", plat::MB_OK | plat::MB_ICONERROR);
      return;
    }
    const std::string ext = Extension(fichero_);
    if (Es_Ext(ext, {"JPG", "TIF", "PNG", "BMP", "GIF", "JPEG"})) {
      // The video surface lies over the paint box in the same parent and would cover the picture.
      if (superficie_) superficie_->Pon_Visible(false);
      if (!imagen_) imagen_ = std::make_unique<TDibIGformat>();
      DString error;
      // Dropping imagen_ after a failed read makes PaintBoxPaint return at once, so no layout is
      // attempted with a half-read picture.
      if (!imagen_->Lee(fichero_.c_str(), error)) {
        imagen_.reset();
        return;
      }
      // The cast holds because the constructor always makes PaintBox a TCajaPintura. imagen_ is
      // kept as well, since PaintBoxPaint takes the picture's size from it.
      static_cast<TCajaPintura*>(PaintBox)->Imagen = Como_QImage(*imagen_);
      // The panel must be shown before the layout, because PaintBoxPaint does nothing while it is
      // hidden.
      Panel_PaintBox->show();
      PaintBoxPaint();
    } else if (Es_Ext(ext, {"AVI", "WMV", "MPG", "MPEG", "ASF", "VOB"})) {
      Crea_Video();
      video_->Abre_Video(fichero_.c_str(), inicio_, velocidad_);
      reproduciendo_ = true;
    } else {
      return;
    }
    // The returns above, for a missing, unreadable or unknown file, skip both this countdown and
    // the pause below. A speed of 0 or less skips them too.
    if (config && config->Visualizar_Fotos_tiempo.Valor() && config->Segundos_Visualizar_Foto.Valor() > 0 &&
        velocidad_ > 0) {
      cuenta_atras_ = config->Segundos_Visualizar_Foto.Valor();
      Timer1->start(1000);
    }
    if (config && config->Pausar_Animacion_Fotos.Valor() && velocidad_ > 0) {
      Comanda_Principal(Comanda_Pausa);
      pauso_animacion_ = true;
    }
    return;
  }
  // Reached by a modo other than 0. The flags are set before Estado, which derives the text and
  // the buttons from them.
  Crea_Video();
  Panel_Video->setFixedHeight(Alto_Panel_Video);
  Panel_Video->show();
  video_->Inicia_Previsualizacion();
  grabando_ = false;
  reproduciendo_ = true;
  Rellena_Valores();
  Estado();
}

// Without a video object only the flag changes; Continua works the same way.
void TFrame_Media::Pausa() {
  if (video_) video_->Grabber()->Pause_Player();
  reproduciendo_ = false;
}

void TFrame_Media::Continua() {
  if (video_) video_->Grabber()->Run_Player();
  reproduciendo_ = true;
}

void TFrame_Media::Rellena_Valores() {
  if (!video_) return;
  TVideoGrabber& g = *video_->Grabber();
  // Returns line i, counted from 0, of a list separated by newlines. For "A\nB\nC" and i = 1, the
  // search finds the break at 1, p becomes 2 and the result is "B". On the last line find gives
  // npos and substr stops at the end of the text; an index past the end gives an empty string.
  auto linea = [](const std::string& lista, int i) {
    size_t p = 0;
    for (int k = 0; k < i && p != std::string::npos; ++k) {
      p = lista.find('\n', p);
      if (p != std::string::npos) ++p;
    }
    if (p == std::string::npos || p >= lista.size()) return std::string();
    return lista.substr(p, lista.find('\n', p) - p);
  };
  capturadora1->setText(QString::fromStdString(linea(g.Video_Devices(), g.Video_Device())));
  videoinputs1->setText(QString::fromStdString(linea(g.Video_Inputs(), g.Video_Input())));
  codecvid1->setText(QString::fromStdString(linea(g.Video_Compressors(), g.Video_Compressor)));
  codecaud1->setText(QString::fromStdString(linea(g.Audio_Compressors(), g.Audio_Compressor)));
  calidad1->setText(QString::number(g.Calidad, 'f', 2));
  frame_rate1->setText(QString::number(g.Frame_Rate));
  for (QLabel* l : {capturadora1, videoinputs1, codecvid1, codecaud1, calidad1, frame_rate1}) l->adjustSize();
}

// Recording takes precedence over playing in the text. With both flags set the preview button is
// disabled; with neither set the recording button is disabled, so a preview has to start before a
// recording can.
void TFrame_Media::Estado() {
  if (modo_ != 1) return;
  const bool r = grabando_, p = reproduciendo_;
  Estat1->setText(r ? "Recording" : p ? "Playing" : "Stop");
  QPalette pal = Estat1->palette();
  // Outside recording the frame's own text colour is put back, which removes the red of an earlier
  // recording.
  pal.setColor(QPalette::WindowText, r ? QColor(Qt::red) : palette().color(QPalette::WindowText));
  Estat1->setPalette(pal);
  recording->setEnabled(r || p);
  preview->setEnabled(!(r && p));
  Estat1->adjustSize();
  Panel_VideoResize();
}

void TFrame_Media::recordingClick() {
  if (!video_) return;
  // The button is checkable and Qt toggles it before raising clicked, so isChecked() is already
  // the state the user asked for.
  if (recording->isChecked()) {
    grabando_ = true;
    // On failure the button is released with setChecked, which raises toggled but not clicked, so
    // this handler is not entered again.
    if (video_->Inicia_Grabacion(true)) {
      archivo1->setText(QString::fromUtf8(video_->Grabber()->Recording_File_Name.c_str()));
      archivo1->adjustSize();
    } else {
      // Nothing is being recorded: the frame says so.
      recording->setChecked(false);
      video_->Para_Grabacion();
      grabando_ = false;
      reproduciendo_ = false;
    }
  } else {
    video_->Para_Grabacion();
    grabando_ = false;
    reproduciendo_ = false;
  }
  Estado();
}

void TFrame_Media::previewClick() {
  if (!video_) return;
  if (preview->isChecked()) {
    reproduciendo_ = true;
    Panel_Video->setFixedHeight(Alto_Panel_Video);
    video_->Inicia_Previsualizacion();
  } else {
    video_->Para_Previsualizacion();
    reproduciendo_ = false;
  }
  Estado();
}

// Places the buttons and the status table by hand, since Panel_Video has no layout. The
// isVisibleTo test lets it work before the frame itself is on screen.
void TFrame_Media::Panel_VideoResize() {
  if (!Panel_Video->isVisible() && !Panel_Video->isVisibleTo(this)) return;
  recording->move(8, recording->y());
  preview->move(recording->x() + recording->width() + 8, preview->y());
  const int columna = 0;
  QLabel* pares[][2] = {{Estat, Estat1},         {archivo, archivo1}, {capturadora, capturadora1},
                        {videoinputs, videoinputs1}, {codecvid, codecvid1}, {codecaud, codecaud1},
                        {calidad, calidad1},     {frame_rate, frame_rate1}};
  // Captions at the left (8 pixels in from the panel's column), values 4 pixels after them.
  const int alto = std::max(1, Estat->height());
  // The first four pairs fill the left column and the last four the right one, which starts 8
  // pixels past half the panel: at 308 for a width of 600. With a button 20 pixels high and labels
  // 17 high, the rows lie at 22, 34, 46 and 58, because the row step is capped at 12.
  for (int i = 0; i < 8; ++i) {
    QLabel* c = pares[i][0];
    QLabel* v = pares[i][1];
    const int columna_i = i < 4 ? 0 : 1;
    const int x = columna_i == 0 ? 8 : std::max(columna, Panel_Video->width() / 2) + 8;
    const int y = recording->height() + 2 + (i % 4) * (alto - 2 > 0 ? std::min(alto, 12) : 12);
    c->move(x, y);
    v->move(c->x() + c->width() + 4, y);
  }
}

// Zoom is a percentage of the fitted size, kept between Zoom_Minimo and Zoom_Maximo: at 400
// another click leaves it at 400.
void TFrame_Media::Button1Click() {
  zoom_ = std::min(Zoom_Maximo, zoom_ + Paso_Zoom);
  PaintBoxPaint();
}

void TFrame_Media::Button2Click() {
  zoom_ = std::max(Zoom_Minimo, zoom_ - Paso_Zoom);
  PaintBoxPaint();
}

// 100 is the size after fitting to the frame, because Rect_Imagen applies the zoom to the fitted
// rectangle.
void TFrame_Media::Button3Click() {
  zoom_ = 100;
  PaintBoxPaint();
}

void TFrame_Media::Button4Click() {
  ajuste_ = !ajuste_;
  PaintBoxPaint();
}

void TFrame_Media::FrameMouseWheelUp() {
  if (modo_ == 0) Button1Click();
}

void TFrame_Media::FrameMouseWheelDown() {
  if (modo_ == 0) Button2Click();
}

// The event is accepted even when nothing zooms, so Qt does not pass the wheel on to the parent
// widget.
void TFrame_Media::wheelEvent(QWheelEvent* e) {
  if (e->angleDelta().y() > 0)
    FrameMouseWheelUp();
  else if (e->angleDelta().y() < 0)
    FrameMouseWheelDown();
  e->accept();
}

// isVisibleTo(this) is also true while the frame itself is not yet shown, so the first resize
// already lays out the contents.
void TFrame_Media::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  if (Panel_PaintBox->isVisibleTo(this)) PaintBoxPaint();
  if (Panel_Video->isVisibleTo(this)) Panel_VideoResize();
}

// The tick that finds the count at 0 closes the frame: starting from 5, five ticks bring it to 0
// and the sixth posts the message.
void TFrame_Media::Timer1Timer() {
  if (cuenta_atras_ > 0) {
    --cuenta_atras_;
    return;
  }
  Timer1->stop();
  // The frame's id is read from a dynamic property that has to be set on it; without the property
  // toInt() gives 0.
  plat::Post_Message(g_principal.load(), MSG_CIERRA_FRAME, uint64_t(property("id_frame").toInt()));
}

// Fits, zooms and then shifts. For W = 300, H = 400, L = T = 0 and a 600 x 400 picture, the width
// is cut to 300, so s = 2 and the height is 200; top is 200 - 100 = 100 and the result at zoom
// 100, unscrolled, is (0, 100, 300, 300). Only one side is fitted, so the other may exceed the
// frame, and PaintBoxPaint then shows a scroll bar.
TRectIG TFrame_Media::Rect_Imagen(int W, int H, int L, int T, int w, int h, int zoom, double fx, double fy,
                                  int ancho_caja) {
  TRectIG r;
  // Fitted by the shorter side, never enlarged.
  if (W < H) {
    r.left = std::max(0, W / 2 - w / 2);
    const int ancho = std::min(W, w);
    const double s = ancho < w ? double(w) / ancho : 1.0;
    r.right = r.left + ancho;
    r.top = int(std::trunc(T + H / 2 - h / s * 0.5));
    r.bottom = int(std::trunc(h / s + r.top));
  } else {
    // The same steps with the axes exchanged; a square frame also comes here.
    r.top = std::max(0, H / 2 - h / 2);
    const int alto = std::min(H, h);
    const double s = alto < h ? double(h) / alto : 1.0;
    r.bottom = r.top + alto;
    r.left = int(std::trunc(L + W / 2 - w / s * 0.5));
    r.right = int(std::trunc(w / s + r.left));
  }
  const double z = zoom * 0.01;
  const int ancho = r.Ancho(), alto = r.Alto();
  if (z > 1) {
    // The growth is applied in full to each side: a fitted width of 300 at zoom 200 gives dx = 300
    // and a rectangle 900 wide.
    const int dx = int(std::trunc(ancho * z - ancho)), dy = int(std::trunc(alto * z - alto));
    r = TRectIG(r.left - dx, r.top - dy, r.right + dx, r.bottom + dy);
  } else if (z < 1) {
    // The reduction is split between the two sides: 300 wide at zoom 50 gives dx = 75 and leaves
    // 150.
    const int dx = int(std::trunc((ancho - ancho * z) * 0.5)), dy = int(std::trunc((alto - alto * z) * 0.5));
    r = TRectIG(r.left + dx, r.top + dy, r.right - dx, r.bottom - dy);
    // A very thin picture can be rounded to a height or width of 0 by the fit; two pixels more on
    // each side keep it visible.
    if (r.Ancho() <= 0 || r.Alto() <= 0) r = TRectIG(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2);
  }
  // With a box 900 wide, W = 300 and fx = 0.5 the shift is 300 pixels to the right. The vertical
  // shift is at most a tenth of the picture's height.
  const int mx = int(std::trunc((ancho_caja - W) * fx));
  const int my = int(std::trunc(r.Alto() * fy * 0.1));
  return TRectIG(r.left + mx, r.top + my, r.right + mx, r.bottom + my);
}

// Does the layout, not the drawing. Changing a bar's maximum or value below raises valueChanged,
// which is connected to this method; the flag stops that recursion. It is shared by the media
// frames of a thread, so a return added before the flag is cleared would block them all.
void TFrame_Media::PaintBoxPaint() {
  static thread_local bool dentro = false;
  if (!imagen_ || dentro || !Panel_PaintBox->isVisibleTo(this)) return;
  dentro = true;
  const int W = Panel_Principal->width(), H = Panel_Principal->height();
  const int L = Panel_Principal->x(), T = Panel_Principal->y();
  auto fraccion = [](QScrollBar* b) {
    // The bars' page size is 0: the whole range scrolls.
    return b->isVisible() || b->isVisibleTo(b->parentWidget()) ? (b->maximum() > 0 ? double(b->value()) / b->maximum() : 0.0)
                                                               : 0.0;
  };
  // The box's width before this paint sets it.
  const TRectIG r = Rect_Imagen(W, H, L, T, imagen_->Ancho(), imagen_->Alto(), zoom_, fraccion(ScrollBarHoritz),
                                fraccion(ScrollBarVertical), Panel_PaintBox->width());
  // The panel takes its new size before the bars are handled, since the tests below compare that
  // size with the frame.
  Panel_PaintBox->setGeometry(r.left, r.top, r.Ancho(), r.Alto());
  PaintBox->setGeometry(0, 0, r.Ancho(), r.Alto());
  if (Panel_PaintBox->height() > H) {
    // A vertical bar that was hidden starts in the middle: for a height of 600, maximum 600 and
    // value 300. While it stays shown, the user's position is kept.
    if (ScrollBarVertical->isHidden()) {
      ScrollBarVertical->setMaximum(Panel_PaintBox->height());
      ScrollBarVertical->setValue(Panel_PaintBox->height() / 2);
    }
    ScrollBarVertical->setMaximum(Panel_PaintBox->height());
    ScrollBarVertical->setPageStep(std::max(1, r.Alto() / 10));
    ScrollBarVertical->setSingleStep(std::max(1, r.Alto() / 10));
    // Leaves 16 pixels free at the bottom when the horizontal bar is needed too, so the two do not
    // overlap.
    ScrollBarVertical->setGeometry(W - 16, 0, 16, H - (Panel_PaintBox->width() > W ? 16 : 0));
    ScrollBarVertical->setEnabled(true);
    ScrollBarVertical->show();
    ScrollBarVertical->raise();
  } else {
    ScrollBarVertical->hide();
  }
  if (Panel_PaintBox->width() > W) {
    ScrollBarHoritz->setMaximum(Panel_PaintBox->width());
    ScrollBarHoritz->setPageStep(Panel_PaintBox->width() - W);
    ScrollBarHoritz->setSingleStep(Panel_PaintBox->width() - W);
    PanelScrollHoriz->setGeometry(0, H - 16, W, 16);
    ScrollBarHoritz->setGeometry(0, 0, W, 16);
    ScrollBarHoritz->setEnabled(true);
    ScrollBarHoritz->show();
    PanelScrollHoriz->show();
    PanelScrollHoriz->raise();
  } else {
    ScrollBarHoritz->hide();
    PanelScrollHoriz->hide();
  }
  // Asks for a repaint explicitly, because a new picture with the same rectangle would not cause
  // one through setGeometry.
  PaintBox->update();
  dentro = false;
}
