/*
 * Shows the splash picture and, from its timer, leads the program through its start. The first
 * show runs FormActivate, which loads texts and picture, starts the timer and tries the layered
 * display. TimerSplashTimer then offers the language chooser if it is still due, activates the
 * main window and finally asks it to remove the splash. The picture lives in imagen_ and is shown
 * in one of two ways: paintEvent draws it with its alpha while capa_ is active, otherwise a label
 * holds a copy blended over white. Marks shared by the whole process keep activation and chooser
 * to once per run.
 */
#include "Unit_form_splash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>


#include "Cjtos_comandas.h"
#include "Config_gps.h"
#include "Dib_formato.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Plat_folders.h"
#include "Registra.h"
#include "Unit_form_fuente.h"
#include "Unit_form_principal.h"
#include "Unit_form_seleccion_idioma.h"
#include "Version_programa.h"

namespace {

// One each per run.
bool primera_activacion_hecha = false;
bool selector_mostrado = false;
int pasos = 0;

QString Texto_Q(const char* s) { return QString::fromUtf8(s ? s : ""); }

// A picture file as read by the image formats, rows top-down, as a QImage:
// 32-bit pictures keep their alpha.
bool Lee_Imagen(const char* fichero, QImage& imagen) {
  DString error;
  if (!Lee_Imagen_Programa(fichero, imagen, error)) {
    Traza((std::string("Splash picture ") + fichero + ": " + error.Texto()).c_str());
    return false;
  }
  return true;
}

}  // namespace

bool Lee_Imagen_Programa(const char* fichero, QImage& imagen, DString& error) {
  TDibIGformat dib;
  if (!dib.Lee(fichero, error)) return false;
  dib.Pon_Orden_Filas(false);
  // Only 24 and 32 bits match the two QImage formats used below; other depths are brought to 24
  // first.
  if (dib.Bits_Por_Pixel() != 32 && dib.Bits_Por_Pixel() != 24) dib.Convierte_Bits_Pixel(24);
  const QImage::Format formato = dib.Bits_Por_Pixel() == 32 ? QImage::Format_ARGB32 : QImage::Format_BGR888;
  // The inner QImage merely wraps the bitmap's buffer, which dies with dib on return; copy() gives
  // the result its own pixels.
  imagen = QImage(dib.Bits(), dib.Ancho(), dib.Alto(), int(dib.Bytes_Fila()), formato).copy();
  return !imagen.isNull();
}

// ---------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------

TForm_Splash::TForm_Splash(TAForm_DorodEDE* principal)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), principal_(principal) {
  setObjectName("Form_Splash");
  setFixedSize(654, 474);
  monitor_ = std::make_unique<TMonitorProc>();
  // Created empty so that it can be dereferenced before a picture is loaded.
  imagen_ = std::make_unique<QImage>();

  ImageFondoSenderix = new QLabel(this);
  ImageFondoSenderix->setObjectName("ImageFondoSenderix");
  ImageFondoSenderix->setGeometry(0, 0, 654, 457);
  ImageInferior = new QLabel(this);
  ImageInferior->setObjectName("ImageInferior");
  ImageInferior->setGeometry(0, 457, 654, 17);
  ImageInferior->setAutoFillBackground(true);
  auto etiqueta = [this](const char* nombre, int x, int y, int ancho) {
    auto* l = new QLabel(this);
    l->setObjectName(nombre);
    l->setGeometry(x, y, ancho, 20);
    l->setStyleSheet("color: white; background: transparent;");
    return l;
  };
  LabelTitulo = etiqueta("LabelTitulo", 20, 20, 400);
  LabelTitulo->hide();
  LabelNomPrograma = etiqueta("LabelNomPrograma", 20, 44, 400);
  LabelNomPrograma->hide();
  // The second version label is the first one's shadow.
  LabelVersion2 = etiqueta("LabelVersion2", 21, 435, 300);
  LabelVersion2->setStyleSheet("color: black; background: transparent;");
  // Made after its shadow, so it is stacked above it; the shadow sits one pixel to the right and
  // below.
  LabelVersion = etiqueta("LabelVersion", 20, 434, 300);
  BotCerrar = new QPushButton(this);
  BotCerrar->setObjectName("BotCerrar");
  BotCerrar->setText("&Close");
  BotCerrar->setGeometry(554, 428, 84, 26);
  // Closes the main window, not the splash, whose own close event is refused. The monitor is
  // cancelled first and given 200 ms; the window does not respond during that wait.
  connect(BotCerrar, &QPushButton::clicked, this, [this] {
    InvalidateBlend();
    monitor_->Cancela();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (principal_) principal_->close();
  });

  TimerSplash = new QTimer(this);
  TimerSplash->setInterval(Intervalo_ms);
  connect(TimerSplash, &QTimer::timeout, this, [this] { TimerSplashTimer(); });
  // Kept as a replaceable function; the timer calls it and acts on its answer.
  Selector_Idioma = [this] {
    TForm_Seleccion_Idioma selector(this);
    return selector.Ejecuta();
  };
  Aplica_Fuente_Form(this, nullptr, 0);
  // Centred on the screen.
  if (QScreen* pantalla = QGuiApplication::primaryScreen()) move(pantalla->geometry().center() - rect().center());
}

// Defined here because the header only declares TMonitorProc and QImage, and unique_ptr needs the
// full types to delete them. Members go in reverse order, so capa_ is destroyed before the picture
// it was given.
TForm_Splash::~TForm_Splash() = default;

const char* TForm_Splash::Fichero_Splash(int edicion) {
  switch (edicion) {
    case 0: return "Splash_Soar_V6.png";
    case 1: return "Splash_Terra_V6.png";
    case 4: return "Splash_Tide_V6.png";
    default: return "splash_4.jpg";
  }
}

void TForm_Splash::Reinicia_Proceso() {
  primera_activacion_hecha = false;
  selector_mostrado = false;
}

bool TForm_Splash::Selector_Mostrado() { return selector_mostrado; }

const QImage& TForm_Splash::Imagen() const { return *imagen_; }

void TForm_Splash::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormActivate();
}

void TForm_Splash::FormActivate() {
  if (primera_activacion_hecha) return;
  // Set before the work, so neither a later show nor an exception below makes it run twice.
  primera_activacion_hecha = true;
  try {
    InvalidateBlend();
    // The layer receives the address of the QImage, so later pictures are assigned into that
    // object instead of replacing it.
    capa_ = std::make_unique<TLayeredQORWin>(this, imagen_.get());
    alto_activacion_ = height();
    // "/btn:" as the first argument names the command files' sub-folder.
    std::vector<std::string> argumentos;
    for (const QString& a : QCoreApplication::arguments()) argumentos.push_back(a.toStdString());
    std::vector<const char*> argv;
    // The pointers are taken only once argumentos is complete; growing it afterwards could move
    // the strings and leave them dangling.
    for (const std::string& a : argumentos) argv.push_back(a.c_str());
    Lee_Argumento_Botones(int(argv.size()), argv.data());
    // Loads the picture, so it must come before the layered display is tried and the picture's
    // size is read.
    Pon_Textos_Splash();
    // Started before the blend is tried: if that throws, the ticks still bring up the main window.
    TimerSplash->start();
    std::error_code ec;
    // A noblend.dat in the program folder forces the opaque display; Activa is then not called at
    // all.
    const bool sin_blend = std::filesystem::exists(plat::Program_Folder() + "/noblend.dat", ec);
    if (!sin_blend && capa_->Activa()) {
      // The picture paints itself with its alpha; the opaque copy goes.
      ImageFondoSenderix->setPixmap(QPixmap());
      ImageInferior->hide();
      InvalidateBlend();
    } else if (imagen_->width() > 200 && imagen_->height() > 200) {
      // The window takes the picture's size only when both sides exceed 200 pixels; otherwise it
      // keeps 654 x 474.
      setFixedSize(imagen_->width(), imagen_->height());
      Coloca_Imagenes();
    }
  } catch (const std::exception& ex) {
    Traza((std::string("SplashForm Exception error:") + ex.what()).c_str());
  } catch (...) {
    Traza("Senderix Undefined Exception (...) in Splash::FormCreate");
  }
}

void TForm_Splash::Pon_Textos_Splash() {
  setWindowTitle(Texto_Q(Idioma_DorodEDE.Texto(1)));
  const QString version = Texto_Q(Idioma_DorodEDE.Texto(4)) + " " + Version_Texto;
  LabelVersion->setText(version);
  LabelVersion2->setText(version);
  BotCerrar->setText(Texto_Q(Idioma_Windows.Texto(4)));
  LabelTitulo->setText(Texto_Q(Idioma_DorodEDE.Texto(1)));
  LabelNomPrograma->hide();
  DString fichero = Directorio_Programa();
  fichero.Anade_Texto("/");
  fichero.Anade_Texto(Fichero_Splash(Edicion_Compilada));
  Carga_Imagen_Splash(fichero.Texto());
}

bool TForm_Splash::Carga_Imagen_Splash(const char* fichero) {
  QImage imagen;
  // Read into a local first, so a failed read keeps the picture already shown.
  if (!Lee_Imagen(fichero, imagen)) return false;
  *imagen_ = imagen;
  // Without translucency the picture shows blended over white.
  QImage opaca(imagen.size(), QImage::Format_RGB32);
  opaca.fill(Qt::white);
  {
    // The inner block ends the painter before the opaque image is turned into a pixmap.
    QPainter p(&opaca);
    p.drawImage(0, 0, imagen);
  }
  if (capa_ && capa_->Activo())
    ImageFondoSenderix->setPixmap(QPixmap());
  else
    ImageFondoSenderix->setPixmap(QPixmap::fromImage(opaca));
  Coloca_Imagenes();
  QPalette negro = ImageInferior->palette();
  negro.setColor(QPalette::Window, Qt::black);
  ImageInferior->setPalette(negro);
  return true;
}

// The picture at the top, one row short of its height; the lower picture
// takes the rest of the window.
void TForm_Splash::Coloca_Imagenes() {
  if (imagen_->isNull()) return;
  // In the initial window, 474 high, a picture of 458 rows gives 457 to the upper label and 17 to
  // the lower one.
  const int alto = imagen_->height() - 1;
  ImageFondoSenderix->setGeometry(0, 0, width(), alto);
  // A picture taller than the window would give a negative height, hence the floor at 0.
  ImageInferior->setGeometry(0, alto, width(), std::max(0, height() - alto));
}

void TForm_Splash::InvalidateBlend() {
  if (!capa_ || !capa_->Activo()) return;
  try {
    update();
  } catch (...) {
    Traza("Undef. Exception in TForm_Splash::InvalidateBlend");
    capa_->Desactiva();
  }
}

void TForm_Splash::paintEvent(QPaintEvent* e) {
  if (!capa_ || !capa_->Activo()) {
    QWidget::paintEvent(e);
    return;
  }
  // The layered display: the picture's own pixels and alpha.
  QPainter p(this);
  // Source mode really writes transparent pixels; in SourceOver a transparent fill would change
  // nothing and old content would show through.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.drawImage(0, 0, *imagen_);
}

void TForm_Splash::TimerSplashTimer() {
  // Records the last step reached, for the trace written if something throws.
  int traza = 10;
  try {
    traza = 30;
    // Time is counted in ticks, not by the clock: at 500 ms each, the fourth tick reaches
    // activation and the tenth the end.
    transcurrido_ += TimerSplash->interval();
    traza = 40;
    // The question flag alone marks the first run: the chooser clears it, and
    // a new configuration starts in language 1, never 0.
    if (!selector_mostrado && transcurrido_ >= Activacion_ms && config && config->Preguntar_Idiomas_Inicio.Valor()) {
      selector_mostrado = true;
      // The chooser runs its own event loop, in which ticks would still arrive; stopping the timer
      // prevents that and leaves the user's thinking time out of the count.
      TimerSplash->stop();
      // True only when the language changed, so only then are the main window and the splash given
      // their texts and fonts again.
      if (Selector_Idioma && Selector_Idioma()) {
        if (principal_) {
          principal_->Traducir_Captions();
          principal_->setWindowTitle(Texto_Q(Idioma_DorodEDE.Texto(1)));
          Aplica_Fuente_Form(principal_, nullptr, 0);
        }
        Aplica_Fuente_Form(this, nullptr, 0);
        Pon_Textos_Splash();
        InvalidateBlend();
      }
      TimerSplash->start();
    }
    traza = 50;
    // Reached in the same tick that showed the chooser, so the main window follows as soon as the
    // chooser closes.
    if (transcurrido_ >= Activacion_ms && pendiente_) {
      traza = 51;
      if (!activado_ && principal_) principal_->ActivateSplash();
      traza = 52;
      activado_ = true;
      // Brings the splash back above the main window just activated.
      raise();
      traza = 53;
      // Cleared last: if ActivateSplash throws, the next tick tries again.
      pendiente_ = false;
    }
    traza = 54;
    if (transcurrido_ >= Cierre_ms) {
      traza = 55;
      // Stopped before the request, so no further tick repeats it.
      TimerSplash->stop();
      if (principal_) principal_->Pide_Cerrar_Splash();
    }
  } catch (...) {
    std::fputc('\a', stderr);
    Traza(("Undef error in TForm_Splash::TimerSplashTimer trace=" + std::to_string(traza) +
           " pasos= " + std::to_string(pasos))
              .c_str());
  }
}

// The user cannot close the splash; the main window destroys it.
void TForm_Splash::closeEvent(QCloseEvent* e) { e->ignore(); }

// The label keeps its place even when its pixmap is emptied for the layered display, so dragging
// works in both modes.
bool TForm_Splash::Arrastra_En(const QPoint& p) const { return ImageFondoSenderix->geometry().contains(p); }

void TForm_Splash::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && Arrastra_En(e->position().toPoint())) {
    // Holds the pointer's offset inside the window: a press at (300, 200) with the window at (250,
    // 150) stores (50, 50), and moving to (310, 220) puts the window at (260, 170).
    arrastre_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
    e->accept();
    return;
  }
  QWidget::mousePressEvent(e);
}

void TForm_Splash::mouseMoveEvent(QMouseEvent* e) {
  // A null offset means that no drag has begun on the picture.
  if ((e->buttons() & Qt::LeftButton) && !arrastre_.isNull()) {
    move(e->globalPosition().toPoint() - arrastre_);
    e->accept();
    return;
  }
  QWidget::mouseMoveEvent(e);
}
