// The friends and broadcast channels, the second serial link and the
// animation delay, run as commands of the real main window against a fleet
// whose links are stand-ins that record how each slot was written when its
// link started; the broadcast and sponsor servers are a loopback web server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QSlider>
#include <QTimer>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Canales_principal.h"
#include "Config_gps.h"
#include "Control_flota.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Plat_folders.h"
#include "Noticias_principal.h"
#include "Principal_prueba.h"
#include "Protocolo_vtr.h"
#include "Servidor_http.h"
#include "Thread_tiempo_real.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_wizard_amigos.h"
#include "Unit_frame_2d.h"

namespace {

// The answers of the text questions, in order; none left: cancelled.
std::deque<std::string> g_respuestas;
std::vector<std::string> g_preguntas;

bool Responde(const char* pregunta, const char*, DString& texto) {
  g_preguntas.push_back(pregunta ? pregunta : "");
  if (g_respuestas.empty()) return false;
  texto = g_respuestas.front().c_str();
  g_respuestas.pop_front();
  return true;
}

struct Arranque {
  int slot;
  std::string protocolo;
  int puerto;
  std::string canal;  // the broadcast protocol's channel filter then
};

TProtocolo_VTR_Broadcast* Broadcast() {
  return dynamic_cast<TProtocolo_VTR_Broadcast*>(&Lista_Protocolos().Elem(PROT_VTR_BROADCAST));
}

class CanalesPrincipal : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    Pon_Abre_Pagina_Servicio([this](TAForm_DorodEDE&, const std::string& url, bool ancha) {
      pagina_ = url;
      ancha_ = ancha;
    });
    while (config->Puertos.Num() > 1) config->Puertos.Borra(config->Puertos.Num() - 1);
    config->GPRS_Sending_Config_Ok.Set_Valor(false);
    config->GPRS_Sending_Enabled.Set_Valor(false);
    config->CambioMapa_MovingMap.Set_Valor(1);
    config->Usar_Linea_Proa.Set_Valor(true);
    config->Animacion_Retardada.Set_Valor(TDifTemps(0.0));
    config->Graba_Valor("Internet", "Version_Server", web.Direccion().c_str());
    config->Graba_Valor("Internet", "Servidor_Aplicacion", web.Direccion().c_str());
    ASSERT_NE(Broadcast(), nullptr);
    Broadcast()->Pon_Canal("previous");
    web.Ruta("/p", "<html><body>race</body></html>");
    web.Ruta("/broadcast", "<html><body>events</body></html>");
    flota::Pon_Creador_Enlace([this](int slot, TControlFlota&) -> std::unique_ptr<TEnlaceTiempoReal> {
      struct TEnlaceQuieto : TEnlaceTiempoReal {
        bool Arranca(TEventoGPS*) override { return true; }
        void Para() override {}
        TDatosGPSActual Registro() override { return TDatosGPSActual(); }
      };
      Arranque a{slot, "", 0, Broadcast()->Canal.Texto()};
      if (config->Puertos.Existe(slot)) {
        const TConfigPuerto p = config->Puertos.Get_Puerto(slot);
        a.protocolo = p.Nombre_Protocolo.Texto();
        a.puerto = p.Puerto;
      }
      arranques.push_back(a);
      return std::make_unique<TEnlaceQuieto>();
    });
    // The sponsor image: recorded, served by the test.
    w->Descargador_URL = [this](const std::string& url, const std::string& fichero, std::string&, DString& error) {
      descargas.push_back(url + " > " + fichero);
      if (!patrocinador_ok) error = "no sponsor";
      return patrocinador_ok;
    };
    g_respuestas.clear();
    g_preguntas.clear();
    Pon_Pregunta_Texto(Responde);
  }
  void TearDown() override {
    Pon_Pregunta_Texto(nullptr);
    Pon_Aviso_Retraso_3D(nullptr);
    if (w && w->Visor()) w->Visor()->Flota.Para_Tiempo_Real(-1, nullptr);
    Instala_Enlace_Tiempo_Real();
    Broadcast()->Pon_Canal("");
    while (config->Puertos.Num() > 1) config->Puertos.Borra(config->Puertos.Num() - 1);
    config->Graba_Valor("Internet", "Version_Server", "");
    config->Graba_Valor("Internet", "Servidor_Aplicacion", "");
    Pon_Abre_Pagina_Servicio(nullptr);
    prueba::Principal::TearDown();
  }
  // The page the services showed last ("" : none, or the web frame closed).
  std::string Pagina() const { return pagina_; }
  bool Activo(int slot) { return w->Visor()->Flota.Hilo_Activo(slot); }

  std::string pagina_;
  bool ancha_ = false;
  test::Servidor_HTTP web;
  std::vector<Arranque> arranques;
  std::vector<std::string> descargas;
  bool patrocinador_ok = true;
};

TEST_F(CanalesPrincipal, BroadcastViewAsAdminStartsTheBroadcastLinkWithTheFilterCleared) {
  const std::string pagina = web.Url("/p");
  w->Ejecutar_Comanda(258, ("Admin," + pagina).c_str());
  Bombea();
  ASSERT_EQ(arranques.size(), 1u);
  EXPECT_EQ(arranques[0].slot, 2);
  EXPECT_EQ(arranques[0].protocolo, "Vetra-Broadcast");
  EXPECT_EQ(arranques[0].puerto, -103);
  EXPECT_EQ(arranques[0].canal, "");
  EXPECT_TRUE(Activo(2));
  ASSERT_EQ(descargas.size(), 1u);
  EXPECT_EQ(descargas[0], web.Url("/broadcast/sponsor.png") + " > " + plat::Program_Folder() +
                              "/symbols/internal/sponsor.png");
  // The given page, narrow; no password asked with a channel.
  EXPECT_EQ(Pagina(), pagina);
  EXPECT_FALSE(ancha_);
  EXPECT_TRUE(g_preguntas.empty());
  EXPECT_DOUBLE_EQ(config->Animacion_Retardada.Get_Valor().Segundos(), 120.0);
  EXPECT_EQ(config->CambioMapa_MovingMap.Valor(), 0);
  EXPECT_FALSE(config->Usar_Linea_Proa.Valor());
  EXPECT_FALSE(config->GPRS_Sending_Enabled.Valor());
  EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas.front().texto;

  // Any channel command while slot 2 runs only stops it.
  for (int id : {251, 252, 258}) {
    if (!Activo(2)) w->Visor()->Flota.Arranca_Tiempo_Real(2, nullptr);
    ASSERT_TRUE(Activo(2));
    const size_t antes = arranques.size();
    config->Animacion_Retardada.Set_Valor(TDifTemps(5.0));
    w->Ejecutar_Comanda(id, "Other,http://127.0.0.1:9/x");
    EXPECT_FALSE(Activo(2)) << id;
    EXPECT_EQ(arranques.size(), antes) << id;
    EXPECT_EQ(descargas.size(), 1u) << id;
    EXPECT_DOUBLE_EQ(config->Animacion_Retardada.Get_Valor().Segundos(), 5.0) << id;
    EXPECT_EQ(Pagina(), pagina) << id;
  }
}

TEST_F(CanalesPrincipal, ChannelCommandsByTheirData) {
  struct Caso {
    int id;
    std::string datos;
    std::vector<std::string> respuestas;  // the password question's answer
    const char* protocolo;                // null: no link starts
    const char* canal;
    std::string pagina;                   // "" : no page shown
    bool ancha;
    bool pregunta;
  };
  const std::string base = web.Base() + "/broadcast?lang=" + std::to_string(config->num_idioma.Valor()) + "&vetra=1";
  const std::vector<Caso> casos = {
      // Without data only the broadcast page, wide, with the password when given.
      {252, "", {}, nullptr, "X611=previous", base, true, true},
      {252, "", {"a&b #c"}, nullptr, "X611=previous", base + "&ap=a%26b%20%23c", true, true},
      // A channel starts slot 2 as the friends variant for 252.
      {252, "Rally 7", {}, "Vetra-Friends", "X611=Rally 7", "", false, false},
      {252, "Rally 7," + web.Url("/p?a=1,2"), {}, "Vetra-Friends", "X611=Rally 7", web.Url("/p?a=1,2"), false, false},
      {258, "Rally 7", {}, "Vetra-Broadcast", "X611=Rally 7", "", false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.id) + " \"" + c.datos + "\"");
    w->Visor()->Flota.Para_Tiempo_Real(-1, nullptr);
    pagina_.clear();
    arranques.clear();
    g_preguntas.clear();
    g_respuestas.assign(c.respuestas.begin(), c.respuestas.end());
    Broadcast()->Pon_Canal("previous");
    config->CambioMapa_MovingMap.Set_Valor(1);
    w->Ejecutar_Comanda(c.id, c.datos.c_str());
    Bombea();
    if (c.protocolo) {
      ASSERT_EQ(arranques.size(), 1u);
      EXPECT_EQ(arranques[0].protocolo, c.protocolo);
      EXPECT_EQ(arranques[0].canal, c.canal);
      EXPECT_EQ(config->CambioMapa_MovingMap.Valor(), 0);
    } else {
      EXPECT_TRUE(arranques.empty());
      EXPECT_FALSE(Activo(2));
      EXPECT_EQ(config->CambioMapa_MovingMap.Valor(), 1);
    }
    EXPECT_STREQ(Broadcast()->Canal.Texto(), c.canal);
    EXPECT_EQ(Pagina(), c.pagina);
    if (!c.pagina.empty()) EXPECT_EQ(ancha_, c.ancha);
    EXPECT_EQ(g_preguntas.size(), c.pregunta ? 1u : 0u);
    EXPECT_DOUBLE_EQ(config->Animacion_Retardada.Get_Valor().Segundos(), 120.0);
  }
}

// The GPS menu of the shipped set: the broadcast page under a language line of
// its own, beside the friends link, its wizard and the broadcast view.
TEST_F(CanalesPrincipal, TheGpsMenuOpensTheBroadcastPage) {
  w->Activa_Menus();
  Bombea();
  QString menu;
  TMenuItemVetra* item = prueba::Item_Menu_Principal(*w, 252, &menu);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(menu.toStdString(), Idioma_Menu.Texto(167));
  EXPECT_EQ(item->text().toStdString(), Idioma_Menu.Texto(172));
  EXPECT_TRUE(item->Texto.empty());
  for (int id : {251, 253, 258}) {
    QString otro;
    ASSERT_NE(prueba::Item_Menu_Principal(*w, id, &otro), nullptr) << id;
    EXPECT_EQ(otro, menu) << id;
  }
  ASSERT_TRUE(item->isEnabled());
  arranques.clear();
  g_respuestas = {"pw"};
  item->trigger();
  Bombea();
  EXPECT_EQ(Pagina(),
            web.Base() + "/broadcast?lang=" + std::to_string(config->num_idioma.Valor()) + "&vetra=1&ap=pw");
  EXPECT_TRUE(ancha_);
  EXPECT_EQ(g_preguntas.size(), 1u);
  EXPECT_TRUE(arranques.empty());
  EXPECT_FALSE(Activo(2));
}

TEST_F(CanalesPrincipal, NothingStartsWithoutItsServerOrItsSponsorImage) {
  // The sponsor image did not come: no link, no page.
  patrocinador_ok = false;
  w->Ejecutar_Comanda(258, "Rally");
  EXPECT_TRUE(arranques.empty());
  EXPECT_EQ(descargas.size(), 1u);
  EXPECT_EQ(Pagina(), "");
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "no sponsor");
  // No servers configured: the box says so and nothing is asked.
  config->Graba_Valor("Internet", "Version_Server", "");
  config->Graba_Valor("Internet", "Servidor_Aplicacion", "");
  cajas->Vistas.clear();
  for (auto [id, datos, clave] : {std::tuple{258, "Rally", "Version_Server"}, std::tuple{252, "", "Servidor_Aplicacion"},
                                  std::tuple{258, "", "Servidor_Aplicacion"}}) {
    w->Ejecutar_Comanda(id, datos);
    ASSERT_FALSE(cajas->Vistas.empty()) << id;
    EXPECT_NE(cajas->Vistas.back().texto.find(std::string("[Internet] ") + clave), std::string::npos)
        << cajas->Vistas.back().texto;
  }
  EXPECT_EQ(cajas->Vistas.size(), 3u);
  EXPECT_TRUE(arranques.empty());
  EXPECT_EQ(descargas.size(), 1u);
  EXPECT_TRUE(g_preguntas.empty());
  EXPECT_EQ(web.Peticiones(), 0);
}

TEST_F(CanalesPrincipal, FriendsCommandRunsTheWizardUntilSetUp) {
  // Not set up: the wizard, cancelled here, and nothing starts.
  bool asistente = false;
  QTimer::singleShot(0, [&] {
    auto* f = dynamic_cast<TForm_Wizard_Amigos*>(QApplication::activeModalWidget());
    asistente = f != nullptr;
    if (f) f->reject();
  });
  w->Ejecutar_Comanda(251);
  EXPECT_TRUE(asistente);
  EXPECT_TRUE(arranques.empty());
  EXPECT_FALSE(config->GPRS_Sending_Config_Ok.Valor());
  // Set up: the friends link on slot 2.
  config->GPRS_Sending_Config_Ok.Set_Valor(true);
  w->Ejecutar_Comanda(251);
  ASSERT_EQ(arranques.size(), 1u);
  EXPECT_EQ(arranques[0].slot, 2);
  EXPECT_EQ(arranques[0].protocolo, "Vetra-Friends");
  EXPECT_EQ(arranques[0].puerto, -103);
  EXPECT_TRUE(config->GPRS_Sending_Enabled.Valor());
  EXPECT_NE(w->Lista_Moviles(), nullptr);
  // 253 while it runs: no wizard.
  w->Ejecutar_Comanda(253);
  EXPECT_EQ(arranques.size(), 1u);
  // 251 again stops it, and the live-data frames go.
  w->Ejecutar_Comanda(251);
  EXPECT_FALSE(Activo(2));
  EXPECT_EQ(w->Lista_Moviles(), nullptr);
}

TEST_F(CanalesPrincipal, SecondSerialLinkNeedsItsSlot) {
  w->Ejecutar_Comanda(242);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Necesita configurar una segunda conexión serie");
  EXPECT_TRUE(arranques.empty());
  TConfigPuerto p = config->Puertos.Get_Puerto(0);
  p.Nombre_Protocolo = "NMEA";
  p.Puerto = 4;
  config->Puertos.Pon_Puerto(1, p);
  w->Ejecutar_Comanda(242);
  ASSERT_EQ(arranques.size(), 1u);
  EXPECT_EQ(arranques[0].slot, 1);
  EXPECT_EQ(arranques[0].protocolo, "NMEA");
  EXPECT_TRUE(Activo(1));
  EXPECT_NE(w->Panel_Instrumentos(), nullptr);
  EXPECT_EQ(w->Lista_Moviles(), nullptr);
  w->Ejecutar_Comanda(242);
  EXPECT_FALSE(Activo(1));
  EXPECT_EQ(w->Panel_Instrumentos(), nullptr);
  EXPECT_EQ(arranques.size(), 1u);
  EXPECT_EQ(cajas->Vistas.size(), 1u);
}

TEST_F(CanalesPrincipal, AnimationDelayInMinutesWithADecimalPoint) {
  w->Activa_Menus();
  // Every change of the delay is told to the 3D view.
  int avisos = 0;
  Pon_Aviso_Retraso_3D([&avisos](TAForm_DorodEDE&) { ++avisos; });
  struct Caso {
    const char* respuesta;
    double segundos;
  };
  // The question in each language of the file.
  const char* const preguntas[] = {"Delay in minutes: ", "Retraso en minutos: "};
  for (const Caso& c : {Caso{"1,5", 60}, Caso{"2.5", 150}, Caso{"", 0}, Caso{"0.01", 0.6}, Caso{"abc", 0}}) {
    const int idioma = c.segundos == 150 ? 0 : 1;
    prueba::En_Idioma en(idioma);
    config->Animacion_Retardada.Set_Valor(TDifTemps(90.0));
    g_preguntas.clear();
    g_respuestas = {c.respuesta};
    avisos = 0;
    w->Ejecutar_Comanda(250);
    EXPECT_EQ(avisos, 1) << c.respuesta;
    ASSERT_EQ(g_preguntas.size(), 1u);
    EXPECT_EQ(g_preguntas[0], preguntas[idioma]);
    EXPECT_DOUBLE_EQ(config->Animacion_Retardada.Get_Valor().Segundos(), c.segundos) << c.respuesta;
    if (QSlider* barra = w->Menus()->Barra_Animacion) EXPECT_EQ(barra->value(), int(c.segundos + 0.5)) << c.respuesta;
  }
  // Cancelled: unchanged, nothing told.
  config->Animacion_Retardada.Set_Valor(TDifTemps(90.0));
  avisos = 0;
  w->Ejecutar_Comanda(250);
  EXPECT_DOUBLE_EQ(config->Animacion_Retardada.Get_Valor().Segundos(), 90.0);
  EXPECT_EQ(avisos, 0);
  // The delay bar of the shipped moving-map tool bar sets the delay in seconds.
  QSlider* barra = w->Menus()->Barra_Animacion;
  ASSERT_NE(barra, nullptr);
  barra->setValue(45);
  EXPECT_DOUBLE_EQ(config->Animacion_Retardada.Get_Valor().Segundos(), 45.0);
  EXPECT_EQ(avisos, 1);
}

}  // namespace
