/*
 * Keeps typed settings in memory and mirrors them to an ini file. TConfiguracion reads and writes
 * the texts and registers the bound variables, so a setting can also be reached by section and
 * key. Binding a variable runs its Carga, which takes the stored text or else saves the default;
 * setters change memory first and save afterwards. Numbers are atomics, while texts sit behind a
 * mutex that is released before saving. Fonts and times are strings with a parsed value beside
 * them, where a leading @ asks for the default. TVecConfig lists go to the file directly and are
 * not registered.
 */
#include "Config_var.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Avisos.h"
#include "Controles_qor.h"
#include "Plat_folders.h"
#include "Plat_ini.h"
#include "Plat_text.h"

namespace {

// Stored by a caller that wanted to tell "absent" from any real text.
constexpr const char* Marca_Ausente = "vuru_noE";

// Lets the callers treat a null text as an empty one.
const char* Seguro(const char* s) { return s ? s : ""; }

// The leading integer of a text, as atol reads it, kept inside 32 bits.
long long Entero_De(const char* texto) { return std::strtoll(Seguro(texto), nullptr, 10); }

// Clamps instead of wrapping: "3000000000" gives 2147483647. A text without leading digits gives
// 0.
int32_t Entero32_De(const char* texto) {
  long long v = Entero_De(texto);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

// Numbers are read with a decimal point whatever the user's locale.
double Real_De(const char* texto) { return Texto_A_Real(texto); }

std::string Fijo(double v, int decimales) {
  // The largest double has 309 digits before the point, so sign, point and the 6 or 8 decimals
  // used here fit easily.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimales);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

// Length of the longest prefix of at most max bytes that ends on a UTF-8
// character boundary.
size_t Corte_UTF8(const char* s, size_t len, size_t max) {
  // Bytes of the form 10xxxxxx continue a character, so the cut moves back until the first byte
  // left out starts one. For the bytes 41 C3 B1 and max 2, s[2] is B1, a continuation, so n drops
  // to 1 and the whole two-byte character goes.
  if (len <= max) return len;
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

// The field is cleared before the copy, so cara must not point into f itself. One byte is held
// back for the terminator, and the cleared tail leaves no remains of a longer name.
void Pon_Cara(LOGFONT& f, const char* cara, size_t len) {
  size_t n = Corte_UTF8(cara, len, sizeof f.lfFaceName - 1);
  std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
  std::memcpy(f.lfFaceName, cara, n);
}

}  // namespace

// ---------------------------------------------------------------------------------------

DStringNomIni::DStringNomIni(const char* nombre) {
  // Any folder in the name is dropped, with either kind of slash, so the result is a file directly
  // in the program folder: "a/b\x.ini" becomes that folder plus "/x.ini".
  std::string_view n(Seguro(nombre));
  size_t barra = n.find_last_of("/\\");
  if (barra != std::string_view::npos) n.remove_prefix(barra + 1);
  std::string completo = plat::Program_Folder();
  completo += '/';
  completo += n;
  Asigna_AnsiString(completo);
}

// ---------------------------------------------------------------------------------------

TConfiguracion::TConfiguracion(const char* fichero)
    : fichero_(Seguro(fichero)), variables_(100, 100, false) {}

TConfiguracion::~TConfiguracion() {
  // Variables that outlive their set must not call back into it.
  for (int32_t i = 0; i < variables_.Num_Elems(); ++i)
    if (variables_.Existe(i)) variables_.Elem(i).propietario_ = nullptr;
}

// Returns false, with out emptied, both for a key that cannot be read and for one holding the
// marker text. The variables' Carga methods take false as the signal to use and store their
// default.
bool TConfiguracion::Lee_Valor(DString& out, const char* seccion, const char* clave) const {
  auto v = plat::Ini_Read(fichero_.Texto(), Seguro(seccion), Seguro(clave));
  if (!v || *v == Marca_Ausente) {
    out.Vacia();
    return false;
  }
  out.Asigna_AnsiString(*v);
  return true;
}

bool TConfiguracion::Graba_Valor(const char* seccion, const char* clave, const char* texto) {
  if (plat::Ini_Write(fichero_.Texto(), Seguro(seccion), Seguro(clave), Seguro(texto))) {
    fallo_avisado_ = false;
    return true;
  }
  // The user would otherwise find the setting gone at the next start.
  const std::string por_que = plat::Ini_Last_Error();
  // One notice per run of failures: exchange lets a single thread through, and the next successful
  // write arms it again. The reason is tested first, so a failure without a text does not use up
  // the notice.
  if (!por_que.empty() && !fallo_avisado_.exchange(true)) {
    const std::string texto_aviso = "The settings could not be saved: " + por_que +
                                    ". Changes hold only until Senderix ends.";
    Envia_Aviso(Aviso_Config_No_Grabada, texto_aviso.c_str(), 0);
  }
  return false;
}

// Linear search returning the first match, or null. The pointer refers to the registered variable
// itself, so it is good only while that variable lives.
TvarConfig* TConfiguracion::Busca_Variable(const char* seccion, const char* clave) const {
  for (int32_t i = 0; i < variables_.Num_Elems(); ++i) {
    if (!variables_.Existe(i)) continue;
    TvarConfig& v = const_cast<VectorP<TvarConfig>&>(variables_).Elem(i);
    if (v.seccion_.Compara(Seguro(seccion)) == 0 && v.clave_.Compara(Seguro(clave)) == 0)
      return &v;
  }
  return nullptr;
}

// Goes through the variable's Set_Texto rather than straight to the file, so memory and file
// change together. False means that no variable is registered under that section and key, and
// nothing is written.
bool TConfiguracion::Asigna_Texto_Variable(const char* seccion, const char* clave,
                                           const char* texto) {
  TvarConfig* v = Busca_Variable(seccion, clave);
  if (!v) return false;
  v->Set_Texto(Seguro(texto));
  return true;
}

bool TConfiguracion::Texto_Variable(const char* seccion, const char* clave, DString& out) const {
  TvarConfig* v = Busca_Variable(seccion, clave);
  if (!v) return false;
  v->Get_Texto(out);
  return true;
}

// The set keeps the variable's address, so a registered variable must stay where it is until its
// destructor calls Quita.
void TConfiguracion::Registra(TvarConfig* v) { variables_.Inserta(v); }

void TConfiguracion::Quita(TvarConfig* v) {
  int32_t i = variables_.Busca(v);
  if (i >= 0) variables_.Borra_Elem(i);
}

// ---------------------------------------------------------------------------------------

TvarConfig::TvarConfig(bool enlaza, const char* seccion, const char* clave,
                       TConfiguracion* propietario) {
  if (enlaza) Enlaza(seccion, clave, propietario);
}

// Bind a variable once: each call registers it again, while the destructor calls Quita a single
// time. A null owner is accepted and leaves the variable working in memory only.
void TvarConfig::Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario) {
  seccion_.Asigna_Texto(seccion);
  clave_.Asigna_Texto(clave);
  propietario_ = propietario;
  if (propietario_) propietario_->Registra(this);
}

TvarConfig::~TvarConfig() {
  // The pointer is null here when the set was destroyed first, since its destructor clears it.
  if (propietario_) propietario_->Quita(this);
}

void TvarConfig::Graba(const char* texto) {
  if (propietario_) propietario_->Graba_Valor(seccion_.Texto(), clave_.Texto(), texto);
}

bool TvarConfig::Lee(DString& out) const {
  // An unbound variable reports its key as absent, so Carga keeps the default, and the Graba that
  // follows does nothing.
  if (!propietario_) return false;
  return propietario_->Lee_Valor(out, seccion_.Texto(), clave_.Texto());
}

// ---------------------------------------------------------------------------------------

TintConfig::TintConfig(bool enlaza, const char* seccion, const char* clave,
                       TConfiguracion* propietario, int defecto)
    : TvarConfig(enlaza, seccion, clave, propietario), valor_(defecto) {
  Carga(defecto);
}

void TintConfig::Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario,
                        int defecto) {
  TvarConfig::Enlaza(seccion, clave, propietario);
  // The default goes in before reading because Carga assigns valor_ only when a stored text
  // exists.
  valor_ = defecto;
  Carga(defecto);
}

// A missing key is written out with its default, so the file comes to list the setting. A stored
// text that is no number counts as present and loads as 0, not as the default.
void TintConfig::Carga(int defecto) {
  DString t;
  if (Lee(t)) {
    valor_ = Entero32_De(t.Texto());
  } else {
    Graba(std::to_string(defecto).c_str());
  }
}

void TintConfig::Set_Valor(int v) {
  // exchange stores the value and returns the old one in a single step, so setting the same value
  // again costs no disk write.
  if (valor_.exchange(v) == v) return;
  Graba(std::to_string(v).c_str());
}

void TintConfig::Set_Texto(const char* texto) { Set_Valor(Entero32_De(texto)); }

void TintConfig::Get_Texto(DString& out) const { out.Asigna_AnsiString(std::to_string(Valor())); }

// ---------------------------------------------------------------------------------------

TfloatConfig::TfloatConfig(bool enlaza, const char* seccion, const char* clave,
                           TConfiguracion* propietario, double defecto)
    : TvarConfig(enlaza, seccion, clave, propietario), valor_(defecto) {
  Carga(defecto);
}

void TfloatConfig::Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario,
                          double defecto) {
  TvarConfig::Enlaza(seccion, clave, propietario);
  valor_ = defecto;
  Carga(defecto);
}

// As for integers, a missing key is created with the default, here with six decimals.
void TfloatConfig::Carga(double defecto) {
  DString t;
  if (Lee(t)) {
    valor_ = Real_De(t.Texto());
  } else {
    Graba(Fijo(defecto, 6).c_str());
  }
}

// Memory keeps the full value but the file gets six decimals: 0.12345678 is saved as 0.123457, and
// that is what the next start loads. The comparison uses the full value, so a change too small to
// show in the file still causes a write.
void TfloatConfig::Set_Valor(double v) {
  if (valor_.exchange(v) == v) return;
  Graba(Fijo(v, 6).c_str());
}

void TfloatConfig::Set_Texto(const char* texto) { Set_Valor(Real_De(texto)); }

// Eight decimals, two more than the file holds, because this text comes from the value in memory.
void TfloatConfig::Get_Texto(DString& out) const { out.Asigna_AnsiString(Fijo(Valor(), 8)); }

// ---------------------------------------------------------------------------------------

TboolConfig::TboolConfig(bool enlaza, const char* seccion, const char* clave,
                         TConfiguracion* propietario, bool defecto)
    : TvarConfig(enlaza, seccion, clave, propietario), valor_(defecto ? 1 : 0) {
  Carga(defecto);
}

void TboolConfig::Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario,
                         bool defecto) {
  TvarConfig::Enlaza(seccion, clave, propietario);
  valor_ = defecto ? 1 : 0;
  Carga(defecto);
}

void TboolConfig::Carga(bool defecto) {
  DString t;
  if (Lee(t)) {
    // Any nonzero integer counts as true, so "2" loads as 1. A word such as "true" has no leading
    // digits and loads as false.
    valor_ = Entero_De(t.Texto()) != 0 ? 1 : 0;
  } else {
    Graba(defecto ? "1" : "0");
  }
}

void TboolConfig::Set_Valor(bool v) {
  const uint8_t n = v ? 1 : 0;
  // The value is reduced to 0 or 1 first, so this test compares like with like and an unchanged
  // flag is not saved.
  if (valor_.exchange(n) == n) return;
  Graba(n ? "1" : "0");
}

void TboolConfig::Set_Texto(const char* texto) { Set_Valor(Entero_De(texto) != 0); }

void TboolConfig::Get_Texto(DString& out) const { out.Asigna_Texto(Valor() ? "1" : "0"); }

// ---------------------------------------------------------------------------------------

DString TstringConfig::Forma_Guardada(const char* texto) {
  std::string s(Seguro(texto));
  for (char& c : s) {
    if (c == '\r') c = '\xFE';
    else if (c == '\n') c = '\xFF';
  }
  return DString(std::string_view(s));
}

DString TstringConfig::Forma_Leida(const char* guardado) {
  std::string s(Seguro(guardado));
  // The line-break bytes must be restored before the UTF-8 test below. Left in, they would make
  // every text with several lines look invalid and send it through the Windows-1252 conversion.
  for (char& c : s) {
    if (c == '\xFE') c = '\r';
    else if (c == '\xFF') c = '\n';
  }
  // gps.ini is UTF-8; files of older versions hold Windows-1252.
  if (!plat::Is_Valid_UTF8(s)) s = plat::Win1252_To_UTF8(s);
  return DString(std::string_view(s));
}

TstringConfig::TstringConfig(bool enlaza, const char* seccion, const char* clave,
                             TConfiguracion* propietario, const char* defecto)
    : TvarConfig(enlaza, seccion, clave, propietario) {
  Carga(defecto);
}

void TstringConfig::Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario,
                           const char* defecto) {
  TvarConfig::Enlaza(seccion, clave, propietario);
  Carga(defecto);
}

// A stored text goes through Forma_Leida before it reaches memory. Without one, the default is set
// and saved; the font and time classes pass "@" here and replace it in their own Carga.
void TstringConfig::Carga(const char* defecto) {
  DString t;
  if (Lee(t)) {
    Pon_Texto(Forma_Leida(t.Texto()).Texto());
  } else {
    Pon_Texto(defecto);
    Graba_Valor();
  }
}

void TstringConfig::Set_Valor(const char* texto) {
  {
    // The inner block ends the lock before saving: Graba_Valor calls Copia, which locks the same
    // non-recursive mutex and would otherwise block for good.
    std::lock_guard<std::mutex> l(cerrojo_);
    if (valor_.Compara(Seguro(texto)) == 0) return;
    valor_.Asigna_Texto(texto);
  }
  Graba_Valor();
}

// The copy is made under the lock, so the caller can use it while another thread sets a new text.
DString TstringConfig::Copia() const {
  std::lock_guard<std::mutex> l(cerrojo_);
  return valor_;
}

bool TstringConfig::Es_Igual(const char* texto) const {
  std::lock_guard<std::mutex> l(cerrojo_);
  return valor_.Compara(Seguro(texto)) == 0;
}

// Changes memory only. The derived classes call it to set their formatted text and then save with
// Graba_Valor.
void TstringConfig::Pon_Texto(const char* texto) {
  std::lock_guard<std::mutex> l(cerrojo_);
  valor_.Asigna_Texto(texto);
}

bool TstringConfig::Es_Defecto() const {
  std::lock_guard<std::mutex> l(cerrojo_);
  return valor_.Caracter(0) == '@';
}

void TstringConfig::Set_Valor_AnsiString(std::string_view texto) {
  // A string_view need not end in a null byte, so it is copied into a string before being passed
  // on as a C text.
  Set_Valor(std::string(texto).c_str());
}

void TstringConfig::Graba_Valor() {
  // A variable without a section has not been bound to a key, so there is nowhere to save.
  if (Seccion().Es_Vacia()) return;
  Graba(Forma_Guardada(Copia().Texto()).Texto());
}

// ---------------------------------------------------------------------------------------

LOGFONT TFontConfig::Fuente_Defecto() {
  LOGFONT f;
  std::memset(&f, 0, sizeof f);
  f.lfHeight = 13;
  Pon_Cara(f, "Arial", 5);
  return f;
}

DString TFontConfig::Texto_Fuente(const LOGFONT& f) {
  const char* cara = f.lfFaceName;
  // The face may fill its field without a terminator, so the length is bounded by the field size
  // and then cut as Pon_Cara would cut it.
  size_t len = Corte_UTF8(cara, strnlen(cara, sizeof f.lfFaceName), sizeof f.lfFaceName - 1);
  std::string s = "\"";
  s.append(cara, len);
  s += '"';
  for (int v : {int(f.lfHeight), int(f.lfWeight), int(f.lfItalic), int(f.lfUnderline),
                int(f.lfStrikeOut), int(f.lfPitchAndFamily)}) {
    s += ' ';
    s += std::to_string(v);
  }
  s += '\n';
  return DString(std::string_view(s));
}

// Reads what Texto_Fuente writes. An empty text gives a record of zeros, one without a closing
// quote gives only the face, and numbers missing at the end stay 0.
LOGFONT TFontConfig::Lee_Fuente(const char* texto) {
  LOGFONT f;
  std::memset(&f, 0, sizeof f);
  const char* t = Seguro(texto);
  if (!*t) return f;
  const char* cara = t + 1;  // the first character is taken to be the opening quote
  const char* cierre = std::strchr(cara, '"');
  // A longer face is cut to what the record holds, on a character boundary.
  Pon_Cara(f, cara, cierre ? size_t(cierre - cara) : std::strlen(cara));
  if (!cierre) return f;
  const char* p = cierre + 1;
  f.lfHeight = Entero32_De(p);
  int32_t campos[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    // A text ending at the closing quote (a script wrote it) has nothing past p.
    if (*p == '\0') break;
    // p stands on the blank before the last number read, so the search starts one further on. In
    // "Arial" 13 700 1, with the face quoted, the height is 13, the first pass finds the blank
    // before 700 for the weight and the second the one before 1 for italic.
    p = std::strchr(p + 1, ' ');
    if (!p) break;
    campos[i] = Entero32_De(p);
  }
  f.lfWeight = campos[0];
  f.lfItalic = uint8_t(campos[1]);
  f.lfUnderline = uint8_t(campos[2]);
  f.lfStrikeOut = uint8_t(campos[3]);
  f.lfPitchAndFamily = uint8_t(campos[4]);
  return f;
}

TFontConfig::TFontConfig(bool enlaza, const char* seccion, const char* clave,
                         TConfiguracion* propietario)
    : TstringConfig(enlaza, seccion, clave, propietario, "@"), fuente_(new LOGFONT) {
  Carga();
}

// An unbound font already holds the default, so Get_Fuente gives a usable record before Enlaza is
// called.
TFontConfig::TFontConfig() : fuente_(new LOGFONT(Fuente_Defecto())) {}

void TFontConfig::Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario) {
  TstringConfig::Enlaza(seccion, clave, propietario, "@");
  Carga();
}

// The "@" that the string part stores for a missing key is replaced at once by the default font
// written in full. Font texts start with a quote, so a saved font is not mistaken for the default
// mark.
void TFontConfig::Carga() {
  if (Es_Defecto()) {
    *fuente_ = Fuente_Defecto();
    Graba_Fuente();
  } else {
    *fuente_ = Lee_Fuente(Valor());
  }
}

TFontConfig::~TFontConfig() { delete fuente_; }

void TFontConfig::Get_Fuente(LOGFONT& out) const {
  std::lock_guard<std::mutex> l(Cerrojo());
  out = *fuente_;
}

void TFontConfig::Set_Fuente(const LOGFONT& f) {
  {
    std::lock_guard<std::mutex> l(Cerrojo());
    *fuente_ = f;
    // The struct copy takes the face bytes as they come; this cuts an overlong name at a character
    // boundary, ends it and clears the rest. The source is f, not the record being cleared.
    Pon_Cara(*fuente_, f.lfFaceName, strnlen(f.lfFaceName, sizeof f.lfFaceName));
  }
  Graba_Fuente();
}

void TFontConfig::Graba_Fuente() {
  LOGFONT f;
  // Works on a copy taken under the lock, because Pon_Texto and Graba_Valor lock for themselves.
  // Callers must therefore not hold the lock.
  Get_Fuente(f);
  Pon_Texto(Texto_Fuente(f).Texto());
  Graba_Valor();
}

// ---------------------------------------------------------------------------------------

TTempsConfig::TTempsConfig(bool enlaza, const char* seccion, const char* clave,
                           TConfiguracion* propietario, const TTemps& defecto)
    : TstringConfig(enlaza, seccion, clave, propietario, "@") {
  Carga(defecto);
}

void TTempsConfig::Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario,
                          const TTemps& defecto) {
  TstringConfig::Enlaza(seccion, clave, propietario, "@");
  Carga(defecto);
}

// After the string part has loaded, "@" means the default: it becomes the value and is written as
// a real date. Any other text is parsed into valor_.
void TTempsConfig::Carga(const TTemps& defecto) {
  if (Es_Defecto()) {
    valor_ = defecto;
    Graba_Texto();
  } else {
    valor_.Lee_Fecha_Hora(Valor());
  }
}

TTemps TTempsConfig::Get_Valor() const {
  std::lock_guard<std::mutex> l(Cerrojo());
  return valor_;
}

// Saves on each call, without comparing with the old value. The block frees the lock first, since
// Graba_Texto takes it again through Get_Valor.
void TTempsConfig::Set_Valor(const TTemps& t) {
  {
    std::lock_guard<std::mutex> l(Cerrojo());
    valor_ = t;
  }
  Graba_Texto();
}

void TTempsConfig::Graba_Texto() {
  DString t;
  // Carga gives this text to Lee_Fecha_Hora at the next start, so the two formats have to stay
  // matched.
  Get_Valor().Texto_Fecha_Mes_Hora(t);
  Pon_Texto(t.Texto());
  Graba_Valor();
}

TDifTempsConfig::TDifTempsConfig(bool enlaza, const char* seccion, const char* clave,
                                 TConfiguracion* propietario, const TDifTemps& defecto)
    : TstringConfig(enlaza, seccion, clave, propietario, "@") {
  Carga(defecto);
}

void TDifTempsConfig::Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario,
                             const TDifTemps& defecto) {
  TstringConfig::Enlaza(seccion, clave, propietario, "@");
  Carga(defecto);
}

// Same scheme as TTempsConfig, for a time difference: "@" is replaced by the default and saved,
// other text is parsed.
void TDifTempsConfig::Carga(const TDifTemps& defecto) {
  if (Es_Defecto()) {
    valor_ = defecto;
    Graba_Texto();
  } else {
    valor_.Lee_Texto(Valor());
  }
}

TDifTemps TDifTempsConfig::Get_Valor() const {
  std::lock_guard<std::mutex> l(Cerrojo());
  return valor_;
}

void TDifTempsConfig::Set_Valor(const TDifTemps& d) {
  {
    std::lock_guard<std::mutex> l(Cerrojo());
    valor_ = d;
  }
  Graba_Texto();
}

void TDifTempsConfig::Graba_Texto() {
  DString t;
  // Lee_Texto has to understand what these three options produce, because Carga reads this text
  // back.
  Get_Valor().Texto(t, true, true, true);
  Pon_Texto(t.Texto());
  Graba_Valor();
}

// ---------------------------------------------------------------------------------------

TVecConfig<DString>::TVecConfig(bool enlaza, const char* seccion, const char* clave,
                                TConfiguracion* propietario, int num, const DString& defecto) {
  (void)enlaza;  // lists always read their key
  Enlaza(seccion, clave, propietario, num, defecto);
}

void TVecConfig<DString>::Enlaza(const char* seccion, const char* clave,
                                 TConfiguracion* propietario, int num, const DString& defecto) {
  // A negative count is treated as 0. The old entries are deleted next, so references obtained
  // from Entrada do not survive a new binding.
  num_ = num > 0 ? num : 0;
  delete[] entradas_;
  entradas_ = new DString[size_t(num_)];
  defecto_ = defecto;
  seccion_ = Seguro(seccion);
  clave_ = Seguro(clave);
  // The list does not register with its owner, so this pointer is not cleared when the set is
  // destroyed; the set must outlive every save.
  propietario_ = propietario;
  DString t;
  if (propietario_ && propietario_->Lee_Valor(t, seccion_.Texto(), clave_.Texto())) {
    if (num_ == 0) return;
    Vector<DString> campos;
    t.Trocea(",", campos, num_, false);
    // Only empty entries: the split leaves the single field ",".
    if (campos.Num_Elems() == 1 && campos.Elem(0) == ",") return;
    // Fields beyond num_ are ignored. If the text has fewer, the remaining entries stay as
    // constructed and do not get the default.
    for (int32_t i = 0; i < campos.Num_Elems() && i < num_; ++i)
      entradas_[i].Asigna(campos.Elem(i));
  } else {
    // The default fills memory only; unlike the single variables, a missing list is not written to
    // the file until Graba is called.
    for (int32_t i = 0; i < num_; ++i) entradas_[i].Asigna(defecto_);
  }
}

TVecConfig<DString>::~TVecConfig() { delete[] entradas_; }

const DString& TVecConfig<DString>::Entrada(int i) const {
  // Static, so the reference returned for an index out of range stays valid after the call.
  static const DString vacia;
  if (i < 0 || i >= num_) return vacia;
  return entradas_[i];
}

bool TVecConfig<DString>::Pon(int i, const DString& texto) {
  // Graba joins the entries with commas and no escaping, so a comma inside one would split it in
  // two at the next load.
  if (i < 0 || i >= num_ || texto.Busca_Caracter(',') >= 0) return false;
  entradas_[i].Asigna(texto);
  return true;
}

bool TVecConfig<DString>::Asigna(int i, const DString& texto) {
  if (!Pon(i, texto)) return false;
  Graba();
  return true;
}

// Empty entries keep their place: a, empty, empty is saved as "a,,".
void TVecConfig<DString>::Graba() {
  if (!propietario_) return;
  DString t;
  for (int32_t i = 0; i < num_; ++i) {
    if (i > 0) t.Anade_Caracter(',');
    t.Anade(entradas_[i]);
  }
  propietario_->Graba_Valor(seccion_.Texto(), clave_.Texto(), t.Texto());
}

// ---------------------------------------------------------------------------------------

TConfigRecent::TConfigRecent() : Vector<DString>(Num_Recientes, 5) {}

TConfigRecent::TConfigRecent(bool enlaza, const char* clave, TConfiguracion* propietario)
    : TConfigRecent() {
  (void)enlaza;
  Enlaza("Files", clave, propietario);
}

void TConfigRecent::Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario) {
  lista_.Enlaza(seccion, clave, propietario, Num_Recientes, DString(""));
  // Empty entries are inserted as well. Anade relies on these slots, since it shifts texts among
  // them and does not add new ones.
  for (int i = 0; i < Num_Recientes; ++i) Inserta(lista_.Entrada(i));
}

bool TConfigRecent::Anade(const char* nombre) {
  // Copied first, because nombre may point into one of the entries that the shifts below
  // overwrite.
  DString n(Seguro(nombre));
  if (n.Es_Vacia() || n.Busca_Caracter(',') >= 0 || n.Busca_Caracter('\r') >= 0 ||
      n.Busca_Caracter('\n') >= 0)
    return false;
  const int32_t total = Num_Elems();
  for (int32_t i = 0; i < total; ++i) {
    if (Elem(i).Compara_Sin_Mayusculas(n.Texto()) == 0) {
      DString encontrada(Elem(i));
      // Entries ahead of the match move down, starting at the far end so none is overwritten
      // before it is copied. With A, B, C, adding "c" gives C, A, B, and the stored spelling is
      // kept.
      for (int32_t k = i; k > 0; --k) Elem(k).Asigna(Elem(k - 1));
      Elem(0).Asigna(encontrada);
      Actualiza_Menus();
      Guarda();
      return true;
    }
  }
  // No slots means that the list has not been bound yet.
  if (total == 0) return false;
  // A new name pushes everything down and the last one falls out: D added to A, B, C gives D, A,
  // B.
  for (int32_t k = total - 1; k > 0; --k) Elem(k).Asigna(Elem(k - 1));
  Elem(0).Asigna(n);
  Guarda();
  Actualiza_Menus();
  return true;
}

void TConfigRecent::Quita(const char* nombre) {
  for (int32_t i = Num_Elems() - 1; i >= 0; --i) {
    if (Existe(i) && Elem(i).Compara_Sin_Mayusculas(Seguro(nombre)) == 0) {
      Borra_Elem(i);
      // An empty entry at the end makes up for the one removed, so Anade still has its full number
      // of slots.
      Inserta(DString());
      Guarda();
      return;
    }
  }
}

void TConfigRecent::Guarda() {
  // The entries are set first and the list written once: the same file as one
  // write per entry, with a single disk write.
  for (int32_t i = 0; i < Num_Elems() && i < lista_.Num(); ++i)
    lista_.Pon(i, Existe(i) ? Elem(i) : DString());
  lista_.Graba();
}

// The menu pointer is kept and used again whenever the list changes, so it must stay valid until
// another menu or null replaces it. Entry i goes to item primero + i.
void TConfigRecent::Asocia_Menu(TMenuQOR* padre, int primero) {
  menu1_ = padre;
  primero1_ = primero;
  Actualiza_Menus();
}

void TConfigRecent::Asocia_Segundo_Menu(TMenuQOR* padre, int primero) {
  menu2_ = padre;
  primero2_ = primero;
  Actualiza_Menus();
}

void TConfigRecent::Actualiza_Menu(TMenuQOR* padre, int primero, bool mostrar_padre) {
  if (!padre) return;
  for (int32_t i = 0; i < Num_Elems(); ++i) {
    int item = primero + i;
    // A menu with fewer items than the list shows just the entries that fit.
    if (item < 0 || item >= padre->Num_Items()) continue;
    if (Tiene_Entrada(i)) {
      // The ampersand marks the next character as the access key, so the first entries open with
      // 1, 2 and so on: "&1 " followed by the name.
      DString t("&");
      t.Anade_Entero(i + 1).Anade_Caracter(' ').Anade(Elem(i));
      padre->Pon_Texto_Item(item, t.Texto());
      padre->Pon_Visible_Item(item, true);
      if (mostrar_padre) padre->Pon_Visible(true);
    } else {
      padre->Pon_Texto_Item(item, "_ _ _ _");
      padre->Pon_Visible_Item(item, false);
    }
  }
}

void TConfigRecent::Actualiza_Menus() {
  // Only the first menu makes its parent visible, once there is an entry to show; the parent of
  // the second is left as it is.
  Actualiza_Menu(menu1_, primero1_, true);
  Actualiza_Menu(menu2_, primero2_, false);
}

bool TConfigRecent::Tiene_Entrada(int i) const {
  // Unused slots exist as empty texts, so existence alone does not tell whether there is a file to
  // show.
  return Existe(i) && !Elem_Const(i).Es_Vacia();
}
