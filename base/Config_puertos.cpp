/*
 * Turns port records, recent file names and map folders into configuration texts and back. Enlaza
 * binds the keys and fills memory from them. The methods that change the port list then edit
 * puertos_ under cerrojo_ and finish in Graba_Todo_Bloqueado, which writes the count and the
 * slots. Map folders differ: edits stay in memory until Graba joins them into Maps2. Protocol
 * names and indices are resolved through two function pointers, which may still be null when a
 * record is used.
 */
#include "Config_puertos.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Vectorq.h"

namespace {

// Atomic because the look-ups may be installed while another thread uses a record. Readers load a
// pointer once into a local, then test and call that same copy.
std::atomic<TIndiceProtocolo> indice_protocolo{nullptr};
std::atomic<TNombreProtocolo> nombre_protocolo{nullptr};

DString Clave_Puerto(int i) {
  DString c("config");
  c.Anade_Entero(i);
  return c;
}

// A field that does not start with a number gives 0.
int Entero(const DString& t) { return int(std::strtol(t.Texto(), nullptr, 10)); }

// Reals with a decimal point whatever the locale, in their shortest form.
double Real(const DString& t) {
  const std::string_view v = t.Vista();
  // from_chars does not skip leading blanks as strtol does, so they are passed over here. An
  // empty, blank or unreadable field leaves x at 0.
  const size_t i = v.find_first_not_of(' ');
  double x = 0;
  if (i != std::string_view::npos) std::from_chars(v.data() + i, v.data() + v.size(), x);
  return x;
}

DString Texto_Real(double x) {
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, x);
  return DString(std::string_view(b, size_t(r.ptr - b)));
}

}  // namespace

// The two stores are separate, so a reader may briefly see one look-up without the other. That is
// harmless because Nombre and Pon_Puerto each use just one of them.
void Pon_Lista_Protocolos(TIndiceProtocolo indice, TNombreProtocolo nombre) {
  indice_protocolo.store(indice);
  nombre_protocolo.store(nombre);
}

// ---------------------------------------------------------------------------------------

DString TConfigPuerto::Texto() const {
  // Port 2, protocol 5, 4800 baud, both auxiliaries -2, datum 0, vertical 1.5 and the name Abc
  // give "1,2,5,4800,-2,-2,0,1.5,Abc,0". These are ten fields, and Lee finds them by position, so
  // the order here and there must change together.
  DString t("1,");
  t.Anade_Entero(Puerto).Anade_Caracter(',').Anade_Entero(Indice_Protocolo).Anade_Caracter(',');
  t.Anade_Entero(Baudios).Anade_Caracter(',').Anade_Entero(Puerto_Aux_Entrada).Anade_Caracter(',');
  t.Anade_Entero(Puerto_Aux_Salida).Anade_Caracter(',').Anade_Entero(Datum).Anade_Caracter(',');
  t.Anade(Texto_Real(Ajuste_Vertical)).Anade_Caracter(',').Anade(Nombre_Protocolo).Anade_Caracter(',');
  t.Anade_Texto(Alturas_Elipsoidales ? "1" : "0");
  return t;
}

bool TConfigPuerto::Lee(const char* texto) {
  const DString t(texto ? texto : "");
  if (t.Es_Vacia()) return false;
  Vector<DString> c;
  t.Trocea(",", c, -1, true);
  // Fields 0 to 7 are the minimum; nothing is assigned before this test, so a rejected text leaves
  // the record as it was. The name and the ellipsoidal flag are read only when all ten fields are
  // there, otherwise both keep their present values.
  if (c.Num_Elems() < 8) return false;
  Puerto = Entero(c.Elem(1));
  // Not part of the stored text, so a loaded record starts its search from its own port.
  Ultimo_Puerto = Puerto;
  Indice_Protocolo = Entero(c.Elem(2));
  Baudios = Entero(c.Elem(3));
  Puerto_Aux_Entrada = Entero(c.Elem(4));
  Puerto_Aux_Salida = Entero(c.Elem(5));
  Datum = Entero(c.Elem(6));
  Ajuste_Vertical = Real(c.Elem(7));
  if (c.Num_Elems() > 9) {
    Nombre_Protocolo = c.Elem(8);
    Alturas_Elipsoidales = Entero(c.Elem(9)) != 0;
    Indice_Protocolo = 0;  // the name selects the protocol
  }
  return true;
}

DString TConfigPuerto::Nombre() const {
  // The record's own name wins over its index. With no name, no look-up installed or a null
  // answer, the result is the empty name.
  if (!Nombre_Protocolo.Es_Vacia()) return Nombre_Protocolo;
  if (TNombreProtocolo f = nombre_protocolo.load())
    if (const char* n = f(Indice_Protocolo)) return DString(n);
  return Nombre_Protocolo;
}

// ---------------------------------------------------------------------------------------

void TConfigPuertos::Enlaza(TConfig* config) {
  Num_Puerto_Extra.Enlaza("Com", "Num_Puerto_Extra", config, -1);
  ActivateMovingMap_at_Start.Enlaza("Com", "ActivateMovingMap_at_Start", config, false);
  total_puertos.Enlaza("Com", "total_puertos", config, 1);
  config_ = config;
  const int n = total_puertos.Valor();
  // The cap matches Pon_Puerto, which accepts indices 0 to 999. Records are appended to puertos_
  // without clearing it, so a second call would add them again.
  for (int i = 0; i < n && i < 1000; ++i) {
    DString t;
    std::unique_ptr<TConfigPuerto> p;
    // A slot whose key is missing or whose text Lee rejects is still pushed, as null, so the later
    // records keep the index their key names.
    if (config_ && config_->Lee_Valor(t, "Com", Clave_Puerto(i).Texto())) {
      p = std::make_unique<TConfigPuerto>();
      p->Propietario = config_;
      if (!p->Lee(t.Texto())) p.reset();
    }
    puertos_.push_back(std::move(p));
  }
  // Slot 0 holds a record after binding, even when the stored list is empty or its first text is
  // unusable.
  if (puertos_.empty()) puertos_.emplace_back();
  if (!puertos_[0]) {
    puertos_[0] = std::make_unique<TConfigPuerto>();
    puertos_[0]->Propietario = config_;
  }
}

TConfigPuerto TConfigPuertos::Get_Puerto(int i) const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  if (i < 0 || size_t(i) >= puertos_.size()) throw TXErrorVectoresDG(7);
  if (!puertos_[size_t(i)]) throw TXErrorVectoresDG(8);
  // Returned by value: another thread may replace or erase the slot as soon as the lock is
  // released.
  return *puertos_[size_t(i)];
}

bool TConfigPuertos::Existe(int i) const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return i >= 0 && size_t(i) < puertos_.size() && puertos_[size_t(i)];
}

void TConfigPuertos::Inserta(const TConfigPuerto& p, int i) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  // With 3 slots, an index of -1, 3 or 7 gives position 3, the end; index 1 pushes slots 1 and 2
  // up by one.
  const size_t pos = i < 0 || size_t(i) > puertos_.size() ? puertos_.size() : size_t(i);
  puertos_.insert(puertos_.begin() + std::ptrdiff_t(pos), std::make_unique<TConfigPuerto>(p));
  Graba_Todo_Bloqueado();
}

void TConfigPuertos::Borra(int i) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  if (i < 0 || size_t(i) >= puertos_.size()) return;
  // Later slots move down one index, so the save that follows stores them under new keys.
  puertos_.erase(puertos_.begin() + i);
  Graba_Todo_Bloqueado();
}

void TConfigPuertos::Pon_Unico(const TConfigPuerto& p) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  puertos_.clear();
  puertos_.push_back(std::make_unique<TConfigPuerto>(p));
  Graba_Todo_Bloqueado();
}

void TConfigPuertos::Pon_Puerto(int i, const TConfigPuerto& p) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  if (i < 0 || i > 999) return;
  // Growing fills the gap with empty slots: with one record and i = 3, slots 1 and 2 become null
  // and slot 3 gets the copy.
  if (size_t(i) >= puertos_.size()) puertos_.resize(size_t(i) + 1);
  puertos_[size_t(i)] = std::make_unique<TConfigPuerto>(p);
  Graba_Todo_Bloqueado();
}

void TConfigPuertos::Pon_Puerto(int i, const char* puerto, const char* protocolo, int baudios) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  if (i >= 0 && size_t(i) < puertos_.size() && puertos_[size_t(i)]) {
    TConfigPuerto& p = *puertos_[size_t(i)];
    const char* t = puerto ? puerto : "";
    char* fin = nullptr;
    if (strncasecmp(t, "com", 3) == 0) {
      const long n = std::strtol(t + 3, &fin, 10);
      // The text counts from 1 and the record from 0, so "COM3" stores 2. Without digits, or
      // outside 1 to 256, the port stays as it was.
      if (fin != t + 3 && n >= 1 && n <= 256) p.Puerto = int(n) - 1;
    } else if (strcasecmp(t, "usb") == 0) {
      p.Puerto = TConfigPuerto::Puerto_USB;
    }
    p.Nombre_Protocolo.Asigna_Texto(protocolo ? protocolo : "");
    p.Baudios = baudios;
    if (TIndiceProtocolo f = indice_protocolo.load()) {
      const int k = f(p.Nombre_Protocolo.Texto());
      // An unknown name gives -1 and leaves the old index in place.
      if (k >= 0) p.Indice_Protocolo = k;
    }
  }
  Graba_Todo_Bloqueado();
}

void TConfigPuertos::Graba_Todo() {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  Graba_Todo_Bloqueado();
}

// The caller must hold cerrojo_. Keys beyond a shortened list are not cleared, but Enlaza stops at
// total_puertos and does not read them.
void TConfigPuertos::Graba_Todo_Bloqueado() {
  total_puertos.Set_Valor(int(puertos_.size()));
  if (!config_) return;
  for (size_t i = 0; i < puertos_.size(); ++i) {
    TConfigPuerto* p = puertos_[i].get();
    // A record copied in from a caller may carry another owner or none.
    if (p) p->Propietario = config_;
    config_->Graba_Valor("Com", Clave_Puerto(int(i)).Texto(), p ? p->Texto().Texto() : "");
  }
}

DString TConfigPuertos::Descripcion(const TConfigPuerto& p) {
  DString t = Formatea_Idioma(Idioma_Comunicaciones.Texto(25), p.Nombre().Texto());
  t.Anade_Caracter(' ');
  switch (p.Puerto) {
    case TConfigPuerto::Puerto_USB: t.Anade_Texto("USB"); break;
    case TConfigPuerto::Puerto_Busqueda: t.Anade_Texto(Idioma_DorodEDE.Texto(100)); break;
    case TConfigPuerto::Puerto_Internet: t.Anade_Texto("Internet"); break;
    // Back to the number the user knows: 2 shows as COM3.
    default: t.Anade_Texto("COM").Anade_Entero(p.Puerto + 1);
  }
  return t;
}

// ---------------------------------------------------------------------------------------

void TConfigRecentFiles::Enlaza(TConfig* config) {
  Recent.Enlaza("Files", "Recent", config);
  Last_Track.Enlaza("Files", "Last_Track", config, "");
  Last_Marks.Enlaza("Files", "Last_Marks", config, "");
  Last_Maps.Enlaza("Files", "Last_Maps", config, "");
  config_ = config;
}

bool TConfigRecentFiles::Anade(const char* nombre) {
  static const char* const excluidas[] = {
      "ICO", "JPG", "BMP", "PNG", "XML", "MDB", "GZ",  "ZIP", "FBK", "OLC", "TXT", "CSV",
      "DXF", "E00", "DWG", "DTM", "HTML", "HTM", "3di", "3ds", "EXE", "DGN", "SHP", "SID",
      "AVI", "RAS", "RS",  "WAV", "TAB", "MIF", "CKEY", "POL", "DBF", "hipcolrs"};
  const TStringNomFitx n(nombre ? nombre : "");
  if (n.Es_Vacio()) return false;
  const DString ext = n.Extension();
  if (ext.Es_Vacia()) return false;
  for (const char* e : excluidas)
    if (ext.Compara_Sin_Mayusculas(e) == 0) return false;
  if (config_) {
    // Files of the temporary folder come and go.
    const DString temporal = config_->Temporal.Copia();
    // A folder of one character, such as "/", or one starting with a dot is not used as a prefix;
    // "/" alone would match every absolute path.
    if (temporal.Longitud() > 1 && temporal.Caracter(0) != '.') {
      const std::string_view carpeta = temporal.Vista();
      const std::string_view v = n.Cadena.Vista();
      if (v.size() > carpeta.size() && strncasecmp(v.data(), carpeta.data(), carpeta.size()) == 0)
        return false;
    }
  }
  // Recent may refuse the name, for instance one with a comma, and then Last_* must stay unchanged
  // too.
  if (!Recent.Anade(n.Texto())) return false;
  if (ext.Compara_Sin_Mayusculas("TRK") == 0)
    Last_Track.Set_Valor(n.Texto());
  else if (ext.Compara_Sin_Mayusculas("MRK") == 0)
    Last_Marks.Set_Valor(n.Texto());
  else if (ext.Compara_Sin_Mayusculas("MAP") == 0 || ext.Compara_Sin_Mayusculas("IMP") == 0 ||
           ext.Compara_Sin_Mayusculas("MPV") == 0 || ext.Compara_Sin_Mayusculas("MPR") == 0)
    Last_Maps.Set_Valor(n.Texto());
  return true;
}

// ---------------------------------------------------------------------------------------

void TConfigDirMapas::Enlaza(TConfig* config) {
  Maps2.Enlaza("Directorios", "Maps2", config, "");
  Vector<DString> c;
  Maps2.Copia().Trocea(";", c, -1, false);
  // Empty pieces are dropped, so doubled or trailing semicolons add no folder.
  for (int32_t i = 0; i < c.Num_Elems(); ++i)
    if (c.Existe(i) && !c.Elem(i).Es_Vacia()) carpetas_.push_back(c.Elem(i));
}

// Anade and Vacia touch only the list in memory; a caller has to call this to keep their effect.
void TConfigDirMapas::Graba() {
  DString t;
  for (size_t i = 0; i < carpetas_.size(); ++i) {
    if (i > 0) t.Anade_Caracter(';');
    t.Anade(carpetas_[i]);
  }
  Maps2.Set_Valor(t.Texto());
}
