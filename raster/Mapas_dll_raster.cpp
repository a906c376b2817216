// The raster, calibration, elevation, geocoding, routing and raster-saving
// calls into map plug-ins: the records each entry point expects, the guarded
// call, and the answer turned into the program's own objects.
//
// Everything a plug-in writes is checked before use: the geometry it asks
// the zone image to have, the zone file name (a fixed field that need not
// end in NUL), the size of the grid it asks for.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Avisos.h"
#include "Dib_formato.h"
#include "Dib_ig.h"
#include "Mapas_dll.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Plat_text.h"
#include "Punt_grados.h"
#include "Servicios_coordenadas.h"

namespace {

// Converts text meant for the user, such as plug-in messages and geocoded addresses, to UTF-8.
// Data texts (calibrations, routes, elevation headers and projections) are stored without it, so
// that their bytes stay as the plug-in wrote them.
DString Texto_Usuario(const DString& texto) { return DString(plat::To_UTF8(texto.Texto()).c_str()); }

// ---- the progress channel ----

TMonitorProc* Monitor_De(TMonitorProcessPlugIn* m) {
  // Dato holds the address of the TMonitorProcessPlugInPriv that owns the channel, set in its
  // constructor. The cast is valid for channels built there; a null channel gives a null monitor.
  return m ? static_cast<TMonitorProcessPlugInPriv*>(m->Dato)->Monitor : nullptr;
}

// The plug-in calls this through a function pointer, so no exception may unwind into its code: a
// monitor that throws is ignored and the plug-in's work goes on.
void Inicia_Monitor(TMonitorProcessPlugIn* m, int32_t total) noexcept {
  try {
    if (TMonitorProc* mon = Monitor_De(m)) mon->Inicia(total);
  } catch (...) {
  }
}

void Avanza_Monitor(TMonitorProcessPlugIn* m, int32_t pasos) noexcept {
  try {
    if (TMonitorProc* mon = Monitor_De(m)) mon->Avanza(pasos);
  } catch (...) {
  }
}

void Nada_Monitor(TMonitorProcessPlugIn*) noexcept {}

// Without a monitor the answer is 0, so the plug-in runs to its end.
uint8_t Cancelado_Monitor(TMonitorProcessPlugIn* m) noexcept {
  try {
    TMonitorProc* mon = Monitor_De(m);
    return mon && mon->Cancelado() ? 1 : 0;
  } catch (...) {
    // Whatever went wrong, stopping is the safe answer.
    return 1;
  }
}

// One table serves all the progress channels, which differ by their Dato. The initialiser goes by
// position, so the order here has to follow the fields of TOperacionesMonitorPlugIn.
const TOperacionesMonitorPlugIn kOperaciones_Monitor = {Inicia_Monitor, Avanza_Monitor, Nada_Monitor,
                                                        Cancelado_Monitor};

// ---- the zone image ----

bool Bits_Zona_Validos(int bits) {
  // Used in both directions: for the image a plug-in asks to have created, and for the depth it
  // asks to receive when saving.
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Callback with which a plug-in, during Abre_Zona, has the program's image created at the geometry
// written in the record. A refusal is told through Pixeles, which stays null; on success Pixeles
// and Bytes_Fila let the plug-in write its rows straight into the image.
void Crea_Imagen_Zona(TDatosZonaDibPlugIn* zona) noexcept {
  if (!zona) return;
  zona->Pixeles = nullptr;
  zona->Bytes_Fila = 0;
  try {
    if (zona->Tamanyo < int32_t(sizeof(TDatosZonaDibPlugIn))) return;
    auto* imagen = static_cast<TDibIG*>(zona->Imagen);
    // Widened to 64 bits before the sign is dropped, because the absolute value of the lowest
    // int32 does not fit in 32 bits. The sign of Alto gives the row order and is passed on to Crea
    // unchanged.
    const int64_t ancho = zona->Ancho, alto = zona->Alto;
    const int64_t filas = alto < 0 ? -alto : alto;
    if (!imagen || ancho <= 0 || filas <= 0 || !Bits_Zona_Validos(zona->Bits)) return;
    if (zona->Num_Paleta < 0 || zona->Num_Paleta > 256) return;
    // For example, 30000 x 30000 pixels at 24 bits take 90000 bytes a row, 2.7e9 in all, and are
    // refused against the limit of 1073741824; at 8 bits they take 9e8 and pass.
    if (Bytes_Fila_DIB(ancho, zona->Bits) * filas > kMaximo_Bytes_Zona_PlugIn) return;
    // Masks of 16 and 32 bits are three entries; fewer are no masks.
    const uint32_t* paleta = zona->Paleta;
    if (zona->Num_Paleta == 0 || (zona->Bits >= 16 && zona->Num_Paleta < 3)) paleta = nullptr;
    // Emptied only after the checks, so that a refused request leaves the earlier image as it was.
    imagen->Libera();
    if (!imagen->Crea(int(ancho), int(alto), zona->Bits, zona->Num_Paleta, paleta)) return;
    zona->Pixeles = imagen->Bits();
    zona->Bytes_Fila = int32_t(imagen->Bytes_Fila());
  } catch (...) {
    // The plug-in must not be left with a pointer into an image whose creation did not finish.
    zona->Pixeles = nullptr;
  }
}

// The first bytes of a zone file that is not an image: a web page's error
// text, if it is one.
bool Texto_Pagina_Web(const char* fichero, DString& error) {
  FILE* f = std::fopen(fichero, "rb");
  if (!f) return false;
  char inicio[7] = {};
  const size_t n = std::fread(inicio, 1, 6, f);
  bool html = false;
  if (n > 0) {
    const std::string s(inicio, n);
    // Six bytes are enough to decide: "<!DOCT" passes by its first character and a line break
    // followed by "<htm" by the "<h" inside it, while a PNG signature has neither.
    html = s == "<HTML>" || s[0] == '<' || s.find("<h") != std::string::npos;
  }
  if (html) {
    char salto[8];
    char texto[41] = {};
    // After the 6 bytes already read, 8 more are skipped and up to 40 are quoted, so the message
    // starts at offset 14 of the page. A page shorter than that gives the prefix alone. The 41st
    // byte of the buffer stays zero and ends the text.
    if (std::fread(salto, 1, sizeof salto, f) == sizeof salto) (void)std::fread(texto, 1, 40, f);
    error = "html error: ";
    error.Anade_Texto(texto);
  }
  std::fclose(f);
  return html;
}

// ---- the elevation grid ----

// Blocks handed to plug-ins and not yet released, so that only a block of the
// program's own is ever adopted or released.
std::mutex mutex_bloques;
// With the bytes each was asked for.
std::map<void*, int32_t>& Bloques_DEM() {
  // Created at first use, so it does not depend on the order in which static objects are
  // initialised. Callers hold mutex_bloques while they use it.
  static std::map<void*, int32_t> bloques;
  return bloques;
}

// The blocks handed out on this thread during the current Lee_DEM call.
thread_local std::vector<void*>* bloques_llamada = nullptr;

// Allocator handed to the plug-in in TDemPlugIn. Zero, negative or too large sizes and a failed
// allocation all give null. Each block is entered twice: in the global map, which allows its later
// release, and in the list of the current call, which allows its adoption by Lee_DEM.
void* Reserva_DEM(int32_t bytes) noexcept {
  if (bytes <= 0 || int64_t(bytes) > kMaximo_Datos_DEM_PlugIn) return nullptr;
  try {
    void* p = new (std::nothrow) uint8_t[size_t(bytes)];
    if (!p) return nullptr;
    {
      std::lock_guard<std::mutex> l(mutex_bloques);
      Bloques_DEM().emplace(p, bytes);
    }
    if (bloques_llamada) bloques_llamada->push_back(p);
    return p;
  } catch (...) {
    return nullptr;
  }
}

// Returns true to a single caller for each block: whoever erases the entry is the one that must
// free the memory.
bool Quita_Bloque_DEM(void* p) {
  std::lock_guard<std::mutex> l(mutex_bloques);
  return Bloques_DEM().erase(p) > 0;
}

// Collects the blocks of one call; on leaving, those not adopted are released.
struct TBloquesLlamada {
  // The thread's pointer refers to this member, so the object has to stay where it was built, and
  // one at a time per thread: the destructor resets the pointer to null, not to an earlier list.
  std::vector<void*> bloques;
  void* adoptado = nullptr;
  TBloquesLlamada() { bloques_llamada = &bloques; }
  ~TBloquesLlamada() {
    bloques_llamada = nullptr;
    for (void* p : bloques)
      if (p != adoptado) Libera_Datos_DEM_PlugIn(p);
  }
  // Compares addresses exactly, so a pointer into the middle of a block does not count as the
  // block.
  bool Es_Propio(void* p) const { return p && std::find(bloques.begin(), bloques.end(), p) != bloques.end(); }
};

}  // namespace

// The map's key is a non-const pointer, hence the cast; the block itself is not touched.
int64_t Tamano_Datos_DEM_PlugIn(const void* datos) {
  std::lock_guard<std::mutex> l(mutex_bloques);
  const auto i = Bloques_DEM().find(const_cast<void*>(datos));
  return i == Bloques_DEM().end() ? 0 : i->second;
}

// The entry is taken out before the memory is freed. In the opposite order another thread could be
// given the same address and register it, and its entry would then be the one erased. Null,
// foreign and already released pointers do nothing.
void Libera_Datos_DEM_PlugIn(void* datos) {
  if (datos && Quita_Bloque_DEM(datos)) delete[] static_cast<uint8_t*>(datos);
}

// Canal carries the address of this object, which is why the type cannot be copied and must
// outlive the plug-in call it is lent to.
TMonitorProcessPlugInPriv::TMonitorProcessPlugInPriv(TMonitorProc* monitor) : Monitor(monitor) {
  Canal.Operaciones = &kOperaciones_Monitor;
  Canal.Dato = this;
}

void TAdvancedDatosDibPlugIn::Lee(const char* texto) {
  if (!texto || !*texto) return;
  // Cleared even when no layer_scales line follows; the other options keep their values unless a
  // line names them.
  Layer_Scales.Vacia();
  Vector<DString> lineas(10, 10);
  DString(texto).Trocea("\r\n", lineas);
  for (int i = 0; i < lineas.Num_Elems(); ++i) {
    const std::string linea(lineas.Elem_Const(i).Texto());
    // Splits at the first equals sign: "cache_dx=256" gives the key "cache_dx" and the value
    // "256". Lines without a sign or with nothing before it are skipped, and so are unknown keys.
    const size_t igual = linea.find('=');
    if (igual == std::string::npos || igual == 0) continue;
    const std::string clave = linea.substr(0, igual);
    const DString valor(linea.substr(igual + 1).c_str());
    const auto booleano = [&] { return valor.Entero() != 0; };
    if (clave == "constant_palete") Constant_Palete = booleano();
    else if (clave == "cache_it") Cache_It = booleano();
    else if (clave == "cache_dx") Cache_Dx = int32_t(valor.Entero());
    else if (clave == "cache_dy") Cache_Dy = int32_t(valor.Entero());
    else if (clave == "cache_quality") Cache_Quality = valor.Real();
    else if (clave == "cache_multithread") Cache_Multithread = booleano();
    else if (clave == "concurrent") Concurrent = int32_t(valor.Entero());
    else if (clave == "barritas") Barritas = booleano();
    else if (clave == "cutsburder") Cutsburder = booleano();
    else if (clave == "cache_disk") Cache_Disk = booleano();
    else if (clave == "layer_scales") {
      // "layer_scales=1,0.5,0.25" adds three scales.
      Vector<DString> partes(10, 10);
      valor.Trocea(",", partes);
      for (int j = 0; j < partes.Num_Elems(); ++j) Layer_Scales.Inserta(partes.Elem_Const(j).Real());
    }
  }
}

// Tries three ways in turn, each of which refuses an existing destination by itself: a no-replace
// rename, a hard link and an exclusive copy. Testing for the file beforehand would leave a gap in
// which another process could create it.
bool Mueve_Fichero_Sin_Reemplazar(const char* origen, const char* destino) {
  if (!origen || !destino) return false;
  if (::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  // EXDEV means another file system, EINVAL or ENOSYS that the rename flag is not supported. Any
  // other error, such as a missing source or a denied permission, would not be cured by the
  // fallbacks.
  if (errno != EXDEV && errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a new hard link never
  // replaces; across file systems, an exclusive copy.
  if (errno != EXDEV && ::link(origen, destino) == 0) {
    ::unlink(origen);
    return true;
  }
  // Here errno comes from the failed link, or is still EXDEV when no link was tried. Other link
  // failures, as on a file system without hard links, go on to the copy.
  if (errno == EEXIST) return false;
  const int fo = ::open(origen, O_RDONLY | O_CLOEXEC);
  if (fo < 0) return false;
  // O_EXCL makes the open fail when the destination exists. It also proves that the file is this
  // function's own, which is what allows its deletion after a failed copy.
  const int fd = ::open(destino, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    ::close(fo);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fo, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // A write may take less than asked: if 40000 of 65536 bytes are written, the next round writes
    // the other 25536 from offset 40000.
    for (ssize_t hecho = 0; hecho < n;) {
      const ssize_t w = ::write(fd, buffer + hecho, size_t(n - hecho));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      hecho += w;
    }
    if (!ok) break;
  }
  // Write errors may show up only at fsync or close, so both are checked before the source is
  // deleted. The calls stand to the left of the && so that they run even when ok is already false.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ::close(fo);
  if (!ok) {
    ::unlink(destino);
    return false;
  }
  ::unlink(origen);
  return true;
}

// ---------------------------------------------------------------------------
// Rasters

bool TListaMapasPlugIn::Abre_Raster(const char* fichero, TDatosDibPlugIn& raster, TAdvancedDatosDibPlugIn& opciones,
                                    DString& error) {
  const int i = Indice_Raster(fichero, false);
  if (i < 0) {
    error = Error_Sin_PlugIn;
    return false;
  }
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(i);
  const auto abre = p ? p->Entrada<TVetraPlugIn_Abre_Raster>(FPI_ABRE_RASTER) : nullptr;
  if (!abre) {
    error = "VetraPlugIn_Abre_Raster not present";
    return false;
  }
  raster.Tamanyo = int32_t(sizeof(TDatosDibPlugIn));
  // Cierra_Raster and the other calls find the plug-in again by this index; -1 marks a raster that
  // is not open.
  raster.Indice_PlugIn = i;
  TStringPlugInPriv canal_error, canal_opciones;
  // The options channel lives on this method's stack, so the pointer is set back to null on both
  // ways out of the call.
  raster.Opciones = &canal_opciones.Canal;
  bool ok;
  try {
    ok = abre(fichero, &raster, &canal_error.Canal) != 0;
  } catch (...) {
    raster.Opciones = nullptr;
    raster.Indice_PlugIn = -1;
    error = "Exception in VetraPlugIn_Abre_Raster";
    return false;
  }
  raster.Opciones = nullptr;
  // The plug-in may not move the raster to another plug-in.
  raster.Tamanyo = int32_t(sizeof(TDatosDibPlugIn));
  raster.Indice_PlugIn = i;
  // Passed on after a successful opening too, so text in error does not by itself mean failure:
  // the result does.
  if (!canal_error.Texto.Es_Vacia()) error = Texto_Usuario(canal_error.Texto);
  if (!ok) {
    raster.Indice_PlugIn = -1;
    return false;
  }
  opciones.Lee(canal_opciones.Texto.Texto());
  return true;
}

// Gets a zone in one of three ways, by the plug-in's code: 1 without a file name means that the
// pixels were put into the image through Crea_Imagen_Zona, 1 with a name that the zone is in a
// file to be read here, and 2 that a plain grey image stands for the zone. Other codes give false.
bool TListaMapasPlugIn::Abre_Zona(TDatosDibPlugIn& raster, int izquierda, int arriba, int derecha, int abajo,
                                  int& ancho, int& alto, TDibIG* imagen, TMonitorProc* monitor, DString& error,
                                  double& escala, const TStringNomFitx* destino, uint8_t& movido) {
  TDatosZonaDibPlugIn zona;
  std::memset(&zona, 0, sizeof zona);
  int32_t codigo = 0;
  {
    // The lock covers just the plug-in call: reading, moving and deleting the zone file afterwards
    // work from the local record and do not hold up the loading or freeing of plug-ins.
    std::shared_lock<std::shared_mutex> l(cerrojo_);
    const TFormatMapaPlugIn* p = PlugIn(raster.Indice_PlugIn);
    const auto abre = p ? p->Entrada<TVetraPlugIn_Abre_Zona>(FPI_ABRE_ZONA) : nullptr;
    if (!abre) return false;
    movido = 0;
    error.Vacia();
    zona.Tamanyo = int32_t(sizeof zona);
    zona.Imagen = imagen;
    zona.Crea_Imagen = Crea_Imagen_Zona;
    // A plug-in that does not set a scale leaves -1, which then reaches the caller in escala.
    zona.Escala = -1.0f;
    TStringPlugInPriv canal_error;
    TMonitorProcessPlugInPriv progreso(monitor);
    int32_t w = ancho, h = alto;
    try {
      // The entry point takes left, right, top, bottom, while this method takes left, top, right,
      // bottom. All four are ints, so a mix-up would compile.
      codigo = abre(&raster, izquierda, derecha, arriba, abajo, &w, &h, &zona, &canal_error.Canal, &progreso.Canal);
    } catch (...) {
      error = "Exception in AbreZona";
      codigo = 0;
    }
    ancho = w;
    alto = h;
    if (codigo == 0 && error.Es_Vacia()) error = Texto_Usuario(canal_error.Texto);
  }
  // The name field need not end in NUL: at most its own bytes are read.
  const std::string fichero(zona.Fichero, strnlen(zona.Fichero, sizeof zona.Fichero));
  if (codigo == 1 && !fichero.empty()) {
    TDibIGformat leida;
    bool cargada = false;
    if (imagen) {
      DString error_lectura;
      cargada = leida.Lee(fichero.c_str(), error_lectura, monitor) && !leida.Vacio();
      if (cargada) {
        // A height of -1 from the plug-in asks for the rows of the file to be taken as top-down.
        if (zona.Alto == -1) leida.Pon_Orden_Filas(false);
        imagen->Intercambia(leida);
      } else {
        error = error_lectura;
      }
    }
    // If the file is a web page, its text replaces the image reader's error; otherwise that error
    // stays.
    if (!cargada) Texto_Pagina_Web(fichero.c_str(), error);
    if (destino && cargada) {
      TStringNomFitx nombre(*destino);
      // The destination gives folder and name, the file its format: "zona.png" with a zone file
      // ending in .jpg becomes "zona.jpg".
      nombre.Cambia_Extension(TStringNomFitx(fichero.c_str()).Extension().Texto());
      movido = Mueve_Fichero_Sin_Reemplazar(fichero.c_str(), nombre.Texto()) ? 1 : 0;
    }
    // Also reached when the move was refused because the destination exists; the image is already
    // in memory by then, so the result is still true.
    if (!movido) std::remove(fichero.c_str());
    return cargada;
  }
  if (codigo == 2) {
    // The caller's size is changed to match the 10 x 10 image.
    ancho = alto = 10;
    if (imagen) {
      imagen->Libera();
      if (imagen->Crea(10, 10, 24)) imagen->Rellena_Color(TColorIG::Gris_Claro());
    }
    codigo = 1;
  }
  if (codigo != 0) escala = double(zona.Escala);
  return codigo == 1;
}

void TListaMapasPlugIn::Cierra_Raster(TDatosDibPlugIn& raster) {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(raster.Indice_PlugIn);
  if (!p) return;
  if (const auto cierra = p->Entrada<TVetraPlugIn_Cierra_Raster>(FPI_CIERRA_RASTER)) {
    try {
      cierra(&raster);
    } catch (...) {
      std::string texto = "Exception in " + std::string(p->Nombre_Fichero.Texto()) + " VetraPlugIn_Cierra_Raster";
      Envia_Aviso(9001, texto.c_str(), 1);
    }
  }
  // Reset even when the plug-in threw or exports no closing entry, so a second close finds no
  // plug-in and does nothing.
  raster.Indice_PlugIn = -1;
}

bool TListaMapasPlugIn::Coords_a_Geocode(TDatosDibPlugIn* raster, const TPuntoCoord& coord, TGeoCode& respuesta) {
  if (!raster) return false;
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(raster->Indice_PlugIn);
  const auto localiza = p ? p->Entrada<TVetraPlugIn_GetLocalizacion>(FPI_GET_LOCALIZACION) : nullptr;
  if (!localiza) return false;
  TPuntoGrados g;
  coord.A_Grados(g);
  char buffer[1000] = {};
  TStringPlugInPriv canal_error;
  int32_t diez = 10;
  // Points to a local variable, so it is cleared on both ways out, before diez goes out of scope.
  raster->Localizacion = &diez;
  bool ok;
  try {
    ok = localiza(raster, g.x, g.y, 0, 0, buffer, int32_t(sizeof buffer), &canal_error.Canal) != 0;
  } catch (...) {
    raster->Localizacion = nullptr;
    respuesta.Calle = "Err2 T-PlugIn::Coords_a_Geocode";
    return false;
  }
  raster->Localizacion = nullptr;
  if (ok) {
    // strnlen keeps the read inside the buffer even if the plug-in filled all 1000 bytes without a
    // final NUL.
    respuesta.Calle = Texto_Usuario(DString(std::string(buffer, strnlen(buffer, sizeof buffer)).c_str()));
  } else {
    // The failure text travels in the street field, as there is no separate error parameter;
    // callers must look at the result before using it as an address.
    respuesta.Calle = "Err1 ";
    respuesta.Calle.Anade(Texto_Usuario(canal_error.Texto));
  }
  return ok;
}

bool TListaMapasPlugIn::Calcula_Ruta(TDatosDibPlugIn& raster, double x0, double y0, double x1, double y1,
                                     DString& respuesta) {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(raster.Indice_PlugIn);
  const auto calcula = p ? p->Entrada<TVetraPlugIn_CalculaRuta>(FPI_CALCULA_RUTA) : nullptr;
  if (!calcula) return false;
  TStringPlugInPriv canal_ruta, canal_error;
  try {
    // There is no error parameter here: the plug-in's message is dropped and respuesta keeps its
    // earlier value on failure.
    if (!calcula(&raster, x0, y0, x1, y1, &canal_ruta.Canal, &canal_error.Canal)) return false;
  } catch (...) {
    return false;
  }
  respuesta = canal_ruta.Texto;
  return true;
}

bool TListaMapasPlugIn::Lee_Calibracion(const char* fichero, DString& calibracion, DString& error) {
  // A plug-in that declares the extension as a map is preferred; one that declares it as a raster
  // is the second choice.
  int i = Indice_Mapa(fichero);
  if (i < 0) i = Indice_Raster(fichero, false);
  if (i < 0) {
    error = Error_Sin_PlugIn;
    return false;
  }
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(i);
  const auto lee = p ? p->Entrada<TVetraPlugIn_Lee_Calibracion>(FPI_LEE_CALIBRACION) : nullptr;
  if (!lee) {
    error = "VetraPlugIn_Lee_Calibracion not present";
    return false;
  }
  TStringPlugInPriv canal_calibracion, canal_error;
  bool ok;
  try {
    ok = lee(fichero, &canal_calibracion.Canal, &canal_error.Canal) != 0;
  } catch (...) {
    error = "Exception in VetraPlugIn_Lee_Calibracion";
    return false;
  }
  // An empty answer leaves the caller's calibration as it was, even when the call succeeds.
  if (!canal_calibracion.Texto.Es_Vacia()) calibracion = canal_calibracion.Texto;
  if (!canal_error.Texto.Es_Vacia()) error = Texto_Usuario(canal_error.Texto);
  if (!ok && error.Es_Vacia()) error = "Error in VetraPlugIn_Lee_Calibracion";
  return ok;
}

bool TListaMapasPlugIn::Lee_DEM(const char* fichero, DString& cabecera, DString& proyeccion, void*& datos,
                                DString& error, bool lee_datos, TMonitorProc* monitor) {
  // Null from the start, so that after any failure, or a call for the header alone, the caller has
  // nothing to release.
  datos = nullptr;
  const int i = Indice_DEM(fichero);
  if (i < 0) {
    error = Error_Sin_PlugIn;
    return false;
  }
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(i);
  const auto lee = p ? p->Entrada<TVetraPlugIn_Lee_DEM>(FPI_LEE_DEM) : nullptr;
  if (!lee) {
    error = "VetraPlugIn_Lee_DEM not present";
    return false;
  }
  TStringPlugInPriv canal_cabecera, canal_proyeccion, canal_error;
  TDemPlugIn dem{&canal_cabecera.Canal, &canal_proyeccion.Canal, nullptr, Reserva_DEM};
  TMonitorProcessPlugInPriv progreso(monitor);
  // Has to exist before the call, since Reserva_DEM notes each block in it. Its destructor frees
  // the leftovers on every way out, the exception included.
  TBloquesLlamada bloques;
  bool ok;
  try {
    ok = lee(fichero, &dem, &canal_error.Canal, &progreso.Canal, lee_datos ? 1 : 0) != 0;
  } catch (...) {
    error = "Exception in VetraPlugIn_Lee_DEM";
    return false;
  }
  if (!ok) {
    error = Texto_Usuario(canal_error.Texto);
    return false;
  }
  cabecera = canal_cabecera.Texto;
  proyeccion = canal_proyeccion.Texto;
  if (lee_datos) {
    // Only a block this call handed out can be released by the caller.
    if (!bloques.Es_Propio(dem.Datos)) {
      error = "Error in VetraPlugIn_Lee_DEM";
      return false;
    }
    // If the plug-in asked for blocks A, B and C and returned B, then B passes to the caller and A
    // and C are released on return.
    bloques.adoptado = datos = dem.Datos;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Saving

bool TListaMapasPlugIn::Graba_Raster_Crea(const char* fichero, TDatosSaveDibPlugIn& datos, DString& error) {
  const int i = Indice_Raster(fichero, true);
  if (i < 0) {
    error = Error_Sin_PlugIn;
    return false;
  }
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(i);
  const auto crea = p ? p->Entrada<TVetraPlugIn_Save_Raster_Create>(FPI_SAVE_RASTER_CREATE) : nullptr;
  // All three entry points are required before anything is created, so that no file is begun that
  // could not be filled or closed.
  if (!crea || !p->Entrada(FPI_SAVE_RASTER_ADDLINES) || !p->Entrada(FPI_SAVE_RASTER_CLOSE)) {
    error = "VetraPlugIn_Save_Raster_xxx functions not present";
    return false;
  }
  datos.Tamanyo = int32_t(sizeof datos);
  datos.Indice_PlugIn = i;
  TStringPlugInPriv canal_error;
  bool ok;
  try {
    ok = crea(fichero, &datos, &canal_error.Canal) != 0;
  } catch (...) {
    error = "Exception in VetraPlugIn_Save_Raster_Create";
    return false;
  }
  // Set again because the plug-in could write to the record during the call, and the next steps
  // must reach the plug-in that began the file.
  datos.Indice_PlugIn = i;
  if (!ok) error = Texto_Usuario(canal_error.Texto);
  return ok;
}

bool TListaMapasPlugIn::Graba_Raster_Lineas(TDatosSaveDibPlugIn& datos, TDibIG& imagen, DString& error,
                                            TMonitorProc* monitor) {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(datos.Indice_PlugIn);
  const auto anyade = p ? p->Entrada<TVetraPlugIn_Save_Raster_AddLines>(FPI_SAVE_RASTER_ADDLINES) : nullptr;
  if (!anyade) {
    error = "VetraPlugIn_Save_Raster_xxx functions not present";
    return false;
  }
  // Hands over the whole image in a single batch, without copying its pixels. The signed height
  // tells the row order.
  TDatosLineasDibPlugIn lineas{int32_t(sizeof(TDatosLineasDibPlugIn)), imagen.Ancho(), imagen.Alto_Con_Signo(),
                               imagen.Bits_Por_Pixel(), 0, 0, imagen.Bits()};
  TMonitorProcessPlugInPriv progreso(monitor);
  TStringPlugInPriv canal_error;
  bool ok;
  try {
    ok = anyade(&datos, &lineas, &progreso.Canal, &canal_error.Canal) != 0;
  } catch (...) {
    error = "Exception in VetraPlugIn_Save_Raster_AddLines";
    return false;
  }
  if (!ok) error = Texto_Usuario(canal_error.Texto);
  return ok;
}

bool TListaMapasPlugIn::Graba_Raster_Cierra(TDatosSaveDibPlugIn& datos, bool cancelado, DString& error,
                                            TMonitorProc* monitor) {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(datos.Indice_PlugIn);
  const auto cierra = p ? p->Entrada<TVetraPlugIn_Save_Raster_Close>(FPI_SAVE_RASTER_CLOSE) : nullptr;
  if (!cierra) {
    error = "VetraPlugIn_Save_Raster_xxx functions not present";
    return false;
  }
  TMonitorProcessPlugInPriv progreso(monitor);
  TStringPlugInPriv canal_error;
  bool ok;
  try {
    ok = cierra(&datos, cancelado ? 1 : 0, &progreso.Canal, &canal_error.Canal) != 0;
  } catch (...) {
    error = "Exception in VetraPlugIn_Save_Raster_Close";
    return false;
  }
  if (!ok) error = Texto_Usuario(canal_error.Texto);
  return ok;
}

// Creates the file, adapts depth and row order to what the plug-in answered, sends the lines and
// closes. The caller's image is never altered: conversions are made on a copy, created only when
// one is needed.
bool TListaMapasPlugIn::Graba_Raster(TDibIG& imagen, const char* fichero, DString& error, TMonitorProc* monitor) {
  if (imagen.Vacio() || !imagen.Bits()) {
    error = "Error saving image: the image has no pixels";
    return false;
  }
  TDatosSaveDibPlugIn datos;
  std::memset(&datos, 0, sizeof datos);
  datos.Tamanyo = int32_t(sizeof datos);
  datos.Ancho = imagen.Ancho();
  datos.Alto = imagen.Alto_Con_Signo();
  datos.Bits = imagen.Bits_Por_Pixel();
  int num = 0;
  std::unique_ptr<uint32_t[]> paleta(imagen.Copia_Paleta(num));
  datos.Paleta = paleta.get();
  datos.Num_Paleta = paleta ? num : 0;
  // Preset to the image's own depth, so a plug-in that leaves it alone gets the pixels
  // unconverted.
  datos.Bits_Deseados = datos.Bits;
  const bool creado = Graba_Raster_Crea(fichero, datos, error);
  // The palette copy is lent for the creation only; the record must not keep a pointer to it once
  // it is freed.
  datos.Paleta = nullptr;
  datos.Num_Paleta = 0;
  paleta.reset();
  if (!creado) return false;

  std::unique_ptr<TDibIG> copia;
  // A depth outside the supported ones is ignored and the image goes out as it is.
  if (datos.Bits_Deseados != datos.Bits && Bits_Zona_Validos(datos.Bits_Deseados)) {
    copia = std::make_unique<TDibIG>();
    copia->Copia(imagen);
    copia->Convierte_Bits_Pixel(datos.Bits_Deseados);
  }
  // Positive means bottom-up, as with the image's signed height. With Orden_Filas left at 0 and a
  // height of +200, the orders differ and a top-down copy is sent; with -200 the image itself
  // goes.
  const bool abajo_arriba = datos.Orden_Filas > 0;
  if (abajo_arriba != (imagen.Alto_Con_Signo() > 0)) {
    if (!copia) {
      copia = std::make_unique<TDibIG>();
      copia->Copia(imagen);
    }
    copia->Pon_Orden_Filas(abajo_arriba);
  }
  const bool lineas = Graba_Raster_Lineas(datos, copia ? *copia : imagen, error, monitor);
  DString error_cierre;
  // Once creation succeeded the close is made even if the lines failed, then with cancelado true,
  // so that the plug-in can end its work. The error of the lines, being the first cause, is not
  // overwritten by that of the close.
  const bool cerrado = Graba_Raster_Cierra(datos, !lineas, error_cierre, monitor);
  if (lineas && !cerrado) error = error_cierre;
  return lineas && cerrado;
}
