/*
 * Edits the serial or USB settings of one configuration slot: port, protocol, baud rate, GPS datum
 * and height options, and two auxiliary ports. The frame works on a slot number: Carga copies the
 * slot into the controls, and Aplica reads them back through Guarda and writes the configuration.
 * In between, the protocol and port lists drive the rest, since a change of either rebuilds the
 * baud rates and a change of protocol also decides which datum and height options show. Carga has
 * to run before Aplica, because it sets the slot that is saved. The dialog at the end wraps the
 * frame with OK and Cancel, and closes with OK only when Aplica succeeds.
 */
#include "Unit_frame_propiedades_comm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Config_puertos.h"
#include "Datums.h"
#include "Enum_serial.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Plat_dialogs.h"
#include "Protocolo.h"
#include "Protocolos.h"
#include "Unit_form_fuente.h"
#include "Unit_frame_controles.h"

namespace {

// A null text becomes an empty string, so callers can pass a missing text straight on.
QString Texto_Comm(const char* t) { return QString::fromUtf8(t ? t : ""); }
QString Texto_Comm(const DString& t) { return Texto_Comm(t.Texto()); }

QString Sin_Ampersand(const char* t) {
  // The marker is removed from a local copy, so the caller's text stays as it is. Window titles
  // take this form because they have no use for a menu's accelerator mark.
  DString d(t ? t : "");
  return Texto_Comm(d.Quita_Ampersand());
}

// The result is a separate object: changing it does nothing to the configuration until it is given
// back with Pon_Puerto or Inserta. With no configuration or no such slot it is a default-built
// one, so callers can read its fields without testing for the slot first.
TConfigPuerto Config_Slot(int slot) {
  if (config && config->Puertos.Existe(slot)) return config->Puertos.Get_Puerto(slot);
  TConfigPuerto p;
  p.Propietario = config;
  return p;
}

// The number after "COM" up to the first non-digit (0 when there is none).
int Numero_Tras_COM(const std::string& s) { return std::atoi(s.c_str() + 3); }

// "COMn" followed by the device gps.ini maps the number to, when it maps one.
QString Texto_Puerto_Mapeado(int indice) {
  // Ports are counted from 0 and shown from 1, so index 2 reads "COM3". The number has to stay in
  // front with a space after it: Lee_Puerto parses it there, and Rellena_Puertos compares the
  // first word.
  QString t = QStringLiteral("COM%1").arg(indice + 1);
  const DString ruta = puertos_com::Ruta(indice);
  if (!ruta.Es_Vacia()) t += QStringLiteral("  ") + Texto_Comm(ruta);
  return t;
}

// A device the serial code can open: a character device (a tty, a
// pseudo-terminal, a Bluetooth or USB serial link) or a link to one.
bool Es_Dispositivo_Serie(const std::string& ruta) {
  // stat follows links, so a link is judged by what it points to. A path that is absent, or a link
  // whose target is gone, makes stat fail and is turned down.
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace

// Builds the controls without texts or contents; both come from Carga, so the frame is blank until
// then.
TFrame_Propiedades_Comm::TFrame_Propiedades_Comm(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_Propiedades_Comm");
  auto* capa = new QVBoxLayout(this);
  auto* rejilla = new QGridLayout;
  auto etiqueta = [this](const char* nombre) {
    auto* l = new QLabel(this);
    l->setObjectName(nombre);
    return l;
  };
  // The lists can't be typed in, so the current text is one of the items put there by the code.
  // Lee_Puerto relies on this when it turns text back into a port.
  auto lista = [](QWidget* padre, const char* nombre) {
    auto* c = new QComboBox(padre);
    c->setObjectName(nombre);
    c->setEditable(false);
    return c;
  };
  LabelNomPort = etiqueta("LabelNomPort");
  LabelNomProt = etiqueta("LabelNomProt");
  LabelVelocidad = etiqueta("LabelVelocidad");
  ComboBoxCOM = lista(this, "ComboBoxCOM");
  ComboBoxProt = lista(this, "ComboBoxProt");
  ComboBoxBauds = lista(this, "ComboBoxBauds");
  rejilla->addWidget(LabelNomPort, 0, 0);
  rejilla->addWidget(ComboBoxCOM, 0, 1);
  rejilla->addWidget(LabelNomProt, 1, 0);
  rejilla->addWidget(ComboBoxProt, 1, 1);
  rejilla->addWidget(LabelVelocidad, 2, 0);
  rejilla->addWidget(ComboBoxBauds, 2, 1);
  rejilla->setColumnStretch(1, 1);
  capa->addLayout(rejilla);
  LabelComentario = etiqueta("LabelComentario");
  LabelComentario->setWordWrap(true);
  capa->addWidget(LabelComentario);

  // The extras sit in a panel of their own because Guarda uses the panel's hidden state to decide
  // whether these values are stored at all.
  PanelExtras = new QWidget(this);
  PanelExtras->setObjectName("PanelExtras");
  auto* extras = new QGridLayout(PanelExtras);
  extras->setContentsMargins(0, 0, 0, 0);
  LabelDatumGPS = new QLabel(PanelExtras);
  LabelDatumGPS->setObjectName("LabelDatumGPS");
  ComboBoxDatumGPS = lista(PanelExtras, "ComboBoxDatumGPS");
  CheckBoxElipsoidal = new QCheckBox(PanelExtras);
  CheckBoxElipsoidal->setObjectName("CheckBoxElipsoidal");
  LabelDatumVertical = new QLabel(PanelExtras);
  LabelDatumVertical->setObjectName("LabelDatumVertical");
  EditDatumVertical = new QLineEdit(PanelExtras);
  EditDatumVertical->setObjectName("EditDatumVertical");
  extras->addWidget(LabelDatumGPS, 0, 0);
  extras->addWidget(ComboBoxDatumGPS, 0, 1);
  extras->addWidget(CheckBoxElipsoidal, 1, 0, 1, 2);
  extras->addWidget(LabelDatumVertical, 2, 0);
  extras->addWidget(EditDatumVertical, 2, 1);
  extras->setColumnStretch(1, 1);
  capa->addWidget(PanelExtras);

  PanelExtras2 = new QWidget(this);
  PanelExtras2->setObjectName("PanelExtras2");
  auto* extras2 = new QGridLayout(PanelExtras2);
  extras2->setContentsMargins(0, 0, 0, 0);
  LabelPuertoInAux = new QLabel(PanelExtras2);
  LabelPuertoInAux->setObjectName("LabelPuertoInAux");
  ComboBoxComInAux = lista(PanelExtras2, "ComboBoxComInAux");
  LabelPuertoOutAux = new QLabel(PanelExtras2);
  LabelPuertoOutAux->setObjectName("LabelPuertoOutAux");
  ComboBoxComOutAux = lista(PanelExtras2, "ComboBoxComOutAux");
  extras2->addWidget(LabelPuertoInAux, 0, 0);
  extras2->addWidget(ComboBoxComInAux, 0, 1);
  extras2->addWidget(LabelPuertoOutAux, 1, 0);
  extras2->addWidget(ComboBoxComOutAux, 1, 1);
  extras2->setColumnStretch(1, 1);
  // Stays hidden until Carga shows it.
  PanelExtras2->hide();
  capa->addWidget(PanelExtras2);
  capa->addStretch(1);

  // Only the user's choices count as changes, not the filling.
  connect(ComboBoxCOM, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBoxCOMChange(); });
  // ComboBoxBauds gets no handler: nothing depends on the rate, and Guarda reads it when saving.
  connect(ComboBoxProt, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBoxProtChange(); });
  connect(ComboBoxDatumGPS, qOverload<int>(&QComboBox::activated), this,
          [this](int) { ComboBoxDatumGPSChange(); });
}

// ---------------------------------------------------------------- port lists

void TFrame_Propiedades_Comm::Rellena_Puertos(QComboBox* lista, bool rellena, int puerto, bool con_ninguno) {
  const QSignalBlocker bloqueo(lista);
  // With `rellena` false the items stay and only the selection moves to `puerto`. The handlers use
  // this to put the list back after a cancelled or refused entry.
  if (rellena) {
    lista->clear();
    if (con_ninguno) lista->addItem(Texto_Comm(Idioma_Comunicaciones.Texto(54)));
    lista->addItem(Texto_Comm(Idioma_DorodEDE.Texto(100)));
    TListaPuertosCOMM presentes;
    presentes.Enumera();
    // Port numbers already in the list, so that the extra port and the configured port below
    // aren't added a second time when their device is present.
    std::vector<int> listados;
    for (int i = presentes.Primer_Indice(); i < presentes.Primer_Indice() + presentes.Num_Elems(); ++i) {
      if (!presentes.Existe(i)) continue;
      const TDescPuertoSerie& p = presentes.Elem(i);
      QString t = QStringLiteral("COM%1").arg(p.Indice + 1);
      if (!p.Descripcion.Es_Vacia()) t += QStringLiteral("  ") + Texto_Comm(p.Descripcion);
      lista->addItem(t);
      listados.push_back(p.Indice);
    }
    auto listado = [&listados](int indice) {
      return std::find(listados.begin(), listados.end(), indice) != listados.end();
    };
    const int extra = config ? config->Puertos.Num_Puerto_Extra.Valor() : -1;
    // The extra port is the one the user typed in through the "other port" item. It is listed even
    // if no device is mapped to its number, and then shows as a bare "COMn".
    if (extra >= 0 && !listado(extra)) {
      lista->addItem(Texto_Puerto_Mapeado(extra));
      listados.push_back(extra);
    }
    // The configured port stays choosable while its device is away (a
    // Bluetooth link not yet bound, a pseudo-terminal, an unplugged adapter)
    // when gps.ini maps its number to a device.
    if (puerto >= 0 && !listado(puerto) && !puertos_com::Ruta(puerto).Es_Vacia())
      lista->addItem(Texto_Puerto_Mapeado(puerto));
    lista->addItem(QStringLiteral("USB"));
    // The text is kept as it was put in the list, so ComboBoxCOMChange can recognise this item by
    // comparing with the same string.
    texto_otro_puerto_ = Idioma_Comunicaciones.Texto(52);
    lista->addItem(Texto_Comm(texto_otro_puerto_));
  }
  QString texto;
  // Turns the port into the text its item has, or starts with: port 2 looks for "COM3". A value
  // below -1 with no case of its own, such as the -2 Lee_Puerto gives for no port, looks for the
  // "none" text, which is listed only when `con_ninguno` is set.
  switch (puerto) {
    case TConfigPuerto::Puerto_USB: texto = QStringLiteral("USB"); break;
    case TConfigPuerto::Puerto_Busqueda: texto = Texto_Comm(Idioma_DorodEDE.Texto(100)); break;
    case -100: texto = QStringLiteral("COM_MAILSLOT"); break;
    default:
      texto = puerto >= -1 ? QStringLiteral("COM%1").arg(puerto + 1) : Texto_Comm(Idioma_Comunicaciones.Texto(54));
  }
  int elegido = lista->findText(texto, Qt::MatchExactly);
  // An item with a description, such as "COM3  adapter", fails the exact search, so its first word
  // is compared. Comparing the whole word keeps COM1 apart from COM10. If nothing matches, the
  // index stays -1 and the list shows no selection.
  if (elegido < 0)
    for (int i = 0; i < lista->count(); ++i)
      if (lista->itemText(i).section(QLatin1Char(' '), 0, 0) == texto) elegido = i;
  lista->setCurrentIndex(elegido);
}

// The reverse of the texts made by Rellena_Puertos; -2 means that no port is chosen.
int TFrame_Propiedades_Comm::Lee_Puerto(QComboBox* lista) const {
  if (lista->currentIndex() < 0) return -2;
  const std::string t = lista->currentText().toStdString();
  // Tested before the "COM" prefix because this text comes from the language file and could begin
  // with the same letters.
  if (t == Idioma_DorodEDE.Texto(100)) return TConfigPuerto::Puerto_Busqueda;
  // atoi stops at the first space, so "COM3  adapter" gives 3 and the result is port 2. "COM" with
  // nothing after it counts as no port.
  if (t.rfind("COM", 0) == 0) return t.size() > 3 ? Numero_Tras_COM(t) - 1 : -2;
  if (t == "MAILSLOT") return -100;
  if (t == "USB") return TConfigPuerto::Puerto_USB;
  return -2;
}

// ---------------------------------------------------------------- loading

void TFrame_Propiedades_Comm::Carga(int puerto_slot) {
  puerto_slot_ = puerto_slot;
  // The sender would hold the port being edited.
  if (config) config->Enviar_Pos_Animacion.Set_Valor(0);
  Protocolos().Para_Envios();
  const TConfigPuerto c = Config_Slot(puerto_slot);

  // Comes before the three port lists are filled, since they look up devices through
  // puertos_com::Ruta.
  puertos_com::Actualiza();
  Rellena_Puertos(ComboBoxCOM, true, c.Puerto, false);

  {
    const QSignalBlocker bloqueo(ComboBoxProt);
    ComboBoxProt->clear();
    TListaProtocolos& protocolos = Lista_Protocolos();
    // The saved index is only the starting guess. A protocol whose name equals the saved one
    // replaces it, so the choice holds when the list's order changes.
    int elegido = c.Indice_Protocolo;
    for (int i = 0; i < protocolos.Num_Elems(); ++i) {
      if (!protocolos.Existe(i)) continue;
      TProtocolo& p = protocolos.Elem(i);
      if (!c.Nombre_Protocolo.Es_Vacia() && p.Nombre() == c.Nombre_Protocolo) elegido = i;
      // The item carries its index in the protocol list, because rows and indices differ once an
      // entry is skipped: if 0 and 2 are selectable and 1 is not, row 1 holds index 2.
      if (p.Seleccionable()) ComboBoxProt->addItem(Texto_Comm(p.Nombre()), i);
    }
    // A protocol that isn't selectable has no item, so findData gives -1 and nothing is chosen;
    // Guarda then refuses until the user picks one.
    ComboBoxProt->setCurrentIndex(ComboBoxProt->findData(elegido));
  }
  // Needs the port and the protocol selected first, as it reads both lists. False keeps the slot's
  // own baud rate.
  Refresca_Baudios(false);

  PanelExtras->show();
  PanelExtras2->show();
  {
    const QSignalBlocker bloqueo(ComboBoxDatumGPS);
    TComboQt combo(ComboBoxDatumGPS);
    Lista_Datums.Llena_Combo(combo, c.Datum);
  }
  Rellena_Puertos(ComboBoxComInAux, true, c.Puerto_Aux_Entrada, true);
  Rellena_Puertos(ComboBoxComOutAux, true, c.Puerto_Aux_Salida, true);
  EditDatumVertical->setText(QString::number(c.Ajuste_Vertical, 'f', 1));
  CheckBoxElipsoidal->setChecked(c.Alturas_Elipsoidales);
  // Runs after both panels are shown and hides single controls inside them, according to the
  // chosen protocol.
  Muestra_Opciones();

  LabelNomPort->setText(Texto_Comm(Idioma_Opciones.Texto(5)));
  LabelNomProt->setText(Texto_Comm(Idioma_Opciones.Texto(2)));
  LabelVelocidad->setText(Texto_Comm(Idioma_Opciones.Texto(42)));
  LabelDatumGPS->setText(Texto_Comm(Idioma_Opciones.Texto(105)));
  CheckBoxElipsoidal->setText(Texto_Comm(Idioma_Opciones.Texto(103)));
  LabelDatumVertical->setText(QStringLiteral("Vertical Adjust"));
  LabelPuertoInAux->setText(QStringLiteral("Aux In Port"));
  LabelPuertoOutAux->setText(QStringLiteral("Aux Out Port"));
  titulo_ = Sin_Ampersand(Idioma_Opciones.Texto(29));
  setWindowTitle(titulo_);
}

// Gives null when nothing is selected, when the item carries no index (the blank item of Vacia) or
// when the list has no such entry. The object belongs to the global protocol list and must not be
// deleted.
TProtocolo* TFrame_Propiedades_Comm::Protocolo_Elegido() const {
  if (ComboBoxProt->currentIndex() < 0) return nullptr;
  bool ok = false;
  const int i = ComboBoxProt->currentData().toInt(&ok);
  TListaProtocolos& protocolos = Lista_Protocolos();
  return ok && protocolos.Existe(i) ? &protocolos.Elem(i) : nullptr;
}

// Rebuilds the rates and the comment from the chosen protocol. `cambio_protocolo` true drops the
// slot's rate in favour of the protocol's default; changes of port pass true as well.
void TFrame_Propiedades_Comm::Refresca_Baudios(bool cambio_protocolo) {
  LabelComentario->clear();
  ComboBoxBauds->clear();
  const bool usb = ComboBoxCOM->currentText() == QStringLiteral("USB");
  ComboBoxBauds->setVisible(!usb);
  LabelVelocidad->setVisible(!usb);
  // USB has no baud rate. The list is left empty, so Guarda stores -1, and Selecciona_Baudios
  // later reads a negative rate as "take the default".
  if (usb) return;
  int defecto = -1;
  if (TProtocolo* p = Protocolo_Elegido()) {
    std::vector<int> baudios;
    DString comentario;
    p->Lista_Baudios(baudios, defecto, comentario);
    for (int b : baudios) ComboBoxBauds->addItem(QString::number(b));
    LabelComentario->setText(Texto_Comm(comentario));
  }
  Selecciona_Baudios(cambio_protocolo, defecto);
}

// Tries the wanted rate, then the default. With 9600 configured and a protocol offering 4800 and
// 38400, default 4800, the first search fails and 4800 is selected. With no protocol the default
// is -1, no item matches and nothing is selected.
void TFrame_Propiedades_Comm::Selecciona_Baudios(bool cambio_protocolo, int defecto) {
  const int configurados = Config_Slot(puerto_slot_).Baudios;
  const int buscado = configurados < 0 || cambio_protocolo ? defecto : configurados;
  int i = ComboBoxBauds->findText(QString::number(buscado), Qt::MatchExactly);
  if (i < 0) i = ComboBoxBauds->findText(QString::number(defecto), Qt::MatchExactly);
  ComboBoxBauds->setCurrentIndex(i);
}

void TFrame_Propiedades_Comm::Muestra_Opciones() {
  // Both start false, so without a protocol the datum and ellipsoidal controls are hidden. Hidden
  // controls keep their values, and Guarda still saves them.
  bool datum = false, geoide = false;
  if (TProtocolo* p = Protocolo_Elegido()) p->Opciones_Puertos_Aux(datum, geoide);
  LabelDatumGPS->setVisible(datum);
  ComboBoxDatumGPS->setVisible(datum);
  CheckBoxElipsoidal->setVisible(geoide);
}

// ---------------------------------------------------------------- the user's changes

void TFrame_Propiedades_Comm::ComboBoxProtChange() {
  Refresca_Baudios(true);
  Muestra_Opciones();
}

void TFrame_Propiedades_Comm::ComboBoxCOMChange() {
  // A change that arrives while this one is still being handled, for example with the question
  // open, is ignored.
  if (en_cambio_com_) return;
  en_cambio_com_ = true;
  // Clears the flag on every way out. A plain assignment at the end would be skipped by the early
  // returns, and the list would then stop reacting.
  struct Fin {
    bool& f;
    ~Fin() { f = false; }
  } fin{en_cambio_com_};
  if (ComboBoxCOM->currentIndex() >= 0 && ComboBoxCOM->currentText() == Texto_Comm(texto_otro_puerto_)) {
    const int configurado = Config_Slot(puerto_slot_).Puerto;
    // The answer starts as the configured port's device, when it has one.
    std::string respuesta = configurado >= 0 ? puertos_com::Ruta(configurado).Texto() : "";
    if (!plat::Input_Query(Idioma_DorodEDE.Texto(1), Idioma_Comunicaciones.Texto(72), respuesta)) {
      Rellena_Puertos(ComboBoxCOM, false, configurado, false);
      return;
    }
    while (!respuesta.empty() && std::isspace(static_cast<unsigned char>(respuesta.back()))) respuesta.pop_back();
    while (!respuesta.empty() && std::isspace(static_cast<unsigned char>(respuesta.front())))
      respuesta.erase(respuesta.begin());
    TListaPuertosCOMM presentes;
    presentes.Enumera();
    // Tells whether a port number belongs to a device found just now, not merely to an item of the
    // list.
    auto presente = [&presentes](int indice) {
      for (int i = presentes.Primer_Indice(); i < presentes.Primer_Indice() + presentes.Num_Elems(); ++i)
        if (presentes.Existe(i) && presentes.Elem(i).Indice == indice) return true;
      return false;
    };
    int numero = -1;
    if (!respuesta.empty() && respuesta[0] == '/') {
      // A device by its path: it joins the COM-number map of gps.ini (the
      // number it already has, else the lowest free one).
      if (!Es_Dispositivo_Serie(respuesta)) {
        plat::Message_Box(Formatea_Idioma(Idioma_Comunicaciones.Texto(73), respuesta.c_str()).Texto(),
                          Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
        Rellena_Puertos(ComboBoxCOM, false, configurado, false);
        return;
      }
      // From here on a path is handled as a port number. A negative one means that none could be
      // given, and the list goes back to the configured port.
      numero = puertos_com::Indice(respuesta.c_str());
      if (numero < 0) {
        Rellena_Puertos(ComboBoxCOM, false, configurado, false);
        return;
      }
      // The device is among the ports found, so it needs no extra entry: selecting its item is
      // enough.
      if (presente(numero)) {
        Rellena_Puertos(ComboBoxCOM, false, numero, false);
        Refresca_Baudios(true);
        return;
      }
    } else {
      const bool con_com = respuesta.size() >= 3 && std::tolower(static_cast<unsigned char>(respuesta[0])) == 'c' &&
                           std::tolower(static_cast<unsigned char>(respuesta[1])) == 'o' &&
                           std::tolower(static_cast<unsigned char>(respuesta[2])) == 'm';
      // The "COM" prefix is optional and its case doesn't matter: "com7" and "7" both give port 6.
      numero = std::atoi(respuesta.c_str() + (con_com ? 3 : 0)) - 1;
      if (presente(numero)) {
        Rellena_Puertos(ComboBoxCOM, false, configurado, false);
        return;
      }
    }
    if (config) {
      // Must be set before the list is refilled below, because Rellena_Puertos reads it to add the
      // item. A typed number with no mapped device would otherwise have no item to select.
      config->Puertos.Num_Puerto_Extra.Set_Valor(numero);
      // Only a slot that exists is updated here; a new one is first inserted by Aplica.
      if (config->Puertos.Existe(puerto_slot_)) {
        TConfigPuerto c = config->Puertos.Get_Puerto(puerto_slot_);
        c.Puerto = numero;
        config->Puertos.Pon_Puerto(puerto_slot_, c);
      }
    }
    Rellena_Puertos(ComboBoxCOM, true, numero, false);
  }
  // Also reached for an ordinary choice from the list, so picking another port returns the rate to
  // the protocol's default.
  Refresca_Baudios(true);
}

void TFrame_Propiedades_Comm::ComboBoxDatumGPSChange() {
  // Only informs the user. The chosen datum is read from the list when Guarda runs.
  plat::Message_Box(Idioma_Comunicaciones.Texto(55), Idioma_DorodEDE.Texto(1), plat::MB_ICONINFORMATION);
}

// ---------------------------------------------------------------- saving

bool TFrame_Propiedades_Comm::Guarda(TConfigPuerto& c) {
  // Every check comes before the first write, so a false result leaves `c` untouched.
  const int puerto = Lee_Puerto(ComboBoxCOM);
  if (puerto == -2) return false;
  TProtocolo* p = Protocolo_Elegido();
  const int baudios = ComboBoxBauds->currentIndex() >= 0 ? ComboBoxBauds->currentText().toInt() : -1;
  if (puerto == -1 || !p) return false;
  c.Puerto = puerto;
  // Index and name are both stored; Carga prefers the name and falls back on the index when the
  // name is empty or not found.
  c.Indice_Protocolo = ComboBoxProt->currentData().toInt();
  c.Nombre_Protocolo = ComboBoxProt->currentText().toUtf8().constData();
  c.Baudios = baudios;
  // isHidden tells whether the panel itself was hidden, not whether it is on screen, so the values
  // are also taken while the window around it isn't showing.
  if (!PanelExtras->isHidden()) {
    TComboQt combo(ComboBoxDatumGPS);
    c.Datum = Lista_Datums.Lee_Combo(combo);
    const std::string v = EditDatumVertical->text().trimmed().toStdString();
    // An empty field means no adjustment, and atof also gives 0 for text that doesn't start with a
    // number.
    c.Ajuste_Vertical = v.empty() ? 0.0 : std::atof(v.c_str());
    c.Alturas_Elipsoidales = CheckBoxElipsoidal->isChecked();
    // The "none" item reads as -2, which is stored as it is and makes Rellena_Puertos select
    // "none" again at the next Carga.
    c.Puerto_Aux_Entrada = Lee_Puerto(ComboBoxComInAux);
    c.Puerto_Aux_Salida = Lee_Puerto(ComboBoxComOutAux);
  }
  return true;
}

bool TFrame_Propiedades_Comm::Aplica() {
  if (!config) return false;
  // Starts from the slot's present settings, so whatever the frame doesn't edit is written back
  // unchanged.
  TConfigPuerto c = Config_Slot(puerto_slot_);
  if (!Guarda(c)) return false;
  if (config->Puertos.Existe(puerto_slot_))
    config->Puertos.Pon_Puerto(puerto_slot_, c);
  else
    config->Puertos.Inserta(c, puerto_slot_);
  // Writes the whole set of ports, not just this slot. It is reached only after Guarda has
  // accepted the controls.
  config->Puertos.Graba_Todo();
  return true;
}

// Leaves one blank item in each main list. It carries no protocol index, so Protocolo_Elegido
// gives null and Aplica refuses to save until Carga fills the lists again.
void TFrame_Propiedades_Comm::Vacia() {
  for (QComboBox* c : {ComboBoxCOM, ComboBoxProt, ComboBoxBauds}) {
    const QSignalBlocker bloqueo(c);
    c->clear();
    c->addItem(QString());
    c->setCurrentIndex(0);
  }
  LabelComentario->clear();
}

// Covers the main controls only; the two extra panels are left alone. The comment is hidden rather
// than greyed.
void TFrame_Propiedades_Comm::Habilita(bool habilitado) {
  for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxCOM, ComboBoxProt, ComboBoxBauds, LabelNomPort,
                                                    LabelNomProt, LabelVelocidad})
    w->setEnabled(habilitado);
  LabelComentario->setVisible(habilitado);
}

// ---------------------------------------------------------------- the dialog

TForm_Propiedades_Comm::TForm_Propiedades_Comm(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_Propiedades_Comm");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* capa = new QVBoxLayout(this);
  Frame_Propiedades_Comm1 = new TFrame_Propiedades_Comm(this);
  Frame_Propiedades_Comm1->setObjectName("Frame_Propiedades_Comm1");
  capa->addWidget(Frame_Propiedades_Comm1, 1);
  auto* botones = new QHBoxLayout;
  BotOk = new QPushButton(this);
  BotOk->setObjectName("BotOk");
  BotCancel = new QPushButton(this);
  BotCancel->setObjectName("BotCancel");
  botones->addStretch(1);
  botones->addWidget(BotOk);
  botones->addWidget(BotCancel);
  capa->addLayout(botones);
  // Enter acts as OK, and so saves.
  BotOk->setDefault(true);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  Aplica_Fuente_Form(this, nullptr, 0);
}

// Loads the slot before the dialog opens and returns true only if the settings were saved. Each
// call loads afresh, so edits left by an earlier cancelled run don't reappear in the controls.
bool TForm_Propiedades_Comm::Ejecuta(int puerto_slot) {
  puerto_slot_ = puerto_slot;
  FormActivate();
  return exec() == QDialog::Accepted;
}

void TForm_Propiedades_Comm::FormActivate() {
  Frame_Propiedades_Comm1->Carga(puerto_slot_);
  BotOk->setText(Texto_Comm(Idioma_Windows.Aceptar->Texto.Texto()));
  BotCancel->setText(Texto_Comm(Idioma_Windows.Cancelar->Texto.Texto()));
  setWindowTitle(Sin_Ampersand(Idioma_Opciones.Texto(29)));
  // Comes last because the texts and the controls shown by Carga determine the size needed.
  adjustSize();
}

void TForm_Propiedades_Comm::BotOkClick() {
  // When the frame refuses, for example with no protocol chosen, the dialog stays open with the
  // user's entries.
  if (Frame_Propiedades_Comm1->Aplica()) accept();
}
