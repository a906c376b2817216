/*
 * Reads, writes, orders and measures positions in the UTM grid, and picks the band letter of their
 * zones. A zone's number decides whether two points share a grid, while its letter gives the
 * hemisphere and so tells whether the northing carries 10,000,000 m. Vector and Distancia
 * reproject a copy of a point from another zone, so neither operand changes.
 */
#include "Punt_utm.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Elipsoide.h"
#include "Fichero_qor.h"
#include "Punt_grados.h"

#include "Config_gps.h"

int Precision_Display_Configurada() {
  if (config) return config->Precision_Display.Valor();
  return 0;
}

// ---------------------------------------------------------------- zones

DString TZonaUTM::Texto() const {
  DString t;
  if (Numero == 0 && Letra == 0) return t;
  t.Formatea("%02d", Numero);
  if (Letra) t.Anade_Caracter(Letra);
  return t;
}

// Latitude 41.4 gives ceil(121.4 / 8) - 1 = 15, the letter T. The equator itself gives 9, so it
// falls in band M and counts as south.
void TZonaUTM::Letra_Por_Latitud(double lat) {
  // Bands of 8 degrees, open below and closed above; X is 12 degrees tall.
  static const char bandas[] = "CDEFGHJKLMNPQRSTUVWX";
  if (lat > 84) {
    Letra = 'Z';
  } else if (lat > 72) {
    Letra = 'X';
  } else if (lat >= -80) {
    // -80 itself is the lower edge of band C, the last band of the grid.
    int i = static_cast<int>(std::ceil((lat + 80) / 8)) - 1;
    if (i < 0) i = 0;
    Letra = bandas[i];
  } else {
    Letra = 'A';
  }
}

void TZonaUTM::Letra_Por_Norte(double n, bool norte) {
  static const double limites[] = {884308,  1768957, 2654263, 3540490, 4427834, 5316405,
                                   6206218, 7097190, 7989151, 8881849, 9328381};
  if (norte) {
    static const char letras[] = "NPQRSTUVWX";
    if (n <= 0) return;
    if (n > 9328381) {
      Letra = 'Z';
      return;
    }
    // Band X skips entry 9 and ends at entry 10, being taller than the others. A northing of
    // 4580000 passes 4427834 but not 5316405, so it gets T.
    for (int i = 0; i < 10; ++i)
      if (n <= limites[i == 9 ? 10 : i]) {
        Letra = letras[i];
        return;
      }
    return;
  }
  if (n < 0) {
    Letra = 'T';
    return;
  }
  static const char letras[] = "MLKJHGFEDC";
  // The same table is searched with the distance to the equator: 6250000 leaves 3750000, under
  // 4427834, so band H. A northing over 10000000 leaves the letter unchanged.
  double s = 10000000 - n;
  if (s < 0) return;
  for (int i = 0; i < 10; ++i)
    if (s < limites[i]) {
      Letra = letras[i];
      return;
    }
  if (s > 8881849) Letra = 'A';
}

void Lee_Zona_UTM(TZonaUTM& zona, const char* texto) {
  if (!texto) return;
  while (*texto == ' ') ++texto;
  size_t n = std::strlen(texto);
  while (n > 0 && texto[n - 1] == ' ') --n;
  if (n <= 1) return;
  auto mayuscula = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  bool digito0 = texto[0] >= '0' && texto[0] <= '9';
  char l1 = mayuscula(texto[1]);
  if (digito0 && l1 >= 'A' && l1 <= 'Z') {
    // One digit and its band letter: "5S".
    zona.Numero = static_cast<int8_t>(texto[0] - '0');
    zona.Letra = l1;
    return;
  }
  char dos[3] = {texto[0], texto[1], 0};
  zona.Numero = static_cast<int8_t>(std::atoi(dos));
  zona.Letra = n >= 3 ? mayuscula(texto[2]) : 'T';
}

double Norte_Verdadero(double norte, const TZonaUTM& zona) {
  return zona.Es_Sur() ? norte - 10000000 : norte;
}

// ---------------------------------------------------------------- texts

void TPuntoUTM::Texto_X(DString& out) const {
  out.Vacia();
  if (Precision_Display_Configurada() == 2) {
    out.Pon_Decimales(2);
    out.Anade_Real(x);
  } else {
    out.Formatea("%d", static_cast<int>(x + 0.5));
  }
}

void TPuntoUTM::Texto_Y(DString& out) const {
  out.Vacia();
  if (Precision_Display_Configurada() == 2) {
    out.Pon_Decimales(2);
    out.Anade_Real(y);
  } else {
    out.Formatea("%d", static_cast<int>(y + 0.5));
  }
}

// Nothing is checked here, so the answer is always true; the hemisphere is kept as band T or G.
bool TPuntoUTM::Asigna_Textos(const char* este, const char* norte, int zona, char hemisferio) {
  x = Texto_A_Real(este);
  y = Texto_A_Real(norte);
  Zona.Numero = static_cast<int8_t>(zona);
  Zona.Pon_Hemisferio(hemisferio);
  return true;
}

bool TPuntoUTM::Lee_Textos(const char* este, const char* norte, const char* zona, DString& error) {
  x = Texto_A_Real(este);
  y = Texto_A_Real(norte);
  // A blank zone text keeps the zone the point already had. The zone is checked before the
  // northing because its letter decides whether 10,000,000 m are taken off. The point is filled
  // before the checks, so on false it holds the refused values.
  Lee_Zona_UTM(Zona, zona);
  if (Zona.Numero < 1 || Zona.Numero > 60 || !Zona.Es_Valida()) {
    error = "Error in the UTM zome. It must be a value between 1 and 60";
    return false;
  }
  if (std::fabs(Norte_Verdadero(y, Zona)) > Max_Norte_UTM) {
    error = "Error in the Y Coordinate";
    error.Anade_Caracter('(').Anade_Real(y).Anade_Caracter(')');
    return false;
  }
  if (x < 50000 || x > 950000) {
    error = "Error in the X Coordinate: In UTM, the x value must be between 100 000 and 900 000";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- order

int TPuntoUTM::Compara(const TPuntoUTM& o) const {
  // Zones are numbered eastwards, so the number outranks the easting.
  if (Zona.Numero != o.Zona.Numero) return Zona.Numero < o.Zona.Numero ? -1 : 1;
  if (x != o.x) return x < o.x ? -1 : 1;
  return 0;
}

int TPuntoUTM::Compara_Y(const TPuntoUTM& o) const {
  if (y != o.y) return y < o.y ? -1 : 1;
  return 0;
}

TPuntoUTM TPuntoUTM::Minimo_X(const TPuntoUTM& a, const TPuntoUTM& b) {
  TPuntoUTM r(a);
  // Only the easting and zone come from the winner; northing and altitude stay those of a.
  const TPuntoUTM& m = a.Compara(b) <= 0 ? a : b;
  r.x = m.x;
  r.Zona = m.Zona;
  return r;
}

TPuntoUTM TPuntoUTM::Maximo_X(const TPuntoUTM& a, const TPuntoUTM& b) {
  TPuntoUTM r(a);
  const TPuntoUTM& m = a.Compara(b) >= 0 ? a : b;
  r.x = m.x;
  r.Zona = m.Zona;
  return r;
}

// ---------------------------------------------------------------- metric

void TPuntoUTM::Suma(const TPuntoGrados& d) {
  x += d.x;
  y += d.y;
  Altitud = static_cast<float>(Altitud + d.Altitud);
}

bool TPuntoUTM::Cambia_Zona(const TZonaUTM& zona) {
  // Equal numbers return at once, so a differing band letter is not copied.
  if (Zona.Iguales(zona)) return true;
  DString error;
  return UTM_Cambia_Zona(*this, zona, error);
}

bool TPuntoUTM::Vector(const TPuntoUTM& o, vector2D& v) const {
  if (!Zona.Iguales(o.Zona)) {
    TPuntoUTM q(o);
    DString error;
    if (!UTM_Cambia_Zona(q, Zona, error)) {
      v = vector2D(0, 0);
      return false;
    }
    // The second call ends in the plain subtraction, provided the conversion left q with this
    // zone's number.
    return Vector(q, v);
  }
  v = vector2D(o.x - x, o.y - y);
  return true;
}

double TPuntoUTM::Distancia(const TPuntoUTM& o) const {
  int k = std::abs(Zona.Numero - o.Zona.Numero);
  if (k == 0) return vector2D::Distancia(o);
  DString error;
  // Up to two zones away the other point is brought into this grid; farther apart, both go through
  // degrees and the great circle. Zones 60 and 1 differ by 59 and take that route too.
  if (k <= 2) {
    TPuntoUTM q(o);
    if (!UTM_Cambia_Zona(q, Zona, error)) return -1;
    return vector2D::Distancia(q);
  }
  TPuntoGrados a, b;
  if (!TM_a_Grados(*this, a, -1, -1, error) || !TM_a_Grados(o, b, -1, -1, error)) return -1;
  return a.Distancia(b, 2);
}

// ---------------------------------------------------------------- binary

bool TPuntoUTM::Lee_Binario(TFicheroQOR& f) {
  x = f.Lee_Real();
  y = f.Lee_Real();
  Altitud = f.Lee_Float();
  Zona.Numero = static_cast<int8_t>(f.Lee_Char());
  Zona.Letra = f.Lee_Char();
  return !f.Fin_Fichero();
}

bool TPuntoUTM::Graba_Binario(TFicheroQOR& f) const {
  bool ok = f.Graba_Real(x);
  // The write stands before && so that it is attempted even when an earlier one failed.
  ok = f.Graba_Real(y) && ok;
  ok = f.Graba_Float(Altitud) && ok;
  ok = f.Graba_Char(static_cast<char>(Zona.Numero)) && ok;
  return f.Graba_Char(Zona.Letra) && ok;
}
