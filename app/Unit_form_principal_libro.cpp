// The main window's logbook: the logbook frame switched by 704 and closed
// with the logbook by 1203, the frame's commands (1201, 1202, 1204, 1207 to
// 1210), the selected flight's commands (1250 opens its track, 1252 deletes
// it), storing the selected track (763), uploading the track under the
// context menu (764), another logbook opened (718) or
// created (719), 704's drop-down with the logbook's name and the flight
// book's conversion into a database, and the logbook's change notice
// (0x5541).
#include <QMenu>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>


#include "Arranque.h"
#include "Cabecera_vol.h"
#include "Config_gps.h"
#include "Descarga_tracks.h"
#include "Dialogo_fichero.h"
#include "Estado_comandas.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Libro_de_vuelo.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Protocolos.h"
#include "Registra.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_arbol_datos.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_form_conectar_trailhub.h"
#include "Unit_form_enviar_trailhub.h"
#include "Unit_frame_libro_vuelo.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

DString Texto_Linea(TIdiomaSeccion& seccion, int linea, const char* defecto) {
  const char* t = seccion.Existe(linea) ? seccion.Texto(linea) : "";
  return DString(t && *t ? t : defecto);
}

void Error_Libro(const DString& error) {
  Traza((std::string("Logbook: ") + error.Texto()).c_str());
  plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

// The logbook frame as the frame manager sees it.
class TFrameLibroPpal : public TFrame_Libro_Vuelo, public TFrameLateral {
 public:
  explicit TFrameLibroPpal(QWidget* propietario) : TFrame_Libro_Vuelo(propietario) {}
  int Ancho_Preferido() override { return 250; }
  int Alto_Preferido() override { return 230; }
  void Reorganiza() override { Colocado = true; }
  // The main window's delta: positive towards the user, the next row.
  bool Rueda_Raton(int delta, const QPoint&) override { return Rueda(delta); }
};

// Set while Abre_Libro opens the logbook the server gave: no local file is
// looked for or offered.
bool g_abriendo_servidor = false;

// The selected flight header, when the viewer's current element is one.
TCabeceraVol* Cabecera_Activa(TVisor_Senderix& visor) {
  TElementoGPS* e = visor.Activo();
  return e && e->Tipo == TIPO_ELEM_CABECERA_VUELO ? static_cast<TCabeceraVol*>(e) : nullptr;
}

}  // namespace

TFrame_Libro_Vuelo* TAForm_DorodEDE::Frame_Libro() const {
  return dynamic_cast<TFrame_Libro_Vuelo*>(frame_libro_.data());
}

bool TAForm_DorodEDE::Crea_Libro_Nuevo(const char* fichero) {
  TStringNomFitx destino(fichero ? fichero : "");
  if (!destino.Es_Extension("MDB")) destino.Cambia_Extension("MDB");
  // A logbook holds the user's flights: one that exists is never replaced
  // by an empty one, it is opened instead when the user agrees.
  if (destino.Existe()) {
    const DString pregunta = Formatea_Idioma(Idioma_Vuelos.Texto(313), destino.Texto());
    if (plat::Message_Box(pregunta.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) !=
        plat::IDYES)
      return false;
    if (config) config->Logbook_Name.Set_Valor(destino.Texto());
    return true;
  }
  const bool ok = Crea_Logbook_Vacio(destino.Texto());
  if (!ok) {
    plat::Message_Box(Idioma_Vuelos.Texto(328), Idioma_DorodEDE.Texto(1),
                      plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  if (config) config->Logbook_Name.Set_Valor(destino.Texto());
  return true;
}

bool TAForm_DorodEDE::Abre_Libro() {
  bool pregunta = true;
  if (!g_abriendo_servidor) Libro_Vuelos().Libro_Servidor = false;
  if (!g_abriendo_servidor && !Asegura_Libro_Abierto(pregunta)) {
    if (!pregunta) return false;
    if (!Crea_Libro_Nuevo((plat::Program_Folder() + "/LOGBOOK.MDB").c_str())) return false;
    pregunta = false;
    if (!Asegura_Libro_Abierto(pregunta)) return false;
  }
  auto* f = new TFrameLibroPpal(this);
  f->setObjectName("Frame_Libro_Vuelo");
  f->Llena_Menu = [this](QMenu* menu, const TVectorComandas& comandas) { Llena_Menu_Comandas(menu, comandas); };
  f->Muestra_Propiedades = [this](TElementoGPS* e) {
    visor_->Pon_Activo(e);
    Muestra_Propiedades_Elemento();
  };
  f->Recibe_Tracks_GPS = [this](VectorP<TVolGPS>& tracks) {
    TParaMovingMapComm pausa(visor_.get());
    return Protocolos().Recibe_Tracks(tracks, true);
  };
  if (!f->Inicializa(visor_.get())) {
    delete f;
    return false;
  }
  frame_libro_ = f;
  QString caption = QString::fromUtf8(Texto_Linea(Idioma_Menu, 151, "Logbook").Texto());
  caption.remove('&');
  Coloca_Frame(f, caption.toStdString(), 0, false);
  gestor_->Activa_Frame(f);
  Traza((std::string("Logbook: frame opened on ") + Libro_Vuelos().Fichero.Texto()).c_str());
  Libro_Cambiado(-1);
  visor_->Zoom_Todo(true, nullptr);
  Actu_Checks_Global();
  return true;
}

void TAForm_DorodEDE::Pon_Titulo_Libro() {
  if (!PopupMenuLibro || PopupMenuLibro->actions().isEmpty()) return;
  const DString nombre = config ? config->Logbook_Name.Copia() : DString();
  QString t = QString::fromUtf8(Texto_Linea(Idioma_Vuelos, 133, "Logbook:").Texto());
  t.remove('&');
  PopupMenuLibro->actions().front()->setText(t + "  " +
                                             QString::fromUtf8(TStringNomFitx(nombre.Texto()).Nombre().Texto()));
}

void TAForm_DorodEDE::MenuVuelosLibroMigracionClick() {
  Cancela_Accion_Mapa();
  TLibro_de_Vuelos& libro = Libro_Vuelos();
  DString error;
  if (!libro.Asegura_Abierto(error)) {
    Error_Libro(error);
    return;
  }
  if (!Migra_Libro_A_MDB(error)) {
    Error_Libro(error);
    return;
  }
  // The frame's title and columns came from the flight book: it opens again
  // on the database.
  if (QWidget* f = frame_libro_.data()) {
    frame_libro_ = nullptr;
    Retira_Frame(f);
    delete f;
    activo_libro_ = nullptr;
    Abre_Libro();
  }
  Pon_Titulo_Libro();
  Libro_Cambiado(-1);
}

void TAForm_DorodEDE::Click_Command_Popup_Vuelos_EnviarTracksPriv() {
  TVolGPS* track = visor_->Busca_Track(visor_->Activo());
  if (!track || track->Num_Puntos() <= 1) return;
  if (descarga_tracks::Carpeta_Libros().Es_Vacia()) {
    Error_Libro(DString(Idioma_Vuelos.Texto(329)));
    return;
  }
  // The country map: the first map folder holding it; else the bare name,
  // which the map index may know.
  std::string mundo = "world.mpv";
  if (config)
    for (int i = 0; i < config->Dir_Mapas.Num(); ++i) {
      const char* carpeta = config->Dir_Mapas.Carpeta(i).Texto();
      if (!carpeta || !*carpeta) continue;
      std::error_code ec;
      const std::filesystem::path f = std::filesystem::path(carpeta) / "world.mpv";
      if (std::filesystem::is_regular_file(f, ec)) {
        mundo = f.string();
        break;
      }
    }
  if (!visor_->Abre_Mapa(mundo.c_str(), 2, false, nullptr)) {
    Traza(("Server logbook: no country map " + mundo).c_str());
    return;
  }
  Actu_Checks_Global();
  DString pais;
  if (!visor_->Coords_a_Geocode(track->Puntos.Elem(0).Coord, pais) || pais.Es_Vacia()) {
    Error_Libro(DString(Idioma_Vuelos.Texto(330)));
    return;
  }
  // The place text ends in the blanks that separate its parts.
  std::string p = pais.Texto();
  while (!p.empty() && p.back() == ' ') p.pop_back();
  while (!p.empty() && p.front() == ' ') p.erase(p.begin());
  DString nombre;
  if (p.empty()) {
    Error_Libro(DString(Idioma_Vuelos.Texto(330)));
    return;
  }
  if (!Nombre_Libro_Actividad(nombre, p.c_str(), *track)) {
    Error_Libro(DString(Idioma_Vuelos.Texto(331)));
    return;
  }
  if (frame_libro_) Cierra_Libro();
  Libro_Vuelos().Cierra();
  const DString anterior = config ? config->Logbook_Name.Copia() : DString();
  if (config) config->Logbook_Name.Set_Valor(nombre.Texto());
  // Opened without the offer to create it: a missing server logbook is
  // made on the server's side.
  const bool existe = TLibro_de_Vuelos::Existe_Fichero_Defecto();
  if (!existe) {
    Error_Libro(Formatea_Idioma(Idioma_Vuelos.Texto(332), nombre));
  }
  if (!existe || !Abre_Libro()) {
    // The local logbook stays the one named.
    Libro_Vuelos().Cierra();
    if (config) config->Logbook_Name.Set_Valor(anterior.Texto());
    Pon_Titulo_Libro();
    return;
  }
  Pon_Titulo_Libro();
  Libro_Vuelos().Mostrar_Todos = true;
  Refresca_Vista(nullptr);
  // A track the logbook refuses (one of its flights overlaps it) is said so:
  // the operator would otherwise take it as filed.
  DString error;
  if (TFrame_Libro_Vuelo* f = Frame_Libro(); f && f->Anyade_Track_Al_Libro(*track, false, false, error)) {
    const int i = Libro_Vuelos().Busca_Vuelo_Track(*track);
    Traza(DString()
              .Formatea("Server logbook: flight %d stored in %s", i >= 0 ? Libro_Vuelos().Vuelo(i).Id_Vuelo : -1,
                        Libro_Vuelos().Fichero.Texto())
              .Texto());
  } else if (!error.Es_Vacia()) {
    Error_Libro(error);
  }
  Libro_Cambiado(-1);
}

bool TAForm_DorodEDE::Otro_Libro(bool nuevo) {
  Cancela_Accion_Mapa();
  if (!Cierra_Frames(nullptr, nullptr)) return false;
  TStringNomFitx nombre(config ? config->Logbook_Name.Copia().Texto() : "");
  if (!Dialogo_Fichero(35, nombre, nuevo ? DIALOGO_GUARDAR : DIALOGO_ABRIR,
                       Idioma_Vuelos.Texto(nuevo ? 135 : 131)))
    return false;
  if (nuevo) {
    if (!Crea_Libro_Nuevo(nombre.Texto())) return false;
  } else if (config) {
    config->Logbook_Name.Set_Valor(nombre.Texto());
  }
  // The logbook open before gives way to the one named now.
  if (frame_libro_) Cierra_Libro();
  Libro_Vuelos().Cierra();
  const bool ok = Abre_Libro();
  Pon_Titulo_Libro();
  return ok;
}

void TAForm_DorodEDE::Cierra_Libro() {
  if (QWidget* f = frame_libro_.data()) {
    frame_libro_ = nullptr;
    Retira_Frame(f);
    delete f;
  }
  activo_libro_ = nullptr;
  Libro_Vuelos().Cierra();
  Libro_Cambiado(-1);
  visor_->Zoom_Todo(false, nullptr);
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Sigue_Seleccion_Libro() {
  TFrame_Libro_Vuelo* f = Frame_Libro();
  TElementoGPS* activo = visor_->Activo();
  if (!f || activo == activo_libro_) return;
  activo_libro_ = activo;
  f->Elemento_Seleccionado(activo);
}

void TAForm_DorodEDE::Instala_Comandas_Libro() {
  using P = const TPeticionComanda&;
  Arranque_Ganchos_Libro_Vuelos(handle_, WM_LIBRO_VUELOS);
  Consultas_Estado().Flag_Libro = [] { return Libro_Vuelos().Mostrar_Todos; };
  // 704's drop-down: the local logbook under its name.
  PopupMenuLibro = new QMenu(this);
  PopupMenuLibro->setObjectName("PopupMenuLibro");
  QAction* abrir = PopupMenuLibro->addAction(QString());
  abrir->setObjectName("PopupMenuBotLogbookAbrirDefault");
  connect(abrir, &QAction::triggered, this, [this] { Envia_Comanda(704, nullptr, false, TOrigenComanda::Menu); });
  QAction* migra = PopupMenuLibro->addAction(
      QString::fromUtf8(Texto_Linea(Idioma_Vuelos, 314, "Convert the logbook into a database").Texto()));
  migra->setObjectName("PopupMenuBotLogbookMigracion");
  connect(migra, &QAction::triggered, this, [this] { MenuVuelosLibroMigracionClick(); });
  connect(PopupMenuLibro, &QMenu::aboutToShow, this, [this, migra] {
    Pon_Titulo_Libro();
    // Only a flight book converts; while no logbook is open it may be one.
    migra->setEnabled(!Libro_Vuelos().Abierto() || Libro_Vuelos().Es_Libro_FBK());
  });
  Pon_Titulo_Libro();
  // 705: without data the server's logbook page in the web frame; "old"
  // the logbook chosen in the server's dialog, any other text the logbook at
  // that address, opened in the frame (or the frame closed when open).
  ejecutor_.Pon_Manejador(705, [this](P p) -> TElementoGPS* {
    const char* texto = p.Parametro();
    if (!texto || !*texto) {
      DString direccion = Direccion_Trailhub();
      if (direccion.Es_Vacia()) {
        Error_Libro(DString(Idioma_TrailHub.Texto(10)));
        return nullptr;
      }
      direccion.Anade_Texto("trailhub?vetra=1&lang=");
      direccion.Anade_Texto(std::to_string(config ? config->num_idioma.Valor() : 0).c_str());
      Abre_Pagina_Web(direccion.Texto(), false);
      return nullptr;
    }
    Cancela_Accion_Mapa();
    if (frame_libro_) {
      Cierra_Libro();
      return nullptr;
    }
    TStringNomFitx fichero;
    {
      TForm_Conectar_TrailHub servidor(this);
      DString nombre;
      if (std::strcmp(texto, "old") == 0) {
        if (!servidor.Ejecuta(fichero, nombre)) return nullptr;
      } else {
        nombre = texto;
        if (!servidor.Descarga_Libro(nombre)) return nullptr;
        fichero = TStringNomFitx(nombre.Texto());
      }
    }
    Libro_Vuelos().Cierra();
    DString error;
    if (!Libro_Vuelos().Abre(fichero.Texto(), error)) {
      Error_Libro(error);
      return nullptr;
    }
    Libro_Vuelos().Libro_Servidor = true;
    g_abriendo_servidor = true;
    if (!Abre_Libro()) Libro_Vuelos().Cierra();
    g_abriendo_servidor = false;
    return nullptr;
  });
  ejecutor_.Pon_Manejador(718, [this](P) -> TElementoGPS* {
    Otro_Libro(false);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(719, [this](P) -> TElementoGPS* {
    Otro_Libro(true);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(704, [this](P) -> TElementoGPS* {
    if (frame_libro_) Cierra_Libro();
    else Abre_Libro();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(770, [this](P) -> TElementoGPS* {
    Click_Command_Popup_Vuelos_EnviarTracksPriv();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1203, [this](P) -> TElementoGPS* {
    Cierra_Libro();
    return nullptr;
  });
  ejecutor_.Pon_Manejador({1201, 1202, 1204, 1208, 1209, 1210}, [this](P p) -> TElementoGPS* {
    if (TFrame_Libro_Vuelo* f = Frame_Libro()) f->Ejecuta_Comanda(p.Id);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1207, [this](P) -> TElementoGPS* {
    if (TFrame_Libro_Vuelo* f = Frame_Libro()) {
      f->Ejecuta_Comanda(1207);
    } else {
      Libro_Vuelos().Mostrar_Todos = !Libro_Vuelos().Mostrar_Todos;
      if (Libro_Vuelos().Mostrar_Todos) visor_->Ver_Todo();
    }
    Libro_Cambiado(-1);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1250, [this](P) -> TElementoGPS* {
    TFrame_Libro_Vuelo* f = Frame_Libro();
    if (TCabeceraVol* v = Cabecera_Activa(*visor_); f && v) {
      f->Elemento_Seleccionado(v);
      f->Abre_Vuelo_Cabecera(v);
    }
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1252, [this](P) -> TElementoGPS* {
    TFrame_Libro_Vuelo* f = Frame_Libro();
    if (TCabeceraVol* v = Cabecera_Activa(*visor_); f && v) {
      activo_libro_ = nullptr;
      f->Borra_Vuelo(v);
    }
    return nullptr;
  });
  // 764: the selected track (the data tree's menu has no point on the map),
  // else the one under the map's context menu, goes to the upload window.
  ejecutor_.Pon_Manejador(764, [this](P) -> TElementoGPS* {
    visor_->Termina_Edicion_Track();
    TVolGPS* track = Track_Seleccion_O_Menu();
    if (!track) return nullptr;
    TForm_Enviar_Trailhub envio(this);
    envio.Ejecuta(track);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(763, [this](P) -> TElementoGPS* {
    // The selected track; with none selected, the only one open.
    TVolGPS* track = visor_->Busca_Track(visor_->Activo());
    if (!track && visor_->Vuelos.Num_Tracks() == 1) track = visor_->Busca_Track(&visor_->Vuelos.Vuelos.Elem(0));
    if (!track) {
      Error_Libro(DString(Idioma_Vuelos.Texto(333)));
      return nullptr;
    }
    // With no logbook open, the local one opens as its frame's switch opens
    // it: a missing file is created only when the user agrees, and never the
    // flight book that a silent open would make.
    if (!Frame_Libro() && !Libro_Vuelos().Abierto() && !Abre_Libro()) return nullptr;
    DString error;
    int id = 0;
    if (TFrame_Libro_Vuelo* f = Frame_Libro()) {
      if (!f->Anyade_Track_Al_Libro(*track, true, true, error)) return nullptr;
      id = Libro_Vuelos().Busca_Vuelo_Track(*track);
      id = id >= 0 ? Libro_Vuelos().Vuelo(id).Id_Vuelo : -1;
    } else if (!Libro_Vuelos().Guarda_Track(*track, error, id, true, true)) {
      Error_Libro(error);
      return nullptr;
    }
    Traza(DString().Formatea("Logbook: flight %d stored in %s", id, Libro_Vuelos().Fichero.Texto()).Texto());
    return nullptr;
  });
}

void TAForm_DorodEDE::Libro_Cambiado(int id) {
  if (TFrame_Libro_Vuelo* f = Frame_Libro(); f && id >= 0 && Libro_Vuelos().Indice_Vuelo(id) >= 0)
    f->Vuelo_Anyadido(id);
  if (TFrame_Arbol_Datos* a = Frame_Arbol()) a->Actualiza(nullptr);
  visor_->Repinta(&Repintado_Normal);
  Actu_Checks_Global();
}
