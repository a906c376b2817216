/*
 * Leads the user through five pages that settle how a track is matched with a folder of photos or
 * a single one, then does the matching and shows the counts. The answers gather in one shared
 * record, Dades_Geoposiciona: the openers put the track and the folder in it, the Next steps add
 * the choices and the clock offset, and the last step passes it first to the slow matching and
 * then to the applying of results. The pointers in that record last as long as the modal run, so
 * the work must be finished before the dialog closes.
 */
#include "Unit_form_wizard_fotos.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <utility>

#include "Cjto_fotos.h"
#include "Dstring.h"
#include "Elemento_gps.h"
#include "Geoposiciona_fotos.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Proceso_lento.h"
#include "Vol_gps.h"

namespace {

QString Q(const char* texto) { return QString::fromUtf8(texto ? texto : ""); }

// A language line that is absent or empty gives the default text, so the button still gets a
// caption.
QString Boton(TIdiomaLinea* linea, const char* defecto) {
  return Q(linea && !linea->Texto.Es_Vacia() ? linea->Texto.Texto() : defecto);
}

QLabel* Etiqueta(QWidget* padre) {
  auto* l = new QLabel(padre);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

}  // namespace

std::function<void(TForm_wizard_fotos&)> TForm_wizard_fotos::Al_Mostrar;

TForm_wizard_fotos::TForm_wizard_fotos(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("Form_wizard_fotos");
  Image = new QLabel(this);
  Image->setObjectName("Image");
  Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Without the picture the wizard works the same.
  QPixmap imagen(QString::fromStdString(plat::Program_Folder() + "/symbols/internal/wiza.bmp"));
  if (!imagen.isNull()) Image->setPixmap(imagen);

  PageControl = new QStackedWidget(this);
  PageControl->setObjectName("PageControl");
  // Pages are numbered by the order of these calls: the first one becomes widget(0), which
  // Muestra_Pagina shows as page 1. Moving a call would break both the widget(n) parents below and
  // the page switches.
  auto pagina = [this](const char* nombre) {
    auto* w = new QWidget(PageControl);
    w->setObjectName(nombre);
    PageControl->addWidget(w);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(8, 8, 8, 8);
    return l;
  };

  QVBoxLayout* p1 = pagina("TabSheet1");
  Benvinguts = Etiqueta(PageControl->widget(0));
  p1->addWidget(Benvinguts);
  p1->addStretch();

  QVBoxLayout* p2 = pagina("TabSheet2");
  Label4 = Etiqueta(PageControl->widget(1));
  track = new QCheckBox(PageControl->widget(1));
  track->setObjectName("track");
  foto = new QCheckBox(PageControl->widget(1));
  foto->setObjectName("foto");
  p2->addWidget(Label4);
  p2->addSpacing(12);
  p2->addWidget(track);
  p2->addWidget(foto);
  p2->addStretch();

  QVBoxLayout* p3 = pagina("TabSheet3");
  Label5 = Etiqueta(PageControl->widget(2));
  RadioButton3 = new QRadioButton(PageControl->widget(2));
  RadioButton3->setObjectName("RadioButton3");
  RadioButton4 = new QRadioButton(PageControl->widget(2));
  RadioButton4->setObjectName("RadioButton4");
  p3->addWidget(Label5);
  p3->addSpacing(12);
  p3->addWidget(RadioButton3);
  p3->addWidget(RadioButton4);
  p3->addStretch();

  QVBoxLayout* p4 = pagina("TabSheet4");
  QWidget* h4 = PageControl->widget(3);
  Label6 = Etiqueta(h4);
  Label1 = new QLabel(h4);
  Edit1 = new QLineEdit(h4);
  Edit1->setObjectName("Edit1");
  Edit1->setReadOnly(true);
  Label3 = new QLabel(h4);
  MaskEdit1 = new QLineEdit(h4);
  MaskEdit1->setObjectName("MaskEdit1");
  // The mask allows the first hour digit to be left blank and asks for the other five; the
  // underscore marks an empty place.
  MaskEdit1->setInputMask("09:99:99;_");
  MaskEdit1->setText("00:00:00");
  Label2 = new QLabel(h4);
  Edit3 = new QLineEdit(h4);
  Edit3->setObjectName("Edit3");
  Edit3->setReadOnly(true);
  CheckBox1 = new QCheckBox(h4);
  CheckBox1->setObjectName("CheckBox1");
  p4->addWidget(Label6);
  for (auto [etiqueta, campo] : {std::pair<QLabel*, QLineEdit*>{Label1, Edit1}, {Label3, MaskEdit1}, {Label2, Edit3}}) {
    auto* fila = new QHBoxLayout;
    etiqueta->setMinimumWidth(150);
    campo->setFixedWidth(90);
    fila->addWidget(etiqueta);
    fila->addWidget(campo);
    fila->addStretch();
    p4->addLayout(fila);
  }
  p4->addWidget(CheckBox1);
  p4->addStretch();

  QVBoxLayout* p5 = pagina("TabSheet5");
  finalitzar = Etiqueta(PageControl->widget(4));
  p5->addWidget(finalitzar);
  p5->addStretch();

  Panel5 = new QWidget(this);
  Panel5->setObjectName("Panel5");
  auto* botones = new QHBoxLayout(Panel5);
  botones->setContentsMargins(4, 2, 8, 2);
  Atras = new QPushButton(Panel5);
  Atras->setObjectName("Atras");
  Siguiente = new QPushButton(Panel5);
  Siguiente->setObjectName("Siguiente");
  Siguiente->setDefault(true);
  Cancelar = new QPushButton(Panel5);
  Cancelar->setObjectName("Cancelar");
  botones->addStretch();
  botones->addWidget(Atras);
  botones->addWidget(Siguiente);
  botones->addSpacing(8);
  botones->addWidget(Cancelar);

  // Created stopped: it starts on the way to page 4, ticks once a second to keep the shown times
  // moving, and is stopped when Muestra ends.
  Timer = new QTimer(this);
  Timer->setInterval(1000);
  connect(Timer, &QTimer::timeout, this, [this] { Calcula_Desfase(); });
  connect(Siguiente, &QPushButton::clicked, this, [this] { SiguienteClick(); });
  connect(Atras, &QPushButton::clicked, this, [this] { AtrasClick(); });
  connect(Cancelar, &QPushButton::clicked, this, [this] { reject(); });

  Benvinguts->setText(Q(Idioma_Fotos.Texto(9)));
  Label4->setText(Q(Idioma_Fotos.Texto(0)));
  Label5->setText(Q(Idioma_Fotos.Texto(2)));
  RadioButton3->setText(Q(Idioma_Fotos.Texto(10)));
  RadioButton4->setText(Q(Idioma_Fotos.Texto(11)));
  Label6->setText(Q(Idioma_Fotos.Texto(3)));
  Label1->setText(Q(Idioma_Fotos.Texto(14)));
  Label3->setText(Q(Idioma_Fotos.Texto(12)));
  Label2->setText(Q(Idioma_Fotos.Texto(13)));
  CheckBox1->setText(Q(Idioma_Fotos.Texto(4)));
  finalitzar->setText(Q(Idioma_Fotos.Texto(15)));
  Cancelar->setText(Boton(Idioma_Windows.Cancelar, "&Cancelar"));
  setWindowTitle(Q(Idioma_Fotos.Texto(16)));
}

TForm_wizard_fotos::~TForm_wizard_fotos() {
  if (carpeta_foto_) {
    // The photo belongs to its own folder.
    while (carpeta_foto_->Fotos.Num_Elems() > 0) carpeta_foto_->Fotos.Quita_Elem(0);
    delete carpeta_foto_;
  }
}

void TForm_wizard_fotos::Muestra_Carpeta(TVolGPS* t, TFotos* carpeta) {
  modo_ = 0;
  Dades_Geoposiciona.Track = t;
  Dades_Geoposiciona.Carpeta = carpeta;
  Muestra();
}

// Wraps the photo in a private folder, so the rest of the wizard handles one photo and a whole
// folder alike. The private folder is made once and emptied at each call; with a null photo it
// stays empty but is still a folder.
void TForm_wizard_fotos::Muestra_Foto(TVolGPS* t, TFoto* f) {
  modo_ = 1;
  if (!carpeta_foto_) carpeta_foto_ = new TFotos(nullptr);
  while (carpeta_foto_->Fotos.Num_Elems() > 0) carpeta_foto_->Fotos.Quita_Elem(0);
  if (f) carpeta_foto_->Fotos.Inserta(f);
  Dades_Geoposiciona.Track = t;
  Dades_Geoposiciona.Carpeta = carpeta_foto_;
  Muestra();
}

// Runs the wizard once. A hook of this object goes before the static one, and without either
// exec() blocks until accept or reject. The caller must have filled the record first, since the
// Next steps read it during the run.
void TForm_wizard_fotos::Muestra() {
  FormActivate();
  if (OnMuestra)
    OnMuestra(*this);
  else if (Al_Mostrar)
    Al_Mostrar(*this);
  else
    exec();
  Timer->stop();
  // The record outlives the wizard: it must not keep the elements.
  Dades_Geoposiciona.Track = nullptr;
  Dades_Geoposiciona.Carpeta = nullptr;
}

void TForm_wizard_fotos::FormActivate() {
  setFixedSize(550, 290);
  Image->setGeometry(0, 0, 150, 290);
  // The pages show no tabs: the buttons move between them.
  PageControl->setGeometry(155, 0, 390, 252);
  // The button row takes what is left under the pages less a margin of 4: 290 - 252 - 4 = 34 high.
  Panel5->setGeometry(150, 252, 400, 290 - 252 - 4);
  Muestra_Pagina(1);
  Atras->hide();
  Siguiente->setText(Boton(Idioma_Windows.Siguiente, "&Siguiente"));
  Atras->setText(Boton(Idioma_Windows.Atras, "&Atras"));
}

// Takes pages from 1, while the stack counts from 0: page 4 is index 3.
void TForm_wizard_fotos::Muestra_Pagina(int pagina) {
  pagina_ = pagina;
  PageControl->setCurrentIndex(pagina - 1);
  // The page's first control takes the keys (Return still means Next).
  QWidget* foco = pagina == 2 ? static_cast<QWidget*>(track)
                  : pagina == 3 ? static_cast<QWidget*>(RadioButton3)
                  : pagina == 4 ? static_cast<QWidget*>(MaskEdit1)
                                : static_cast<QWidget*>(Siguiente);
  foco->setFocus();
}

// What Next does depends on the current page. A page whose question has no answer yet is left as
// it is: no box ticked on page 2, or no radio button chosen on page 3.
void TForm_wizard_fotos::SiguienteClick() {
  switch (pagina_) {
    case 1:
      // The texts depend on the mode, so they are set on the way to page 2 and not in the
      // constructor, which runs before the mode is known.
      track->setText(Q(Idioma_Fotos.Texto(modo_ == 1 ? 19 : 17)));
      foto->setText(Q(Idioma_Fotos.Texto(modo_ == 1 ? 20 : 18)));
      Muestra_Pagina(2);
      Atras->show();
      break;
    case 2:
      if (!track->isChecked() && !foto->isChecked()) break;
      Dades_Geoposiciona.Adjunta = track->isChecked();
      Dades_Geoposiciona.Posiciona = foto->isChecked();
      Muestra_Pagina(3);
      break;
    case 3:
      if (RadioButton3->isChecked()) {
        // Synchronised clocks: no correction, whatever an earlier run left.
        Dades_Geoposiciona.Offset = TDifTemps(0);
        Muestra_Pagina(5);
        Siguiente->setText(Q(Idioma_Fotos.Texto(15)));
      } else if (RadioButton4->isChecked()) {
        Timer->start();
        // The page opens with the times already filled in.
        Calcula_Desfase();
        Muestra_Pagina(4);
        pagina4_visitada_ = true;
      }
      break;
    case 4:
      // Worked out once more, so that a correction typed since the last tick of the timer is
      // taken.
      if (pagina4_visitada_) Calcula_Desfase();
      Muestra_Pagina(5);
      Siguiente->setText(Q(Idioma_Fotos.Texto(15)));
      break;
    case 5:
      // Must come before accept(): once the modal run returns, Muestra clears the track and the
      // folder that Ejecuta reads.
      Ejecuta();
      accept();
      break;
    default:
      break;
  }
}

void TForm_wizard_fotos::AtrasClick() {
  switch (pagina_) {
    case 2:
      Muestra_Pagina(1);
      Atras->hide();
      break;
    case 3:
      Muestra_Pagina(2);
      break;
    case 4:
      Muestra_Pagina(3);
      break;
    case 5:
      Muestra_Pagina(pagina4_visitada_ ? 4 : 3);
      Siguiente->setText(Boton(Idioma_Windows.Siguiente, "&Siguiente"));
      break;
    default:
      break;
  }
}

// Shows the computer's time and the camera's time that follows from the typed difference, and
// stores the offset that leads from the camera back to the computer. With 12:00:00 now and
// 01:00:00 typed, the box unticked gives a camera at 13:00:00 and an offset of -3600 s; ticked, it
// gives 11:00:00 and +3600 s.
void TForm_wizard_fotos::Calcula_Desfase() {
  const TTempsLocal ahora = Reloj ? Reloj() : TTempsLocal::Ahora();
  DString texto;
  ahora.Texto_Hora(texto);
  Edit1->setText(Q(texto.Texto()));
  diferencia_ = TDifTemps(0);
  diferencia_.Lee_Texto(MaskEdit1->text().toUtf8().constData());
  TTempsLocal camara = ahora;
  if (!CheckBox1->isChecked()) {
    camara.Suma(diferencia_);
    Dades_Geoposiciona.Offset = TDifTemps(-diferencia_.Segundos());
  } else {
    camara.Resta(diferencia_);
    Dades_Geoposiciona.Offset = diferencia_;
  }
  camara.Texto_Hora(texto);
  Edit3->setText(Q(texto.Texto()));
}

// Works in three steps: the question about the signature, the matching under a read lock, and the
// applying of results under write locks. Without a track or a folder the first two do nothing and
// the final box reports zeros.
void TForm_wizard_fotos::Ejecuta() {
  TDades& d = Dades_Geoposiciona;
  DString error;
  TFotos* carpeta = d.Carpeta;
  // The photos' own folder takes the changes (mode 1 lends the photo).
  TFotos* propia = carpeta;
  // The lent folder is recognised by its pointer, and its first photo leads to the real owner. If
  // the parent is not a TFotos the cast gives null, and no photo folder is locked below.
  if (carpeta && carpeta == carpeta_foto_ && carpeta->Num_Fotos() > 0)
    propia = dynamic_cast<TFotos*>(carpeta->Fotos.Elem(0).Padre());
  // Attaching changes the track: a flight signed by another recorder loses
  // its signature, asked as every other change of a signed track asks.
  if (d.Track && carpeta && d.Adjunta && d.Track->Estado_Firma() == 2) {
    DString texto = d.Track->Fichero.Nombre();
    texto.Anade(": ").Anade(Idioma_Vuelos.Texto(124));
    // Answering no turns off the attaching alone; the photos can still get their positions.
    if (plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_YESNO) == plat::IDNO) d.Adjunta = false;
  }
  if (d.Track && carpeta) {
    {
      // The worker only reads the track and the photos.
      TThreadBlockElem lectura(d.Track, false);
      // The read lock lasts to the end of this inner block, so it is released before the write
      // lock on the same track is asked for.
      Ejecuta_Proceso_Lento(Geoposiciona_Fotos, &d, error, Idioma_Fotos.Texto(8), Idioma_DorodEDE.Texto(1));
    }
    // The results are applied here, where the map paints.
    std::unique_ptr<TThreadBlockElem> escritura_fotos;
    // Held through a pointer because there may be no folder to lock. It is declared outside the if
    // so that the lock lasts until the results are applied.
    if (propia) escritura_fotos = std::make_unique<TThreadBlockElem>(propia, true);
    TThreadBlockElem escritura_track(d.Track, true);
    Aplica_Dades(d);
  } else {
    // The record is shared between runs, so the counts of an earlier one would otherwise show in
    // the final box.
    d.Num_Posicionadas = 0;
    d.Num_Adjuntadas = 0;
  }
  const int total = carpeta ? carpeta->Num_Fotos() : 0;
  texto_final_ = std::string(Idioma_Fotos.Texto(41)) + "\r\n\r\n" + Idioma_Fotos.Texto(42) + " " +
                 std::to_string(total) + "\r\n" + Idioma_Fotos.Texto(43) + " " + std::to_string(d.Num_Posicionadas) +
                 "\r\n" + Idioma_Fotos.Texto(44) + " " + std::to_string(d.Num_Adjuntadas);
  plat::Message_Box(texto_final_, "Senderix", plat::MB_OK);
}

// The photo goes before the folder when both are given, and with neither nothing is shown. The
// showing is modal, so the wizard is still alive while it runs and is deleted on return.
void Asistente_Geoposicion(QWidget* owner, TVolGPS& t, TFotos* carpeta, TFoto* f) {
  std::unique_ptr<TForm_wizard_fotos> w(new TForm_wizard_fotos(owner));
  if (f)
    w->Muestra_Foto(&t, f);
  else if (carpeta)
    w->Muestra_Carpeta(&t, carpeta);
}
