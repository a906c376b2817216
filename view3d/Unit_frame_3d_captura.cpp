// The 3D frame's full screen, its pictures and videos: the view saved as an
// image file, AVI recording of every drawn frame (the panel first fitted to
// the chosen video size), the recording status text, and the timing of 50
// repaints. No display mode is changed for full screen: the host's resize
// callback puts the frame in a full-screen window.
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImage>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>

#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Dib_formato.h"
#include "Grabador_avi.h"
#include "Idioma_gps.h"
#include "Modelo_visor_3d.h"
#include "Plat_dialogs.h"
#include "Plat_shell.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_barra_estado_3d.h"
#include "Unit_frame_gl.h"

namespace {

// A question with one choice of several, each a radio button; -1 when
// cancelled.
int Pregunta_Radios_Qt(QWidget* padre, const char* titulo, const char* grupo, const std::vector<DString>& opciones,
                       int indice) {
  QDialog d(padre);
  d.setWindowTitle(QString::fromUtf8(titulo));
  auto* capa = new QVBoxLayout(&d);
  auto* caja = new QGroupBox(QString::fromUtf8(grupo), &d);
  auto* capa_caja = new QVBoxLayout(caja);
  auto* botones = new QButtonGroup(&d);
  for (size_t i = 0; i < opciones.size(); ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(opciones[i].Texto()), caja);
    r->setChecked(int(i) == indice);
    botones->addButton(r, int(i));
    capa_caja->addWidget(r);
  }
  capa->addWidget(caja);
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  QObject::connect(ok, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(ok, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  capa->addWidget(ok);
  // checkedId also gives -1 when no button is checked, which happens if indice lies outside the
  // list and the user accepts without choosing.
  return d.exec() == QDialog::Accepted ? botones->checkedId() : -1;
}

const char* const kTamanyos_AVI[] = {"720x576 4:3  25 f/s", "382x288 4:3  25 f/s", "320x240 4:3  25 f/s",
                                     "160x120 4:3  15 f/s"};
// Width, height and frames per second, row by row in the same order as kTamanyos_AVI: Graba_AVI
// uses the chosen radio index straight on this table, so both lists must change together.
const int kDimensiones_AVI[4][3] = {{720, 576, 25}, {382, 288, 25}, {320, 240, 25}, {160, 120, 15}};

// Milliseconds cut to 32 bits. Only differences are meaningful, and unsigned subtraction keeps
// them right when the count wraps: from 0xFFFFFFF0 to 0x10 gives 32 ms.
uint32_t Ticks_Captura() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

std::function<int(QWidget*, const char*, const char*, const std::vector<DString>&, int)> TFrame_3D::Pregunta_Radios =
    Pregunta_Radios_Qt;

// One recorder for the whole process, built on the first call; every frame that records goes
// through this same object.
TGrabadorAVI& TFrame_3D::Grabador_AVI() {
  static TGrabadorAVI grabador;
  return grabador;
}

void TFrame_3D::Instala_Compresor_AVI() {
  if (TGrabadorAVI::Elige_Compresor) return;
  // Pregunta_Radios is read when the question is asked, not when this is installed, so a later
  // replacement is honoured. The default box answers 0, 1 or -1 on cancel, with Motion JPEG
  // preselected. The owner arrives as void* and must have been a QWidget*.
  TGrabadorAVI::Elige_Compresor = [](void* propietario) {
    const std::vector<DString> opciones{DString("Uncompressed (24-bit DIB)"), DString("Motion JPEG")};
    return Pregunta_Radios(static_cast<QWidget*>(propietario), "AVI", "Video compression", opciones, 1);
  };
}

// ---------------------------------------------------------------------------
void TFrame_3D::Tamanyo_Pantalla_Completa(int resolucion, int& ancho, int& alto) {
  switch (resolucion) {
    case 1: ancho = 800, alto = 600; break;
    case 2: ancho = 1024, alto = 768; break;
    default: ancho = 640, alto = 480; break;
  }
}

void TFrame_3D::Pantalla_Completa() {
  if (pantalla_completa_) {
    Sale_Pantalla_Completa();
    return;
  }
  if (!OnRedimensiona) return;
  if (!config || config->Mostrar_Aviso_FullScreen.Valor()) {
    // Through the shell's box with a check box when installed, else a plain Yes/No box.
    const unsigned flags = plat::MB_YESNO | plat::MB_ICONQUESTION;
    bool mostrar = true;
    const int r = Pregunta_Check ? Pregunta_Check(Idioma_3D.Texto(0), Idioma_DorodEDE.Texto(1), flags, &mostrar)
                                 : plat::Message_Box(Idioma_3D.Texto(0), Idioma_DorodEDE.Texto(1), flags);
    if (r != plat::IDYES) return;
    // The check box result is stored only after a Yes and only when the box with a check box was
    // used; the plain box cannot change mostrar.
    if (config && Pregunta_Check) config->Mostrar_Aviso_FullScreen.Set_Valor(mostrar);
  }
  ToolBarConfig->hide();
  PanelDerecha->hide();
  StatusBar3D->hide();
  PanelSimulador->hide();
  if (!dc_.Perspectiva) Vista_Perspectiva(true);
  int ancho = 640, alto = 480;
  Tamanyo_Pantalla_Completa(config ? config->Resolution_Full_Screen2.Valor() : 0, ancho, alto);
  // The size is passed here with false as the last argument; leaving passes 0, 0 and true, and
  // Graba_AVI passes differences with true.
  OnRedimensiona(this, ancho, alto, false);
  dc_.Pantalla_Completa = true;
  pantalla_completa_ = true;
  Reinicia_Contexto();
}

void TFrame_3D::Sale_Pantalla_Completa() {
  if (OnRedimensiona) OnRedimensiona(this, 0, 0, true);
  dc_.Pantalla_Completa = false;
  pantalla_completa_ = false;
  Reinicia_Contexto();
  ToolBarConfig->show();
  PanelDerecha->show();
  StatusBar3D->show();
  PanelSimulador->show();
}

// Rebuilds the OpenGL context after the window changes. Objects go first because they belong to
// the context and need it to be deleted; an exception while freeing is swallowed so that Inicia_3D
// still runs. Before the first start there is nothing to rebuild.
void TFrame_3D::Reinicia_Contexto() {
  if (!iniciado_ || !dc_.Hay_Contexto()) return;
  try {
    Libera_Objetos();
    dc_.Libera_Contexto();
  } catch (...) {
  }
  Inicia_3D(2, false);
}

void TFrame_3D::Oculta_Barras(bool oculta) {
  ToolBarConfig->setVisible(!oculta);
  PanelDerecha->setVisible(!oculta);
}

// ---------------------------------------------------------------------------
void TFrame_3D::Graba_Imagen() {
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(30, nombre, DIALOGO_GUARDAR, Idioma_Relieves.Texto(92))) return;
  plat::Busy_Cursor_Guard reloj;
  const QImage q = PaintBox3D->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
  TDibIGformat imagen;
  DString error;
  // The negative height asks for a top-down DIB, so row y of the picture is row y of the QImage
  // and no vertical flip is needed.
  bool ok = !q.isNull() && imagen.Crea(q.width(), -q.height(), 24) && imagen.Bits();
  if (ok) {
    for (int y = 0; y < q.height(); ++y) {
      const uchar* o = q.constScanLine(y);
      uint8_t* d = imagen.Bits() + y * imagen.Bytes_Fila();
      for (int x = 0; x < q.width(); ++x, o += 3, d += 3) {
        // A 24-bit DIB stores blue first: a pure red pixel 255, 0, 0 is written as 0, 0, 255.
        d[0] = o[2];
        d[1] = o[1];
        d[2] = o[0];
      }
    }
    ok = imagen.Graba(nombre.Texto(), error);
  } else {
    error = "Error: the view could not be read";
  }
  if (!ok) plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

void TFrame_3D::Graba_AVI() {
  TGrabadorAVI& g = Grabador_AVI();
  if (nucleo_.Grabando_AVI) {
    // The file is closed before offering to open it, so that a viewer finds it finished.
    g.Cierra();
    nucleo_.Grabando_AVI = false;
    Texto_Grabacion();
    if (plat::Message_Box(Idioma_3D.Texto(23), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) ==
        plat::IDYES)
      plat::Shell_Open(g.Fichero().Texto());
    return;
  }
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(46, nombre, DIALOGO_GUARDAR, Idioma_DorodEDE.Texto(134))) return;
  std::vector<DString> opciones;
  for (const char* t : kTamanyos_AVI) opciones.emplace_back(t);
  opciones.emplace_back(Idioma_3D.Texto(20));
  // Options 0 to 3 are the fixed sizes; 4, added last, keeps the panel's present size at 25 frames
  // per second.
  const int k = Pregunta_Radios(this, Idioma_DorodEDE.Texto(1), Idioma_3D.Texto(21), opciones, 0);
  if (k < 0) return;
  int ancho = PanelIzquierda->width(), alto = PanelIzquierda->height(), fps = 25;
  if (k < 4) {
    ancho = kDimensiones_AVI[k][0];
    alto = kDimensiones_AVI[k][1];
    fps = kDimensiones_AVI[k][2];
  }
  if (host_ || OnRedimensiona) {
    // The panel has to reach the size, but it is the window that gets resized, so the gap is
    // closed by measuring and correcting up to ten times. Growth above 10 pixels is halved,
    // shrinking is applied at once: from 500 to 720 wide the steps are 110, 55, 27, 14, 7 and 7.
    // If the window cannot reach the size, recording still opens with the chosen one.
    for (int paso = 0; paso < 10; ++paso) {
      int dx = ancho - PanelIzquierda->width(), dy = alto - PanelIzquierda->height();
      if (dx > 10) dx /= 2;
      if (dy > 10) dy /= 2;
      if (dx == 0 && dy == 0) break;
      if (OnRedimensiona)
        OnRedimensiona(this, dx, dy, true);
      else
        host_->resize(host_->width() + dx, host_->height() + dy);
      // The layout must run before the panel is measured again; user input is held back so that no
      // command starts halfway.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
  Instala_Compresor_AVI();
  DString error;
  QWidget* propietario = host_ ? host_.data() : static_cast<QWidget*>(this);
  if (g.Abre(propietario, nombre.Texto(), ancho, alto, fps, error)) {
    nucleo_.Grabando_AVI = true;
    nucleo_.Fps_Grabacion = fps;
  } else {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  }
  Texto_Grabacion();
}

void TFrame_3D::Graba_Fotograma_AVI() {
  TDibIG imagen;
  dc_.Lee_Pixels(imagen);
  DString error;
  if (Grabador_AVI().Graba_Frame(imagen, error)) return;
  nucleo_.Grabando_AVI = false;
  // A box cannot open inside paintGL.
  const std::string texto = error.Texto();
  // The text is copied because error is gone by the time this runs, and giving this frame as
  // context drops the call if the frame is destroyed first.
  QTimer::singleShot(0, this, [this, texto] {
    plat::Message_Box(texto, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    Actualiza_Botones();
  });
}

void TFrame_3D::Acaba_Grabacion() {
  Grabador_AVI().Cierra();
  nucleo_.Grabando_AVI = false;
  Texto_Grabacion();
  Actualiza_Botones();
}

void TFrame_3D::Texto_Grabacion() {
  texto_grabacion_.Vacia();
  if (nucleo_.Grabando_AVI) {
    texto_grabacion_.Anade_Texto(Idioma_3D.Texto(35));
    texto_grabacion_.Anade_Entero(Grabador_AVI().Num_Frames());
  } else {
    if (!ultimo_error_.Es_Vacia()) {
      texto_grabacion_.Anade_Texto(ultimo_error_.Texto());
      texto_grabacion_.Anade_Texto(" ");
    }
    texto_grabacion_.Anade_Entero(Num_Elementos_Modelo());
    texto_grabacion_.Anade_Texto(" ");
    texto_grabacion_.Anade_Texto(Idioma_Relieves.Texto(5));
  }
  if (OnTextoGrabacion) OnTextoGrabacion(this);
}

// ---------------------------------------------------------------------------
DString TFrame_3D::Texto_Medicion(uint32_t ms) {
  // The minimum of 1 ms keeps the division below from being by zero. With 800 ms the 50 repaints
  // give 16 ms each and 62.5 per second.
  if (ms < 1) ms = 1;
  const double por_frame = ms / 50.0;
  DString t = Formatea_Idioma(Idioma_3D.Texto(64), por_frame);
  t.Anade_Texto("\r\n");
  t.Anade(Formatea_Idioma(Idioma_3D.Texto(65), 1000.0 / por_frame));
  return t;
}

void TFrame_3D::MenuMedicionTiemposClick() {
  uint32_t ms = 0;
  {
    plat::Busy_Cursor_Guard reloj;
    const uint32_t t0 = Ticks_Captura();
    for (int i = 0; i < 50; ++i) Repintate();
    ms = Ticks_Captura() - t0;
  }
  plat::Message_Box(Texto_Medicion(ms).Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK);
}
