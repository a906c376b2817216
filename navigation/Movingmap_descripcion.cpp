// The mobile's name, the description text the live-tracking services receive,
// the field updates they send back inside the fixes, and the fields the user
// may edit in the data-field lists and property grids.
//
// Received updates come from other machines: a file they name is taken by its
// file-name part only and looked up in the moving-map icons folder, so that a
// peer can never make the program open a path of its own choosing (a device,
// a FIFO that would block the live thread).
#include <cstdlib>
#include <filesystem>

#include "Config_gps.h"
#include "Config_puertos.h"
#include "Control_flota.h"
#include "Dib_formato.h"
#include "Lista_protocolos.h"
#include "Movingmap.h"
#include "Puerto_com.h"
#include "Registra.h"
#include "Valor_campo.h"

namespace {

constexpr int kCaracteres_Cabecera_Remota = 7;
constexpr int kPuerto_Servicio = 2;  // the configured port of the live-tracking service

// The file of that name in the icons folder, when it is a plain file there.
bool Fichero_Icono_Local(const DString& nombre, TStringNomFitx& fichero, bool extension_bmp) {
  if (nombre.Es_Vacia() || nombre == "." || nombre == "..") return false;
  fichero.Compone(movingmap::Carpeta_Iconos().Texto(), nombre.Texto());
  TStringNomFitx leido = fichero;
  // The icon is read as a BMP whatever extension it was named with.
  if (extension_bmp) leido.Cambia_Extension("bmp");
  std::error_code ec;
  return std::filesystem::is_regular_file(leido.Texto(), ec);
}

void Anota(const char* texto) {
  if (TRegistra* r = Registro_Global.load()) r->Anota(texto, true);
}

}  // namespace

bool movingmap::Texto_Campo_Remoto(const char* texto, int& id, DString& valor) {
  const std::string t = texto ? texto : "";
  if (t.size() <= size_t(kCaracteres_Cabecera_Remota)) return false;
  const std::string resto = t.substr(kCaracteres_Cabecera_Remota);
  const size_t igual = resto.find('=');
  if (igual == std::string::npos || igual == 0) return false;
  const std::string numero = resto.substr(0, igual);
  char* fin = nullptr;
  const long n = std::strtol(numero.c_str(), &fin, 10);
  if (!fin || *fin != '\0' || n < 0 || n > 1000000) return false;
  id = int(n);
  valor = resto.substr(igual + 1).c_str();
  return true;
}

std::recursive_mutex* TDatosMovilMovingMap::Cerrojo_Flota() {
  auto* flota = dynamic_cast<TControlFlota*>(Padre());
  return flota ? &flota->Cerrojo() : nullptr;
}

namespace {
// The fleet's lock when there is one: painting and field queries read the
// descriptive members under it while a live thread applies an update.
class TBloqueoOpcional {
 public:
  explicit TBloqueoOpcional(std::recursive_mutex* m) : m_(m) {
    if (m_) m_->lock();
  }
  ~TBloqueoOpcional() {
    if (m_) m_->unlock();
  }
  TBloqueoOpcional(const TBloqueoOpcional&) = delete;
  TBloqueoOpcional& operator=(const TBloqueoOpcional&) = delete;

 private:
  std::recursive_mutex* m_;
};
}  // namespace

void TDatosMovilMovingMap::Nombre(DString& texto) {
  TBloqueoOpcional bloqueo(Cerrojo_Flota());
  if (!Es_Propio()) {
    texto = Alias.Es_Vacia() ? Identificador : Alias;
    return;
  }
  if (!Hay_Varios_Moviles()) {
    texto = "GPS";
    return;
  }
  texto = "MyGPS: ";
  if (config) texto.Anade_Texto(config->GPRS_Sending_Nick.Copia().Texto());
}

void TDatosMovilMovingMap::Escribe_Descripcion(DString& texto) {
  TBloqueoOpcional bloqueo(Cerrojo_Flota());
  auto item = [&texto](int id, const DString& valor) {
    texto.Anade_Texto("X").Anade_Entero(id).Anade_Texto("=").Anade_Texto(valor.Texto()).Anade_Texto("*");
  };
  texto.Anade_Texto("A").Anade_Texto(Identificador.Texto()).Anade_Texto("*");
  if (!Alias.Es_Vacia()) item(904, Alias);
  if (!Matricula.Es_Vacia()) item(905, Matricula);
  if (Track) {
    char color[16];
    std::snprintf(color, sizeof color, "%u", unsigned(Track->Color.valor));
    item(906, DString(color));
  }
  if (!Email.Es_Vacia()) item(907, Email);
  if (!Fichero_Icono.Es_Vacio()) item(903, Fichero_Icono.Nombre());
  if (Track) {
    const DString icono_3d = Track->Fichero_Icono_3D.Nombre();
    if (!icono_3d.Es_Vacia()) item(170, icono_3d);
  }
  if (!Fichero_Foto.Es_Vacio()) item(87, Fichero_Foto.Cadena);
  if (!Canal.Es_Vacia()) item(611, Canal);
  if (!Flota.Es_Vacia()) item(612, Flota);
}

bool TDatosMovilMovingMap::Es_Campo_Editable(int id) {
  switch (id) {
    case 170: case 87: case 611: case 612: case 903: case 904: case 906:
      return true;
    case 905: case 907:
      return Es_Propio();
    default:
      return false;
  }
}

bool TDatosMovilMovingMap::Asigna_Campo_Local(int id, const char* texto, double valor) {
  const char* t = texto ? texto : "";
  TBloqueoOpcional bloqueo(Cerrojo_Flota());
  switch (id) {
    case 903:
      Fichero_Icono = TStringNomFitx(t);
      Carga_Iconos();
      break;
    case 87: {
      Fichero_Foto = TStringNomFitx(t);
      if (!Foto) Foto = std::make_unique<TDibIGformat>();
      DString error;
      if (!Foto->Lee(t, error, nullptr) || Foto->Vacio()) Foto.reset();
      if (valor < -0.5) return false;
      break;
    }
    case 170:
      if (Track) Track->Asigna_Val_Campo_Texto(id, t, valor);
      break;
    case 611: Canal = t; break;
    case 612: Flota = t; break;
    case 904:
      Alias = t;
      if (Es_Propio() && Hay_Varios_Moviles() && config) config->GPRS_Sending_Nick.Set_Valor(t);
      if (Track) Track->Titulo = t;
      break;
    case 905: Matricula = t; break;
    case 906:
      if (Track) Track->Color = TColorIG(uint32_t(std::atol(t)));
      break;
    case 907: Email = t; break;
    default: break;
  }
  return true;
}

// A protocol may do its own input and output here: never under the fleet lock.
void TDatosMovilMovingMap::Envia_Estado_Puerto_Servicio() {
  if (!config || !config->Puertos.Existe(kPuerto_Servicio)) return;
  DString nombre;
  try {
    nombre = config->Puertos.Get_Puerto(kPuerto_Servicio).Nombre();
  } catch (...) {
    return;
  }
  TListaProtocolos& lista = Lista_Protocolos();
  const int i = lista.Busca_Nombre(nombre.Texto());
  if (i < 0 || !lista.Existe(i)) return;
  TPuertoCom puerto;
  try {
    lista.Elem(i).Envia_Estado_Movil(this, &puerto);
  } catch (...) {
    Anota(DString("Envia_Estado_Movil: ").Anade_Texto(nombre.Texto()).Texto());
  }
}

void TDatosMovilMovingMap::Asigna_Val_Campo_Texto(int id, const char* texto, double valor) {
  if (Asigna_Campo_Local(id, texto, valor)) Envia_Estado_Puerto_Servicio();
}

void TDatosMovilMovingMap::Aplica_Campo_Remoto(const char* texto) {
  int id = 0;
  DString v;
  if (!movingmap::Texto_Campo_Remoto(texto, id, v)) return;
  TValCampo valor;
  valor.Texto = v;
  valor.Valor_Asignado = 2;  // a text value
  // Only the file-name part of a received file, and only when the icons
  // folder holds it.
  DString nombre;
  TStringNomFitx fichero;
  if (id == 903 || id == 87 || id == 170) {
    nombre = TStringNomFitx(v).Nombre();
    if (id == 170 && nombre.Es_Vacia()) return;
    if (id != 170 && !Fichero_Icono_Local(nombre, fichero, id == 903)) return;
  }
  bool envia = false;
  {
    TBloqueoOpcional bloqueo(Cerrojo_Flota());
    switch (id) {
      case 903:
        Fichero_Icono = TStringNomFitx(nombre);
        break;
      case 87:
        valor.Texto = fichero.Cadena;
        envia = Asigna_Campo_Local(87, valor.Texto.Texto(), valor.Valor());
        break;
      case 170:
        if (Track) {
          valor.Texto = nombre;
          Track->Asigna_Val_Campo(170, valor);
        }
        break;
      case 611: Canal = v; break;
      case 612: Flota = v; break;
      case 904:
        Alias = v;
        if (Track) Track->Titulo = v;
        break;
      case 905: Matricula = v; break;
      case 907: Email = v; break;
      case 906:
        if (Track) Track->Color = TColorIG(uint32_t(std::atol(v.Texto() ? v.Texto() : "")));
        break;
      default: break;
    }
  }
  if (envia) Envia_Estado_Puerto_Servicio();
}
