// The options dialog opened with every page the program registers so far,
// each page loaded from a fresh gps.ini, shown and closed: what a user waits
// for after command 501 (it must stay under a second). The tree of the full
// set is also built over 38 empty pages, the count the dialog will hold.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Unit_form_opciones.h"
#include "Unit_frame_opciones_defecto.h"
#include "Unit_frame_opciones_fotos.h"
#include "Unit_frame_opciones_generales.h"
#include "Unit_frame_opciones_graficas.h"
#include "Unit_frame_opciones_movingmap.h"
#include "Unit_frame_opciones_relieves.h"
#include "Unit_frame_opciones_tracks.h"
#include "Unit_frame_opciones_video.h"
#include "Unit_frame_opciones3d_comun.h"
#include "Unit_frame_opciones_waypoints.h"
#include "Unit_frame_opciones_carpetas.h"
#include "Unit_frame_opciones_coords.h"
#include "Unit_frame_opciones_internacional.h"
#include "Unit_frame_opciones_mapa.h"
#include "Proyecciones.h"
#include "Video_grabber.h"

namespace {

struct Entorno {
  QTemporaryDir dir;
  std::unique_ptr<TConfig> cfg;
  Entorno() {
    plat::Set_Program_Folder(dir.path().toStdString());
    QFile::copy(QString(SENDERIX_SOURCE_DIR) + "/data/idioma.def", dir.filePath("idioma.def"));
    DString error;
    Idioma_Def_GPS.Pon_Idioma(0, error);
    cfg = std::make_unique<TConfig>(dir.filePath("gps.ini").toUtf8().constData());
    config = cfg.get();
  }
};

void Prepara() { static Entorno entorno; }

void Abre_Y_Cierra(benchmark::State& state) {
  int paginas = 0;
  for (auto _ : state) {
    TForm_Opciones d;
    TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
      paginas = f.Num_Paginas();
      f.BotonCancel->click();
    };
    d.Ejecuta_Completo(nullptr, nullptr, nullptr, nullptr);
  }
  TForm_Opciones::Al_Mostrar = nullptr;
  state.counters["pages"] = paginas;
}

void BM_Dialogo_Completo(benchmark::State& state) {
  Prepara();
  Olvida_Paginas_Opciones();
  TFrame_Opciones_Generales::Registra();
  TFrame_Opciones_Defecto::Registra();
  TFrame_Opciones_Waypoints::Registra();
  Registra_Paginas_Opciones_3D();
  Abre_Y_Cierra(state);
}
BENCHMARK(BM_Dialogo_Completo)->Unit(benchmark::kMillisecond);

// Each 3D page (and the animation page) made and loaded alone: under 50 ms each.
// One page made and loaded alone, as the dialog makes it.
void Mide_Pagina(benchmark::State& state, const char* clase) {
  for (auto _ : state) {
    TForm_Opciones d;
    d.Crea_Pagina(clase, nullptr, true, TArgsPagina());
    if (d.Num_Paginas() == 1 && d.Protocolo(0)) d.Protocolo(0)->Carga();
  }
  state.SetLabel(clase);
}

void BM_Carga_Pagina_3D(benchmark::State& state) {
  Prepara();
  Olvida_Paginas_Opciones();
  Registra_Paginas_Opciones_3D();
  std::vector<const char*> clases = Paginas_3D();
  clases.insert(clases.begin(), "TFrame_Opciones_Animacion");
  Mide_Pagina(state, clases[size_t(state.range(0))]);
}
BENCHMARK(BM_Carga_Pagina_3D)->DenseRange(0, 12)->Unit(benchmark::kMillisecond);

// The pages of maps, folders, views, grid, coordinates, international,
// navigation, moving map, tracks, reliefs, graphs and photos, each made and
// loaded alone: under 50 ms each.
void BM_Carga_Pagina_Mapas(benchmark::State& state) {
  Prepara();
  if (Lista_Proyecciones.Num_Elems() == 0) Lista_Proyecciones.Llena();
  Olvida_Paginas_Opciones();
  TFrame_Opciones_Mapa::Registra();
  TFrame_Opciones_Carpetas_Mapas::Registra();
  TFrame_Opciones_Vista_2D::Registra();
  TFrame_Opciones_Cuadricula::Registra();
  TFrame_Opciones_Vista_3D::Registra();
  TFrame_Opciones_Coords::Registra();
  TFrame_Opciones_Carpetas::Registra();
  TFrame_Opciones_Navegacion::Registra();
  TFrame_Opciones_Internacional::Registra();
  TFrame_Opciones_MovingMap::Registra();
  TFrame_Opciones_MovingMap_Track::Registra();
  TFrame_Opciones_MovingMap_TrackIcon::Registra();
  TFrame_Opciones_MovingMap_TrackLog::Registra();
  TFrame_Opciones_Tracks::Registra();
  TFrame_Opciones_Relieves::Registra();
  TFrame_Opciones_Graficas::Registra();
  TFrame_Opciones_Fotos::Registra();
  static const char* const clases[] = {
      "TFrame_Opciones_Mapa",     "TFrame_Opciones_Carpetas_Mapas",      "TFrame_Opciones_Vista_2D",
      "TFrame_Opciones_Cuadricula", "TFrame_Opciones_Vista_3D",          "TFrame_Opciones_Coords",
      "TFrame_Opciones_Carpetas", "TFrame_Opciones_Navegacion",          "TFrame_Opciones_Internacional",
      "TFrame_Opciones_MovingMap", "TFrame_Opciones_MovingMap_Track",    "TFrame_Opciones_MovingMap_TrackIcon",
      "TFrame_Opciones_MovingMap_TrackLog", "TFrame_Opciones_Tracks",    "TFrame_Opciones_Relieves",
      "TFrame_Opciones_Graficas", "TFrame_Opciones_Fotos"};
  Mide_Pagina(state, clases[size_t(state.range(0))]);
}
BENCHMARK(BM_Carga_Pagina_Mapas)->DenseRange(0, 16)->Unit(benchmark::kMillisecond);

// The video page made and loaded over the video component's test devices
// (their listing included, each page has its own component): under 200 ms.
void BM_Carga_Pagina_Video(benchmark::State& state) {
  Prepara();
  Olvida_Paginas_Opciones();
  TFrame_Opciones_Video::Registra();
  TVideoGrabber::Dispositivos_Prueba = true;
  Mide_Pagina(state, "TFrame_Opciones_Video");
  TVideoGrabber::Dispositivos_Prueba = false;
  plat::Clear_Messages();
}
BENCHMARK(BM_Carga_Pagina_Video)->Unit(benchmark::kMillisecond);

// Every class of the full set registered with an empty page.
void BM_Arbol_38_Paginas(benchmark::State& state) {
  Prepara();
  Olvida_Paginas_Opciones();
  for (const TPaginaCompleta& p : Paginas_Completas())
    Registra_Pagina_Opciones(p.Clase, [](QWidget* owner, const TArgsPagina&) { return new QWidget(owner); });
  Abre_Y_Cierra(state);
}
BENCHMARK(BM_Arbol_38_Paginas)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Widgets(argc, argv); }
