// The files of an elevation grid: the read dispatcher, the BIL grid with its
// HDR, PRJ, BLW and EXT side files (and the same packed as .tar.gz), SRTM .hgt
// tiles, the zdem header text, and the save-as dispatcher.
//
// Side files are looked up ignoring case, so x.hdr finds x.bil and x.PRJ as
// other programs write them. Every size read from a header is checked against
// the sample file before anything is allocated.
#include <algorithm>
#include <cstring>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "Dem.h"
#include "Extension_nombre.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Fichero_qor_datos.h"
#include "Idioma_gps.h"
#include "Mapas_dll.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Plat_datafile.h"
#include "Plat_memoria.h"
#include "Proy_geograficas.h"
#include "Proy_utm.h"
#include "Rmap.h"
#include "Zip_qor.h"

namespace {

// Side files are written, and looked for first, in the case of the grid's name.
TStringNomFitx Con_Extension(const TStringNomFitx& nombre, const char* ext) {
  return Con_Extension_Del_Nombre(nombre, ext);
}

// The file on disk for a name, ignoring the case of its name part; "" when none.
std::string Busca(const TStringNomFitx& nombre) {
  const std::string ruta = nombre.Ruta_Disco();
  // The folder and the name part go to Find_Data_File separately, since only the name is matched
  // ignoring case. "/dem/x.hdr" splits into "/dem" and "x.hdr"; "/x.hdr" would leave an empty
  // folder, so the root is passed as "/".
  const size_t p = ruta.find_last_of('/');
  if (p == std::string::npos) return plat::Find_Data_File(".", ruta);
  return plat::Find_Data_File(p == 0 ? "/" : ruta.substr(0, p), ruta.substr(p + 1));
}

// The line is tested before the end of file, so a last line without a line break still counts.
// Blank lines are skipped, and false means that nothing but blanks was left.
bool Siguiente_Linea(TFicheroQOR& f, DString& linea) {
  for (;;) {
    f.Lee_Linea(linea);
    if (!linea.Es_Vacia()) return true;
    if (f.Fin_Fichero()) return false;
  }
}

std::string Recorta(std::string s) {
  const char* blancos = " \t\r\n";
  const size_t a = s.find_first_not_of(blancos);
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(blancos);
  return s.substr(a, b - a + 1);
}

// An integer of a header; 0 (refused later) when it does not fit in 32 bits.
int32_t Entero_32(const DString& t) {
  const long v = t.Entero();
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return 0;
  return static_cast<int32_t>(v);
}

// Converts towards zero and saturates, because casting a double outside the int32_t range is
// undefined in C++. The first test is negated so that a NaN also lands on the minimum. For example
// -9999.7 gives -9999 and 1e12 gives 2147483647.
int32_t Trunca_32(double v) {
  if (!(v > -2147483648.0)) return std::numeric_limits<int32_t>::min();
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

DString Tipo_Desconocido(const char* nombre) {
  DString e(Idioma_Mapas.Texto(24));
  e.Anade(" ").Anade(nombre);
  return e;
}

DString Real_Texto(const char* formato, double v) {
  DString s;
  s.Formatea(formato, v);
  return s;
}

// A zdem's pixels: the container's tiles and reduced levels, read on demand
// through the shared RMAP cell cache. Rows are the image's memory rows, which
// are the grid's rows in both row orders.
class TPaginasZdem : public TFuentePaginadaDem {
 public:
  // Takes ownership of the open container, which lives as long as this source.
  explicit TPaginasZdem(std::unique_ptr<TVisorSenderixFormat> visor) : visor_(std::move(visor)) {}
  int Ancho() const override { return visor_->Ancho; }
  // The sign of the container's Alto carries the row order, negative for top-down, so the row
  // count is its absolute value.
  int Alto() const override { return std::abs(visor_->Alto); }
  int Num_Capas() const override { return visor_->Capas.Num_Elems(); }
  // Returns the raw 16 bits of the sample, so a stored -1 comes back as 65535. A level that does
  // not exist gives 0; column and row are handed on without a check here.
  uint16_t Pixel(int capa, int columna, int fila) override {
    if (capa < 0 || capa >= visor_->Capas.Num_Elems()) return 0;
    return static_cast<uint16_t>(visor_->Get_Indice_Celda(&visor_->Capas.Elem(capa), columna, fila));
  }

 private:
  std::unique_ptr<TVisorSenderixFormat> visor_;
};

// The zdem container at `ruta` as the grid's paged source; the extra-data
// text into `texto`.
std::unique_ptr<TVisorSenderixFormat> Abre_Contenedor_Zdem(const std::string& ruta, DString& texto, DString& error) {
  // The caller owns the returned container, which is still open for reading. On a null result the
  // container has already been destroyed.
  auto visor = std::make_unique<TVisorSenderixFormat>();
  if (!visor->Abre(ruta.c_str(), error, true)) return nullptr;
  if (visor->Bits != 16) {
    error = "This zdem file does not hold 16-bit elevations: ";
    error.Anade(ruta.c_str());
    return nullptr;
  }
  if (!visor->Lee_Datos_Extra(texto, error)) return nullptr;
  return visor;
}

}  // namespace

// ---------------------------------------------------------------- reading

bool Tdem::Lee2(const char* nombre, DString& error, bool con_muestras, TMonitorProc* monitor) {
  Fichero.Asigna(nombre);
  // Number of the step in progress, kept outside the try so that the handler can report it: "tr=2"
  // means that the exception came while the projection was being read.
  int paso = 1;
  try {
    // After a successful unpacking Fichero names the HDR file, so a .tar.gz continues below as an
    // ordinary header grid.
    if (Fichero.Es_Extension("GZ") && !Descomprime_Tar_Gz(error)) return false;
    if (!Fichero.Es_Extension("HDR")) {
      if (Fichero.Es_Extension("TIF") || Fichero.Es_Extension("TIFF")) return Lee_GeoTiff(error, con_muestras, monitor);
      if (Fichero.Es_Extension("DAT")) return Lee_Dat(error);
      if (Fichero.Es_Extension("USGS")) return Lee_Usgs(error);
      // Plug-ins are asked before the built-in HGT and ZDEM readers, so one that accepts such a
      // name takes it over. The TIF, DAT and USGS extensions are decided earlier and do not reach
      // them.
      if (Lista_Mapas_PlugIn().Es_DEM(Fichero.Texto())) return Lee_PlugIn(error, con_muestras, monitor);
      if (Fichero.Es_Extension("HGT")) return Lee_Hgt(error, con_muestras, monitor);
      if (Fichero.Es_Extension("ZDEM")) return Lee_Zdem(error, con_muestras, monitor);
      error = Tipo_Desconocido(nombre);
      return false;
    }
    // The order of these steps matters. The header gives the size and the corners, the PRJ gives
    // the projection and the UTM zone, and Valida_Esquinas needs both to stamp and normalise the
    // corners. The datum and the XY rectangle are worked out from that result.
    if (!Lee_Hdr(error)) return false;
    paso = 2;
    if (!Lee_Prj(error)) return false;
    paso = 3;
    if (!Valida_Esquinas(error)) return false;
    paso = 4;
    Lee_Ext();
    paso = 5;
    Aplica_Datum();
    paso = 6;
    Calcula_Rectangulo_XY();
    if (con_muestras) {
      paso = 7;
      if (!Lee_Datos_Bil(error, monitor)) return false;
    }
    return true;
  } catch (...) {
    error = "Undefined error in Tdem::Lee2 ";
    error.Anade("tr=").Anade_Entero(paso);
    return false;
  }
}

// Reads header and samples, then builds the height colours, which is why this needs the samples
// that Lee2 can leave out. When the read fails no colours are built.
bool Tdem::Abre(const char* nombre, DString& error, TMonitorProc* monitor) {
  if (!Lee2(nombre, error, true, monitor)) return false;
  Crea_Colores_Hipsometricos(true, monitor);
  return true;
}

// Strips two extensions in turn: "x.tar.gz" loses ".gz" by hand, and Con_Extension then replaces
// ".tar", which leaves x with the HDR extension.
bool Tdem::Descomprime_Tar_Gz(DString& error) {
  std::string s(Fichero.Texto());
  const size_t punto = s.rfind('.');
  if (punto != std::string::npos) s.erase(punto);
  const TStringNomFitx hdr = Con_Extension(TStringNomFitx(s), "HDR");
  // Unpacking is skipped when the header, the projection and one of the two sample files are
  // already beside the archive. The files on disk then win over the packed ones.
  const bool completo = !Busca(hdr).empty() && !Busca(Con_Extension(hdr, "PRJ")).empty() &&
                        (!Busca(Con_Extension(hdr, "DEM")).empty() || !Busca(Con_Extension(hdr, "BIL")).empty());
  if (!completo) {
    DString carpeta = Fichero.Directorio();
    // A bare file name has no directory, and the archive is then unpacked into the current one.
    if (carpeta.Es_Vacia()) carpeta = ".";
    if (!Extrae_Tar_Gz(Fichero.Ruta_Disco().c_str(), TStringNomFitx(carpeta).Ruta_Disco().c_str())) {
      error = "Error unziping the tar.gz file";
      return false;
    }
  }
  Fichero = hdr;
  return true;
}

bool Tdem::Lee_Hdr(DString& error) {
  const TStringNomFitx nombre = Con_Extension(Fichero, "HDR");
  const std::string ruta = Busca(nombre);
  TFicheroQOR f;
  if (ruta.empty() || !f.Abre(ruta.c_str(), MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre.Texto());
    return false;
  }
  if (!Interpreta_Hdr(f, error)) return false;
  // The BLW file is optional, so its result is ignored. It has to come after the header because it
  // recomputes the corners from the row and column counts read there.
  Lee_Blw();
  return true;
}

// Parses header text from three sources: an HDR file, the text Lee_Hgt composes and the first part
// of a zdem's text. Size, origin and steps are gathered in locals and stored at the end. Byte
// order, bands, sample size and no-data value go straight into the members, so a key that is
// absent leaves the earlier value in place.
bool Tdem::Interpreta_Hdr(TFicheroQOR& f, DString& error) {
  double ulx = 0, uly = 0, dx = 1, dy = 1;
  int32_t filas = 0, columnas = 0;
  std::string tipo;
  bool hay_bits = false;
  bool primera = true;
  // Reset on each parse, so that a header with neither NBITS nor PIXELTYPE does not inherit the
  // sample type of a grid read before.
  Tipo_Muestras_Bil = BIL_ENTERO;
  DString linea;
  while (Siguiente_Linea(f, linea)) {
    if (primera && linea == "ENVI") {
      error = "Senderix cannot read ENVI dem files";
      return false;
    }
    primera = false;
    const std::string l(linea.Vista());
    // Splits at the first run of blanks. In "NROWS   1201" the key ends at 5 and the value starts
    // at 8. A line with a key and no value is an error, while a key not listed below, such as
    // LAYOUT, is passed over.
    const size_t corte = l.find_first_of(" \t");
    const size_t inicio_valor = corte == std::string::npos ? corte : l.find_first_not_of(" \t", corte);
    if (inicio_valor == std::string::npos) {
      error = "Error 1 in DEM HDR";
      return false;
    }
    DString clave(l.substr(0, corte));
    clave.Mayusculas();
    const DString valor(Recorta(l.substr(inicio_valor)));
    if (clave == "BYTEORDER") {
      if (valor == "I")
        Orden_Intel = 1;
      else if (valor == "M")
        Orden_Intel = 0;
      else {
        error = "Error in BYTEORDER DEM HDR";
        return false;
      }
    } else if (clave == "NROWS") {
      filas = Entero_32(valor);
    } else if (clave == "NCOLS") {
      columnas = Entero_32(valor);
    } else if (clave == "NBANDS") {
      Num_Bandas = Entero_32(valor);
    } else if (clave == "NBITS") {
      // Integer division: 16 gives 2 and 32 gives 4. NBITS 12 gives 1, which the check after the
      // loop refuses.
      Bytes_Muestra = Entero_32(valor) / 8;
      hay_bits = true;
    } else if (clave == "PIXELTYPE") {
      DString t = valor;
      t.Mayusculas();
      tipo = t.Vista();
    } else if (clave == "ULXMAP") {
      ulx = valor.Real();
    } else if (clave == "ULYMAP") {
      uly = valor.Real();
    } else if (clave == "XDIM") {
      dx = valor.Real();
    } else if (clave == "YDIM") {
      dy = valor.Real();
    } else if (clave == "NODATA") {
      // Read as a real because some headers write it with decimals; "-9999.0" becomes -9999.
      Sin_Datos = Trunca_32(valor.Real());
    }
  }
  // Also catches counts too large for 32 bits, which Entero_32 has turned into 0.
  if (filas <= 0 || columnas <= 0) {
    error = "Wrong HDR format, no NROWS or NCOLS defined.";
    return false;
  }
  if (hay_bits || !tipo.empty()) {
    // Without PIXELTYPE 16 bits are signed integers and 32 bits floats (as
    // this program writes them).
    const std::string t = !tipo.empty() ? tipo : Bytes_Muestra == 4 ? "FLOAT" : "SIGNEDINT";
    const bool entero = t == "SIGNEDINT" || t == "UNSIGNEDINT";
    // Accepts 2-byte integers, and 4-byte integers or floats. NBITS 16 with PIXELTYPE FLOAT is
    // refused here, as is any PIXELTYPE outside the three names.
    if (!((Bytes_Muestra == 2 && entero) || (Bytes_Muestra == 4 && (entero || t == "FLOAT")))) {
      const std::string texto = "Error in DEM HDR: samples of " + std::to_string(Bytes_Muestra * 8) + " bits of type " +
                                t + " cannot be read (16 or 32-bit integers or 32-bit floats)";
      error = texto.c_str();
      return false;
    }
    Tipo_Muestras_Bil = t == "FLOAT" ? BIL_REAL : t == "UNSIGNEDINT" ? BIL_SIN_SIGNO : BIL_ENTERO;
  }
  Num_Filas = filas;
  Num_Columnas = columnas;
  // Widened before multiplying: 2000000000 columns of 2 bytes would not fit in 32 bits.
  Bytes_Fila = int64_t(columnas) * Bytes_Muestra;
  Dx = dx;
  Dy = dy;
  Deriva_Cabecera(ulx, uly);
  return true;
}

// Shared by the HDR and BLW readers. It uses Num_Filas, Num_Columnas, Dx and Dy, so all four must
// be set before the call.
void Tdem::Deriva_Cabecera(double ulx, double uly) {
  Esquina_Sup_Izq = vector2D(ulx, uly);
  // The corners lie on the first and last nodes, so N nodes span N - 1 steps: 1201 columns of
  // 1/1200 starting at 5 end at 6. With a negative Dy the rows climb: 3 rows of -10 from 0 end at
  // 20, and the minimum and maximum below put the two corners back in order.
  Esquina_Inf_Der = vector2D(ulx + (Num_Columnas - 1) * Dx, uly - (Num_Filas - 1) * Dy);
  // Ordered by hand: the projection is not known yet, and the coordinate
  // box's own ordering would clamp projected values as latitudes.
  TPuntoCoordProy& a = Rect_Coord_Fichero.Esquina1;
  TPuntoCoordProy& b = Rect_Coord_Fichero.Esquina2;
  a.Pon_X(std::min(Esquina_Sup_Izq.x, Esquina_Inf_Der.x));
  a.Pon_Y(std::min(Esquina_Sup_Izq.y, Esquina_Inf_Der.y));
  b.Pon_X(std::max(Esquina_Sup_Izq.x, Esquina_Inf_Der.x));
  b.Pon_Y(std::max(Esquina_Sup_Izq.y, Esquina_Inf_Der.y));
  Rect_Coord_Fichero.Valido = true;
  Rect_Coord = Rect_Coord_Fichero;
}

// Overrides the cell size and origin of the HDR with the six numbers of a BLW file. All six are
// read before any member changes, so a short file leaves the header's values untouched.
bool Tdem::Lee_Blw() {
  const std::string ruta = Busca(Con_Extension(Fichero, "BLW"));
  TFicheroQOR f;
  if (ruta.empty() || !f.Abre(ruta.c_str(), MODO_LEER | MODO_TEXTO)) return false;
  double v[6];
  DString linea;
  for (double& x : v) {
    if (!Siguiente_Linea(f, linea)) return false;
    x = linea.Real();
  }
  Dx = v[0];
  // The file gives the row step as the change of y per row, while Dy is positive when rows go
  // down: -10 in the file becomes 10. The second and third numbers are read and not used.
  Dy = -v[3];
  Deriva_Cabecera(v[4], v[5]);
  return true;
}

bool Tdem::Lee_Prj(DString& error) {
  const TStringNomFitx nombre = Con_Extension(Fichero, "PRJ");
  std::string ruta = Busca(nombre);
  // Without a PRJ of its own the grid uses "default.prj" from the same folder. If that is missing
  // too, the error names the grid's own PRJ.
  if (ruta.empty()) {
    DString carpeta = Fichero.Directorio();
    ruta = plat::Find_Data_File(carpeta.Es_Vacia() ? "." : TStringNomFitx(carpeta).Ruta_Disco(), "default.prj");
  }
  TFicheroQOR f;
  if (ruta.empty() || !f.Abre(ruta.c_str(), MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre.Texto());
    return false;
  }
  return Interpreta_Prj(f, error);
}

bool Tdem::Interpreta_Prj(TFicheroQOR& f, DString& error) {
  // A file that names no projection (an ESRI WKT line, which the keyword
  // reader passes over) must not leave a grid without one behind a success.
  Proyeccion.Borra_Proyeccion();
  // Lee_PRJ works on a copy, so a failed read leaves Indice_Datum as it was.
  int datum = Indice_Datum;
  if (!Proyeccion.Lee_PRJ(f, error, datum)) return false;
  Indice_Datum = datum;
  if (Proyeccion.Esta_Vacia()) {
    error = "Error reading DEM, projection not accepted: ";
    error.Anade(f.Nombre());
    return false;
  }
  // UTM x and y mean nothing without their zone, so both corners carry it. Esquina_XY later
  // compares this zone number to decide whether a corner can be used without conversion.
  if (Proyeccion.Tipo() == TProyeccionUTM::Numero_Proyeccion) {
    TZonaUTM zona;
    Proyeccion.Zona(zona);
    Rect_Coord_Fichero.Esquina1.Zona = zona;
    Rect_Coord_Fichero.Esquina2.Zona = zona;
  }
  return true;
}

bool Tdem::Valida_Esquinas(DString& error) {
  Rect_Coord_Fichero.Esquina1.Proyeccion = static_cast<int8_t>(Proyeccion.Tipo());
  Rect_Coord_Fichero.Esquina2.Proyeccion = static_cast<int8_t>(Proyeccion.Tipo());
  // Negated comparisons so that a NaN is refused as well. The absolute value lets negative steps
  // through, since a negative Dy marks a bottom-up grid. A step of 1/3600 degree, about 0.00028,
  // is well above the limit.
  if (!(std::fabs(Dx) >= 1e-6) || !(std::fabs(Dy) >= 1e-6)) {
    error = "Error in dx or dy value";
    return false;
  }
  // Normalising waits until here because it depends on the projection just stamped on the corners.
  // It is done on the copy, so Rect_Coord_Fichero keeps the values of the file.
  Rect_Coord = Rect_Coord_Fichero;
  Rect_Coord.Normaliza();
  return true;
}

void Tdem::Lee_Ext() {
  const std::string ruta = Busca(Con_Extension(Fichero, "EXT"));
  TFicheroQOR f;
  if (ruta.empty() || !f.Abre(ruta.c_str(), MODO_LEER | MODO_TEXTO)) {
    // Two tiles known by name get a column offset of -1 when they have no EXT file. For other
    // names the offsets keep their current values.
    const DString base = Fichero.Nombre_Sin_Extension();
    if (base == "W020N90" || base == "W020N40") {
      Offset_Grid_X = -1;
      Offset_Grid_Y = 0;
    }
    return;
  }
  // An empty line ends the loop, which has no other end-of-file test. Lines without '=' are
  // skipped and blanks around key and value are dropped, so "offset_grid_x = -1" gives -1. Keys
  // must be in lower case.
  for (;;) {
    DString linea;
    f.Lee_Linea_Cruda(linea);
    if (linea.Es_Vacia()) break;
    const std::string l(linea.Vista());
    const size_t igual = l.find('=');
    if (igual == std::string::npos) continue;
    const std::string clave = Recorta(l.substr(0, igual));
    const DString valor(Recorta(l.substr(igual + 1)));
    if (clave == "offset_grid_x") Offset_Grid_X = Entero_32(valor);
    if (clave == "offset_grid_y") Offset_Grid_Y = Entero_32(valor);
  }
}

bool Tdem::Lee_Datos_Bil(DString& error, TMonitorProc* monitor) {
  std::string ruta;
  // Samples are looked for in order: the opened file itself when it is a BIL or HGT, then BIL,
  // then DEM, then ZDEM. Opening by the HDR starts at BIL.
  if (Fichero.Es_Extension("BIL") || Fichero.Es_Extension("HGT")) ruta = Busca(Fichero);
  if (ruta.empty()) ruta = Busca(Con_Extension(Fichero, "BIL"));
  const TStringNomFitx dem = Con_Extension(Fichero, "DEM");
  if (ruta.empty()) ruta = Busca(dem);
  if (ruta.empty()) {
    // The samples may have been saved as a zdem beside the header.
    const std::string zdem = Busca(Con_Extension(Fichero, "ZDEM"));
    if (!zdem.empty()) {
      Visor_Paginado.reset();
      DString texto;
      auto visor = Abre_Contenedor_Zdem(zdem, texto, error);
      if (!visor) return false;
      // The container must match the header already read, because row and column limits come from
      // the header while the pixels come from the container.
      if (visor->Ancho != Num_Columnas || std::abs(visor->Alto) != Num_Filas || Bytes_Muestra != 2) {
        error = Idioma_Relieves.Texto(65);
        return false;
      }
      Asigna_Paginado(std::make_unique<TPaginasZdem>(std::move(visor)));
      return true;
    }
  }
  TFicheroQOR f;
  if (ruta.empty() || !f.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO | MODO_HANDLE)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), dem.Texto());
    return false;
  }
  Libera_Datos();
  Visor_Paginado.reset();
  // The file must have exactly the size the header promises: 1201 rows of 2402 bytes make 2884802.
  // The multiplication is checked because a header can name counts whose product passes 64 bits,
  // such as 2147483647 rows of 8589934588 bytes. Nothing is reserved until the sizes agree.
  Tam_Datos = f.Tamano64();
  int64_t esperado = 0;
  if (Bytes_Fila <= 0 || __builtin_mul_overflow(int64_t(Num_Filas), Bytes_Fila, &esperado) ||
      esperado != Tam_Datos) {
    error = Idioma_Relieves.Texto(65);
    return false;
  }
  if (!Reserva_Datos(error)) return false;
  // A partial read drops the buffer, so a half-filled grid is not left behind.
  if (!f.Lee_Bloque(Datos, Tam_Datos, monitor, 10000)) {
    Libera_Datos();
    error = Idioma_DorodEDE.Texto(81);
    return false;
  }
  return Convierte_Muestras_Bil(error);
}

// Samples other than 16-bit signed integers become native floats.
bool Tdem::Convierte_Muestras_Bil(DString& error) {
  // Builds the value byte by byte, so the result does not depend on the machine's own order. The
  // bytes 01 02 give 258 in Motorola order and 513 in Intel order.
  const bool intel = Orden_Intel == 1;
  auto Lee = [intel](const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t(p[intel ? i : n - 1 - i]) << (8 * i);
    return v;
  };
  const int64_t n = Bytes_Muestra > 0 ? Tam_Datos / Bytes_Muestra : 0;
  // Signed 16-bit samples stay exactly as in the file, and Orden_Intel keeps describing their byte
  // order.
  if (Bytes_Muestra == 2 && Tipo_Muestras_Bil == BIL_ENTERO) return true;
  // Four-byte samples are converted in place, since a float takes the same room. Real samples only
  // have their bytes reordered, while integers are converted by value; beyond 16777216 a float
  // cannot hold every integer, so 16777217 becomes 16777216.
  if (Bytes_Muestra == 4) {
    for (int64_t i = 0; i < n; ++i) {
      uint8_t* p = Datos + 4 * i;
      const uint32_t v = Lee(p, 4);
      float f;
      if (Tipo_Muestras_Bil == BIL_REAL)
        std::memcpy(&f, &v, 4);
      else if (Tipo_Muestras_Bil == BIL_SIN_SIGNO)
        f = float(v);
      else
        f = float(int32_t(v));
      std::memcpy(p, &f, 4);
    }
  } else if (Bytes_Muestra == 2 && Tipo_Muestras_Bil == BIL_SIN_SIGNO) {
    // Twice the room: unsigned 16-bit heights above 32767 do not fit a signed sample.
    uint8_t* antes = Datos;
    // The old buffer and its reserved size are held in locals, with the members cleared, while the
    // larger one is reserved. Both stay alive until the samples have been copied across.
    const int64_t reservado = reservado_;
    Datos = nullptr;
    reservado_ = 0;
    const int64_t tam = Tam_Datos;
    // Set before Reserva_Datos, which receives no size as an argument.
    Tam_Datos = tam * 2;
    const bool ok = Reserva_Datos(error);
    if (ok)
      for (int64_t i = 0; i < n; ++i) {
        const float f = float(Lee(antes + 2 * i, 2));
        std::memcpy(Datos + 4 * i, &f, 4);
      }
    // The old block goes back through the release that matches its reserved size: large blocks to
    // the platform layer, smaller ones to free.
    if (reservado >= int64_t(plat::Bytes_Bloque_Grande))
      plat::Libera_Bloque_Grande(antes, size_t(reservado));
    else
      std::free(antes);
    // Reached after the old block has been released, so on failure the grid is left with no
    // samples and a size of 0.
    if (!ok) {
      Tam_Datos = 0;
      return false;
    }
    // The row length grows with the sample: 1000 columns go from 2000 to 4000 bytes.
    Bytes_Muestra = 4;
    Bytes_Fila *= 2;
  } else {
    // Sample sizes other than 2 and 4 bytes end here. A header with neither NBITS nor PIXELTYPE
    // skips the check in Interpreta_Hdr, so the size is tested again.
    Libera_Datos();
    error = "Error in DEM HDR: unsupported sample type";
    return false;
  }
  Tipo_Muestras_Bil = BIL_REAL;
  Orden_Intel = 1;
  return true;
}

// An .hgt file has no header: its position comes from its name and its size from its length. Both
// are written out as header and projection text and sent through the same parsers as a file on
// disk, so the same checks and derived fields apply.
bool Tdem::Lee_Hgt(DString& error, bool con_muestras, TMonitorProc* monitor) {
  const std::string base(Fichero.Nombre_Sin_Extension().Vista());
  // Reads n digits of the name, or gives -1 if one of the characters is not a digit. It does not
  // check the length, so callers must first know that the name has 7 characters.
  auto digitos = [&](size_t desde, size_t n) {
    int v = 0;
    for (size_t i = desde; i < desde + n; ++i) {
      if (base[i] < '0' || base[i] > '9') return -1;
      v = v * 10 + (base[i] - '0');
    }
    return v;
  };
  const char ns = base.size() == 7 ? char(std::toupper(static_cast<unsigned char>(base[0]))) : 0;
  const char ew = base.size() == 7 ? char(std::toupper(static_cast<unsigned char>(base[3]))) : 0;
  int lat = base.size() == 7 ? digitos(1, 2) : -1;
  int lon = base.size() == 7 ? digitos(4, 3) : -1;
  const std::string ruta = Busca(Fichero);
  if (ruta.empty()) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), Fichero.Texto());
    return false;
  }
  // The side follows from the length at 2 bytes a sample: 2884802 bytes is 1201 by 1201 and
  // 25934402 is 3601 by 3601. Any other length leaves n at 0 and the file is refused.
  const int64_t tam = TStringNomFitx(ruta).Tamano();
  int n = 0;
  for (int lado : {1201, 3601})
    if (tam == 2 * int64_t(lado) * lado) n = lado;
  if (n == 0 || lat < 0 || lon < 0 || lat > 90 || lon > 180 || (ns != 'N' && ns != 'S') ||
      (ew != 'E' && ew != 'W')) {
    error = Tipo_Desconocido(Fichero.Texto());
    return false;
  }
  // The sign is applied after the range check, where -1 still means an unreadable number.
  if (ns == 'S') lat = -lat;
  if (ew == 'W') lon = -lon;
  // The name gives the south-west corner, while the first row is the northern one, hence the
  // latitude plus 1. N40W005 with 1201 samples gives ULXMAP -5, ULYMAP 41 and steps of 1/1200.
  // South works the same way: S05 becomes -5 and its top edge -4.
  std::string cabecera = "BYTEORDER M\r\nNROWS " + std::to_string(n) + "\r\nNCOLS " + std::to_string(n) +
                         "\r\nNBITS 16\r\n";
  cabecera += Real_Texto("ULXMAP %.17g\r\n", lon).Texto();
  cabecera += Real_Texto("ULYMAP %.17g\r\n", lat + 1.0).Texto();
  cabecera += Real_Texto("XDIM %.17g\r\n", 1.0 / (n - 1)).Texto();
  cabecera += Real_Texto("YDIM %.17g\r\n", 1.0 / (n - 1)).Texto();
  cabecera += "NODATA -32768\r\n";
  std::string prj = "Projection    GEOGRAPHIC\r\nDatum         WGS 84\r\n";
  TFicheroQORdatos fh(MODO_LEER | MODO_TEXTO, cabecera.data(), int32_t(cabecera.size()));
  TFicheroQORdatos fp(MODO_LEER | MODO_TEXTO, prj.data(), int32_t(prj.size()));
  if (!Interpreta_Hdr(fh, error) || !Interpreta_Prj(fp, error) || !Valida_Esquinas(error)) return false;
  // No EXT file is read on this path, so offsets left by an earlier grid are cleared here.
  Offset_Grid_X = Offset_Grid_Y = 0;
  Aplica_Datum();
  Calcula_Rectangulo_XY();
  return !con_muestras || Lee_Datos_Bil(error, monitor);
}

bool Tdem::Lee_Zdem(DString& error, bool con_muestras, TMonitorProc*) {
  // The previous paged source is dropped before anything can fail, so a failed open does not leave
  // the old elevations under the new name.
  Visor_Paginado.reset();
  const std::string ruta = Busca(Fichero);
  if (ruta.empty()) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), Fichero.Texto());
    return false;
  }
  DString texto;
  auto visor = Abre_Contenedor_Zdem(ruta, texto, error);
  if (!visor) return false;
  if (!Interpreta_Texto_Zdem(texto.Texto(), visor->Ancho, std::abs(visor->Alto), error)) return false;
  // Without samples the header is all a caller wanted.
  if (con_muestras) Asigna_Paginado(std::make_unique<TPaginasZdem>(std::move(visor)));
  return true;
}

// The text is the header, a '|' and the projection, as Texto_Zdem writes it. The split is at the
// first '|', and an empty header part is refused.
bool Tdem::Interpreta_Texto_Zdem(const char* texto, int ancho, int alto, DString& error) {
  std::string t(texto ? texto : "");
  const size_t barra = t.find('|');
  if (barra == std::string::npos || barra == 0) {
    error = "Damaged zdem header: no elevation header before its projection";
    return false;
  }
  std::string cabecera = t.substr(0, barra), prj = t.substr(barra + 1);
  TFicheroQORdatos fh(MODO_LEER | MODO_TEXTO, cabecera.data(), int32_t(cabecera.size()));
  TFicheroQORdatos fp(MODO_LEER | MODO_TEXTO, prj.data(), int32_t(prj.size()));
  if (!Interpreta_Hdr(fh, error) || !Interpreta_Prj(fp, error) || !Valida_Esquinas(error)) return false;
  // The header must describe the image it comes with: every read is served
  // from that image, and a larger header would send them past it.
  if (Num_Columnas != ancho || Num_Filas != alto || Bytes_Muestra != 2) {
    error = Idioma_Relieves.Texto(65);
    return false;
  }
  // A zdem keeps no samples in memory. The buffer is released and its sizes set to 0, so the old
  // row length cannot be applied to paged data.
  Libera_Datos();
  Bytes_Fila = 0;
  Tam_Datos = 0;
  Rect_XY = TRectangulo2D::TRectangulo2D_Puntos(Esquina_Sup_Izq, Esquina_Inf_Der);
  Aplica_Datum();
  Calcula_Rectangulo_XY();
  return true;
}

// ---------------------------------------------------------------- writing

bool Tdem::Esquina_XY(const TPuntoCoordProy& esquina, vector2D& xy) const {
  // A corner already in the grid's projection, and for UTM in the same zone number, is used as it
  // stands, which avoids rounding from a conversion. Otherwise it goes through degrees and back
  // into the grid's projection.
  const int tipo = Proyeccion.Tipo();
  TZonaUTM zona;
  if (tipo == TProyeccionUTM::Numero_Proyeccion) Proyeccion.Zona(zona);
  if (esquina.Proyeccion == tipo && (tipo != TProyeccionUTM::Numero_Proyeccion || esquina.Zona.Numero == zona.Numero)) {
    xy = vector2D(esquina.X(), esquina.Y());
    return true;
  }
  return Proyeccion.Grados_a_XY(esquina.Coord_Grados(), xy, -1);
}

// Writes the header both for an HDR file and for the text inside a zdem. The chained conditions
// stop at the first failed write, and the generic error is set once at the end.
bool Tdem::Escribe_Hdr(TFicheroQOR& f, DString& error) {
  f.Pon_Separador_Salida(' ');
  bool ok = f.Graba_Texto("BYTEORDER     ") && f.Graba_Texto(Orden_Intel == 1 ? "I" : "M") &&
            f.Graba_Texto("\r\n") && f.Graba_Texto("LAYOUT        BIL\r\n") && f.Graba_Texto("NROWS         ") &&
            f.Graba_Entero(Num_Filas) && f.Graba_Texto("\r\n") && f.Graba_Texto("NCOLS         ") &&
            f.Graba_Entero(Num_Columnas) && f.Graba_Texto("\r\n") && f.Graba_Texto("NBANDS        1\r\n") &&
            f.Graba_Texto("NBITS         ") && f.Graba_Entero(Bytes_Muestra * 8) && f.Graba_Texto("\r\n");
  vector2D a, b;
  if (!Esquina_XY(Rect_Coord_Fichero.Esquina1, a) || !Esquina_XY(Rect_Coord_Fichero.Esquina2, b)) {
    error = "Error converting the DEM corners to its projection";
    return false;
  }
  // ULYMAP belongs to the first row in memory. The stored corners are ordered minimum and maximum,
  // so that is the maximum y for top-down rows and the minimum for bottom-up ones. This undoes
  // what Deriva_Cabecera did on reading.
  const double ulx = a.x, uly = Dy > 0 ? b.y : a.y;
  const int tipo = Proyeccion.Tipo();
  if (tipo == TProyeccionUTM::Numero_Proyeccion || tipo == TProyeccionLatLon::Numero_Proyeccion) {
    // The steps are cut to integers before the test, so 0.5 counts as 0 and is refused. A negative
    // Dy is below 1 too, so a bottom-up UTM grid is not written.
    if (tipo == TProyeccionUTM::Numero_Proyeccion && (static_cast<int64_t>(Dx) < 1 || static_cast<int64_t>(Dy) < 1)) {
      error = "Error saving dem: idx<1 or idy<1 (utm proj)";
      return false;
    }
    const char* formato = tipo == TProyeccionUTM::Numero_Proyeccion
                              ? "ULXMAP       %.3f\r\nULYMAP       %.3f\r\nXDIM         %.3f\r\nYDIM         %.3f\r\n"
                              : "ULXMAP       %.15f\r\nULYMAP       %.15f\r\nXDIM         %.15f\r\nYDIM         %.15f\r\n";
    DString t;
    t.Formatea(formato, ulx, uly, Dx, Dy);
    ok = ok && f.Graba_Texto(t.Texto());
  } else {
    // Every digit a double needs, so that cell sizes and corners come back exactly.
    ok = ok && f.Graba_Texto("ULXMAP       ") && f.Graba_Texto(Real_Texto("%.17g", ulx).Texto()) &&
         f.Graba_Texto("\r\n") && f.Graba_Texto("ULYMAP       ") && f.Graba_Texto(Real_Texto("%.17g", uly).Texto()) &&
         f.Graba_Texto("\r\n") && f.Graba_Texto("XDIM         ") && f.Graba_Texto(Real_Texto("%.17g", Dx).Texto()) &&
         f.Graba_Texto("\r\n") && f.Graba_Texto("YDIM         ") && f.Graba_Texto(Real_Texto("%.17g", Dy).Texto()) &&
         f.Graba_Texto("\r\n");
  }
  ok = ok && f.Graba_Texto("NODATA       ") && f.Graba_Entero(Sin_Datos) && f.Graba_Texto("\r\n");
  if (!ok) error = "Error writing DEM HDR";
  return ok;
}

bool Tdem::Graba_Hdr(DString& error) {
  const TStringNomFitx nombre = Con_Extension(Fichero, "HDR");
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre.Texto());
    return false;
  }
  if (!Escribe_Hdr(f, error)) {
    // The file is marked as failed before it is closed, and the error set by Escribe_Hdr is kept.
    // After a good write the result of Cierra still counts, since buffered data can fail as late
    // as the close.
    f.Marca_Error_Escritura();
    f.Cierra();
    return false;
  }
  if (!f.Cierra()) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre.Texto());
    return false;
  }
  return true;
}

bool Tdem::Graba_Prj(DString& error) {
  const TStringNomFitx nombre = Con_Extension(Fichero, "PRJ");
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre.Texto());
    return false;
  }
  const bool ok = Proyeccion.Escribe_PRJ(f, error, Indice_Datum);
  if (!ok) f.Marca_Error_Escritura();
  // Cierra runs in both cases, but its message is used only when the writing went well, so the
  // more precise error from Escribe_PRJ survives.
  if (!f.Cierra() && ok) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre.Texto());
    return false;
  }
  return ok;
}

bool Tdem::Graba_Bil(DString& error, TMonitorProc* monitor) {
  const TStringNomFitx nombre =
      Fichero.Es_Extension("BIL") || Fichero.Es_Extension("HGT") ? Fichero : Con_Extension(Fichero, "DEM");
  // A paged grid has no buffer to write. Otherwise the samples go out just as they lie in memory,
  // which is why the HDR must be written from the same Bytes_Muestra and Orden_Intel.
  if (!Datos) {
    error = "This DEM cannot be saved. ";
    return false;
  }
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre.Texto());
    return false;
  }
  const bool ok = f.Graba_Bloque(Datos, Tam_Datos, monitor, 10000);
  if (!ok) f.Marca_Error_Escritura();
  if (!f.Cierra() || !ok) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre.Texto());
    return false;
  }
  return true;
}

bool Tdem::Texto_Zdem(DString& texto, DString& error) {
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 1000);
  if (!Escribe_Hdr(f, error) || !f.Graba_Texto("\r\n|\r\n") || !Proyeccion.Escribe_PRJ(f, error, Indice_Datum))
    return false;
  // Extrae_Datos hands over the memory and its length. The text is copied by length, without
  // relying on a final zero, and the block is freed here.
  int32_t n = 0;
  char* datos = f.Extrae_Datos(n);
  texto.Asigna_N(datos, n);
  std::free(datos);
  return true;
}

bool Tdem::Graba_Zdem(DString& error, TMonitorProc* monitor) {
  if (Visor_Paginado || !Datos) {
    error = "This DEM cannot be saved. ";
    return false;
  }
  Fichero.Cambia_Extension("ZDEM");
  // Grids whose samples became floats on reading, unsigned 16-bit ones included, have 4 bytes a
  // sample and are refused here.
  if (Bytes_Muestra != 2) {
    error = "Sorry, this dem cannot be saved as zdem: only dems with 16 bits can be saved as zdem";
    return false;
  }
  // Checks that the rows really fit inside the buffer, because the writer below copies from it by
  // row without limits of its own.
  if (Num_Columnas <= 0 || Num_Filas <= 0 || Bytes_Fila < 2 * int64_t(Num_Columnas) ||
      int64_t(Num_Filas) * Bytes_Fila > Tam_Datos) {
    error = "This DEM cannot be saved. ";
    return false;
  }
  DString texto;
  // The text is prepared before the file is created, so a header that cannot be written leaves no
  // container begun.
  if (!Texto_Zdem(texto, error)) return false;
  const std::string ruta = Fichero.Ruta_Disco();
  TEscritorZdem escritor;
  if (!escritor.Crea(ruta.c_str(), Num_Columnas, Num_Filas, Dy > 0, error)) return false;
  if (Dy > 0) {
    // Top-down: bands of tile rows straight from the buffer.
    const int banda = escritor.Filas_Banda();
    // Rounds up so that a short last band counts as one step: 1201 rows in bands of 256 would make
    // 5 steps, the last with 177 rows.
    if (monitor) monitor->Inicia((Num_Filas + banda - 1) / banda);
    for (int r = 0; r < Num_Filas; r += banda) {
      const int n = std::min(banda, Num_Filas - r);
      if (!escritor.Anade_Filas(Datos + int64_t(r) * Bytes_Fila, Bytes_Fila, n, error, monitor)) return false;
      if (monitor) monitor->Avanza(1);
    }
  } else if (!escritor.Graba_Entera(Datos, Bytes_Fila, error, monitor)) {
    return false;
  }
  if (!escritor.Termina(texto.Texto(), error, monitor)) return false;
  // The committed file, reopened for reading, now serves the elevations.
  DString leido;
  auto visor = Abre_Contenedor_Zdem(ruta, leido, error);
  if (!visor) return false;
  Asigna_Paginado(std::make_unique<TPaginasZdem>(std::move(visor)));
  return true;
}

// ---------------------------------------------------------------- zdem writer

TEscritorZdem::TEscritorZdem() : visor_(std::make_unique<TVisorSenderixFormat>()) {}

TEscritorZdem::~TEscritorZdem() {
  // Never finished: the container drops its temporary file.
  if (visor_->Escribiendo()) visor_->Cierra();
}

int TEscritorZdem::Filas_Banda() const { return visor_->Alto_Celda; }

bool TEscritorZdem::Crea(const char* nombre, int columnas, int filas, bool arriba_abajo, DString& error) {
  ancho_ = columnas;
  filas_ = filas;
  visor_->Version = columnas < 20000 && filas < 20000 ? 5 : 8;
  // A negative height asks for top-down rows, as in a Windows bitmap. Bands can then be added as
  // they come, while a bottom-up image goes whole through Graba_Entera.
  if (!visor_->Crea_Archivo(nombre, columnas, arriba_abajo ? -filas : filas, 16, 0, nullptr, error, 2)) {
    if (visor_->Escribiendo()) visor_->Cierra();
    return false;
  }
  return true;
}

// Copies n rows into a top-down image and adds it to the container. The image is reused while the
// band height stays the same, so normally just a shorter last band creates another. A failure
// closes the container, and later steps cannot continue it.
bool TEscritorZdem::Anade_Filas(const uint8_t* datos, int64_t bytes_fila, int n, DString& error,
                                TMonitorProc* monitor) {
  if (!banda_ || banda_->Alto() != n) {
    banda_ = std::make_unique<TDibIG>();
    if (!banda_->Crea(ancho_, -n, 16) || !banda_->Bits()) {
      error = "Out of memory";
      visor_->Cierra();
      return false;
    }
  }
  // The two row lengths can differ, so the copy goes row by row and takes just the 2 bytes of each
  // sample.
  const int64_t bd = banda_->Bytes_Fila();
  for (int y = 0; y < n; ++y)
    std::memcpy(banda_->Bits() + int64_t(y) * bd, datos + int64_t(y) * bytes_fila, size_t(ancho_) * 2);
  if (!visor_->Anade_Bandas(*banda_, error, monitor)) {
    visor_->Cierra();
    return false;
  }
  return true;
}

// For bottom-up grids: the image has a positive height and takes the rows in memory order, so row
// 0 stays the bottom one. It needs room for a second copy of the whole grid.
bool TEscritorZdem::Graba_Entera(const uint8_t* datos, int64_t bytes_fila, DString& error, TMonitorProc* monitor) {
  TDibIG imagen;
  if (!imagen.Crea(ancho_, filas_, 16) || !imagen.Bits()) {
    error = "Out of Memory";
    visor_->Cierra();
    return false;
  }
  const int64_t bd = imagen.Bytes_Fila();
  for (int y = 0; y < filas_; ++y)
    std::memcpy(imagen.Bits() + int64_t(y) * bd, datos + int64_t(y) * bytes_fila, size_t(ancho_) * 2);
  if (!visor_->Graba_Capa0(imagen, error, monitor)) {
    visor_->Cierra();
    return false;
  }
  return true;
}

// Last step after Crea and the rows. The reduced levels are built from the full-size layer, so
// every row of tiles must be there first; the text is added just before the container is finished.
bool TEscritorZdem::Termina(const char* texto, DString& error, TMonitorProc* monitor) {
  if (!visor_->Escribiendo()) {
    // After a failed Anade_Filas or Graba_Entera the container is already closed, and the error
    // they left is more useful than this one, so it is kept.
    if (error.Es_Vacia()) error = "No file is being written";
    return false;
  }
  // Tile rows count from 0: an image with 5 rows of tiles is complete when the last one written is
  // 4.
  if (visor_->Capas.Num_Elems() == 0 ||
      visor_->Capas.Elem(0).Ultima_Fila_Escrita < visor_->Capas.Elem(0).Celdas_Y - 1) {
    error = "Error: the image is not complete";
    visor_->Cierra();
    return false;
  }
  if (!visor_->Construye_Niveles(monitor, error)) {
    visor_->Cierra();
    return false;
  }
  visor_->Texto_Extra.Asigna_Texto(texto ? texto : "");
  // The result is taken before Cierra, which runs whether or not finishing succeeded.
  const bool ok = visor_->Termina_Archivo(false, error);
  visor_->Cierra();
  return ok;
}

bool Tdem::Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) {
  const TStringNomFitx nuevo(nombre ? nombre : "");
  if (nuevo.Es_Extension("hdr")) {
    // Checked before Fichero changes, so a refused save leaves the grid with its old name.
    if (Visor_Paginado) {
      error = "Error: Senderix cannot save a ZDEM to other formats.";
      return false;
    }
    // The three writers derive their names from Fichero, so it must be set first. It keeps the new
    // name even when one of them fails, and a failure stops the ones after it.
    Fichero = nuevo;
    return Graba_Hdr(error) && Graba_Prj(error) && Graba_Bil(error, monitor);
  }
  if (nuevo.Es_Extension("zdem")) {
    Fichero = nuevo;
    return Graba_Zdem(error, monitor);
  }
  if (nuevo.Es_Extension("txt")) {
    Fichero = nuevo;
    return Graba_Txt(error, monitor);
  }
  error = Formatea_Idioma(Idioma_Relieves.Texto(144), Fichero.Texto());
  return false;
}
