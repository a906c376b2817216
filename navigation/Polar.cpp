/*
 * Reads and writes polar files, fits a curve through their points by least squares and derives the
 * speed to fly from it. Abre fills Puntos, sorts them by speed and calls Ajusta_Formula, which
 * sets Formula; Velocidad relies on that formula, so points or a kind changed elsewhere need a new
 * fit first. One default polar is shared behind cerrojo_defecto, and Instala_Ganchos_Track gives
 * tracks their own polars, loaded from a file or copied from the default.
 */
#include "Polar.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <numbers>
#include <string>
#include <string_view>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Plat_datafile.h"
#include "Plat_folders.h"
#include "Viento.h"
#include "Vol_gps.h"

namespace {

double Numero(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  // from_chars takes neither leading blanks nor a plus sign. Text after the number is ignored, so
  // "12.5x" gives 12.5; no number, an overflow or "inf" gives 0.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double x = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
  return r.ec == std::errc() && std::isfinite(x) ? x : 0.0;
}

std::mutex cerrojo_defecto;
TPolar* polar_defecto = nullptr;

}  // namespace

double TFormulaParabolica::Velocidad_Optima(double m, double u) const {
  // With ground speed s = v + u, the best glide is where a line from the origin touches the curve
  // A(s - u)² + B(s - u) + C + m, which gives s² = u² - (uB - C - m) / A. Taking u off the root
  // gives the airspeed: with m and u at 0 and C / A at 1600, the result is 40 km/h.
  const double d = std::trunc(u * u - (u * B - C - m) / A);
  if (!(d >= 0)) return 0;
  return std::sqrt(d) - u;
}

double TFormulaCubica::Valor(double x) const {
  // b / x grows without limit near zero, so a fixed value stands in there.
  if (std::fabs(x) < 0.0001) return -100;
  return a * x * x * x + b / x;
}

TPolar::TPolar() : TElementoGPS(TIPO_ELEM_POLAR, nullptr) {}

TPolar::~TPolar() = default;

DString navegacion::Carpeta_Polares() { return DString((plat::Program_Folder() + "/polars").c_str()); }

bool TPolar::Abre(const char* nombre, DString& error, TMonitorProc*) {
  const std::string pedido = nombre ? nombre : "";
  // The name is kept as asked, even when the file is then found in the polars folder or not at
  // all. The old points survive a failed open.
  Fichero.Asigna(pedido.c_str());
  TFicheroQOR f;
  bool abierto = !pedido.empty() && f.Abre(pedido.c_str(), MODO_LEER | MODO_BINARIO);
  if (!abierto && !pedido.empty()) {
    const size_t barra = pedido.find_last_of("/\\");
    // Both separators count, so a path saved on another system still yields its bare file name.
    const std::string solo = barra == std::string::npos ? pedido : pedido.substr(barra + 1);
    const std::string otro = plat::Find_Data_File(navegacion::Carpeta_Polares().Texto(), solo);
    abierto = !otro.empty() && f.Abre(otro.c_str(), MODO_LEER | MODO_BINARIO);
  }
  if (!abierto) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), pedido.c_str());
    return false;
  }
  DString todo;
  f.Lee_Todo(todo);
  f.Cierra();

  Puntos.Vacia();
  const std::string_view texto(todo.Texto(), size_t(todo.Longitud()));
  size_t pos = texto.find('\n');  // the first line holds the version only
  while (pos != std::string_view::npos && pos + 1 <= texto.size()) {
    const size_t inicio = pos + 1;
    pos = texto.find('\n', inicio);
    std::string_view linea = texto.substr(inicio, pos == std::string_view::npos ? std::string_view::npos : pos - inicio);
    if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
    // An empty line ends the points; anything after it is not read.
    if (linea.empty()) break;
    const size_t igual = linea.find('=');
    if (igual == std::string_view::npos || linea.substr(0, igual) != "Point") continue;
    std::string_view valor = linea.substr(igual + 1);
    std::string_view campos[3];
    int n = 0;
    while (n < 3) {
      const size_t coma = valor.find(',');
      campos[n++] = valor.substr(0, coma);
      if (coma == std::string_view::npos) break;
      valor.remove_prefix(coma + 1);
    }
    // A point needs speed, vertical speed and mark, as in "Point=38,-1.2,1"; shorter lines are
    // skipped.
    if (n < 3) continue;
    TPuntPolar p;
    p.Velocidad = Numero(campos[0]);
    p.Hundimiento = Numero(campos[1]);
    p.Marca = int64_t(Numero(campos[2])) != 0;
    Puntos.Inserta(p);
  }

  // Ascending speed; the first of equal speeds keeps its place.
  const int n = Puntos.Num_Elems();
  for (int i = 0; i < n; ++i) {
    int menor = i;
    for (int j = i + 1; j < n; ++j)
      if (Puntos.Elem(j).Velocidad < Puntos.Elem(menor).Velocidad) menor = j;
    if (menor != i) Puntos.Intercambia_Elems(i, menor);
  }
  Ajusta_Formula();
  Desmarca_Modificado();
  return true;
}

bool TPolar::Gravate(DString& error, TMonitorProc*) {
  TFicheroQOR f;
  bool ok = f.Abre(Fichero.Texto(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO);
  if (ok) {
    DString texto("version=1\r\n"), linea;
    for (int i = 0; i < Puntos.Num_Elems(); ++i) {
      const TPuntPolar& p = Puntos.Elem(i);
      linea.Formatea("Point=%.6f,%.6f,%d\r\n", p.Velocidad, p.Hundimiento, p.Marca ? 1 : 0);
      texto.Anade(linea);
    }
    ok = f.Graba_Bloque(texto.Texto(), texto.Longitud());
    // Cierra comes first in the expression so that the file is closed even after a failed write.
    ok = f.Cierra() && ok;
  }
  if (!ok) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), Fichero.Texto());
    return false;
  }
  Desmarca_Modificado();
  return true;
}

void TPolar::Asigna_Nombre_Nuevo() {
  const std::string patron = std::string(navegacion::Carpeta_Polares().Texto()) + "/polar%d.pol";
  Asigna_Nombre_Libre(patron.c_str());
}

void TPolar::Ajusta_Formula() {
  // Dropped before any check, so every early return below leaves no formula and Velocidad answers
  // 0.
  Formula.reset();
  const int n = Puntos.Num_Elems();
  if (n < 3) return;
  if (Tipo_Formula == 1) {
    double s0 = n, s1 = 0, s2 = 0, s3 = 0, s4 = 0, sw = 0, svw = 0, sv2w = 0;
    for (int i = 0; i < n; ++i) {
      const double v = Puntos.Elem(i).Velocidad, w = Puntos.Elem(i).Hundimiento;
      s1 += v;
      s2 += v * v;
      s3 += v * v * v;
      s4 += v * v * v * v;
      sw += w;
      svw += v * w;
      sv2w += v * v * w;
    }
    // (s4 s3 s2; s3 s2 s1; s2 s1 s0) (A B C)' = (sv2w svw sw)' by Cramer's rule.
    auto det3 = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
      return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double d = det3(s4, s3, s2, s3, s2, s1, s2, s1, s0);
    // Fewer than three different speeds do not determine a parabola; the system is then singular.
    if (d == 0 || !std::isfinite(d)) return;
    const double A = det3(sv2w, s3, s2, svw, s2, s1, sw, s1, s0) / d;
    const double B = det3(s4, sv2w, s2, s3, svw, s1, s2, sw, s0) / d;
    const double C = det3(s4, s3, sv2w, s3, s2, svw, s2, s1, sw) / d;
    if (!std::isfinite(A) || !std::isfinite(B) || !std::isfinite(C) || A == 0) return;
    // In still air without lift the squared speed to fly is C / A, so a negative quotient has no
    // real root.
    if (C / A < 0) return;
    Formula = std::make_unique<TFormulaParabolica>(A, B, C);
  } else if (Tipo_Formula == 2) {
    double s6 = 0, s2 = 0, sm2 = 0, swv3 = 0, swm1 = 0;
    for (int i = 0; i < n; ++i) {
      const double v = Puntos.Elem(i).Velocidad, w = Puntos.Elem(i).Hundimiento;
      if (v == 0) return;  // b/v has no value at rest
      s6 += v * v * v * v * v * v;
      s2 += v * v;
      sm2 += 1 / (v * v);
      swv3 += w * v * v * v;
      swm1 += w / v;
    }
    // Least squares for w = a·v³ + b/v gives two equations, s6·a + s2·b = swv3 and s2·a + sm2·b =
    // swm1; s2 appears in both because v³ · 1/v = v². d is their determinant.
    const double d = s6 * sm2 - s2 * s2;
    if (d == 0 || !std::isfinite(d)) return;
    Formula = std::make_unique<TFormulaCubica>((swv3 * sm2 - s2 * swm1) / d, (s6 * swm1 - s2 * swv3) / d);
  }
}

double TPolar::Velocidad(double ascendencia, double rumbo, double vel_viento, double dir_viento) const {
  if (!Formula) return 0;
  // The formula's u is the tailwind component (km/h). The wind direction is
  // where the wind blows from, so a wind from ahead counts negative: into a
  // headwind the speed to fly rises, as it must.
  const double u =
      -vel_viento * (std::cos(dir_viento) * std::cos(rumbo) + std::sin(dir_viento) * std::sin(rumbo)) * 3.6;
  // The formula works in km/h, hence the factor 1/3.6 on its result. A 5 m/s wind from dead ahead
  // enters as u = -18.
  return Formula->Velocidad_Optima(-ascendencia, u) * 0.2777777777777778;
}

TPolar* TPolar::Polar_Defecto(bool crea) {
  std::lock_guard<std::mutex> g(cerrojo_defecto);
  if (polar_defecto || !crea) return polar_defecto;
  const std::string nombre = config ? config->Default_Polar.Valor() : "sport2_paraglider.POL";
  auto p = std::make_unique<TPolar>();
  DString error;
  // A failed load leaves polar_defecto null, so the next call with crea tries again.
  if (!p->Abre(nombre.c_str(), error, nullptr)) return nullptr;
  polar_defecto = p.release();
  return polar_defecto;
}

void TPolar::Libera_Polar_Defecto() {
  std::lock_guard<std::mutex> g(cerrojo_defecto);
  // Pointers obtained earlier from Polar_Defecto are invalid from here on.
  delete polar_defecto;
  polar_defecto = nullptr;
}

void navegacion::Instala_Ganchos_Track() {
  vol_gps::Pon_Calculador_Viento(&navegacion::Calcula_Viento_Track);
  vol_gps::Pon_Polares(
      // The track owns and deletes what it gets: the default polar comes as a copy.
      [](const char* fichero) -> TElementoGPS* {
        auto p = std::make_unique<TPolar>();
        if (fichero) {
          DString error;
          return p->Abre(fichero, error, nullptr) ? p.release() : nullptr;
        }
        // Called before taking the lock, because Polar_Defecto locks the same non-recursive mutex.
        TPolar::Polar_Defecto(true);
        std::lock_guard<std::mutex> g(cerrojo_defecto);
        // Checked again under the lock: the load may have failed, or Libera_Polar_Defecto may have
        // run in between.
        if (!polar_defecto) return nullptr;
        p->Puntos.Copia(polar_defecto->Puntos);
        p->Tipo_Formula = polar_defecto->Tipo_Formula;
        p->Fichero.Copia(polar_defecto->Fichero);
        // The formula has a single owner and is not copied, so the copy fits its own from the same
        // points and kind.
        p->Ajusta_Formula();
        return p.release();
      },
      // Tracks keep courses and wind directions in degrees.
      [](TElementoGPS& polar, double hundimiento, double rumbo, double vel_viento, double dir_viento) {
        constexpr double rad = std::numbers::pi / 180.0;
        // An element that is not a polar gives speed 0.
        auto* p = dynamic_cast<TPolar*>(&polar);
        return p ? p->Velocidad(hundimiento, rumbo * rad, vel_viento, dir_viento * rad) : 0.0;
      });
}
