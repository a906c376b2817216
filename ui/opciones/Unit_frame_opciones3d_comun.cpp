/*
 * Supplies the 3D option pages with their common base and small helpers, from the repaint request
 * to the regeneration level and the registration of the pages. Pages reach the 3D view only
 * indirectly, by a posted message or by a level left in the shared record.
 */
#include "Unit_frame_opciones3d_comun.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

#include "Plat_folders.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_opciones3d_fondo.h"
#include "Unit_frame_opciones3d_joystick.h"
#include "Unit_frame_opciones3d_luces.h"
#include "Unit_frame_opciones3d_montanyas.h"
#include "Unit_frame_opciones3d_movimientos.h"
#include "Unit_frame_opciones3d_simulador.h"
#include "Unit_frame_opciones3d_superposiciones.h"
#include "Unit_frame_opciones_animacion.h"

// The message number is written out again in the header, so pages need not include the frame's
// own. If the two ever differ the build stops here, instead of the repaints getting lost.
static_assert(MSG_REPINTAR_3D == TFrame_3D::WM_REPINTAR_3D);

TPagina3D::TPagina3D(QWidget* owner, const char* nombre, int ancho, int alto) : QWidget(owner) {
  setObjectName(nombre);
  // A plain child widget does not paint its Window colour unless this is set, so the white below
  // would not show.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  resize(ancho, alto);
}

void TPagina3D::Repinta(int codigo) {
  if (Frame_3D && Cargado) plat::Post_Message(Frame_3D, MSG_REPINTAR_3D, uint64_t(codigo), 0);
}

plat::Handle Handle_Frame_3D(TFrame_3D* frame) { return frame ? frame->Handle() : 0; }

// Only level 4 sticks: 4 followed by 3 stays 4, but 3 followed by 1 becomes 1.
void Pon_Nivel_Regeneracion(TRegeneracion3D* regeneracion, int nivel) {
  if (!regeneracion) return;
  if (regeneracion->Nivel == 4) return;
  regeneracion->Nivel = nivel;
}

int Nivel_Regeneracion(const TRegeneracion3D* regeneracion) { return regeneracion ? regeneracion->Nivel : 0; }

std::string Informacion_Regeneracion(const TRegeneracion3D* regeneracion) {
  return regeneracion ? std::string(regeneracion->Informacion.Texto()) : std::string();
}

bool Carga_Imagen_Interna(QLabel* etiqueta, const char* fichero) {
  const QString ruta = QString::fromStdString(plat::Program_Folder() + "/symbols/internal/" + fichero);
  QImage imagen(ruta);
  if (imagen.isNull()) {
    // Removes a picture set earlier, which would otherwise stay beside a false result.
    etiqueta->clear();
    return false;
  }
  etiqueta->setPixmap(QPixmap::fromImage(imagen));
  return true;
}

// A comma is not accepted: "3,5" gives ok false and 0.0. A typed "0" also returns 0.0, so the
// caller must look at ok.
double Lee_Numero(const QString& texto, bool& ok) {
  // Always a point: the C locale, whatever the system's.
  const double v = texto.trimmed().toDouble(&ok);
  return ok ? v : 0.0;
}


void Registra_Paginas_Opciones_3D() {
  TFrame_Opciones_Animacion::Registra();
  TFrame_Opciones3D_Montanyas::Registra();
  TFrame_Opciones3D_Mundial::Registra();
  TFrame_Opciones3D_Fondo::Registra();
  TFrame_Opciones3D_Superposiciones::Registra();
  TFrame_Opciones3D_Luces::Registra();
  TFrame_Opciones3D_Track::Registra();
  TFrame_Opciones3D_Simulador::Registra();
  TFrame_Opciones3D_GiroContinuo::Registra();
  TFrame_Opciones3D_Joystick::Registra();
  TFrame_Opciones3D_FullScreen::Registra();
  TFrame_Opciones3D_VarioSound::Registra();
  TFrame_Opciones3D_Movimientos::Registra();
}
