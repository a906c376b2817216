/*
 * Keeps the files attached to an element and converts them to and from text lines. Each line form
 * that can be read, for points or for tracks, has its prefix removed and ends in Lee_Texto, which
 * adds the attachment and lets Resuelve_Ruta look for the file on disk. Texto_Linea writes the
 * fields in the order Lee_Texto expects, so the two must change together. Searches go by declared
 * type, by extension or by both, and return the first match, which makes the order of insertion
 * matter.
 */
#include "Contenedor.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "Config_gps.h"
#include "Fichero_qor.h"
#include "Nom_fitx.h"

namespace {

// Ignores case, so a file ending in JPG matches jpg. The extension is given without its dot.
bool Ext_Igual(const TStringNomFitx& f, const std::string& ext) {
  return strcasecmp(f.Extension().Texto(), ext.c_str()) == 0;
}

// Empty fields are kept, so positions stay meaningful: "a,,b" gives three parts, the middle one
// empty. There is at least one part even for an empty text, and Lee_Texto relies on that when it
// reads the first.
std::vector<std::string> Parte(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t a = 0;
  for (;;) {
    const size_t b = s.find(sep, a);
    out.push_back(s.substr(a, b == std::string::npos ? std::string::npos : b - a));
    if (b == std::string::npos) return out;
    a = b + 1;
  }
}

std::string Recorta(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// All three prefixes are 12 characters long, and Lee_Linea_Track removes exactly 12 whichever it
// finds. A prefix of another length would need its own case there.
constexpr const char* Prefijo_IGC_Punto = "LXSX     TRA";
constexpr const char* Prefijo_IGC_Tramo = "LXSX     TTA";
constexpr const char* Prefijo_IGC_Antiguo = "LSENDERIXTRA";

}  // namespace

// ---- TFitxCont ----

TFitxCont::TFitxCont(TContenedor* contenedor, TElementoGPS* propietario)
    : TElementoGPS(255, propietario), Contenedor_Padre(contenedor) {}

// A guess used when no type was declared. An extension that is not in the table, bmp for instance,
// counts as a document.
int TFitxCont::Tipo_Por_Extension() const {
  static const struct {
    const char* ext;
    int tipo;
  } tabla[] = {{"wav", 1}, {"mp3", 1}, {"jpg", 2}, {"png", 2}, {"tif", 2}, {"gif", 2}, {"3di", 5}, {"3ds", 5},
               {"avi", 7}, {"wmv", 7}, {"mpg", 7}, {"mpeg", 7}, {"asf", 7}, {"vob", 7}};
  for (const auto& t : tabla)
    if (Ext_Igual(Fichero, t.ext)) return t.tipo;
  return ADJUNTO_DOCUMENTO;
}

void TFitxCont::Nombre(DString& texto) {
  if (!Descripcion.Es_Vacia())
    texto = Descripcion;
  else
    texto = Fichero.Nombre();
}

void TFitxCont::Icono(int& indice, DString& fichero) {
  // A declared type wins over the extension; 0 means none was declared.
  const int tipo = Tipo_Fichero ? Tipo_Fichero : Tipo_Por_Extension();
  fichero = "";
  switch (tipo) {
    case ADJUNTO_SONIDO: indice = 22; break;
    case ADJUNTO_IMAGEN: indice = 8; break;
    case ADJUNTO_SIMBOLO:
      // A symbol is its own picture: -1 stands for no numbered icon, and the file's path is given
      // instead.
      indice = -1;
      fichero = Fichero.Texto();
      break;
    case ADJUNTO_OBJETO_3D: indice = 21; break;
    default: TElementoGPS::Icono(indice, fichero); break;
  }
}

bool TFitxCont::Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) {
  switch (id) {
    case 2701: v.Texto = Fichero.Texto(); return true;
    case 2702: v.Texto = Descripcion; return true;
    case 2801: v.Texto = "!!!!!!"; return true;
    default: return false;
  }
}

bool TFitxCont::Asigna_Val_Campo(int id, const TValCampo& v) {
  // Only the description can be changed this way; the file name in 2701 is read-only.
  if (id != 2702) return false;
  Descripcion = v.Texto;
  Marca_Modificado();
  return true;
}

// With neither description nor type the short form is enough: "foto.jpg,0". Otherwise the second
// field is 1 and the rest follows, as in "foto.jpg,1,2,0,Summit, north". The description has to
// stay last because its commas are not escaped.
DString TFitxCont::Texto_Linea() const {
  DString s;
  if (Descripcion.Es_Vacia() && Tipo_Fichero == 0)
    s.Formatea("%s,0", Fichero.Texto());
  else
    s.Formatea("%s,1,%d,%d,%s", Fichero.Texto(), int(Tipo_Fichero), int(Codigo_Aux), Descripcion.Texto());
  return s;
}

// ---- TContenedor ----

TContenedor::TContenedor(TElementoGPS* propietario) : Propietario(propietario) {}

TContenedor::~TContenedor() = default;

// A type of 0 leaves the kind to be judged by extension. The container keeps the new attachment;
// the pointer is returned so that callers can fill in the remaining fields, as the line readers
// do.
TFitxCont* TContenedor::Anyade_Fichero(const char* nombre, const char* descripcion, int tipo) {
  auto* f = new TFitxCont(this, Propietario);
  f->Fichero.Asigna(nombre ? nombre : "");
  f->Tipo_Fichero = tipo;
  if (descripcion) f->Descripcion = descripcion;
  Inserta(f);
  return f;
}

bool TContenedor::Quita(TFitxCont* f) {
  for (int i = 0; i < Num_Elems(); ++i)
    if (Existe(i) && &Elem(i) == f) return Quita_Indice(i);
  return false;
}

bool TContenedor::Quita_Indice(int i) {
  if (i < 0 || i >= Num_Elems()) return false;
  Ficheros_Adjuntos.Borra_Elem(i);
  return true;
}

// Removes from the end, so no remaining attachment has to move. Marcas_Aviso is not touched.
void TContenedor::Vacia() {
  while (Num_Elems() > 0) Ficheros_Adjuntos.Borra_Elem(Num_Elems() - 1);
}

void TContenedor::Copia(const TContenedor& otro) {
  // Without this test, copying a container onto itself would empty the source before it is read.
  if (&otro == this) return;
  Vacia();
  for (int i = 0; i < otro.Num_Elems(); ++i) {
    if (!otro.Existe(i)) continue;
    const TFitxCont& o = otro.Elem_Lectura(i);
    // The copy gets this container and its owner, not those of the source, so paths resolved later
    // start from the right element. Marcas_Aviso is not copied.
    auto* f = new TFitxCont(this, Propietario);
    f->Fichero.Copia(o.Fichero);
    f->Flags = o.Flags;
    f->Codigo_Aux = o.Codigo_Aux;
    f->Tipo_Fichero = o.Tipo_Fichero;
    f->Descripcion = o.Descripcion;
    Inserta(f);
  }
}

TFitxCont* TContenedor::Busca_Fichero(const char* nombre) const {
  for (int i = 0; i < Num_Elems(); ++i)
    if (Existe(i) && Elem_Lectura(i).Fichero.Igual(nombre)) return const_cast<TFitxCont*>(&Elem_Lectura(i));
  return nullptr;
}

TFitxCont* TContenedor::Busca_Extension(const char* extensiones) const {
  for (const std::string& ext : Parte(extensiones ? extensiones : "", ';')) {
    if (ext.empty()) continue;
    for (int i = 0; i < Num_Elems(); ++i)
      if (Existe(i) && Ext_Igual(Elem_Lectura(i).Fichero, ext)) return const_cast<TFitxCont*>(&Elem_Lectura(i));
  }
  return nullptr;
}

DString TContenedor::Nombre_Por_Ext(const char* extensiones) const {
  const TFitxCont* f = Busca_Extension(extensiones);
  return f ? DString(f->Fichero.Texto()) : DString();
}

// Looks at extensions alone; a type declared on the attachment plays no part, unlike in
// Busca_Tipo. The lists of the two methods also differ, png being only in the other one.
DString TContenedor::Nombre_Tipo_Ext(int codigo) const {
  switch (codigo) {
    case 1: return Nombre_Por_Ext("wav");
    case 2: return Nombre_Por_Ext("jpg;bmp;gif");
    case 4: return Nombre_Por_Ext("exe");
    case 5: return Nombre_Por_Ext("3di;3ds");
    case 6: return Nombre_Por_Ext("htm;html;doc;psw;pxl;mp3");
    case 7: return Nombre_Por_Ext("avi;wmv;mpg;mpeg;asf;vob");
    default: return DString();
  }
}

// A declared type anywhere in the container beats an extension: for code 2, with a.jpg undeclared
// in front of b.dat declared as 2, the result is b.dat. Only when no type matches are the
// extensions tried.
TFitxCont* TContenedor::Busca_Tipo(int codigo) const {
  for (int i = 0; i < Num_Elems(); ++i)
    if (Existe(i) && Elem_Lectura(i).Tipo_Fichero == codigo) return const_cast<TFitxCont*>(&Elem_Lectura(i));
  switch (codigo) {
    case 1: return Busca_Extension("wav");
    case 2: return Busca_Extension("jpg;bmp;gif;png");
    case 4: return Busca_Extension("exe");
    case 5: return Busca_Extension("3di;3ds");
    case 7: return Busca_Extension("avi;wmv;mpg;mpeg;asf;vob");
    // Finds a bmp by extension but passes over those declared as symbols.
    case 8:
      for (int i = 0; i < Num_Elems(); ++i)
        if (Existe(i) && Elem_Lectura(i).Tipo_Fichero != ADJUNTO_SIMBOLO && Ext_Igual(Elem_Lectura(i).Fichero, "bmp"))
          return const_cast<TFitxCont*>(&Elem_Lectura(i));
      return nullptr;
    default: return nullptr;
  }
}

// Code 5 accepts the first attachment whatever it is, code 3 the first wav, and any other code
// gives an empty text.
DString TContenedor::Nombre_Por_Prueba(int codigo) const {
  for (int i = 0; i < Num_Elems(); ++i) {
    if (!Existe(i)) continue;
    const TFitxCont& f = Elem_Lectura(i);
    if ((codigo == 3 && Ext_Igual(f.Fichero, "wav")) || codigo == 5) return DString(f.Fichero.Texto());
  }
  return DString();
}

DString TContenedor::Texto_Nombres() const {
  std::string s;
  for (int i = 0; i < Num_Elems(); ++i) {
    if (!Existe(i)) continue;
    if (!s.empty()) s += ", ";
    s += Elem_Lectura(i).Fichero.Nombre().Texto();
  }
  return DString(s.c_str());
}

DString TContenedor::Texto_Descripcion() const {
  for (int i = 0; i < Num_Elems(); ++i)
    if (Existe(i) && !Elem_Lectura(i).Descripcion.Es_Vacia()) return Elem_Lectura(i).Descripcion;
  return Texto_Nombres();
}

// The number comes from the file name: for "icons/garmintrack/18.bmp" it is 18, and a name that
// does not start with digits gives 0. Both outputs keep their old values when the answer is false.
bool TContenedor::Simbolo_Garmin(int& numero, DString& descripcion) const {
  for (int i = 0; i < Num_Elems(); ++i) {
    if (!Existe(i)) continue;
    const TFitxCont& f = Elem_Lectura(i);
    if (f.Tipo_Fichero != ADJUNTO_SIMBOLO) continue;
    const char* p = strcasestr(f.Fichero.Texto(), "garmintrack");
    // Something must come before the matched text, so a path that begins with it does not count.
    if (!p || p == f.Fichero.Texto()) continue;
    numero = std::atoi(f.Fichero.Nombre_Sin_Extension().Texto());
    descripcion = f.Descripcion;
    return true;
  }
  return false;
}

// Stops at the first mark that is not above the value, so it removes all larger ones only if the
// marks run from high to low. With 500, 300, 100 and a value of 200, the first two go and the
// answer is true. A mark equal to the value stays.
bool TContenedor::Quita_Marcas_Mayores(double valor) {
  bool alguna = false;
  while (Marcas_Aviso.Num_Elems() > 0 && Marcas_Aviso.Elem(Marcas_Aviso.Primer_Indice()) > valor) {
    Marcas_Aviso.Borra_Elem(Marcas_Aviso.Primer_Indice());
    alguna = true;
  }
  return alguna;
}

// Tries places in a fixed order and takes the first that has the file: the name as given, next to
// the owner's file, the icon folder, and for 3D models their own folder. If none has it the name
// is left unchanged, so the original reference is not lost.
void TContenedor::Resuelve_Ruta(TStringNomFitx& nombre) const {
  if (nombre.Es_Vacio() || nombre.Existe()) return;
  const TElementoGPS* base = Propietario;
  // An owner without a file of its own, such as a waypoint inside a list, borrows its parent's.
  if (base && base->Fichero.Es_Vacio() && base->Padre() && !base->Padre()->Fichero.Es_Vacio()) base = base->Padre();
  if (base && base->Fichero.Es_Absoluto()) {
    // An absolute path that does not exist here is cut down to its bare name, while a relative one
    // keeps its subfolders. Working on a copy leaves the name intact if this attempt fails.
    TStringNomFitx candidato = nombre.Es_Absoluto() ? TStringNomFitx(nombre.Nombre()) : nombre;
    candidato.Hace_Absoluto(base->Fichero);
    if (candidato.Existe()) {
      nombre = candidato;
      return;
    }
  }
  if (!config) return;
  const DString parte = nombre.Nombre();
  DString carpeta = config->IconosBalizas_Tot_2.Copia();
  TStringNomFitx encontrado;
  if (!carpeta.Es_Vacia() &&
      Busca_Fichero_Recursivo(carpeta.Texto(), parte.Texto(), encontrado)) {
    nombre = encontrado;
    return;
  }
  if ((nombre.Es_Extension("3di") || nombre.Es_Extension("3ds")) &&
      !(carpeta = config->IconosWaypoints_3D_2.Copia()).Es_Vacia() &&
      Busca_Fichero_Recursivo(carpeta.Texto(), parte.Texto(), encontrado))
    nombre = encontrado;
}

// Writes just the names, in the short form, whatever type or description an attachment has;
// Texto_Lineas is the one that keeps those.
DString TContenedor::Lineas_a() const {
  std::string s;
  for (int i = 0; i < Num_Elems(); ++i)
    if (Existe(i)) s += std::string("a ") + Elem_Lectura(i).Fichero.Texto() + ",0\r\n";
  return DString(s.c_str());
}

bool TContenedor::Escribe_Lineas_a(TFicheroQOR& fichero) const {
  const DString s = Lineas_a();
  // Having nothing to write counts as success; false means that the write failed.
  return s.Es_Vacia() || fichero.Graba_Bloque(s.Texto(), s.Longitud());
}

bool TContenedor::Lee_Ozi(const Vector<DString>& campos) {
  // Columns count from 0, the point number being column 0.
  auto campo = [&campos](int col) -> const char* {
    // The vector may not start at 0: if its first index is 1, column 23 is found at index 24. A
    // missing or empty column gives null and is skipped by the callers.
    const int i = campos.Primer_Indice() + col;
    if (!campos.Existe(i) || campos.Elem_Const(i).Es_Vacia()) return nullptr;
    return campos.Elem_Const(i).Texto();
  };
  bool alguno = false;
  // Column 23 is read before 22 and 21, so its file comes first in the container and is the one
  // found first by later searches.
  if (const char* n = campo(23)) {
    TFitxCont* f = Anyade_Fichero(n, nullptr, 0);
    Resuelve_Ruta(f->Fichero);
    alguno = true;
  }
  if (const char* n = campo(22)) {
    Anyade_Fichero(n, nullptr, 0);
    alguno = true;
  }
  if (const char* n = campo(21)) {
    Anyade_Fichero(n, nullptr, 0)->Codigo_Aux = 5;
    alguno = true;
  }
  return alguno;
}

void TContenedor::Texto_Lineas(DString& texto, bool tramo) const {
  std::string s;
  for (int i = 0; i < Num_Elems(); ++i)
    if (Existe(i)) s += std::string(tramo ? "A " : "a ") + Elem_Lectura(i).Texto_Linea().Texto() + "\r\n";
  texto = s.c_str();
}

// Line ends go between the lines and not after the last, unlike in Texto_Lineas, so the caller has
// to end the final one.
void TContenedor::Texto_Lineas_IGC(DString& texto, bool tramo) const {
  std::string s;
  for (int i = 0; i < Num_Elems(); ++i) {
    if (!Existe(i)) continue;
    if (!s.empty()) s += "\r\n";
    s += std::string(tramo ? Prefijo_IGC_Tramo : Prefijo_IGC_Punto) + Elem_Lectura(i).Texto_Linea().Texto();
  }
  texto = s.c_str();
}

bool TContenedor::Lee_Linea_a(const char* linea) {
  if (!linea || linea[0] != 'a') return false;
  // A line with nothing after the letter is handled apart, since skipping two characters would go
  // past its terminator.
  return Lee_Texto(linea[1] ? linea + 2 : "");
}

// Takes each form that the two line writers produce, plus the older prefix. A line with any other
// beginning returns false and adds nothing.
bool TContenedor::Lee_Linea_Track(const char* linea) {
  if (!linea) return false;
  std::string s = linea;
  if (s.rfind(Prefijo_IGC_Antiguo, 0) == 0 || s.rfind(Prefijo_IGC_Punto, 0) == 0 || s.rfind(Prefijo_IGC_Tramo, 0) == 0)
    s.erase(0, 12);
  else if (s.rfind("A ", 0) == 0 || s.rfind("a ", 0) == 0)
    s.erase(0, 2);
  else
    return false;
  // Line ends are removed here because they would otherwise stay attached to the last field,
  // usually the description.
  std::erase(s, '\r');
  std::erase(s, '\n');
  return Lee_Texto(s.c_str());
}

bool TContenedor::Lee_Texto(const char* texto) {
  const std::vector<std::string> campos = Parte(texto ? texto : "", ',');
  TFitxCont* f = Anyade_Fichero(Recorta(campos[0]).c_str(), nullptr, 0);
  Resuelve_Ruta(f->Fichero);
  // The second field tells the two forms apart: in "foto.jpg,0" reading stops here, while
  // "foto.jpg,1,2,0,Summit" goes on to type 2, code 0 and the description. Fields missing at the
  // end keep their defaults.
  if (campos.size() > 1 && std::atoi(campos[1].c_str()) > 0) {
    if (campos.size() > 2) f->Tipo_Fichero = std::atoi(campos[2].c_str());
    if (campos.size() > 3) f->Codigo_Aux = std::atoi(campos[3].c_str());
    if (campos.size() > 4) {
      // The writer does not escape commas in the description: the rest of
      // the line is all description.
      std::string d = campos[4];
      for (size_t k = 5; k < campos.size(); ++k) d += "," + campos[k];
      f->Descripcion = d.c_str();
    }
  }
  return true;
}
