/*
 * Builds and runs the video settings page around one TVideoVetra, whose grabber supplies the
 * device, codec and input lists. Carga fills the controls from config and opens the stored camera.
 * The inputs list cannot be read while the device is busy, so a flag leaves that job to
 * Timer1Timer, and a second flag does the same for a postponed preview. User changes go into
 * config at once through the change handlers or through Reenumera, and Aplica writes most of the
 * values again. The cargando_ flag keeps handlers from writing during a load.
 */
#include "Unit_frame_opciones_video.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "Campos.h"
#include "Config_gps.h"
#include "Dstring.h"
#include "Idioma_gps.h"
#include "Opciones_util.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_form_textos.h"
#include "Unit_frame_video.h"
#include "Video_grabber.h"
#include "Video_vetra.h"

using ui_textos::Q;

namespace {

// The position in this table is the item index in ModoCompresCombo, so the order must match the
// texts 9, 10 and 11 added in Carga. Habilita_Compresion also relies on "nocompress" being index
// 2.
const char* const kModos[] = {"onthefly", "aftercapture", "nocompress"};

// A device or codec list of the video component: one entry a line, empty
// entries dropped.
QStringList Entradas(const std::string& lista) {
  QStringList r;
  // Either character separates, so "A\r\nB\n" gives an empty piece between \r and \n and another
  // at the end; both are skipped and the result is A and B.
  for (const QString& s : QString::fromStdString(lista).split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts))
    r.append(s);
  return r;
}

// Fills a combo with the entries and selects the stored index, or with the
// single fallback item selected when there are none.
void Rellena(QComboBox* combo, const std::string& lista, int indice, const char* sin_entradas) {
  const QSignalBlocker b(combo);
  combo->clear();
  const QStringList e = Entradas(lista);
  if (e.isEmpty()) {
    combo->addItem(Q(sin_entradas));
    combo->setCurrentIndex(0);
    return;
  }
  combo->addItems(e);
  // A stored index outside the list selects nothing: 3 with two entries gives -1. Aplica skips a
  // combo at -1, so the stored choice survives while its device is missing.
  combo->setCurrentIndex(indice >= 0 && indice < e.size() ? indice : -1);
}

// The whole number of an edit's text (0 when it is none).
int Entero(const QLineEdit* e) {
  // Spaces around the number are accepted, while "12.5", an empty text or a number too large for
  // int all give 0. Edit3Change and Aplica turn that 0 into the default frame rate.
  bool ok = false;
  const int v = e->text().trimmed().toInt(&ok);
  return ok ? v : 0;
}

QComboBox* Combo(QWidget* padre, const char* nombre) {
  auto* c = new QComboBox(padre);
  c->setObjectName(nombre);
  c->setEditable(false);
  c->setMinimumWidth(140);
  return c;
}

}  // namespace

void TFrame_Opciones_Video::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Video",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Video(owner); });
}

// An index outside 0 to 2, such as the -1 of a combo with nothing selected, gives null. Callers
// use that null as the sign to leave the stored mode alone.
const char* TFrame_Opciones_Video::Texto_Modo(int indice) {
  return indice >= 0 && indice < 3 ? kModos[indice] : nullptr;
}

// The comparison is exact, including case, so "OnTheFly" gives -1 while "aftercapture" gives 1.
// The null test must come first because std::string cannot be built from a null pointer.
int TFrame_Opciones_Video::Indice_Modo(const char* texto) {
  if (!texto) return -1;
  for (int i = 0; i < 3; ++i)
    if (std::string(texto) == kModos[i]) return i;
  return -1;
}

// Creates the controls, the preview surface and the video object, then connects the handlers. Most
// labels stay empty here, since their texts are read in Carga. The handlers use video_ without a
// null test, so it has to exist before the first signal or timer tick.
TFrame_Opciones_Video::TFrame_Opciones_Video(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Video");
  opciones_util::Fondo_Blanco(this);
  resize(575, 339);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(4, 4, 4, 4);
  capa->setSpacing(4);

  Panel5 = opciones_util::Panel_Blanco(this);
  Panel5->setObjectName("Panel5");
  auto* h5 = new QHBoxLayout(Panel5);
  h5->setContentsMargins(6, 4, 6, 4);
  Label7 = opciones_util::Etiqueta_Negrita(Panel5);
  Label7->setObjectName("Label7");
  h5->addWidget(Label7);
  capa->addWidget(Panel5);

  Panel8 = opciones_util::Panel_Blanco(this);
  Panel8->setObjectName("Panel8");
  auto* g8 = new QGridLayout(Panel8);
  g8->setContentsMargins(6, 4, 6, 4);
  g8->setVerticalSpacing(3);
  Label8 = new QLabel(Panel8);
  CapturaVideoCombo = Combo(Panel8, "CapturaVideoCombo");
  Label10 = new QLabel(Panel8);
  Label10->setObjectName("Label10");
  VideoInputsCombo = Combo(Panel8, "VideoInputsCombo");
  Label9 = new QLabel(Panel8);
  CapturaAudioCombo = Combo(Panel8, "CapturaAudioCombo");
  Label6 = new QLabel(Panel8);
  Label6->setObjectName("Label6");
  CodecVideoCombo = Combo(Panel8, "CodecVideoCombo");
  Label2 = new QLabel(Panel8);
  Label2->setObjectName("Label2");
  CodecAudioCombo = Combo(Panel8, "CodecAudioCombo");
  Button1 = new QPushButton(Panel8);
  Button1->setObjectName("Button1");
  Label4 = new QLabel("Window Size", Panel8);
  Edit2 = new QLineEdit(Panel8);
  Edit2->setObjectName("Edit2");
  // Not offered: no compressor here uses key frames.
  Label4->hide();
  Edit2->hide();
  int fila = 0;
  // Each pair takes one row, 0 to 4, and fila ends at 5. Button1 then goes to row fila - 1 = 4,
  // beside the audio codec.
  for (auto [etiqueta, control] : {std::pair<QLabel*, QWidget*>{Label8, CapturaVideoCombo}, {Label10, VideoInputsCombo},
                                   {Label9, CapturaAudioCombo}, {Label6, CodecVideoCombo}, {Label2, CodecAudioCombo}}) {
    g8->addWidget(etiqueta, fila, 0, Qt::AlignRight);
    g8->addWidget(control, fila, 1);
    ++fila;
  }
  g8->addWidget(Button1, fila - 1, 2);
  g8->setColumnStretch(1, 1);
  capa->addWidget(Panel8);

  Panel1 = opciones_util::Panel_Blanco(this);
  Panel1->setObjectName("Panel1");
  auto* g1 = new QGridLayout(Panel1);
  g1->setContentsMargins(6, 4, 6, 4);
  g1->setVerticalSpacing(3);
  Label1 = new QLabel(Panel1);
  ModoCompresCombo = Combo(Panel1, "ModoCompresCombo");
  Label3 = new QLabel(Panel1);
  Label3->setObjectName("Label3");
  CalidadCombo = Combo(Panel1, "CalidadCombo");
  CalidadCombo->setMinimumWidth(80);
  Label5 = new QLabel(Panel1);
  Edit3 = new QLineEdit(Panel1);
  Edit3->setObjectName("Edit3");
  Edit3->setFixedWidth(60);
  PanelVideoGrabber = new QWidget(Panel1);
  PanelVideoGrabber->setObjectName("PanelVideoGrabber");
  PanelVideoGrabber->setFixedSize(128, 96);
  PanelVideoGrabber->setStyleSheet("#PanelVideoGrabber { border: 1px solid gray; background: black; }");
  PanelVideoGrabber->setAttribute(Qt::WA_StyledBackground);
  CheckBox1 = new QCheckBox("Previsualizar", Panel1);
  CheckBox1->setObjectName("CheckBox1");
  g1->addWidget(Label1, 0, 0, Qt::AlignRight);
  g1->addWidget(ModoCompresCombo, 0, 1);
  g1->addWidget(Label3, 1, 0, Qt::AlignRight);
  g1->addWidget(CalidadCombo, 1, 1, Qt::AlignLeft);
  g1->addWidget(Label5, 2, 0, Qt::AlignRight);
  g1->addWidget(Edit3, 2, 1, Qt::AlignLeft);
  g1->addWidget(CheckBox1, 3, 1, Qt::AlignLeft);
  g1->addWidget(PanelVideoGrabber, 0, 2, 4, 1, Qt::AlignRight | Qt::AlignTop);
  g1->setColumnStretch(1, 1);
  capa->addWidget(Panel1);
  capa->addStretch(1);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // Ten ticks a second poll for the device to become free; a tick with nothing pending does almost
  // no work.
  Timer1->setInterval(100);

  // The surface is a child of the panel, so Qt deletes it with the page's widgets, while video_ is
  // owned by the page and only borrows the surface.
  superficie_ = new TFrame_Video(PanelVideoGrabber);
  video_ = std::make_unique<TVideoVetra>(this, superficie_, nullptr);

  // Combo changes are the user's choices (activated), never the fills.
  connect(ModoCompresCombo, &QComboBox::activated, this, [this] { ModoCompresComboChange(); });
  connect(CalidadCombo, &QComboBox::activated, this, [this] { CalidadComboChange(); });
  connect(CodecVideoCombo, &QComboBox::activated, this, [this] { CodecVideoComboChange(); });
  connect(CodecAudioCombo, &QComboBox::activated, this, [this] { CodecAudioComboChange(); });
  connect(CapturaAudioCombo, &QComboBox::activated, this, [this] { CapturaAudioComboChange(); });
  connect(CapturaVideoCombo, &QComboBox::activated, this, [this] { CapturaVideoComboChange(); });
  connect(VideoInputsCombo, &QComboBox::activated, this, [this] { VideoInputsComboChange(); });
  // Unlike activated, textChanged also fires when code sets the text, which is why Carga blocks
  // the signals of Edit3 while filling it.
  connect(Edit3, &QLineEdit::textChanged, this, [this] { Edit3Change(); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
}

TFrame_Opciones_Video::~TFrame_Opciones_Video() {
  // Timer1Timer uses video_ without a null test, so the ticks end before the object is destroyed.
  Timer1->stop();
  // The component draws on the surface: it goes first.
  video_.reset();
}

void TFrame_Opciones_Video::Titulo(DString& titulo) { titulo.Asigna_Texto("Video"); }

// Mode 2 stores uncompressed video, so quality and both codecs are greyed out with their labels.
// The capture devices and the frame rate stay available in each mode.
void TFrame_Opciones_Video::Habilita_Compresion(int modo) {
  const bool on = modo != 2;
  for (QWidget* w : {static_cast<QWidget*>(CalidadCombo), static_cast<QWidget*>(CodecVideoCombo),
                     static_cast<QWidget*>(CodecAudioCombo), static_cast<QWidget*>(Label2),
                     static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label6)})
    w->setEnabled(on);
}

void TFrame_Opciones_Video::Rellena_Dispositivos_Video() {
  TVideoGrabber& g = *video_->Grabber();
  Rellena(CapturaVideoCombo, g.Video_Devices(), config ? config->Capturadora_Video.Valor() : 0,
          Idioma_Video.Texto(14));
}

// Fills the page from config, with cargando_ set so that neither the change handlers nor showEvent
// act on half-loaded controls. The flag starts out true and is cleared only at the end here, so
// without a config it stays set and those handlers keep ignoring changes.
void TFrame_Opciones_Video::Carga() {
  if (!config) return;
  cargando_ = true;
  TVideoGrabber& g = *video_->Grabber();
  Label7->setText(Q(Idioma_Video.Texto(0)));
  Label8->setText(Q(Idioma_Video.Texto(1)));
  Label10->setText(Q(Idioma_Video.Texto(2)));
  Label9->setText(Q(Idioma_Video.Texto(3)));
  Label1->setText(Q(Idioma_Video.Texto(4)));
  Label6->setText(Q(Idioma_Video.Texto(5)));
  Label2->setText(Q(Idioma_Video.Texto(6)));
  Label3->setText(Q(Idioma_Video.Texto(7)));
  Label5->setText(Q(Idioma_Video.Texto(8)));
  Button1->setText(Q(Idioma_Video.Texto(16)));
  {
    const QSignalBlocker b(CalidadCombo);
    CalidadCombo->clear();
    for (int i = 0; i <= 10; ++i) CalidadCombo->addItem(QString::number(i / 10.0, 'f', 1));
    // The stored quality is matched by its text with one decimal: 0.72 becomes "0.7" and selects
    // item 7. A value outside 0.0 to 1.0 matches no item and leaves the combo without a selection.
    CalidadCombo->setCurrentIndex(CalidadCombo->findText(QString::number(config->Calidad_video.Valor(), 'f', 1)));
  }
  g.Video_Source = 0;
  {
    const QSignalBlocker b(ModoCompresCombo);
    ModoCompresCombo->clear();
    for (int n : {9, 10, 11}) ModoCompresCombo->addItem(Q(Idioma_Video.Texto(n)));
    const int modo = Indice_Modo(config->Modo_compresion.Valor());
    ModoCompresCombo->setCurrentIndex(modo);
    // An unknown stored mode selects nothing and leaves the compression controls enabled or
    // disabled as they were.
    if (modo >= 0) Habilita_Compresion(modo);
  }
  {
    const QSignalBlocker b(Edit3);
    Edit3->setText(QString::number(config->Frame_rate.Valor()));
  }
  Rellena(CodecVideoCombo, g.Video_Compressors(), config->Codec_video.Valor(), Idioma_Video.Texto(12));
  Rellena(CodecAudioCombo, g.Audio_Compressors(), config->Codec_audio.Valor(), Idioma_Video.Texto(13));
  Rellena(CapturaAudioCombo, g.Audio_Devices(), config->Capturadora_Audio.Valor(), Idioma_Video.Texto(15));
  Rellena_Dispositivos_Video();
  if (g.Video_Devices_Count() > 0) video_->Pon_Dispositivo_Video(config->Capturadora_Video.Valor(), true);
  // The inputs belong to the device just chosen, which may still be opening, so Timer1Timer reads
  // them once the video object is free.
  entradas_pendientes_ = true;
  Previsualizacion();
  cargando_ = false;
}

// Writes the controls to config, passing over combos without a selection. The quality is not
// written here: CalidadComboChange stores it when the user picks it. Reenumera also calls this, so
// it runs on camera, input and preview changes and not just when the dialog is accepted.
void TFrame_Opciones_Video::Aplica() {
  // Nothing to write before the controls were ever loaded.
  if (!config || CalidadCombo->count() == 0) return;
  TVideoGrabber& g = *video_->Grabber();
  const std::pair<QComboBox*, TintConfig*> indices[] = {{CapturaVideoCombo, &config->Capturadora_Video},
                                                        {CapturaAudioCombo, &config->Capturadora_Audio},
                                                        {CodecVideoCombo, &config->Codec_video},
                                                        {CodecAudioCombo, &config->Codec_audio}};
  for (const auto& [combo, clave] : indices)
    if (combo->currentIndex() >= 0) clave->Set_Valor(combo->currentIndex());
  config->Tipo_compresion.Set_Valor("AudioVideo");
  // An inputs list not read yet has nothing chosen: the stored input stays.
  if (g.Video_Inputs_Count() > 0 && VideoInputsCombo->currentIndex() >= 0)
    config->Canal_capturadora_Audio.Set_Valor(VideoInputsCombo->currentIndex());
  if (const char* modo = Texto_Modo(ModoCompresCombo->currentIndex())) config->Modo_compresion.Set_Valor(modo);
  config->Frame_rate.Set_Valor(Entero(Edit3));
  // Text that is not a positive whole number falls back to 15 frames: "abc" is read as 0 and
  // stored as 15.
  if (config->Frame_rate.Valor() <= 0) config->Frame_rate.Set_Valor(15);
}

// Finishes the work that had to wait for the device. While the video object is busy the tick does
// nothing; then a postponed preview is tried, and the inputs are read until a list that is not
// empty arrives.
void TFrame_Opciones_Video::Timer1Timer() {
  if (video_->Ocupado()) return;
  if (previsualizacion_pendiente_) Previsualizacion();
  if (!entradas_pendientes_) return;
  TVideoGrabber& g = *video_->Grabber();
  const QSignalBlocker b(VideoInputsCombo);
  VideoInputsCombo->clear();
  const QStringList entradas = Entradas(g.Video_Inputs());
  if (entradas.isEmpty()) {
    // Asked again at the next tick: the device may still list its inputs.
    VideoInputsCombo->setEnabled(false);
    Label10->setEnabled(false);
    return;
  }
  VideoInputsCombo->setEnabled(true);
  Label10->setEnabled(true);
  VideoInputsCombo->addItems(entradas);
  if (config) {
    // A negative stored input is corrected to 0 in config itself. One past the end, such as 5 with
    // two inputs, is kept in config and just leaves the combo unselected.
    if (config->Canal_capturadora_Audio.Valor() < 0) config->Canal_capturadora_Audio.Set_Valor(0);
    VideoInputsCombo->setCurrentIndex(config->Canal_capturadora_Audio.Valor() < entradas.size()
                                          ? config->Canal_capturadora_Audio.Valor()
                                          : -1);
  }
  entradas_pendientes_ = false;
}

void TFrame_Opciones_Video::ModoCompresComboChange() {
  if (cargando_ || !config) return;
  const int modo = ModoCompresCombo->currentIndex();
  if (const char* texto = Texto_Modo(modo)) {
    config->Modo_compresion.Set_Valor(texto);
    Habilita_Compresion(modo);
  }
}

void TFrame_Opciones_Video::CalidadComboChange() {
  if (cargando_ || !config || CalidadCombo->currentIndex() < 0) return;
  config->Calidad_video.Set_Valor(CalidadCombo->currentText().toDouble());
}

void TFrame_Opciones_Video::CodecVideoComboChange() {
  if (cargando_ || !config || CodecVideoCombo->currentIndex() < 0) return;
  config->Codec_video.Set_Valor(CodecVideoCombo->currentIndex());
}

void TFrame_Opciones_Video::CodecAudioComboChange() {
  if (cargando_ || !config || CodecAudioCombo->currentIndex() < 0) return;
  config->Codec_audio.Set_Valor(CodecAudioCombo->currentIndex());
}

void TFrame_Opciones_Video::CapturaAudioComboChange() {
  if (cargando_ || !config || CapturaAudioCombo->currentIndex() < 0) return;
  config->Capturadora_Audio.Set_Valor(CapturaAudioCombo->currentIndex());
}

// Runs at each keystroke, so typing 25 stores 2 and then 25, and an emptied box stores 15 until a
// digit is typed.
void TFrame_Opciones_Video::Edit3Change() {
  if (cargando_ || !config) return;
  const int fps = Entero(Edit3);
  config->Frame_rate.Set_Valor(fps > 0 ? fps : 15);
}

void TFrame_Opciones_Video::Edit2Change() {
  if (cargando_) return;
  video_->Grabber()->Compression_Window_Size = Entero(Edit2);
}

void TFrame_Opciones_Video::CapturaVideoComboChange() {
  if (cargando_) return;
  // The preview and the inputs list follow the chosen camera.
  TVideoGrabber& g = *video_->Grabber();
  const int indice = CapturaVideoCombo->currentIndex();
  // The device is switched only when the choice differs from the one in use, and the preview is
  // stopped first. The count test keeps the fallback item, shown when there are no cameras, from
  // being taken for device 0.
  if (g.Video_Devices_Count() > 0 && indice >= 0 && indice != g.Video_Device()) {
    video_->Para_Previsualizacion();
    video_->Pon_Dispositivo_Video(indice, true);
  }
  Reenumera();
}

// The grabber gets the input first; Reenumera then stores it through Aplica, so the refill in
// Timer1Timer selects the same input again.
void TFrame_Opciones_Video::VideoInputsComboChange() {
  const int indice = VideoInputsCombo->currentIndex();
  if (indice >= 0) video_->Grabber()->Pon_Video_Input(indice);
  Reenumera();
}

void TFrame_Opciones_Video::CheckBox1Click() { Reenumera(); }

// Aplica has to come first because the refill selects the index held in config: with camera 1
// picked and 0 still stored, the list would jump back to 0. The inputs are marked pending for the
// next free tick.
void TFrame_Opciones_Video::Reenumera() {
  Aplica();
  Rellena_Dispositivos_Video();
  entradas_pendientes_ = true;
  Previsualizacion();
}

// Can be called at any time and as often as needed. The pending flag is cleared first and set
// again only if the device is busy, in which case Timer1Timer calls back here. The Previewing test
// keeps a running preview from being started twice.
void TFrame_Opciones_Video::Previsualizacion() {
  previsualizacion_pendiente_ = false;
  if (!CheckBox1->isChecked() || !isVisible()) {
    video_->Para_Previsualizacion();
    return;
  }
  if (video_->Ocupado()) {
    previsualizacion_pendiente_ = true;
    return;
  }
  if (!video_->Grabber()->Previewing()) video_->Inicia_Previsualizacion();
}

void TFrame_Opciones_Video::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Carga starts the preview itself when it ends, so a page shown before or during the load does
  // not start it here.
  if (!cargando_) Previsualizacion();
}

void TFrame_Opciones_Video::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // The camera is released while nobody sees the preview.
  previsualizacion_pendiente_ = false;
  video_->Para_Previsualizacion();
}

// The chosen fields are edited in a local list read from the stored text. When the selection
// returns false, config is left untouched; otherwise the new list is stored at once, without
// waiting for Aplica.
void TFrame_Opciones_Video::Button1Click() {
  if (!config) return;
  TCampos ofrecidos;
  Lista_Campos_Moving_Map(ofrecidos);
  TCampos elegidos;
  elegidos.Lee_Texto(config->Campos_MovingMap_Video.Copia().Texto());
  if (!Selecciona_Campos(ofrecidos, elegidos)) return;
  DString texto;
  elegidos.Escribe_Texto(texto);
  config->Campos_MovingMap_Video.Set_Valor(texto.Texto());
}
