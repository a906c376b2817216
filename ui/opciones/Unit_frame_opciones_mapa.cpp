/*
 * Four options pages live here: maps with their caches, the coordinate grid, the 2D view and the
 * 3D view. The map page mostly waits for Aplica. The grid page stores its settings and repaints
 * the view on nearly each change, by way of Cambio. The 2D page borrows the grid page's Repinta
 * hook when its background colour changes, so replacing that hook affects both. Grid scales travel
 * as combo texts: one pair of functions writes them, another reads them back, and the item lists
 * must match the spelling of the first pair.
 */
#include "Unit_frame_opciones_mapa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Opciones_util.h"
#include "Plat_folders.h"
#include "Unit_form_textos.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_opciones_carpetas.h"
#include "Version_programa.h"
#include "Visor_ecw.h"

using opciones_util::Fondo_Blanco;
using opciones_util::U8;
using ui_textos::Q;

namespace {

// The whole number at the start of a typed text (0 without one).
int Entero_Edit(const QLineEdit* e) { return int(DString(U8(e->text()).c_str()).Entero()); }

// Read from the language table at each call. Carga builds the degree items with it and
// Texto_Grados the text to look up, so both have to use this one function for the search to match.
const char* Marca_Grado() { return Idioma_DorodEDE.Texto(97); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Maps

void TFrame_Opciones_Mapa::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Mapa",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Mapa(owner); });
}

TFrame_Opciones_Mapa::TFrame_Opciones_Mapa(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Mapa");
  Fondo_Blanco(this);
  resize(468, 306);
  auto* capa = new QVBoxLayout(this);
  // Every row within the dialog's page area.
  capa->setContentsMargins(8, 6, 8, 6);
  capa->setSpacing(2);
  // Makes a check box with its object name, by which findChild can locate it; the captions come
  // later in Carga.
  auto caja = [this](const char* nombre) {
    auto* c = new QCheckBox(this);
    c->setObjectName(nombre);
    return c;
  };
  CheckBoxRecuadrosMapas = caja("CheckBoxRecuadrosMapas");
  CheckBoxHalftone = caja("CheckBoxHalftone");
  CheckBoxBitmapBase = caja("CheckBoxBitmapBase");
  CheckBoxCacheECW = caja("CheckBoxCacheECW");
  capa->addWidget(CheckBoxRecuadrosMapas);
  capa->addWidget(CheckBoxHalftone);
  capa->addWidget(CheckBoxBitmapBase);
  // Hidden from the user, yet loaded by Carga and written by Aplica, so the setting passes through
  // the page unchanged.
  CheckBoxBitmapBase->hide();
  capa->addWidget(CheckBoxCacheECW);
  LabelSinECW = opciones_util::Nota(this, "LabelSinECW");
  LabelSinECW->setContentsMargins(20, 0, 0, 0);
  capa->addWidget(LabelSinECW);
  auto* numeros = new QGridLayout;
  LabelMaxMapas2D = new QLabel(this);
  EditMaxMapas2D = new QLineEdit(this);
  EditMaxMapas2D->setObjectName("EditMaxMapas2D");
  EditMaxMapas2D->setMaximumWidth(60);
  LabelMemoriaMaximaMapas = new QLabel(this);
  EditMemoriaMaximaMapas = new QLineEdit(this);
  EditMemoriaMaximaMapas->setObjectName("EditMemoriaMaximaMapas");
  EditMemoriaMaximaMapas->setMaximumWidth(60);
  LabelMb = new QLabel("Mb", this);
  LabelMemoriaAutomatica = opciones_util::Nota(this, "LabelMemoriaAutomatica");
  numeros->addWidget(LabelMaxMapas2D, 0, 0, Qt::AlignRight);
  numeros->addWidget(EditMaxMapas2D, 0, 1);
  numeros->addWidget(LabelMemoriaMaximaMapas, 1, 0, Qt::AlignRight);
  numeros->addWidget(EditMemoriaMaximaMapas, 1, 1);
  numeros->addWidget(LabelMb, 1, 2);
  // Under the edit, wrapped: the page keeps its width.
  numeros->addWidget(LabelMemoriaAutomatica, 2, 1, 1, 3);
  numeros->setColumnStretch(3, 1);
  capa->addLayout(numeros);
  PanelMapasRemots = new QWidget(this);
  PanelMapasRemots->setObjectName("PanelMapasRemots");
  auto* remotos = new QGridLayout(PanelMapasRemots);
  remotos->setContentsMargins(0, 4, 0, 0);
  remotos->setVerticalSpacing(2);
  MapasRemots = new QLabel(PanelMapasRemots);
  CheckBoxCachear = new QCheckBox(PanelMapasRemots);
  CheckBoxCachear->setObjectName("CheckBoxCachear");
  LabelPathCacheWebMaps = new QLabel(PanelMapasRemots);
  LabeledEditPathCacheWebMaps = new QLineEdit(PanelMapasRemots);
  LabeledEditPathCacheWebMaps->setObjectName("LabeledEditPathCacheWebMaps");
  BotExplorarCache = new QPushButton("...", PanelMapasRemots);
  BotExplorarCache->setObjectName("BotExplorarCache");
  BotExplorarCache->setFixedWidth(25);
  LabelSizeCacheWebMaps = new QLabel(PanelMapasRemots);
  LabeledEditSizeCacheWebMaps = new QLineEdit(PanelMapasRemots);
  LabeledEditSizeCacheWebMaps->setObjectName("LabeledEditSizeCacheWebMaps");
  LabeledEditSizeCacheWebMaps->setMaximumWidth(60);
  remotos->addWidget(MapasRemots, 0, 0, 1, 3);
  remotos->addWidget(CheckBoxCachear, 1, 0, 1, 3);
  remotos->addWidget(LabelPathCacheWebMaps, 2, 0);
  remotos->addWidget(LabeledEditPathCacheWebMaps, 2, 1);
  remotos->addWidget(BotExplorarCache, 2, 2);
  remotos->addWidget(LabelSizeCacheWebMaps, 3, 0);
  remotos->addWidget(LabeledEditSizeCacheWebMaps, 3, 1, Qt::AlignLeft);
  capa->addWidget(PanelMapasRemots);
  capa->addStretch(1);
  // The one box on this page with an immediate effect, because it decides whether the cache fields
  // below can be edited.
  connect(CheckBoxCachear, &QCheckBox::clicked, this, [this] { CheckBoxCachearClick(); });
  connect(BotExplorarCache, &QPushButton::clicked, this, [this] { BotExplorarCacheClick(); });
}

void TFrame_Opciones_Mapa::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Opciones.Texto(17)); }

void TFrame_Opciones_Mapa::Ayuda() { Muestra_Ayuda_Contexto(0, 211); }

// Looks at config and not at the box, so a caller has to store the new state first. With a null
// config both edits are disabled. The browse button is left as it is.
void TFrame_Opciones_Mapa::Habilita_Cache() {
  const bool on = config && config->use_cache_webmaps.Valor();
  LabeledEditPathCacheWebMaps->setEnabled(on);
  LabeledEditSizeCacheWebMaps->setEnabled(on);
}

void TFrame_Opciones_Mapa::Carga() {
  if (!config) return;
  // Calibration points are never drawn once the options were opened.
  config->Pintar_Calibracion.Set_Valor(false);
  CheckBoxRecuadrosMapas->setText(Q(Idioma_Opciones.Texto(36)));
  CheckBoxHalftone->setText(Q(Idioma_Opciones.Texto(60)));
  CheckBoxBitmapBase->setText(Q(Idioma_Opciones.Texto(61)));
  CheckBoxCacheECW->setText(Q(Idioma_Opciones.Texto(117)));
  LabelMaxMapas2D->setText(Q(Idioma_Opciones.Texto(56)));
  LabelMemoriaMaximaMapas->setText(Q(Idioma_Opciones.Texto(71)));
  CheckBoxRecuadrosMapas->setChecked(config->Pintar_RecuadrosMapas.Valor());
  CheckBoxHalftone->setChecked(config->Pintar_mapas_halftone.Valor());
  CheckBoxBitmapBase->setChecked(config->Pintar_en_BitmapBase.Valor());
  // Nothing is cached where nothing is read: the box shows it off.
  const bool ecw = Hay_Decodificador_ECW();
  // Without a decoder the box is shown unticked whatever config says. Aplica must then not save
  // it, or merely opening and accepting the options would erase the user's choice.
  CheckBoxCacheECW->setChecked(ecw && config->Cache_ECW.Valor());
  opciones_util::Sin_Soporte(CheckBoxCacheECW, LabelSinECW, ecw, Q(Idioma_Opciones.Texto(153)));
  LabelMemoriaAutomatica->setText(Q(Idioma_Opciones.Texto(154)));
  EditMaxMapas2D->setText(QString::number(config->Num_Max_Mapas.Valor()));
  EditMemoriaMaximaMapas->setText(QString::number(config->Maximum_MegaRAM_for_Maps.Valor()));
  // Also matters to Aplica, which saves the web map settings just while this panel is not hidden.
  PanelMapasRemots->show();
  MapasRemots->setText(Q(Idioma_Mapas.Texto(186)));
  CheckBoxCachear->setText(Q(Idioma_Mapas.Texto(191)));
  LabelPathCacheWebMaps->setText(Q(Idioma_Mapas.Texto(192)));
  LabelSizeCacheWebMaps->setText(Q(Idioma_Mapas.Texto(193)));
  CheckBoxCachear->setChecked(config->use_cache_webmaps.Valor());
  LabeledEditPathCacheWebMaps->setText(Q(config->CacheWebMaps.Copia().Texto()));
  LabeledEditSizeCacheWebMaps->setText(QString::number(config->MaxCacheWebMaps.Valor()));
  // Comes after the values are in place and sets the two edits by the stored switch.
  Habilita_Cache();
}

// Reads the number edits with Entero_Edit, so an empty field is stored as 0.
void TFrame_Opciones_Mapa::Aplica() {
  if (!config) return;
  config->Pintar_Calibracion.Set_Valor(false);
  config->Pintar_RecuadrosMapas.Set_Valor(CheckBoxRecuadrosMapas->isChecked());
  config->Pintar_mapas_halftone.Set_Valor(CheckBoxHalftone->isChecked());
  config->Pintar_en_BitmapBase.Set_Valor(CheckBoxBitmapBase->isChecked());
  // Without a decoder the box is greyed and the setting kept for a program that has one.
  if (CheckBoxCacheECW->isEnabled()) config->Cache_ECW.Set_Valor(CheckBoxCacheECW->isChecked());
  config->Num_Max_Mapas.Set_Valor(Entero_Edit(EditMaxMapas2D));
  // A negative budget would read as unlimited to the map caches.
  config->Maximum_MegaRAM_for_Maps.Set_Valor(std::max(0, Entero_Edit(EditMemoriaMaximaMapas)));
  // isHidden asks whether the panel itself was hidden. isVisible would be false whenever another
  // page is in front, and these settings would then not be saved.
  if (!PanelMapasRemots->isHidden()) {
    config->use_cache_webmaps.Set_Valor(CheckBoxCachear->isChecked());
    config->CacheWebMaps.Set_Valor(U8(LabeledEditPathCacheWebMaps->text()).c_str());
    config->MaxCacheWebMaps.Set_Valor(Entero_Edit(LabeledEditSizeCacheWebMaps));
  }
}

void TFrame_Opciones_Mapa::CheckBoxCachearClick() {
  if (!config) return;
  // Stored before Habilita_Cache is called, since that method reads the value from config.
  config->use_cache_webmaps.Set_Valor(CheckBoxCachear->isChecked());
  Habilita_Cache();
}

void TFrame_Opciones_Mapa::BotExplorarCacheClick() {
  DString carpeta(U8(LabeledEditPathCacheWebMaps->text()).c_str());
  // Dialog and edit share one string: it goes in with the current folder and comes back with the
  // chosen one. If the dialog is refused the edit keeps its text, and config is not written until
  // Aplica.
  if (Pide_Carpeta_Opciones && Pide_Carpeta_Opciones(this, Idioma_Mapas.Texto(192), carpeta))
    LabeledEditPathCacheWebMaps->setText(Q(carpeta.Texto()));
}

// ---------------------------------------------------------------------------------------
// Grid

std::function<void(TDatos_DorodEDEwin*)> TFrame_Opciones_Cuadricula::Repinta = [](TDatos_DorodEDEwin* visor) {
  // The page can be built without a view, and a change then only reaches config.
  if (visor) visor->Repinta(nullptr);
};

void TFrame_Opciones_Cuadricula::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Cuadricula", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones_Cuadricula(owner, a.Visor);
  });
}

// Turns a scale in kilometres into the text of its combo item: 25 gives "25 Km" and 0.5 gives "500
// m". A scale of 0 gives "0 m", which is no item, so Carga falls back to the first one.
DString TFrame_Opciones_Cuadricula::Texto_Proyeccion(double s) {
  DString t;
  // Slightly under 1, so a kilometre that is a hair short through rounding is still handled on the
  // kilometre side.
  if (s > 0.99)
    t.Formatea("%ld Km", long(std::trunc(s)));
  else
    t.Formatea("%ld m", long(std::trunc(s * 1000)));
  return t;
}

// Turns a scale in degrees into its item text, whole degrees with the degree mark and fractions in
// minutes. For 0.25 the distance to a whole number is 0.25, so it goes to minutes: 15 less a half
// is 14.5, raised to 15, giving "15'".
DString TFrame_Opciones_Cuadricula::Texto_Grados(double g) {
  DString t;
  // The tolerance must stay below one minute, which is about 0.0167 of a degree; a larger one
  // would take 1' for a whole 0 degrees.
  if (std::fabs(g - std::round(g)) <= 0.01) {
    t.Formatea("%ld%s", long(std::trunc(g)), Marca_Grado());
  } else {
    // To the nearest minute, a half going down.
    const long minutos = long(std::ceil(g * 60 - 0.5));
    // The listed minutes run from 1 to 30, so for them the remainder changes nothing.
    t.Formatea("%ld'", minutos % 60);
  }
  return t;
}

// The way back from Texto_Proyeccion, in kilometres: "25 Km" gives 25 and "500 m" gives 0.5. The
// search for "Km" minds upper and lower case, so the items must be spelled that way. A text
// without a leading number gives 0, which Aplica takes as no grid.
double TFrame_Opciones_Cuadricula::Escala_Proyeccion(const char* texto) {
  const double n = double(DString(texto).Entero());
  return std::strstr(texto, "Km") ? n : n * 0.001;
}

// The way back from Texto_Grados, in degrees: "15'" gives 15 / 60 = 0.25, while 15 with the degree
// mark gives 15.
double TFrame_Opciones_Cuadricula::Escala_Grados(const char* texto) {
  const double n = double(DString(texto).Entero());
  // The test of the first character keeps texto + 1 from stepping past the end of an empty text.
  const bool minutos = texto[0] && std::strchr(texto + 1, '\'');
  return minutos ? n * (1.0 / 60) : n;
}

TFrame_Opciones_Cuadricula::TFrame_Opciones_Cuadricula(QWidget* owner, TDatos_DorodEDEwin* visor)
    : QWidget(owner), visor_(visor) {
  setObjectName("Frame_Opciones_Cuadricula");
  Fondo_Blanco(this);
  resize(548, 291);
  auto* capa = new QGridLayout(this);
  LabelRejillaUTM = new QLabel(this);
  ComboBoxRejilla_UTM = new QComboBox(this);
  ComboBoxRejilla_UTM->setObjectName("ComboBoxRejilla_UTM");
  Frame_Boton_Color_Grad_UTM = new TFrame_Boton_Color(this);
  Frame_Boton_Color_Grad_UTM->setObjectName("Frame_Boton_Color_Grad_UTM");
  Frame_Boton_Color_Grad_UTM->setFixedSize(44, 30);
  CheckLabelsCuadProy = new QCheckBox(this);
  CheckLabelsCuadProy->setObjectName("CheckLabelsCuadProy");
  LabelRejillaGrados = new QLabel(this);
  ComboBoxRejilla_Grados = new QComboBox(this);
  ComboBoxRejilla_Grados->setObjectName("ComboBoxRejilla_Grados");
  Frame_Boton_Color_Grad_Grados = new TFrame_Boton_Color(this);
  Frame_Boton_Color_Grad_Grados->setObjectName("Frame_Boton_Color_Grad_Grados");
  Frame_Boton_Color_Grad_Grados->setFixedSize(44, 30);
  CheckBoxLabelsCuadGrados = new QCheckBox(this);
  CheckBoxLabelsCuadGrados->setObjectName("CheckBoxLabelsCuadGrados");
  CheckBoxUsarDatumMapaPrimario = new QCheckBox(this);
  CheckBoxUsarDatumMapaPrimario->setObjectName("CheckBoxUsarDatumMapaPrimario");
  capa->addWidget(LabelRejillaUTM, 0, 0, Qt::AlignRight);
  capa->addWidget(ComboBoxRejilla_UTM, 0, 1);
  capa->addWidget(Frame_Boton_Color_Grad_UTM, 0, 2);
  capa->addWidget(CheckLabelsCuadProy, 0, 3);
  capa->addWidget(LabelRejillaGrados, 1, 0, Qt::AlignRight);
  capa->addWidget(ComboBoxRejilla_Grados, 1, 1);
  capa->addWidget(Frame_Boton_Color_Grad_Grados, 1, 2);
  capa->addWidget(CheckBoxLabelsCuadGrados, 1, 3);
  capa->addWidget(CheckBoxUsarDatumMapaPrimario, 2, 0, 1, 4);
  capa->setRowStretch(3, 1);
  capa->setColumnStretch(4, 1);
  // These four controls store and repaint at once. CheckBoxUsarDatumMapaPrimario is not connected,
  // so its state is saved with the next Aplica, whatever causes it. The colour buttons are
  // connected in Aplica itself.
  connect(ComboBoxRejilla_UTM, &QComboBox::activated, this, [this](int) { Cambio(); });
  connect(ComboBoxRejilla_Grados, &QComboBox::activated, this, [this](int) { Cambio(); });
  connect(CheckLabelsCuadProy, &QCheckBox::clicked, this, [this] { Cambio(); });
  connect(CheckBoxLabelsCuadGrados, &QCheckBox::clicked, this, [this] { Cambio(); });
}

void TFrame_Opciones_Cuadricula::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Opciones.Texto(126)); }

void TFrame_Opciones_Cuadricula::Carga() {
  if (!config) return;
  // While this is set Aplica returns at once, so a change reported during the filling cannot store
  // half-filled controls over good settings.
  cargando_ = true;
  ComboBoxRejilla_UTM->clear();
  ComboBoxRejilla_UTM->addItem(Q(Idioma_Opciones.Texto(20)));
  // Each text has to be exactly what Texto_Proyeccion writes for that scale, or the stored scale
  // is not found: one kilometre must read "1 Km" and not "1000 m".
  for (const char* t : {"50 Km", "25 Km", "10 Km", "5 Km", "2 Km", "1 Km", "500 m", "200 m", "100 m", "50 m", "20 m",
                        "10 m", "5 m", "2 m", "1 m"})
    ComboBoxRejilla_UTM->addItem(t);
  // findText gives -1 for a scale that has no item, such as 3, which is written "3 Km". The max
  // turns that into 0, the first item, which stands for no grid.
  ComboBoxRejilla_UTM->setCurrentIndex(
      std::max(0, ComboBoxRejilla_UTM->findText(Q(Texto_Proyeccion(config->Escala_Rejilla_UTM.Valor()).Texto()))));
  ComboBoxRejilla_Grados->clear();
  ComboBoxRejilla_Grados->addItem(Q(Idioma_Opciones.Texto(20)));
  // The bare numbers get the degree mark of the current language, the same one Texto_Grados
  // appends.
  for (const char* t : {"30", "20", "15", "12", "10", "9", "6", "5", "3", "2", "1"})
    ComboBoxRejilla_Grados->addItem(Q(t) + Q(Marca_Grado()));
  for (const char* t : {"30'", "15'", "10'", "6'", "5'", "2'", "1'"}) ComboBoxRejilla_Grados->addItem(t);
  // Same fallback as above: a stored 0 becomes "0" with the degree mark, which is not in the list,
  // and so selects the first item.
  ComboBoxRejilla_Grados->setCurrentIndex(
      std::max(0, ComboBoxRejilla_Grados->findText(Q(Texto_Grados(config->Escala_Rejilla_Grados.Valor()).Texto()))));
  Frame_Boton_Color_Grad_UTM->Inicializa(uint32_t(config->Color_Malla_UTM.Valor()), false, nullptr, false);
  Frame_Boton_Color_Grad_Grados->Inicializa(uint32_t(config->Color_Malla_Grados.Valor()), false, nullptr, false);
  LabelRejillaUTM->setText(Q(Idioma_Opciones.Texto(18)));
  LabelRejillaGrados->setText(Q(Idioma_Opciones.Texto(59)));
  CheckLabelsCuadProy->setText(Q(Idioma_Opciones.Texto(100)));
  CheckBoxLabelsCuadGrados->setText(Q(Idioma_Opciones.Texto(100)));
  CheckBoxUsarDatumMapaPrimario->setText(Q(Idioma_Opciones.Texto(149)));
  CheckLabelsCuadProy->setChecked(config->Pinta_Labels_Rejilla_Proy.Valor());
  CheckBoxLabelsCuadGrados->setChecked(config->Pinta_Labels_Rejilla_Grad.Valor());
  CheckBoxUsarDatumMapaPrimario->setChecked(config->Grid_with_Primary_Map_Datum.Valor());
  cargando_ = false;
}

// Takes the scales from the visible combo texts and not from the indexes, so items can be added
// without a second table. It writes the whole page each time, including the parts the user did not
// touch.
void TFrame_Opciones_Cuadricula::Aplica() {
  if (cargando_ || !config) return;
  const double km = Escala_Proyeccion(U8(ComboBoxRejilla_UTM->currentText()).c_str());
  config->Escala_Rejilla_UTM.Set_Valor(km);
  // Derived from the scale, so the switch and the scale agree: the first item gives 0 and turns
  // this grid off, "10 Km" gives 10 and turns it on.
  config->Pinta_Rejilla_UTM.Set_Valor(km != 0);
  const double grados = Escala_Grados(U8(ComboBoxRejilla_Grados->currentText()).c_str());
  config->Escala_Rejilla_Grados.Set_Valor(grados);
  config->Pinta_Rejilla_Grados.Set_Valor(grados != 0);
  // From the first apply on, a colour chosen repaints at once.
  Frame_Boton_Color_Grad_UTM->OnCambio = [this](TFrame_Boton_Color*) { Cambio(); };
  // Assigning the handlers again on later calls does no harm, as each replaces an equal one.
  Frame_Boton_Color_Grad_Grados->OnCambio = [this](TFrame_Boton_Color*) { Cambio(); };
  config->Color_Malla_UTM.Set_Valor(int(Frame_Boton_Color_Grad_UTM->Color()));
  config->Color_Malla_Grados.Set_Valor(int(Frame_Boton_Color_Grad_Grados->Color()));
  config->Pinta_Labels_Rejilla_Grad.Set_Valor(CheckBoxLabelsCuadGrados->isChecked());
  config->Pinta_Labels_Rejilla_Proy.Set_Valor(CheckLabelsCuadProy->isChecked());
  config->Grid_with_Primary_Map_Datum.Set_Valor(CheckBoxUsarDatumMapaPrimario->isChecked());
}

// Stores first and repaints second; in the opposite order the view would be drawn with the
// previous settings.
void TFrame_Opciones_Cuadricula::Cambio() {
  Aplica();
  if (Repinta) Repinta(visor_);
}

// ---------------------------------------------------------------------------------------
// 2D view

std::function<void()> TFrame_Opciones_Vista_2D::Avisa_Ventana;

void TFrame_Opciones_Vista_2D::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Vista_2D", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones_Vista_2D(owner, a.Visor);
  });
}

TFrame_Opciones_Vista_2D::TFrame_Opciones_Vista_2D(QWidget* owner, TDatos_DorodEDEwin* visor)
    : QWidget(owner), visor_(visor) {
  setObjectName("Frame_Opciones_Vista_2D");
  Fondo_Blanco(this);
  auto* capa = new QGridLayout(this);
  // Takes the two pointers by reference because it fills in the members themselves; passed by
  // value, the members would stay unset. The fixed picture size keeps the rows in line even when a
  // picture is not found.
  auto fila = [&](QLabel*& imagen, QCheckBox*& caja, const char* nombre, int r) {
    imagen = new QLabel(this);
    imagen->setFixedSize(64, 48);
    caja = new QCheckBox(this);
    caja->setObjectName(nombre);
    capa->addWidget(imagen, r, 0);
    capa->addWidget(caja, r, 1);
  };
  fila(ImageScrolls, CheckBoxScrolls, "CheckBoxScrolls", 0);
  fila(ImageArrows, CheckBoxFlechasPanBordeMouse, "CheckBoxFlechasPanBordeMouse", 1);
  fila(ImageHint, CheckBoxIdentificacion, "CheckBoxIdentificacion", 2);
  Frame_Boton_Color_Fondo = new TFrame_Boton_Color(this);
  Frame_Boton_Color_Fondo->setObjectName("Frame_Boton_Color_Fondo");
  // Its label and button, as the form places them.
  Frame_Boton_Color_Fondo->setFixedSize(260, 30);
  capa->addWidget(Frame_Boton_Color_Fondo, 3, 0, 1, 2, Qt::AlignLeft);
  capa->setRowStretch(4, 1);
  capa->setColumnStretch(1, 1);
  // The scroll bars are the one box here with an immediate effect; the other two wait for Aplica.
  connect(CheckBoxScrolls, &QCheckBox::clicked, this, [this] { CheckBoxScrollsClick(); });
}

void TFrame_Opciones_Vista_2D::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Opciones.Texto(134)); }

void TFrame_Opciones_Vista_2D::Carga() {
  if (!config) return;
  CheckBoxScrolls->setText(Q(Idioma_Opciones.Texto(128)));
  CheckBoxFlechasPanBordeMouse->setText(Q(Idioma_Opciones.Texto(129)));
  DString hints(Idioma_Menu.Texto(120));
  // The text is borrowed from a menu. In a check box caption an ampersand would underline a letter
  // and define a shortcut key, so it is taken out first.
  hints.Quita_Ampersand();
  CheckBoxIdentificacion->setText(Q(hints.Texto()));
  CheckBoxScrolls->setChecked(config->View_Scrolls.Valor());
  CheckBoxFlechasPanBordeMouse->setChecked(config->Use_Cursor_Arrows.Valor());
  CheckBoxIdentificacion->setChecked(config->Ver_Hints_Mapa.Valor());
  Frame_Boton_Color_Fondo->Inicializa(uint32_t(config->Color_Fondo_Mapa.Valor()), false, Idioma_Balizas.Texto(17),
                                      false);
  Frame_Boton_Color_Fondo->OnCambio = [this](TFrame_Boton_Color*) { Color_Cambiado(); };
  // The explanatory pictures; the first missing one ends the loading.
  const std::string carpeta = plat::Program_Folder() + "/symbols/internal/";
  // The order counts, because loading stops at the first failure: if arrowscrolls.bmp cannot be
  // read, the hint picture is not tried either, while the scroll one stays.
  const std::pair<QLabel*, const char*> imagenes[] = {
      {ImageScrolls, "scrolls.bmp"}, {ImageArrows, "arrowscrolls.bmp"}, {ImageHint, "hint2D.bmp"}};
  for (const auto& [etiqueta, fichero] : imagenes) {
    QPixmap imagen;
    if (!imagen.load(QString::fromStdString(carpeta + fichero))) break;
    etiqueta->setPixmap(imagen);
  }
  // Set last, and not at all when config is null. It tells CheckBoxScrollsClick that the boxes
  // hold real settings.
  cargado_ = true;
}

// Leaves out the background colour, which Color_Cambiado has already written when it was picked.
void TFrame_Opciones_Vista_2D::Aplica() {
  if (!config) return;
  config->Ver_Hints_Mapa.Set_Valor(CheckBoxIdentificacion->isChecked());
  config->View_Scrolls.Set_Valor(CheckBoxScrolls->isChecked());
  config->Use_Cursor_Arrows.Set_Valor(CheckBoxFlechasPanBordeMouse->isChecked());
}

void TFrame_Opciones_Vista_2D::CheckBoxScrollsClick() {
  // Before the loading the other boxes are still blank, and Aplica would write those blanks to
  // config.
  if (!cargado_) return;
  Aplica();
  // Called after the settings are stored, so a listener that reads config sees the new values. The
  // hook starts out empty, and then config alone changes.
  if (Avisa_Ventana) Avisa_Ventana();
}

void TFrame_Opciones_Vista_2D::Color_Cambiado() {
  if (!config) return;
  config->Color_Fondo_Mapa.Set_Valor(int(Frame_Boton_Color_Fondo->Color()));
  // Goes through the grid page's hook with this page's own view, once the colour is in config for
  // the repaint to use.
  if (TFrame_Opciones_Cuadricula::Repinta) TFrame_Opciones_Cuadricula::Repinta(visor_);
}

// ---------------------------------------------------------------------------------------
// 3D view

void TFrame_Opciones_Vista_3D::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Vista_3D",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Vista_3D(owner); });
}

// Adds no controls, just the white background and a size.
TFrame_Opciones_Vista_3D::TFrame_Opciones_Vista_3D(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Vista_3D");
  Fondo_Blanco(this);
  resize(320, 240);
}

// A fixed text, where the titles of the other pages in this group come from the language table.
void TFrame_Opciones_Vista_3D::Titulo(DString& titulo) { titulo.Asigna_Texto("3D"); }
