// The main window's language step (captions, the coordinate-system and datum
// submenus, the command sets read again and the key sets checked), and the
// zoom track bar and scale combo that follow the view's scale.
#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>

#include <filesystem>
#include <string>
#include <system_error>

#include "Charts.h"
#include "Cjtos_comandas.h"
#include "Comandas.h"
#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Proyeccion.h"
#include "Proyecciones.h"
#include "Teclas.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Vector_comandas.h"

namespace {

QString Texto(const char* t) { return QString::fromUtf8(t ? t : ""); }

// Neither the set's file nor its default exists.
bool Falta_Cjto(const TVectorComandas& cjto) {
  std::error_code ec;
  return !std::filesystem::exists(cjto.Fichero.Texto(), ec) &&
         !std::filesystem::exists(cjto.Nombre_Con_Extension("sxd").Texto(), ec);
}

}  // namespace

void TAForm_DorodEDE::Llena_Menu_Proyecciones(QMenu* menu) {
  if (!menu) return;
  menu->clear();
  for (int i = 0; i < Lista_Proyecciones.Num_Elems(); ++i) {
    if (!Lista_Proyecciones.Es_Predefinida(i)) continue;
    menu->addAction(Texto(Lista_Proyecciones.Nombre(i)))->setData(i);
  }
}

int TAForm_DorodEDE::Llena_Menu_Datums(QMenu* menu) {
  if (!menu) return 0;
  menu->clear();
  int n = 0;
  if (config)
    for (int i = 0; i < config->Recent_Datums.Num_Elems(); ++i) {
      if (!config->Recent_Datums.Existe(i) || config->Recent_Datums.Elem(i).Es_Vacia()) continue;
      menu->addAction(Texto(config->Recent_Datums.Elem(i).Texto()))->setData(i);
      ++n;
    }
  return n;
}

DString TAForm_DorodEDE::Traducir_Captions() {
  if (PopupBarraSeleccionar) PopupBarraSeleccionar->setTitle(Texto(Idioma_Opciones.Texto(26)));
  if (PopupBarraSistemaCoords) {
    PopupBarraSistemaCoords->setTitle(Texto(Idioma_Opciones.Texto(8)));
    Llena_Menu_Proyecciones(PopupBarraSistemaCoords);
  }
  if (PopupBarraDatums) {
    PopupBarraDatums->setTitle("Datum");
    PopupBarraDatums->menuAction()->setVisible(Llena_Menu_Datums(PopupBarraDatums) > 0);
  }
  MenuVerTracks->setText(Texto(Idioma_DorodEDE.Texto(75)));
  MenuVerWaypoints->setText(Texto(Idioma_DorodEDE.Texto(76)));
  MenuVerMapas->setText(Texto(Idioma_DorodEDE.Texto(77)));
  Actualiza_Checks_Centrar();
  PopupMapaIndiceAbrir->setText(Texto(Idioma_Menu.Texto(102)));
  PopupMapaIndiceDefinir->setText(Texto(Idioma_Menu.Texto(103)));

  // The sets again from their files (the context menus are built on demand).
  static constexpr int kOrden[] = {Cjto_Botones, Cjto_Botones2D, Cjto_Teclas, Cjto_Teclas3D, Cjto_MovingMap,
                                   Cjto_Botones3D, Cjto_Principal, Cjto_Izquierda, Cjto_MenuPPC, Cjto_BotonesPPC,
                                   Cjto_Botones2PPC, Cjto_Botones3PPC, Cjto_MenuPPC2, Cjto_TeclasPPC, Cjto_EditPol};
  DString errores;
  auto anota = [&errores](const DString& e) {
    if (e.Es_Vacia()) return;
    if (!errores.Es_Vacia()) errores.Anade_Texto("\n");
    errores.Anade(e);
  };
  for (int tipo : kOrden) {
    // A set read from its default keeps the missing file's text: not an error.
    DString e;
    if (Carga_Cjto_Comandas(tipo, e)) continue;
    // The pocket sets are optional: made only by those who edit them for a
    // pocket device, so their absence is the usual case, not a fault.
    if (Es_Cjto_Pocket(tipo) && Falta_Cjto(*Cjto_Comandas(tipo))) continue;
    anota(e);
  }
  DString e;
  if (Cjto_Comandas(Cjto_Teclas)->Comprueba_Teclas(e, Texto_Comanda)) {
    e.Vacia();
    Cjto_Comandas(Cjto_Teclas3D)->Comprueba_Teclas(e, Texto_Comanda);
  }
  anota(e);
  return errores;
}

// ---------------------------------------------------------------------------------------
// Zoom track bar and scale combo

// The mapping itself is the key layer's (Teclas.h); the bar takes it truncated.
int TAForm_DorodEDE::Posicion_Barra_Zoom(double s) { return int(::Posicion_Barra_Zoom(s)); }

double TAForm_DorodEDE::Escala_Barra_Zoom(int p) { return ::Escala_Barra_Zoom(p); }

QSlider* TAForm_DorodEDE::Crea_Barra_Zoom(QWidget* padre) {
  if (TrackBarZoom) {
    TrackBarZoom->setParent(padre);
    return TrackBarZoom;
  }
  TrackBarZoom = new QSlider(Qt::Horizontal, padre);
  TrackBarZoom->setObjectName("TrackBarZoom");
  TrackBarZoom->setRange(0, 100);
  TrackBarZoom->setValue(Posicion_Barra_Zoom(visor_->Contexto.Escala()));
  connect(TrackBarZoom, &QSlider::valueChanged, this, [this](int p) { TrackBarZoomChange(p); });
  connect(TrackBarZoom, &QObject::destroyed, this, [this] { TrackBarZoom = nullptr; });
  return TrackBarZoom;
}

void TAForm_DorodEDE::TrackBarZoomChange(int posicion) {
  IDC_Senderix& dc = visor_->Contexto;
  const TProyeccion* proy = dc.Get_Proyeccion();
  // Without a view there is no centre to keep.
  if (dc.Escala() < 1e-9 || !proy) return;
  const vector2D centro_mundo = dc.Centro_Mundo;
  TPuntoCoord centro;
  proy->XY_a_Grados(centro_mundo, centro, -1);
  dc.Zoom_Escala_Centro(centro, Escala_Barra_Zoom(posicion));
  // The projected centre stays exact however the pixels rounded.
  dc.Centro_Mundo = centro_mundo;
  visor_->Repinta(nullptr);
  if (frame_2d_) frame_2d_->setFocus();
}

void TAForm_DorodEDE::Cambio_Escala(double escala) {
  if (OnMuestraEscala) {
    TMapa* mapa = visor_->Charts.Num_Mapas() > 0 ? visor_->Charts.Mapa_Actual() : nullptr;
    DString nombre;
    if (mapa) mapa->Nombre(nombre);
    OnMuestraEscala(escala, visor_->Charts.Resolucion_Actual(), nombre.Texto());
  }
  if (!TrackBarZoom) return;
  // Moving the bar here must not zoom again.
  const QSignalBlocker bloqueo(TrackBarZoom);
  TrackBarZoom->setValue(Posicion_Barra_Zoom(visor_->Contexto.Escala()));
}

void TAForm_DorodEDE::Zoom_Escala_Combo(double escala) {
  IDC_Senderix& dc = visor_->Contexto;
  dc.Redibujado_Total = true;
  const double referencia = Factor_Referencia_Zoom > 0 ? Factor_Referencia_Zoom : 1.0;
  TPuntoCoord centro;
  double actual = 0;
  dc.Centro_y_Escala(centro, actual);
  dc.Zoom_Escala_Centro(centro, escala / referencia);
  visor_->Repinta(nullptr);
}
