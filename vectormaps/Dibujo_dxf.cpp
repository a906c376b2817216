/*
 * Converts drawings between ASCII DXF text and TDibujoVectorial, and registers both directions
 * under "dxf". Reading cuts the text into code and value pairs, gathers the pairs of one entity in
 * a TEntidad, and turns it into polylines, labels or layers when the next code 0 arrives. POLYLINE
 * is the exception: its points come as separate VERTEX entities, so the polyline stays open
 * between calls until SEQEND or another entity closes it. Writing builds the whole text in memory,
 * layer table before entities, and opens the output file only at the end.
 */
#include "Dibujo_dxf.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Fichero_qor.h"
#include "Monitor_proc.h"
#include "Plat_text.h"

namespace {

// ---------------------------------------------------------------- colours

// The AutoCAD colour index of the basic colours, as COLORREF (red low).
uint32_t Color_ACI(int aci) {
  switch (aci) {
    case 1: return 0x0000FF;
    case 2: return 0x00FFFF;
    case 3: return 0x00FF00;
    case 4: return 0xFFFF00;
    case 5: return 0xFF0000;
    case 6: return 0xFF00FF;
    case 8: return 0x808080;
    case 9: return 0xC0C0C0;
    // Index 7 ends here as black, and so does any index not listed above.
    default: return 0x000000;
  }
}

// Swaps red and blue between the DXF order (red high) and COLORREF (red low): 0x112233 becomes
// 0x332211.
uint32_t Color_RGB(long rgb) {
  const uint32_t v = uint32_t(rgb) & 0xFFFFFF;
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// ---------------------------------------------------------------- reading

struct TPar {
  int codigo;
  // A view into the text being read, so that text must outlive the pair.
  std::string_view valor;
};

std::string_view Recorta(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The group code / value pairs of an ASCII DXF text.
class TLectorPares {
 public:
  explicit TLectorPares(std::string_view texto) : t_(texto) {}
  // False has two meanings, told apart by Valido(): the text ran out, or a code line was empty or
  // not a whole number. A last code line without a value line counts as a plain end.
  bool Siguiente(TPar& par) {
    std::string_view c, v;
    if (!Linea(c) || !Linea(v)) return false;
    c = Recorta(c);
    char* fin = nullptr;
    const std::string s(c);
    const long n = std::strtol(s.c_str(), &fin, 10);
    if (s.empty() || *fin) {
      valido_ = false;
      return false;
    }
    par.codigo = int(n);
    par.valor = Recorta(v);
    return true;
  }
  bool Valido() const { return valido_; }
  size_t Posicion() const { return p_; }

 private:
  bool Linea(std::string_view& l) {
    if (p_ >= t_.size()) return false;
    const size_t f = t_.find('\n', p_);
    // The last line may lack its newline; it then runs to the end of the text, and p_ lands there
    // so that the next call fails.
    const size_t e = f == std::string_view::npos ? t_.size() : f;
    l = t_.substr(p_, e - p_);
    p_ = f == std::string_view::npos ? t_.size() : f + 1;
    return true;
  }
  std::string_view t_;
  size_t p_ = 0;
  bool valido_ = true;
};

double Numero(std::string_view v) {
  const std::string s(v);
  return std::strtod(s.c_str(), nullptr);
}

// One entity as its group codes came.
struct TEntidad {
  std::string tipo;
  std::string capa = "0";
  // 256 falls outside the 1 to 255 that Color() takes as an entity's own colour, so an entity
  // without code 62 gets its layer's.
  int color_aci = 256;
  long color_rgb = -1;
  int flags = 0;
  double elevacion = 0;
  std::vector<vector3D> puntos;  // 10/20/30 in order
  vector3D segundo{0, 0, 0};     // 11/21/31
  bool hay_segundo = false;
  std::string texto;
};

class TLectorDXF {
 public:
  TLectorDXF(TDibujoVectorial& d, TMonitorProc* m) : d_(d), monitor_(m) {}

  // On false the drawing keeps what was added before the stop; an empty error means the user
  // cancelled.
  bool Lee(std::string_view texto, DString& error) {
    TLectorPares l(texto);
    TPar par;
    std::string seccion;
    bool en_entidad = false;
    TEntidad e;
    bool espera_nombre_seccion = false;
    bool en_tabla_capas = false;
    int pares = 0;
    while (l.Siguiente(par)) {
      if (monitor_ && ++pares % 4096 == 0) {
        // In kilobytes, the unit Lee_Dibujo_DXF gave to Inicia.
        monitor_->Posicion = int32_t(l.Posicion() / 1024);
        if (monitor_->Cancelado()) {
          error = "";
          return false;
        }
      }
      // The name is expected only in the pair right after SECTION; any other pair there is handled
      // as usual and the section stays unnamed.
      if (espera_nombre_seccion) {
        espera_nombre_seccion = false;
        if (par.codigo == 2) {
          seccion = std::string(par.valor);
          continue;
        }
      }
      if (par.codigo == 0) {
        // Code 0 opens the next item, so only now are all the codes of the previous entity known.
        if (en_entidad) Termina(e);
        en_entidad = false;
        if (par.valor == "SECTION") {
          espera_nombre_seccion = true;
          continue;
        }
        if (par.valor == "ENDSEC") {
          seccion.clear();
          continue;
        }
        if (par.valor == "EOF") break;
        // Entities count only in ENTITIES, so those inside BLOCKS are passed over. In TABLES only
        // the records of the layer table are gathered.
        if (seccion == "ENTITIES" || (seccion == "TABLES" && en_tabla_capas && par.valor == "LAYER")) {
          e = TEntidad();
          e.tipo = std::string(par.valor);
          en_entidad = true;
        }
        continue;
      }
      // Outside a record, code 2 is the name of the table itself. Inside a LAYER record it is the
      // layer's name and must reach Guarda, hence the en_entidad test.
      if (seccion == "TABLES" && par.codigo == 2 && !en_entidad) {
        en_tabla_capas = par.valor == "LAYER";
        continue;
      }
      if (!en_entidad) continue;
      Guarda(e, par);
    }
    // Needed for a text that ends without EOF; otherwise the last entity would be lost.
    if (en_entidad) Termina(e);
    Termina_Polilinea();
    if (!l.Valido()) {
      error = "The file is not an ASCII DXF file (a group code is not a number)";
      return false;
    }
    return true;
  }

 private:
  void Guarda(TEntidad& e, const TPar& par) {
    switch (par.codigo) {
      case 8: e.capa = plat::To_UTF8(par.valor); break;
      case 2:
        // Other entities use code 2 for other names, which must not replace the layer set by code
        // 8.
        if (e.tipo == "LAYER") e.capa = plat::To_UTF8(par.valor);
        break;
      // A layer that is switched off carries its colour index negated; the index itself is still
      // wanted.
      case 62: e.color_aci = std::abs(int(Numero(par.valor))); break;
      case 420: e.color_rgb = long(Numero(par.valor)); break;
      case 70: e.flags = int(Numero(par.valor)); break;
      case 38: e.elevacion = Numero(par.valor); break;
      // Each code 10 starts a new point, and the codes 20 and 30 after it fill in that same point.
      // Without a code 30 the height is the elevation read so far.
      case 10: e.puntos.push_back(vector3D(Numero(par.valor), 0, e.elevacion)); break;
      case 20:
        if (!e.puntos.empty()) e.puntos.back().y = Numero(par.valor);
        break;
      case 30:
        if (!e.puntos.empty()) e.puntos.back().z = Numero(par.valor);
        break;
      case 11:
        e.segundo.x = Numero(par.valor);
        e.hay_segundo = true;
        break;
      case 21: e.segundo.y = Numero(par.valor); break;
      case 31: e.segundo.z = Numero(par.valor); break;
      case 1:
      // Long texts come in several pieces, joined here in the order they arrive.
      case 3: e.texto += plat::To_UTF8(par.valor); break;
      default: break;
    }
  }

  // Returns the id of a layer, creating it on first sight with ids 1, 2, 3 and so on. The colour
  // counts only on creation, so a layer first met through an entity keeps the default.
  int Id_Capa(const std::string& nombre, int aci = 7) {
    auto it = capas_.find(nombre);
    if (it != capas_.end()) return it->second;
    const int id = int(capas_.size()) + 1;
    capas_[nombre] = id;
    auto* c = new TCapa9;
    c->Id = id;
    c->Nombre = nombre.c_str();
    c->Color = Color_ACI(aci);
    d_.Capas.Inserta(c);
    return id;
  }

  // The true colour wins, then the entity's own index, then the layer's colour as known so far,
  // and last black.
  uint32_t Color(const TEntidad& e) {
    if (e.color_rgb >= 0) return Color_RGB(e.color_rgb);
    if (e.color_aci > 0 && e.color_aci < 256) return Color_ACI(e.color_aci);
    auto it = colores_capa_.find(e.capa);
    return it != colores_capa_.end() ? it->second : 0;
  }

  // The polyline enters the drawing before it has any points; the caller adds them through the
  // returned pointer.
  TPolilinea9* Nueva(const TEntidad& e, uint8_t forma) {
    auto* p = new TPolilinea9;
    p->Tipo = forma;
    p->Capa = Id_Capa(e.capa);
    p->Color = p->Color2 = Color(e);
    d_.Polilineas.Inserta(p);
    return p;
  }

  void Termina_Polilinea() {
    if (polilinea_ && polilinea_->Num_Puntos() == 0) {
      // The open polyline is still the last element, because Termina closes it before any other
      // entity can insert one.
      d_.Polilineas.Borra_Elem(d_.Polilineas.Num_Elems() - 1);
    }
    polilinea_ = nullptr;
  }

  void Termina(TEntidad& e) {
    const std::string& t = e.tipo;
    if (t == "VERTEX") {
      // Vertices of polyface meshes carry faces, not a line.
      if (polilinea_ && !(e.flags & 128) && !e.puntos.empty()) polilinea_->Anyade_Punto(e.puntos.front());
      return;
    }
    // A polyline whose SEQEND is absent ends at the next entity that is not a vertex.
    if (t != "SEQEND" && polilinea_) Termina_Polilinea();
    if (t == "SEQEND") {
      Termina_Polilinea();
    } else if (t == "LAYER") {
      const int aci = e.color_aci > 0 && e.color_aci < 256 ? e.color_aci : 7;
      colores_capa_[e.capa] = Color_ACI(aci);
      Id_Capa(e.capa, aci);
    } else if (t == "LINE") {
      if (e.puntos.empty() || !e.hay_segundo) return;
      TPolilinea9* p = Nueva(e, FORMA_LINEA);
      p->Anyade_Punto(e.puntos.front());
      p->Anyade_Punto(e.segundo);
    } else if (t == "LWPOLYLINE") {
      if (e.puntos.empty()) return;
      TPolilinea9* p = Nueva(e, (e.flags & 1) ? FORMA_AREA : FORMA_LINEA);
      for (vector3D v : e.puntos) {
        // Set here because code 38 may come after some of the points.
        v.z = e.elevacion;
        p->Anyade_Punto(v);
      }
    } else if (t == "POLYLINE") {
      // Meshes (16) and polyface meshes (64) are not lines.
      if (e.flags & (16 | 64)) return;
      polilinea_ = Nueva(e, (e.flags & 1) ? FORMA_AREA : FORMA_LINEA);
    } else if (t == "POINT") {
      if (e.puntos.empty()) return;
      Nueva(e, FORMA_PUNTO)->Anyade_Punto(e.puntos.front());
    } else if (t == "TEXT" || t == "MTEXT") {
      if (e.puntos.empty() || e.texto.empty()) return;
      auto* l = new TLabel9;
      l->Posicion = e.puntos.front();
      l->Texto = e.texto.c_str();
      d_.Labels.Inserta(l);
    }
  }

  TDibujoVectorial& d_;
  TMonitorProc* monitor_;
  std::map<std::string, int> capas_;
  std::map<std::string, uint32_t> colores_capa_;
  TPolilinea9* polilinea_ = nullptr;
};

// ---------------------------------------------------------------- writing

// A layer name DXF accepts (no <>/\":;?*|=`, and not empty), in Windows-1252.
std::string Nombre_Capa_DXF(const DString& nombre, int id) {
  std::string s = nombre.Es_Vacia() ? std::to_string(id) : plat::UTF8_To_Win1252(nombre.Vista(), '_');
  // The cast matters where char is signed: accented Windows-1252 letters would be negative and
  // pass for control characters.
  for (char& c : s)
    if (std::string_view("<>/\\\":;?*|=`,").find(c) != std::string_view::npos || uint8_t(c) < 32) c = '_';
  return s;
}

class TEscritorDXF {
 public:
  void Par(int codigo, std::string_view valor) {
    char c[16];
    std::snprintf(c, sizeof c, "%3d\r\n", codigo);
    s_ += c;
    s_ += valor;
    s_ += "\r\n";
  }
  void Par(int codigo, int valor) { Par(codigo, std::to_string(valor)); }
  void Real(int codigo, double x) {
    char c[64];
    // Infinities and NaN would print as words, which are not DXF numbers, so 0 is written.
    std::snprintf(c, sizeof c, "%.9f", std::isfinite(x) ? x : 0.0);
    Par(codigo, c);
  }
  // The three axes lie ten codes apart: base 10 gives 10, 20 and 30.
  void Punto(int base, const vector3D& p) {
    Real(base, p.x);
    Real(base + 10, p.y);
    Real(base + 20, p.z);
  }
  void Color(uint32_t c) {
    // Values with the top byte full are not plain RGB; with no code 420 the entity falls back on
    // its layer's colour.
    if (c >= 0xFF000000u) return;
    Par(420, int(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)));
  }
  std::string& Texto() { return s_; }

 private:
  std::string s_;
};

}  // namespace

bool Lee_Dibujo_DXF(const char* fichero, TDibujoVectorial& dibujo, DString& error, TMonitorProc* monitor) {
  TFicheroQOR f;
  if (!fichero || !f.Abre(fichero, MODO_LEER | MODO_BINARIO)) {
    error = "Cannot open ";
    error.Anade_Texto(fichero ? fichero : "");
    return false;
  }
  DString todo;
  if (!f.Lee_Todo(todo)) {
    error = "Cannot read ";
    error.Anade_Texto(fichero);
    return false;
  }
  // The text is already in memory, so the file is not held open while parsing.
  f.Cierra();
  const std::string_view texto = todo.Vista();
  if (texto.substr(0, 22) == "AutoCAD Binary DXF\r\n\x1a") {
    error = "Binary DXF files are not read: save the drawing as ASCII DXF";
    return false;
  }
  if (monitor) monitor->Inicia(int32_t(texto.size() / 1024 + 1));  // kilobytes
  TLectorDXF lector(dibujo, monitor);
  return lector.Lee(texto, error);
}

bool Graba_Dibujo_DXF(const char* fichero, const TDibujoVectorial& d, DString& error, TMonitorProc* monitor) {
  TEscritorDXF w;
  double caja[4] = {0, 0, 0, 0};
  Limites_Dibujo_Vectorial(d, caja);
  w.Par(0, "SECTION");
  w.Par(2, "HEADER");
  w.Par(9, "$ACADVER");
  w.Par(1, "AC1009");
  w.Par(9, "$DWGCODEPAGE");
  w.Par(3, "ANSI_1252");
  w.Par(9, "$EXTMIN");
  // The box holds x minimum, x maximum, y maximum, y minimum, hence 0 and 3 for the lower corner
  // and 1 and 2 for the upper.
  w.Punto(10, vector3D(caja[0], caja[3], 0));
  w.Par(9, "$EXTMAX");
  w.Punto(10, vector3D(caja[1], caja[2], 0));
  w.Par(0, "ENDSEC");

  // Layers: the drawing's, then any number polylines name without one.
  std::map<int, std::string> nombres;
  // Layer 0 is always listed because the labels are written on it.
  std::vector<std::string> orden{"0"};
  auto anade = [&](const std::string& n) {
    for (const std::string& o : orden)
      if (o == n) return;
    orden.push_back(n);
  };
  for (int i = 0; i < d.Capas.Num_Elems(); ++i) {
    if (!d.Capas.Existe(i)) continue;
    const TCapa9& c = d.Capas.Elem_Const(i);
    // The first layer with a given id gives the name. Two ids may share one name, which anade then
    // lists once.
    if (nombres.count(c.Id)) continue;
    nombres[c.Id] = Nombre_Capa_DXF(c.Nombre, c.Id);
    anade(nombres[c.Id]);
  }
  auto capa = [&](int id) -> const std::string& {
    auto it = nombres.find(id);
    if (it == nombres.end()) {
      it = nombres.emplace(id, std::to_string(id)).first;
      anade(it->second);
    }
    return it->second;
  };
  // The layer table precedes the entities, so every layer number in use has to be named before the
  // table is written.
  for (int i = 0; i < d.Polilineas.Num_Elems(); ++i)
    if (d.Polilineas.Existe(i)) capa(d.Polilineas.Elem_Const(i).Capa);

  w.Par(0, "SECTION");
  w.Par(2, "TABLES");
  w.Par(0, "TABLE");
  w.Par(2, "LTYPE");
  w.Par(70, 1);
  w.Par(0, "LTYPE");
  w.Par(2, "CONTINUOUS");
  w.Par(70, 0);
  w.Par(3, "Solid line");
  w.Par(72, 65);
  w.Par(73, 0);
  w.Real(40, 0);
  w.Par(0, "ENDTAB");
  w.Par(0, "TABLE");
  w.Par(2, "LAYER");
  w.Par(70, int(orden.size()));
  for (const std::string& n : orden) {
    w.Par(0, "LAYER");
    w.Par(2, n);
    w.Par(70, 0);
    w.Par(62, 7);
    w.Par(6, "CONTINUOUS");
  }
  w.Par(0, "ENDTAB");
  w.Par(0, "ENDSEC");

  w.Par(0, "SECTION");
  w.Par(2, "ENTITIES");
  if (monitor) monitor->Inicia(d.Polilineas.Num_Elems());
  for (int i = 0; i < d.Polilineas.Num_Elems(); ++i) {
    if (!d.Polilineas.Existe(i)) continue;
    const TPolilinea9& p = d.Polilineas.Elem_Const(i);
    const std::string& n = capa(p.Capa);
    if (p.Num_Puntos() == 0) continue;
    // A single point cannot form a line, so it goes out as POINT whatever its shape.
    if (p.Forma() == FORMA_PUNTO || p.Num_Puntos() == 1) {
      w.Par(0, "POINT");
      w.Par(8, n);
      w.Color(p.Color);
      w.Punto(10, p.Punto(0));
    } else {
      w.Par(0, "POLYLINE");
      w.Par(8, n);
      w.Color(p.Color);
      w.Par(66, 1);
      w.Punto(10, vector3D(0, 0, 0));
      // A 3D polyline keeps each vertex's height; areas are closed.
      w.Par(70, 8 | (p.Forma() == FORMA_AREA || p.Forma() == FORMA_POLIGTRANGS ? 1 : 0));
      for (const vector3D& v : p.Puntos) {
        w.Par(0, "VERTEX");
        w.Par(8, n);
        w.Punto(10, v);
        w.Par(70, 32);
      }
      w.Par(0, "SEQEND");
      w.Par(8, n);
    }
    if (monitor) {
      monitor->Avanza(1);
      if (monitor->Cancelado()) {
        // No file has been opened yet, so cancelling leaves an existing one untouched.
        error = "";
        return false;
      }
    }
  }
  for (int i = 0; i < d.Labels.Num_Elems(); ++i) {
    if (!d.Labels.Existe(i)) continue;
    const TLabel9& l = d.Labels.Elem_Const(i);
    if (l.Texto.Es_Vacia()) continue;
    w.Par(0, "TEXT");
    w.Par(8, "0");
    w.Punto(10, l.Posicion);
    w.Real(40, 1.0);
    w.Par(1, plat::UTF8_To_Win1252(l.Texto.Vista(), '?'));
  }
  w.Par(0, "ENDSEC");
  w.Par(0, "EOF");

  TFicheroQOR f;
  if (!fichero || !f.Abre(fichero, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error = "Cannot create ";
    error.Anade_Texto(fichero ? fichero : "");
    return false;
  }
  const std::string& s = w.Texto();
  const bool escrito = f.Graba_Bytes(s.data(), int64_t(s.size()));
  if (!escrito) f.Marca_Error_Escritura();
  // Cierra comes first in the test so that the file is closed after a failed write too, and a
  // failure on closing also counts.
  if (!f.Cierra() || !escrito) {
    error = "Error writing ";
    error.Anade_Texto(fichero);
    return false;
  }
  return true;
}

void Registra_Dibujo_DXF() {
  Registra_Lector_Dibujo("dxf", [](const char* f, TDibujoVectorial& d, DString& e, TMonitorProc* m) {
    return Lee_Dibujo_DXF(f, d, e, m);
  });
  // The registered signature also passes a projection and an int; both are ignored, so coordinates
  // are written as the drawing holds them.
  Registra_Escritor_Dibujo("dxf", [](const char* f, const TDibujoVectorial& d, const TProyeccion&, DString& e, int,
                                     TMonitorProc* m) { return Graba_Dibujo_DXF(f, d, e, m); });
}
