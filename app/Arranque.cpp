#include "Arranque.h"

#include <filesystem>
#include <string_view>

#include "Campos.h"
#include "Color_ig.h"
#include "Color_variable.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Firma_igc.h"
#include "Idioma_gps.h"
#include "Mapas_dll.h"
#include "Lista_protocolos.h"
#include "Plat_folders.h"
#include "Protocolo_nmea.h"
#include "Protocolo_silva.h"
#include "Plat_ini.h"
#include "Proyecciones.h"
#include "Punt_grados.h"
#include "Registra.h"
#include "Registro_formatos.h"
#include "Vol_gps.h"
#include "Vol_gps_plugin.h"
#include "Xml_qor.h"

namespace {

DString Texto_Idioma(const char* seccion, int linea) {
  const TIdiomaSeccion* s = Idioma_Def_GPS.Busca_Seccion(seccion ? seccion : "");
  return DString(s ? s->Texto(linea) : "");
}

void Textos_Campo(int campo, DString& nombre, DString& unidad) {
  Nombre_Campo(campo, nombre);
  unidad.Asigna_Texto(Nombre_Unidad_Campo(campo));
}

// An IGC file's G record signs every byte before its first G line.
bool Verifica_Firma(const TVolGPS& track, const DString& registro_g) {
  const std::string_view igc(track.IGC_Original.Texto(), track.IGC_Original.Longitud());
  if (igc.empty()) return false;
  size_t fin = igc.rfind('G', 0) == 0 ? 0 : std::string_view::npos;
  for (size_t p = igc.find('\n'); fin == std::string_view::npos && p != std::string_view::npos;
       p = igc.find('\n', p + 1))
    if (p + 1 < igc.size() && igc[p + 1] == 'G') fin = p + 1;
  if (fin == std::string_view::npos) return false;
  TFirmaVetraIGC firma;
  return firma.Comprueba(igc.data(), int(fin), registro_g.Texto());
}

void Falla(std::vector<std::string>& fallos, const std::string& texto) {
  Traza(("Start-up: " + texto).c_str());
  fallos.push_back(texto);
}

}  // namespace

std::vector<std::string> Arranque_Programa() {
  std::vector<std::string> fallos;
  DString error;
  if (!Idioma_Def_GPS.Pon_Idioma(0, error)) Falla(fallos, std::string("language file: ") + error.Texto());
  Pon_Texto_Idioma_Geo(Texto_Idioma);
  TEstadoXML::Pon_Textos_Error(Idioma_DorodEDE.Texto(50), Idioma_DorodEDE.Texto(51));
  Instala_Textos_Campo(Textos_Campo);

  error.Vacia();
  if (!Lista_Datums.Lee_Ficheros(error)) Falla(fallos, std::string("datums: ") + error.Texto());
  Lista_Proyecciones.Llena();  // after the datums

  const std::string ini = plat::Program_Folder() + "/gps.ini";
  if (auto paleta = plat::Ini_Read(ini, "Colores", "Basic_Colors")) Lee_Paleta_Colores(paleta->c_str());
  if (!Colores_Hipsometricos.Carga()) Traza("Start-up: default hypsometric colours");

  // The temporary folder under the program folder, created (KMZ files are
  // unpacked there).
  if (config) {
    std::filesystem::path temporal(config->Temporal.Valor());
    if (temporal.is_relative()) temporal = std::filesystem::path(plat::Program_Folder()) / temporal;
    std::error_code ec;
    std::filesystem::create_directories(temporal, ec);
    config->Temporal.Set_Valor(temporal.lexically_normal().string().c_str());
    if (ec) Falla(fallos, "temporary folder " + temporal.string() + ": " + ec.message());
  }

  // The device protocols: each class registers for its number, then the list.
  Registra_Protocolos_NMEA();
  Registra_Protocolo_Silva();
  Lista_Protocolos().Rellena();

  Registra_Formatos_GPS();
  error.Vacia();
  Lista_Mapas_PlugIn().Carga_PlugIns(error);
  if (!error.Es_Vacia()) Falla(fallos, std::string("map plug-ins: ") + error.Texto());
  Registra_PlugIns_Track();
  Instala_PlugIns_Dialogo();
  vol_gps::Pon_Verificador_Firma(Verifica_Firma);
  return fallos;
}

std::vector<std::string> Ficheros_Linea_Comandos(int argc, char** argv) {
  std::vector<std::string> ficheros;
  for (int i = 1; i < argc; ++i)
    if (argv[i] && *argv[i] && argv[i][0] != '-') ficheros.emplace_back(argv[i]);
  return ficheros;
}
