#pragma once
// Shared by the viewer tests: a configuration with the viewer's keys, a
// viewer that records the user-interface calls it makes, and a view over
// UTM zone 31 (Andorra and Catalonia, where the fixtures lie).
#include <gtest/gtest.h>

#include "../gpsdata_dibujo/Mapa_prueba.h"
#include <filesystem>

#include "Config_visor.h"
#include "Idioma_gps.h"
#include "Visor_senderix.h"

namespace visor_test {

class Visor_Prueba : public TVisor_Senderix {
 public:
  explicit Visor_Prueba(IDC_Senderix* dc) : TVisor_Senderix(dc) {}
  void Pide_Repintado(const TOpcionesRepintado*) override { ++repintados; }
  void Actualiza_Estado_Comandas() override { ++estados; }
  TElementoGPS* Busca_Objeto_Pantalla(const TPointIG&, int& indice) override {
    indice = 0;
    return nullptr;
  }
  int repintados = 0, estados = 0;
};

class Entorno : public mapa_test::Entorno {
 protected:
  // The shipped language file, in English, once per run.
  static void SetUpTestSuite() {
    mapa_test::Entorno::SetUpTestSuite();
    static bool cargado = false;
    if (cargado) return;
    cargado = Carga_Idioma(0);
  }
  // Loads the shipped language file in one of its languages; a test that
  // leaves English loads it back.
  static bool Carga_Idioma(int idioma) {
    static test::Temp_Dir carpeta;
    if (!std::filesystem::exists(carpeta.File("idioma.def")))
      std::filesystem::copy_file(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def",
                                 carpeta.File("idioma.def"));
    const std::string anterior = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta.Path());
    DString error;
    const bool ok = Idioma_Def_GPS.Pon_Idioma(idioma, error);
    plat::Set_Program_Folder(anterior);
    return ok;
  }
  void SetUp() override {
    TConfigVisor::Crea(config);
    config->Multiples_WaypointFiles.Set_Valor(false);
    config_visor->Centrar_Tracks.Set_Valor(true);
    config_visor->Centrar_Waypoints.Set_Valor(true);
    config_visor->Centrar_Mapas.Set_Valor(true);
    config_visor->Pintar_RecuadrosMapas.Set_Valor(true);
    config_visor->Dir_Mapas_Marcos.Set_Valor("");
  }
  void TearDown() override { TConfigVisor::Crea(nullptr); }
};

}  // namespace visor_test
