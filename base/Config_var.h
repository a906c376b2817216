#pragma once
// Typed configuration variables bound to the sections and keys of an INI file.
//
// A variable reads its key when it is constructed; when the key is absent it
// takes its default and writes it at once, so the file is complete after the
// first run. Every change is written through at once; nothing is saved at exit.
// Variables register with one TConfiguracion, which names the file and finds a
// variable by section and key.
//
// Stored forms: integers and booleans "%d"; doubles with six decimals and a
// decimal point; texts with each CR stored as byte 0xFE and each LF as byte
// 0xFF; fonts, date-times and spans as their text forms, where "@" stands for
// the default. Texts are UTF-8 (older files in Windows-1252 are decoded).
//
// Variables are built on the start-up thread. To have the many first-run
// defaults written in one go, build the configuration object inside a
// plat::Ini_Batch of its file. Afterwards any thread may read a variable while
// the main thread changes it: numbers are atomic, and texts are read with Copia
// (or Valor_En), which copies under the variable's lock. Valor() of a text hands
// out the variable's own buffer and is for the thread that changes it.
#include <atomic>
#include <mutex>

#include "Dstring.h"
#include "Logfont.h"
#include "Temps.h"
#include "Vectorq.h"

class TvarConfig;
class TMenuQOR;

// The full name of an INI file: the file-name part of the name given, in the
// program folder.
class DStringNomIni : public DString {
 public:
  explicit DStringNomIni(const char* nombre);
};

// A set of variables over one INI file.
class TConfiguracion {
 public:
  explicit TConfiguracion(const char* fichero);
  virtual ~TConfiguracion();
  TConfiguracion(const TConfiguracion&) = delete;
  TConfiguracion& operator=(const TConfiguracion&) = delete;

  const DString& Fichero() const { return fichero_; }

  // The raw stored text; false when the key is absent (a stored "vuru_noE",
  // the missing-key marker, counts as absent).
  bool Lee_Valor(DString& out, const char* seccion, const char* clave) const;
  // Writes the raw text; false when it could not be written. A write that the
  // file refuses (full disk, read-only file, another program's lock) is
  // reported as a warning (Aviso_Config_No_Grabada) naming the file and the
  // reason, once until a write succeeds again: the value holds for the session.
  bool Graba_Valor(const char* seccion, const char* clave, const char* texto);
  static constexpr int Aviso_Config_No_Grabada = 16001;

  // The first registered variable with exactly this section and key (letter
  // case counts) gets Set_Texto / is asked Get_Texto; false when none matches.
  bool Asigna_Texto_Variable(const char* seccion, const char* clave, const char* texto);
  bool Texto_Variable(const char* seccion, const char* clave, DString& out) const;
  TvarConfig* Busca_Variable(const char* seccion, const char* clave) const;

  // Called by the variables themselves.
  void Registra(TvarConfig* v);  // a null variable throws vector error 16
  void Quita(TvarConfig* v);
  int Num_Variables() const { return variables_.Num_Elems(); }

 private:
  DString fichero_;
  VectorP<TvarConfig> variables_;
  std::atomic<bool> fallo_avisado_{false};
};

// Base of every kind of variable. A variable built without arguments is
// unbound until its kind's Enlaza binds it, once: Enlaza then does what the
// binding constructor does (reads the key, or writes the default when the key
// is absent), so that a set of variables can take their keys and defaults from
// a table.
class TvarConfig {
 public:
  TvarConfig() = default;
  // Unbound (enlaza false): no section, no key, no owner; never read or written.
  TvarConfig(bool enlaza, const char* seccion, const char* clave, TConfiguracion* propietario);
  virtual ~TvarConfig();
  TvarConfig(const TvarConfig&) = delete;
  TvarConfig& operator=(const TvarConfig&) = delete;

  virtual void Set_Texto(const char* texto) {}
  virtual void Get_Texto(DString& out) const {}

  void Graba(const char* texto);
  bool Lee(DString& out) const;

  const DString& Seccion() const { return seccion_; }
  const DString& Clave() const { return clave_; }
  TConfiguracion* Propietario() const { return propietario_; }

 protected:
  void Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario);

 private:
  friend class TConfiguracion;
  DString seccion_;
  DString clave_;
  TConfiguracion* propietario_ = nullptr;
};

class TintConfig : public TvarConfig {
 public:
  TintConfig() = default;  // unbound
  TintConfig(bool enlaza, const char* seccion, const char* clave, TConfiguracion* propietario,
             int defecto);
  void Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario, int defecto);
  int Valor() const { return valor_.load(std::memory_order_relaxed); }
  void Set_Valor(int v);
  void Set_Texto(const char* texto) override;
  void Get_Texto(DString& out) const override;

 private:
  void Carga(int defecto);
  std::atomic<int32_t> valor_{0};
};

class TfloatConfig : public TvarConfig {
 public:
  TfloatConfig() = default;  // unbound
  TfloatConfig(bool enlaza, const char* seccion, const char* clave, TConfiguracion* propietario,
               double defecto);
  void Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario, double defecto);
  double Valor() const { return valor_.load(std::memory_order_relaxed); }
  void Set_Valor(double v);
  void Set_Texto(const char* texto) override;
  void Get_Texto(DString& out) const override;  // fixed notation, 8 decimals

 private:
  void Carga(double defecto);
  std::atomic<double> valor_{0.0};
};

class TboolConfig : public TvarConfig {
 public:
  TboolConfig() = default;  // unbound
  TboolConfig(bool enlaza, const char* seccion, const char* clave, TConfiguracion* propietario,
              bool defecto);
  void Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario, bool defecto);
  bool Valor() const { return valor_.load(std::memory_order_relaxed) != 0; }
  void Set_Valor(bool v);
  void Set_Texto(const char* texto) override;  // a non-zero integer is true
  void Get_Texto(DString& out) const override;

 private:
  void Carga(bool defecto);
  std::atomic<uint8_t> valor_{0};
};

class TstringConfig : public TvarConfig {
 public:
  TstringConfig() = default;  // unbound
  TstringConfig(bool enlaza, const char* seccion, const char* clave, TConfiguracion* propietario,
                const char* defecto);
  void Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario,
              const char* defecto);
  // The variable's own buffer: only for the thread that changes the variable.
  const char* Valor() const { return valor_.Texto(); }
  // Copies of the text, safe from any thread.
  DString Copia() const;
  void Valor_En(DString& out) const { out = Copia(); }
  bool Es_Igual(const char* texto) const;
  void Set_Valor(const char* texto);
  void Set_Valor_DString(const DString& texto) { Set_Valor(texto.Texto()); }
  void Set_Valor_AnsiString(std::string_view texto);
  // Writes the current text in its stored form (nothing while unbound).
  void Graba_Valor();
  void Set_Texto(const char* texto) override { Set_Valor(texto); }
  void Get_Texto(DString& out) const override { Valor_En(out); }

  // CR and LF as the bytes 0xFE and 0xFF, and back.
  static DString Forma_Guardada(const char* texto);
  static DString Forma_Leida(const char* guardado);

 protected:
  // The text without comparing or writing (the derived kinds write themselves).
  void Pon_Texto(const char* texto);
  // True when the text stands for the kind's default ("@").
  bool Es_Defecto() const;
  // Guards the text and the values of the derived kinds.
  std::mutex& Cerrojo() const { return cerrojo_; }

 private:
  void Carga(const char* defecto);
  DString valor_;
  mutable std::mutex cerrojo_;
};

// A font. Its text is "\"Face\" height weight italic underline strike-out
// pitch-and-family" and a line feed. Setting the text through Set_Texto changes
// only the stored text; the record follows at the next start.
class TFontConfig : public TstringConfig {
 public:
  TFontConfig();  // unbound, with the default font
  TFontConfig(bool enlaza, const char* seccion, const char* clave, TConfiguracion* propietario);
  ~TFontConfig() override;
  void Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario);
  void Get_Fuente(LOGFONT& out) const;
  void Set_Fuente(const LOGFONT& f);  // writes without comparing
  void Graba_Fuente();

  static LOGFONT Fuente_Defecto();  // Arial, height 13, everything else 0
  static DString Texto_Fuente(const LOGFONT& f);
  static LOGFONT Lee_Fuente(const char* texto);

 private:
  void Carga();
  LOGFONT* fuente_;
};

// A date-time, stored as dd-MON-yyyy hh:mm:ss.
class TTempsConfig : public TstringConfig {
 public:
  TTempsConfig() = default;  // unbound
  TTempsConfig(bool enlaza, const char* seccion, const char* clave, TConfiguracion* propietario,
               const TTemps& defecto);
  void Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario,
              const TTemps& defecto);
  TTemps Get_Valor() const;
  void Set_Valor(const TTemps& t);  // writes without comparing
  void Graba_Texto();

 private:
  void Carga(const TTemps& defecto);
  TTemps valor_;
};

// A time span, stored as [-]hh:mm:ss.
class TDifTempsConfig : public TstringConfig {
 public:
  TDifTempsConfig() = default;  // unbound
  TDifTempsConfig(bool enlaza, const char* seccion, const char* clave,
                  TConfiguracion* propietario, const TDifTemps& defecto);
  void Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario,
              const TDifTemps& defecto);
  TDifTemps Get_Valor() const;
  void Set_Valor(const TDifTemps& d);  // writes without comparing
  void Graba_Texto();

 private:
  void Carga(const TDifTemps& defecto);
  TDifTemps valor_;
};

// A fixed number of entries under one key, joined with ",". Not a TvarConfig and
// not registered: it is found through its holder. A missing key gives every
// entry the default and writes nothing.
template <class T>
class TVecConfig;

template <>
class TVecConfig<DString> {
 public:
  TVecConfig() = default;  // no entries, bound to nothing
  TVecConfig(bool enlaza, const char* seccion, const char* clave, TConfiguracion* propietario,
             int num, const DString& defecto);
  virtual ~TVecConfig();
  // Binds a list built without arguments and reads it, once.
  void Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario, int num,
              const DString& defecto);
  TVecConfig(const TVecConfig&) = delete;
  TVecConfig& operator=(const TVecConfig&) = delete;

  int Num() const { return num_; }
  const DString& Entrada(int i) const;  // the empty text outside the entries
  // Sets one entry and writes the whole list. False, and nothing changes, for
  // an index outside the list or a text with "," (it would read back split).
  bool Asigna(int i, const DString& texto);
  // As Asigna without writing; Graba then writes the list once.
  bool Pon(int i, const DString& texto);
  void Graba();

 private:
  DString* entradas_ = nullptr;
  DString defecto_;
  int32_t num_ = 0;
  DString seccion_;
  DString clave_;
  TConfiguracion* propietario_ = nullptr;
};

// The ten most recent file names under one key of a section ("Files" in
// gps.ini), most recent first, shown as items of up to two menus.
class TConfigRecent : public Vector<DString> {
 public:
  static constexpr int Num_Recientes = 10;

  // Lists always read their key (of section "Files"), whatever the bind flag says.
  TConfigRecent(bool enlaza, const char* clave, TConfiguracion* propietario);
  // Empty until Enlaza reads its key, once.
  TConfigRecent();
  void Enlaza(const char* seccion, const char* clave, TConfiguracion* propietario);

  // Puts a name first (an entry equal but for letter case moves up and keeps its
  // spelling). Names with "," are not kept (the stored list could not hold them);
  // false then, and for an empty name.
  bool Anade(const char* nombre);
  // Removes the last entry equal but for letter case; the menus are left alone.
  void Quita(const char* nombre);
  void Guarda();
  void Asocia_Menu(TMenuQOR* padre, int primero);
  void Asocia_Segundo_Menu(TMenuQOR* padre, int primero);
  void Actualiza_Menus();
  bool Tiene_Entrada(int i) const;

 private:
  void Actualiza_Menu(TMenuQOR* padre, int primero, bool mostrar_padre);

  TVecConfig<DString> lista_;
  TMenuQOR* menu1_ = nullptr;
  int primero1_ = 0;
  TMenuQOR* menu2_ = nullptr;
  int primero2_ = 0;
};
