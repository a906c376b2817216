// The web frame of a program run as root: the browser engine ends the whole
// program when it starts as root with its sandbox on, so the frame does not
// start it, stays empty and says why once; a user who turned the sandbox off
// gets the browser.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Avisos.h"
#include "Unit_frame_web_navigator.h"

namespace {

// Sets or removes an environment variable while it lives.
class Variable {
 public:
  Variable(const char* nombre, const char* valor) : nombre_(nombre) {
    if (const char* v = std::getenv(nombre)) antes_ = v;
    if (valor)
      setenv(nombre, valor, 1);
    else
      unsetenv(nombre);
  }
  ~Variable() {
    if (antes_)
      setenv(nombre_, antes_->c_str(), 1);
    else
      unsetenv(nombre_);
  }

 private:
  const char* nombre_;
  std::optional<std::string> antes_;
};

}  // namespace

TEST(WebAdministrador, TheEngineIsNotStartedAsRootWithItsSandboxOn) {
  struct Caso {
    const char* nombre;
    bool root;
    const char* sin_sandbox;
    const char* opciones;
    std::string argumentos;
    bool arranca;
  };
  const Caso casos[] = {
      {"an ordinary user", false, nullptr, nullptr, "", true},
      {"root", true, nullptr, nullptr, " senderix", false},
      {"root, the variable empty", true, "", nullptr, "", false},
      {"root, the variable 0", true, "0", nullptr, "", false},
      {"root, the sandbox off", true, "1", nullptr, "", true},
      {"root, the engine's flag", true, nullptr, "--disable-gpu --no-sandbox", "", true},
      {"root, a flag that only looks like it", true, nullptr, "--no-sandboxing", "", false},
      {"root, the program's argument", true, nullptr, nullptr, " senderix --no-sandbox", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string motivo =
        TFrame_Web_Navigator::Motivo_Sin_Motor(c.root, c.sin_sandbox, c.opciones, c.argumentos);
    EXPECT_EQ(motivo.empty(), c.arranca) << motivo;
    if (!c.arranca) EXPECT_NE(motivo.find("root"), std::string::npos);
  }
}

// As root (CI runs so) with the sandbox on, opening pages leaves the frame
// without a browser, and the reason goes to the user once, not at every page.
TEST(WebAdministrador, AsRootTheFrameStaysEmptyAndSaysWhyOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "the refusal is for root";
  Variable sin_sandbox("QTWEBENGINE_DISABLE_SANDBOX", nullptr);
  Variable opciones("QTWEBENGINE_CHROMIUM_FLAGS", nullptr);
  std::vector<std::pair<int, std::string>> avisos;
  TReceptorAvisos anterior =
      Pon_Receptor_Avisos([&](int codigo, const char* t, int tipo) {
        if (tipo == 0) avisos.push_back({codigo, t ? t : ""});
      });
  TFrame_Web_Navigator::Motivo_Mostrado = false;
  {
    TFrame_Web_Navigator frame;
    frame.Abre_URL("about:blank", "inicio");
    frame.Abre_URL("https://127.0.0.1:1/otra", "otra");
    EXPECT_EQ(frame.Navegador, nullptr);
  }
  Pon_Receptor_Avisos(anterior);
  TFrame_Web_Navigator::Motivo_Mostrado = false;
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0].first, TFrame_Web_Navigator::Aviso_Sin_Motor);
  EXPECT_EQ(avisos[0].second, TFrame_Web_Navigator::Motivo_Sin_Motor(true, nullptr, nullptr, ""));
}
