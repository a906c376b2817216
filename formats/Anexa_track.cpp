#include "Anexa_track.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Vol_gps.h"

namespace {

enum class TTipoAnexado { IGC, TRK, Otro };

TTipoAnexado Tipo_De(const TStringNomFitx& nombre) {
  if (nombre.Es_Extension("IGC")) return TTipoAnexado::IGC;
  if (nombre.Es_Extension("TRK") || nombre.Es_Extension("PLE")) return TTipoAnexado::TRK;
  return TTipoAnexado::Otro;
}

int Sistema_Guardar_Configurado() { return config && config->Sistema_Guardar.Valor() == 0 ? 0 : 1; }

bool Escribe_Todo(int fd, const std::string& texto) {
  size_t hecho = 0;
  while (hecho < texto.size()) {
    const ssize_t n = ::write(fd, texto.data() + hecho, texto.size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    hecho += size_t(n);
  }
  return true;
}

// Appends the text at the end of the file, on a line of its own. On any
// failure the file is cut back to what it held before.
bool Anexa_Al_Fichero(const char* nombre, std::string texto) {
  const int fd = ::open(nombre, O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const off_t antes = st.st_size;
  if (antes > 0) {
    // A record cut short by an earlier crash must not swallow the first new one.
    char ultimo = 0;
    if (::pread(fd, &ultimo, 1, antes - 1) != 1) {
      ::close(fd);
      return false;
    }
    if (ultimo != '\n') texto.insert(0, "\r\n");
  }
  bool ok = Escribe_Todo(fd, texto) && ::fsync(fd) == 0;
  if (!ok && ::ftruncate(fd, antes) == 0) ::fsync(fd);
  if (::close(fd) != 0 && ok) {
    ok = false;
    if (::truncate(nombre, antes) != 0) {
      // Nothing more can be done; the caller reports the failure.
    }
  }
  return ok;
}

// The whole track through its format's own writer (not through the save
// operation, which would come back here once points were dropped).
bool Guarda_Entero(TVolGPS& vol, TTipoAnexado tipo, DString& error) {
  const bool ok = tipo == TTipoAnexado::IGC ? vol.Guarda_IGC_Seguro(error, true, nullptr)
                                             : vol.Guarda_TRK_Fichero(error, nullptr);
  if (ok) vol.Desmarca_Modificado();
  return ok;
}

}  // namespace

bool GravateAppendReduciendo(TVolGPS& vol, DString& error, int limite) {
  const TTipoAnexado tipo = Tipo_De(vol.Fichero);
  if (tipo == TTipoAnexado::Otro) {
    if (vol.Puntos_Descartados > 0) {
      error = "Error name in GravateAppendReduciendo";
      return false;
    }
    if (!vol.Gravate_Como(vol.Fichero.Texto(), error, nullptr)) return false;
  } else if (vol.Num_Puntos() == 0) {
    return true;
  } else if (!vol.Fichero.Existe() || !vol.Hora_Ultimo_Anexado.Es_Valido()) {
    if (!Guarda_Entero(vol, tipo, error)) return false;
  } else {
    const int n = vol.Num_Puntos();
    const TTempsUTC marca = vol.Hora_Ultimo_Anexado;
    const int i = vol.Indice_Punto_Tiempo(marca, true);
    int primero = i < 0 ? 0 : (vol.Punto(i).Hora.Mayor(marca) ? i : i + 1);
    std::string texto;
    int fallido = -1;
    DString error_punto;
    if (tipo == TTipoAnexado::IGC) {
      TTempsUTC fecha = marca;
      for (int k = primero; k < n; ++k) {
        DString registro;
        if (!vol.Punto(k).Guarda_IGC(registro, vol.Campos_Punto, fecha, error_punto, k)) {
          fallido = k;
          break;
        }
        texto.append(registro.Texto(), size_t(registro.Longitud()));
      }
    } else {
      const int sistema = Sistema_Guardar_Configurado();
      for (int k = primero; k < n; ++k) {
        DString linea;
        vol.Punto(k).Escribe_Linea_TRK(linea, sistema);
        texto.append(linea.Texto(), size_t(linea.Longitud()));
        texto += "\r\n";
      }
    }
    if (!texto.empty() && !Anexa_Al_Fichero(vol.Fichero.Texto(), texto)) {
      error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), vol.Fichero.Texto());
      return false;
    }
    if (fallido >= 0) {
      // The records before the failed point are in the file: the next
      // append starts after them, not again from the old mark.
      if (fallido > primero) vol.Hora_Ultimo_Anexado = vol.Punto(fallido - 1).Hora;
      error = error_punto;
      error.Anade_Texto(" >>np=").Anade_Entero(fallido);
      return false;
    }
  }
  if (vol.Num_Puntos() == 0) return true;
  if (!vol.Hora_Primer_Anexado.Es_Valido()) vol.Hora_Primer_Anexado = vol.Punto(0).Hora;
  vol.Hora_Ultimo_Anexado = vol.Ultimo_Punto().Hora;
  const int sobran = vol.Num_Puntos() - (limite < 0 ? 0 : limite);
  if (sobran > 0) {
    for (int k = 0; k < sobran; ++k) vol.Puntos.Borra_Elem(0);
    vol.Puntos_Descartados += sobran;
    vol.Recalculo_Pendiente = true;
  }
  return true;
}
