// The device-link settings frame and dialog, offscreen, over a machine of
// fake serial ports: the port list and its added port, the protocols with
// their baud rates, the datum and geoid options, and what reaches gps.ini.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Datums.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Enum_serial.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Plat_dialogs.h"
#include "Protocolo_nmea.h"
#include "Protocolos.h"
#include "Test_util.h"
#include "Unit_frame_propiedades_comm.h"

namespace prueba_propiedades_comm {

namespace fs = std::filesystem;

// A logger offering two rates with a comment and no datum options.
class TProtocoloRegistrador : public TProtocolo {
 public:
  TProtocoloRegistrador() : TProtocolo("Registrador", "REG") {}
  TProtocolo* Clona() const override { return new TProtocoloRegistrador(*this); }
  int Baudios_Defecto(TPuertoCom*, int) override { return 9600; }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override {
    baudios = {9600, 38400};
    defecto = 9600;
    texto = "Switch the logger on first";
  }
};

class Respuestas : public plat::Dialog_Handler {
 public:
  int Message_Box(const std::string& texto, const std::string&, unsigned) override {
    cajas.push_back(texto);
    return plat::IDOK;
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
  bool Input_Query(const std::string&, const std::string& pregunta, std::string& valor) override {
    preguntas.push_back(pregunta);
    if (respuestas.empty()) return false;
    valor = respuestas.front();
    respuestas.erase(respuestas.begin());
    return true;
  }
  std::vector<std::string> cajas, preguntas, respuestas;
};

std::vector<std::string> Entradas(QComboBox* c) {
  std::vector<std::string> v;
  for (int i = 0; i < c->count(); ++i) v.push_back(c->itemText(i).toStdString());
  return v;
}

class PropiedadesComm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Registra_Protocolos_NMEA();
    Registra_Protocolo(PROT_MUZZY, [] { return new TProtocoloRegistrador; });
    // The list is filled once per process; fill it again with these makers.
    Lista_Protocolos().Vacia();
    Lista_Protocolos().Rellena();
  }
  static void TearDownTestSuite() { Lista_Protocolos().Vacia(); }

  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    puertos_com::Olvida_Memoria();
    sys_ = dir_.Path() + "/sys";
    dev_ = dir_.Path() + "/dev";
    fs::create_directories(sys_ + "/class/tty");
    fs::create_directories(dev_);
    puertos_com::Pon_Raices(sys_.c_str(), dev_.c_str());
    // ttyS0 and ttyS2: COM1 and COM2 once numbered.
    for (const char* tty : {"ttyS0", "ttyS2"}) {
      fs::create_directories(sys_ + "/class/tty/" + tty + "/device");
      test::Write_File(sys_ + "/class/tty/" + tty + "/type", "4\n");
      test::Write_File(dev_ + "/" + tty, "");
    }
    antes_ = config;
    cfg_ = std::make_unique<TConfig>(dir_.File("gps.ini").c_str());
    config = cfg_.get();
    respuestas_ = std::make_shared<Respuestas>();
    anterior_ = plat::Set_Dialog_Handler(respuestas_);
  }
  void TearDown() override {
    plat::Set_Dialog_Handler(anterior_);
    config = antes_;
    puertos_com::Pon_Raices(nullptr, nullptr);
    puertos_com::Olvida_Memoria();
  }
  void Slot(int puerto, const char* protocolo, int baudios = -1) {
    TConfigPuerto p;
    p.Puerto = puerto;
    p.Nombre_Protocolo = protocolo;
    p.Indice_Protocolo = PROT_NMEA;
    p.Baudios = baudios;
    config->Puertos.Pon_Puerto(0, p);
  }
  std::string Ini() { return test::Read_File(dir_.File("gps.ini")); }

  test::Temp_Dir dir_;
  std::string sys_, dev_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* antes_ = nullptr;
  std::shared_ptr<Respuestas> respuestas_;
  std::shared_ptr<plat::Dialog_Handler> anterior_;
};

// The port list in its order, the slot's port and protocol chosen, the
// protocol's rates with the configured one, the NMEA datum and geoid
// options; the position sending is switched off on loading.
TEST_F(PropiedadesComm, LoadsTheSlot) {
  Slot(1, "NMEA", 9600);
  config->Enviar_Pos_Animacion.Set_Valor(2);
  TFrame_Propiedades_Comm f;
  f.Carga(0);
  const std::string automatico = Idioma_DorodEDE.Texto(100);
  const std::string otro = Idioma_Comunicaciones.Texto(52);
  EXPECT_EQ(Entradas(f.ComboBoxCOM), (std::vector<std::string>{automatico, "COM1", "COM2", "USB", otro}));
  EXPECT_EQ(f.ComboBoxCOM->currentText(), "COM2");
  EXPECT_EQ(f.ComboBoxProt->currentText(), "NMEA");
  EXPECT_EQ(f.ComboBoxBauds->currentText(), "9600");
  EXPECT_FALSE(f.ComboBoxDatumGPS->isHidden());
  EXPECT_FALSE(f.CheckBoxElipsoidal->isHidden());
  EXPECT_EQ(f.EditDatumVertical->text(), "0.0");
  EXPECT_EQ(Entradas(f.ComboBoxComInAux).front(), Idioma_Comunicaciones.Texto(54));
  EXPECT_EQ(f.ComboBoxComInAux->currentIndex(), 0);  // none
  EXPECT_EQ(config->Enviar_Pos_Animacion.Valor(), 0);
  EXPECT_EQ(f.LabelDatumVertical->text(), "Vertical Adjust");

  // Changing the protocol takes its default rate over the configured one,
  // its comment, and hides the datum options it does not offer.
  f.ComboBoxProt->setCurrentText("Registrador");
  f.ComboBoxProtChange();
  EXPECT_EQ(Entradas(f.ComboBoxBauds), (std::vector<std::string>{"9600", "38400"}));
  EXPECT_EQ(f.ComboBoxBauds->currentText(), "9600");
  EXPECT_EQ(f.LabelComentario->text(), "Switch the logger on first");
  EXPECT_TRUE(f.ComboBoxDatumGPS->isHidden());
}

// The port texts: USB without a baud list, COM5 absent unless it is the added
// port, the mailslot without a selection (so OK fails), a stored protocol
// name that no longer exists selects the stored number.
TEST_F(PropiedadesComm, PortSelectionCases) {
  struct Caso {
    const char* nombre;
    int puerto;
    int extra;
    const char* protocolo;
    std::string elegido;  // "" = nothing selected
    bool baudios;
  };
  const Caso casos[] = {
      {"usb", TConfigPuerto::Puerto_USB, -1, "NMEA", "USB", false},
      {"absent COM5", 4, -1, "NMEA", "", true},
      {"added COM5", 4, 4, "NMEA", "COM5", true},
      {"mailslot", -100, -1, "NMEA", "", true},
      {"automatic", TConfigPuerto::Puerto_Busqueda, -1, "Gone away", Idioma_DorodEDE.Texto(100), true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    config->Puertos.Num_Puerto_Extra.Set_Valor(c.extra);
    Slot(c.puerto, c.protocolo);
    TFrame_Propiedades_Comm f;
    f.Carga(0);
    EXPECT_EQ(f.ComboBoxCOM->currentIndex() < 0 ? std::string() : f.ComboBoxCOM->currentText().toStdString(),
              c.elegido);
    EXPECT_EQ(f.ComboBoxBauds->isHidden(), !c.baudios);
    EXPECT_EQ(f.ComboBoxProt->currentText(), "NMEA");  // by name, else by the stored number
    TConfigPuerto p;
    EXPECT_EQ(f.Guarda(p), !c.elegido.empty());
  }
}

// The other-port entry asks for a device or a number: "com7" adds COM7 and stores it as
// the added port at once; a present port changes nothing; cancelling keeps
// the configured port.
TEST_F(PropiedadesComm, AddingAPortByHand) {
  Slot(0, "NMEA");
  TFrame_Propiedades_Comm f;
  f.Carga(0);
  const QString otro = QString::fromUtf8(Idioma_Comunicaciones.Texto(52));
  struct Caso {
    const char* respuesta;  // null: cancelled
    std::string elegido;
    int extra;
  };
  const Caso casos[] = {{nullptr, "COM1", -1}, {"2", "COM1", -1}, {"cOm7", "COM7", 6}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta ? c.respuesta : "cancelled");
    if (c.respuesta) respuestas_->respuestas = {c.respuesta};
    f.ComboBoxCOM->setCurrentText(otro);
    f.ComboBoxCOMChange();
    EXPECT_EQ(respuestas_->preguntas.back(), Idioma_Comunicaciones.Texto(72));
    EXPECT_EQ(f.ComboBoxCOM->currentText().toStdString(), c.elegido);
    EXPECT_EQ(config->Puertos.Num_Puerto_Extra.Valor(), c.extra);
  }
  EXPECT_NE(Ini().find("Num_Puerto_Extra=6"), std::string::npos);
}

// OK writes the choice to gps.ini; an incomplete choice keeps the dialog
// open and writes nothing; Cancel writes nothing.
TEST_F(PropiedadesComm, DialogWritesOnlyOnAcceptedOk) {
  Slot(0, "NMEA", 4800);
  {
    TForm_Propiedades_Comm d;
    QTimer::singleShot(0, &d, [&] {
      TFrame_Propiedades_Comm* f = d.Frame_Propiedades_Comm1;
      f->ComboBoxCOM->setCurrentText("COM2");
      f->ComboBoxBauds->setCurrentText("38400");
      f->EditDatumVertical->setText("-12.5");
      f->CheckBoxElipsoidal->setChecked(true);
      f->ComboBoxComOutAux->setCurrentText("COM1");
      d.BotOk->click();
    });
    EXPECT_TRUE(d.Ejecuta(0));
    EXPECT_EQ(d.BotOk->text().toStdString(), Idioma_Windows.Aceptar->Texto.Texto());
  }
  TConfigPuerto p = config->Puertos.Get_Puerto(0);
  EXPECT_EQ(p.Puerto, 1);
  EXPECT_EQ(p.Baudios, 38400);
  EXPECT_EQ(p.Nombre_Protocolo, "NMEA");
  EXPECT_DOUBLE_EQ(p.Ajuste_Vertical, -12.5);
  EXPECT_TRUE(p.Alturas_Elipsoidales);
  EXPECT_EQ(p.Puerto_Aux_Salida, 0);
  EXPECT_EQ(p.Puerto_Aux_Entrada, -2);
  // Re-read from the file: it reached gps.ini.
  TConfig leido(dir_.File("gps.ini").c_str());
  EXPECT_EQ(leido.Puertos.Get_Puerto(0).Baudios, 38400);

  const std::string antes = Ini();
  TForm_Propiedades_Comm d;
  QTimer::singleShot(0, &d, [&] {
    d.Frame_Propiedades_Comm1->ComboBoxCOM->setCurrentText(QString::fromUtf8(Idioma_Comunicaciones.Texto(52)));
    d.BotOk->click();  // the other-port entry reads as no port: stays open
    EXPECT_TRUE(d.isVisible());
    d.BotCancel->click();
  });
  EXPECT_FALSE(d.Ejecuta(0));
  EXPECT_EQ(config->Puertos.Get_Puerto(0).Baudios, 38400);
  EXPECT_EQ(Ini(), antes);
}

// A pseudo-terminal: a serial device that no /sys entry lists, as a
// Bluetooth link or a GPS simulator is.
class Pty {
 public:
  Pty() {
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd_ >= 0 && ::grantpt(fd_) == 0 && ::unlockpt(fd_) == 0) ruta = ::ptsname(fd_);
  }
  ~Pty() {
    if (fd_ >= 0) ::close(fd_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  std::string ruta;

 private:
  int fd_ = -1;
};

// A configured port whose device gps.ini maps but /sys does not list shows
// chosen, with its device, when the dialog opens; an unmapped absent number
// still shows nothing (PortSelectionCases).
TEST_F(PropiedadesComm, TheConfiguredPortShowsWhileItsDeviceIsNotListed) {
  Pty pty;
  ASSERT_FALSE(pty.ruta.empty());
  puertos_com::Asigna(2, pty.ruta.c_str());
  Slot(2, "NMEA", 4800);
  TFrame_Propiedades_Comm f;
  f.Carga(0);
  const std::string automatico = Idioma_DorodEDE.Texto(100);
  const std::string otro = Idioma_Comunicaciones.Texto(52);
  const std::string com3 = "COM3  " + pty.ruta;
  EXPECT_EQ(Entradas(f.ComboBoxCOM), (std::vector<std::string>{automatico, "COM1", "COM2", com3, "USB", otro}));
  EXPECT_EQ(f.ComboBoxCOM->currentText().toStdString(), com3);
  TConfigPuerto p;
  ASSERT_TRUE(f.Guarda(p));
  EXPECT_EQ(p.Puerto, 2);
  EXPECT_EQ(p.Baudios, 4800);
}

// The other-port entry takes a device path: a new device joins the COM map
// of gps.ini at the lowest free number and becomes the slot's port, a known
// one keeps its number, a path that is no serial device is refused with a
// message.
TEST_F(PropiedadesComm, AddingADeviceByItsPath) {
  Pty pty;
  ASSERT_FALSE(pty.ruta.empty());
  Slot(0, "NMEA");
  TFrame_Propiedades_Comm f;
  f.Carga(0);
  const QString otro = QString::fromUtf8(Idioma_Comunicaciones.Texto(52));
  const std::string com3 = "COM3  " + pty.ruta;
  struct Caso {
    std::string respuesta;
    std::string elegido;
    int extra;
    size_t cajas;
  };
  const Caso casos[] = {
      {" " + pty.ruta + " ", com3, 2, 0},           // new: COM1 and COM2 are the listed ttys
      {dir_.Path() + "/no_such_tty", com3, 2, 1},  // refused: the slot keeps COM3
      {dir_.File("gps.ini"), com3, 2, 2},          // a plain file is no serial device
      {pty.ruta, com3, 2, 2},                      // known: its number again
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    respuestas_->respuestas = {c.respuesta};
    f.ComboBoxCOM->setCurrentText(otro);
    f.ComboBoxCOMChange();
    EXPECT_EQ(f.ComboBoxCOM->currentText().toStdString(), c.elegido);
    EXPECT_EQ(config->Puertos.Num_Puerto_Extra.Valor(), c.extra);
    EXPECT_EQ(respuestas_->cajas.size(), c.cajas);
  }
  EXPECT_EQ(respuestas_->cajas[0],
            Formatea_Idioma(Idioma_Comunicaciones.Texto(73), (dir_.Path() + "/no_such_tty").c_str()).Texto());
  EXPECT_EQ(puertos_com::Ruta(2).Texto(), pty.ruta);
  EXPECT_EQ(puertos_com::Ruta(3).Texto(), std::string());
  EXPECT_NE(Ini().find("Device_COM3=" + pty.ruta), std::string::npos);
  EXPECT_EQ(config->Puertos.Get_Puerto(0).Puerto, 2);
}

}  // namespace prueba_propiedades_comm
