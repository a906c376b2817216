// The protocol base: the identification loop, the read-back check of sent
// waypoints, the per-connection copies and their message texts, the external
// source, the protocol error with its log line, and the live records.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Idioma_gps.h"
#include "Protocolo.h"
#include "Plat_folders.h"
#include "Punt_vol.h"
#include "Vol_gps.h"
#include "Registra.h"
#include "Test_util.h"

namespace {

// A device whose identification answers come from a script: an error
// (retriable or not), an empty answer, or a version.
class Prot_Guion : public TProtocolo {
 public:
  struct Respuesta {
    enum { ERROR_REINTENTABLE, ERROR_FINAL, VACIA, VERSION } tipo;
  };
  // Calls beyond the end of the script give a retriable error, so an empty script is a device that
  // never answers.
  std::vector<Respuesta> guion;
  int llamadas = 0;
  volatile bool* cancela_en_llamada = nullptr;

  Prot_Guion() : TProtocolo("Guion", nullptr) {}
  TProtocolo* Clona() const override { return new Prot_Guion(*this); }
  int Baudios_Defecto(TPuertoCom*, int) override { return 9600; }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }
  void Pregunta_Version(TEventoGPS*, DString& version, TPuertoCom*, int*, TCancela, bool, DString&, DString&,
                        DString&, int) override {
    // The index is taken before the count goes up, so the first call reads entry 0 and its error
    // says "intento 1".
    const size_t i = size_t(llamadas++);
    const auto t = i < guion.size() ? guion[i].tipo : Respuesta::ERROR_REINTENTABLE;
    switch (t) {
      case Respuesta::ERROR_REINTENTABLE: {
        DString d;
        d.Formatea("intento %d", llamadas);
        // This throws, so no break is needed and control does not reach the next case.
        Lanza_ErrorPr(true, "timeout", d.Texto());
      }
      case Respuesta::ERROR_FINAL: Lanza_ErrorPr(false, "refused", "final");
      case Respuesta::VACIA: version = ""; return;
      case Respuesta::VERSION: version = "eTrex 2.0"; return;
    }
  }

 protected:
  // Protected so that outside code copies a device through Clona, which keeps the derived type.
  Prot_Guion(const Prot_Guion&) = default;
};

// Only the name and code: the base's defaults.
class Prot_Minimo : public TProtocolo {
 public:
  Prot_Minimo() : TProtocolo("Minimo", nullptr) {}
  TProtocolo* Clona() const override { return new Prot_Minimo(*this); }
  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  bool Recibe_Balizas_Con_Vuelo() override { return true; }

 protected:
  Prot_Minimo(const Prot_Minimo&) = default;
};

using R = Prot_Guion::Respuesta;

struct Resultado {
  bool ok;
  DString version;
  TErrorPr error;
};

// Connects with no event sink and no port, and returns the result, the version and the error
// together. ConectaP reports a failed identification through its last argument instead of
// throwing.
Resultado Conecta(TProtocolo& p, bool esperar, const volatile bool* cancela = nullptr) {
  Resultado r;
  DString a, b, c;
  int celda = 0;
  r.ok = p.ConectaP(nullptr, nullptr, r.version, cancela, &celda, 0, a, b, c, esperar, r.error);
  return r;
}

TEST(ConectaP, TheIdentificationLoop) {
  Prot_Minimo m;
  Resultado r = Conecta(m, true);
  // This class does not override Pregunta_Version, so the base's answer is what connects and gives
  // the "!!!!" version.
  EXPECT_TRUE(r.ok);
  EXPECT_STREQ(r.version.Texto(), "!!!!");
  EXPECT_STREQ(m.Codigo().Texto(), "XXX");

  struct Caso {
    const char* nombre;
    std::vector<R> guion;
    bool esperar;
    bool ok;
    int llamadas;
    // Checked on failure alone; it shows which attempt supplied the error that was returned.
    const char* detalle;
    const char* version;
  } casos[] = {
      {"five retriable errors in a row end it with the fifth", {}, true, false, 5, "intento 5", ""},
      {"a success resets the count",
       {{R::ERROR_REINTENTABLE}, {R::ERROR_REINTENTABLE}, {R::ERROR_REINTENTABLE}, {R::ERROR_REINTENTABLE},
        {R::VACIA}, {R::ERROR_REINTENTABLE}, {R::ERROR_REINTENTABLE}, {R::ERROR_REINTENTABLE},
        {R::ERROR_REINTENTABLE}, {R::VERSION}},
       true, true, 10, "", "eTrex 2.0"},
      {"a final error ends it at once", {{R::ERROR_REINTENTABLE}, {R::ERROR_FINAL}}, true, false, 2, "final", ""},
      {"without waiting one attempt, even a failed one, connects",
       {{R::ERROR_REINTENTABLE}}, false, true, 1, "", ""},
      {"without waiting an empty answer connects", {{R::VACIA}}, false, true, 1, "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new device for each row, because the position in the script is its call counter. In the
    // second row the sixth call brings the fifth error, and the loop goes on only because the
    // empty answer set the count back to zero. That empty answer is a success for the count but
    // not a connection while waiting is asked for.
    Prot_Guion p;
    p.guion = c.guion;
    r = Conecta(p, c.esperar);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(p.llamadas, c.llamadas);
    EXPECT_STREQ(r.version.Texto(), c.version);
    if (!c.ok) {
      EXPECT_STREQ(r.error.Detalle.Texto(), c.detalle);
    }
  }
}

TEST(ConectaP, ACancelledConnectionAsksOnceAndFails) {
  Prot_Guion p;
  // Two empty answers are ready, so a loop that ignored the flag would ask again and the call
  // count would show it.
  p.guion = {{R::VACIA}, {R::VACIA}};
  // Already raised before the call: the device is still asked once, and the cancellation then
  // comes back as a final error with its own message.
  const volatile bool cancelado = true;
  Resultado r = Conecta(p, true, &cancelado);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(p.llamadas, 1);
  EXPECT_FALSE(r.error.Reintentable);
  EXPECT_STREQ(r.error.Mensaje.Texto(), "Transfer cancelled by the user");
  EXPECT_STREQ(r.error.Detalle.Texto(), "");
}

// ---------------------------------------------------------------- read-back check

class Prot_Lee_Balizas : public Prot_Minimo {
 public:
  // What the device will claim to hold, as names with positions; the test fills it before the
  // check reads back.
  std::vector<std::pair<std::string, TPuntoCoord>> en_gps;
  void Recibe_Balizas(TEventoGPS*, TBalizas& l, TPuertoCom*, TCancela) override {
    for (const auto& [n, c] : en_gps) {
      auto* b = new TBaliza(nullptr);
      b->Nombre_Baliza = n.c_str();
      b->Coord = c;
      l.Inserta_Baliza(b, -1, false);
    }
  }
};

// The latitude step north of `base` that lies `metros` away, within 1e-7 m below it.
TPuntoCoord A_Distancia(const TPuntoCoord& base, double metros) {
  // Halves the interval between lo, which stays within the distance, and hi, which lies beyond it.
  // The upper end of 0.001 degrees is about 111 m of latitude, so metros has to be smaller than
  // that. 200 halvings go past what a double can resolve.
  double lo = 0, hi = 0.001;
  for (int i = 0; i < 200; ++i) {
    const double m = (lo + hi) / 2;
    if (base.Distancia(TPuntoCoord(base.Longitud, base.Latitud + m), 1) <= metros)
      lo = m;
    else
      hi = m;
  }
  // Returns the lower end, so a point asked for at 10.0 m does not land beyond the limit through
  // rounding.
  return TPuntoCoord(base.Longitud, base.Latitud + lo);
}

TEST(Comprueba_Balizas_Enviadas, NamesAndTheTenMetreLimit) {
  const TPuntoCoord base(2.1734, 41.3851);
  TBalizas enviadas(nullptr);
  // Both are sent with the same position, so only the name can tell them apart.
  for (const char* n : {"CASA", "cima"}) {
    auto* b = new TBaliza(nullptr);
    b->Nombre_Baliza = n;
    b->Coord = base;
    enviadas.Inserta_Baliza(b, -1, false);
  }
  struct Caso {
    const char* nombre;
    const char* nombre_leido;
    double metros;
    const char* error;  // null: passes
  } casos[] = {
      {"read back 10.0 m away passes", "cima", 10.0, nullptr},
      {"10.06 m away fails with one decimal", "cima", 10.06,
       "A waypoint read back from the GPS is not where it was sent\r\n(cima:err=10.1m)"},
      {"names compare with case", "CIMA", 0.0, "Waypoint cima was not found in the GPS after sending it"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Prot_Lee_Balizas p;
    // CASA comes back unchanged, which leaves the second waypoint to decide the outcome. The
    // distance of 10.06 m exceeds the limit and is printed rounded as 10.1.
    p.en_gps = {{"CASA", base}, {c.nombre_leido, A_Distancia(base, c.metros)}};
    try {
      p.Comprueba_Balizas_Enviadas(nullptr, enviadas, nullptr, nullptr);
      // Reached only when the check did not throw, so the row must be one that passes.
      EXPECT_EQ(c.error, nullptr);
    } catch (const TErrorPr& e) {
      ASSERT_NE(c.error, nullptr) << e.Mensaje.Texto();
      EXPECT_STREQ(e.Mensaje.Texto(), c.error);
      EXPECT_FALSE(e.Reintentable);
      EXPECT_STREQ(e.Detalle.Texto(), "");
    }
  }
}

// ---------------------------------------------------------------- copies per connection

TEST(Protocolo, ConnectionCopiesWriteTheirMessagesThroughToTheirEntry) {
  // Four connections write at the same time through their own copies, and the texts end up in this
  // shared entry.
  Prot_Guion entrada;
  std::vector<std::thread> hilos;
  for (int t = 0; t < 4; ++t)
    hilos.emplace_back([&entrada, t] {
      // Each thread owns its copy, but entrada has to outlive them all, which the joins below
      // ensure.
      std::unique_ptr<TProtocolo> copia(entrada.Clona());
      for (int i = 0; i < 2000; ++i) {
        const std::string s = "hilo " + std::to_string(t) + " mensaje " + std::to_string(i);
        copia->Pon_Texto_Ultimos(s.c_str());
        copia->Pon_Texto_No_Tratados(s.c_str());
        const DString leido = copia->Texto_Ultimos();
        // Another thread may have written since, so the full text cannot be predicted. The common
        // beginning is enough to notice a text read while half replaced.
        EXPECT_EQ(leido.Vista().substr(0, 5), "hilo ");
      }
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(entrada.Texto_Ultimos().Vista().substr(0, 5), "hilo ");
  std::unique_ptr<TProtocolo> copia(entrada.Clona());
  // A copy made from a copy must lead to the original entry and not to the one in between, or
  // messages would stop halfway.
  std::unique_ptr<TProtocolo> copia_de_copia(copia->Clona());
  copia_de_copia->Pon_Texto_No_Tratados("$PGRMZ,93,f,3");
  EXPECT_STREQ(entrada.Texto_No_Tratados().Texto(), "$PGRMZ,93,f,3");
  EXPECT_EQ(&copia_de_copia->Entrada(), &entrada);
  EXPECT_STREQ(copia_de_copia->Nombre().Texto(), "Guion");
}

TEST(Protocolo, DefaultsAndTheExternalSource) {
  Prot_Minimo m;
  TVectorTracksDisp lista;
  // Put in beforehand so that a count of zero proves the default empties the list and does not
  // merely leave it alone.
  lista.Inserta(new TTracksDisp);
  m.Lista_Tracks_Disp(nullptr, lista);
  EXPECT_EQ(lista.Num_Elems(), 0);
  EXPECT_FALSE(lista.Descarga_Todos);
  VectorP<TVolGPS> tracks(1, 1, true);
  // The base refuses tracks by throwing a plain DString, so a handler for TErrorPr alone would not
  // catch it.
  EXPECT_THROW(m.Recibe_Tracks(nullptr, tracks, nullptr, nullptr, false, -1), DString);
  EXPECT_TRUE(m.Tiempo_Real_Continuo());
  EXPECT_TRUE(m.Pide_Numero_Ruta());
  EXPECT_FALSE(m.Puede_Dar_Hora());

  TProtocolo_Externo e;
  EXPECT_STREQ(e.Nombre().Texto(), "Extern Source");
  EXPECT_EQ(e.Baudios_Defecto(nullptr, 0), -1);
  EXPECT_TRUE(e.Recibe_Balizas_Con_Vuelo());
  Resultado r = Conecta(e, true);
  // The external source connects without a port, yet asking it for waypoints raises a final error,
  // and asking for live data returns false without throwing.
  EXPECT_TRUE(r.ok);
  TBalizas b(nullptr);
  try {
    e.Recibe_Balizas(nullptr, b, nullptr, nullptr);
    FAIL();
  } catch (const TErrorPr& x) {
    EXPECT_STREQ(x.Mensaje.Texto(), "NOP");
    EXPECT_FALSE(x.Reintentable);
  }
  TVecDatosGPSActual v;
  TErrorPr x;
  EXPECT_FALSE(e.Pregunta_Datos_Actual(v, nullptr, nullptr, false, x, nullptr));
}

// ---------------------------------------------------------------- errors and the log

TEST(ErrorPr, ConstructionAndTheCommLogLine) {
  TErrorPr a(true, "m", "x", "abc");
  // The fourth argument is joined to the detail with a blank; when it is null no blank is left at
  // the end.
  EXPECT_STREQ(a.Detalle.Texto(), "x abc");
  TErrorPr b(false, "m", "x", nullptr);
  EXPECT_STREQ(b.Detalle.Texto(), "x");
  TErrorPrNoResponde n;
  EXPECT_TRUE(n.Reintentable);
  EXPECT_TRUE(n.No_Responde);
  EXPECT_STREQ(n.Mensaje.Texto(), "The GPS does not answer");
  EXPECT_STREQ(n.Detalle.Texto(), "No answer");
  try {
    // Passing the error on must keep the No_Responde mark, so a caller can still tell silence from
    // other failures.
    Relanza_ErrorPr(n);
  } catch (const TErrorPr& c) {
    EXPECT_TRUE(c.No_Responde);
  }

  test::Temp_Dir dir;
  const std::string antes = plat::Program_Folder();
  // The log is written in the program folder, so that is moved to a temporary one and put back
  // before the text is read.
  plat::Set_Program_Folder(dir.Path());
  {
    // Building an error is enough to log it, with no throw needed. The log object lives in this
    // block so that it is gone before the file is opened for reading.
    TRegistraGPS log;
    TErrorPr(true, "Timeout", "paso 1");
    TErrorPr(true, "Timeout", "paso 1");  // the same line again: dropped
    for (int i = 2; i <= 25; ++i) TErrorPr(true, "Timeout", ("paso " + std::to_string(i)).c_str());
  }
  plat::Set_Program_Folder(antes);
  const std::string texto = test::Read_File(dir.File("senderix.log"));
  int lineas = 0;
  for (size_t i = texto.find("COMM Error: "); i != std::string::npos; i = texto.find("COMM Error: ", i + 1)) ++lineas;
  // The repeat uses up one of the 19 calls: two for step 1 and seventeen for steps 2 to 18. Steps
  // 19 to 25 leave no line.
  EXPECT_EQ(lineas, 18);  // 19 calls written, one of them a repeat
  EXPECT_NE(texto.find("COMM Error: Timeout paso 18"), std::string::npos);
  EXPECT_EQ(texto.find("COMM Error: Timeout paso 19"), std::string::npos);
}

// ---------------------------------------------------------------- live records

TEST(DatosGPSActual, NewRecordsCopiesAndTrackPoints) {
  TDatosGPSActual d;
  EXPECT_EQ(d.Estado_Enlace, 2);
  EXPECT_FALSE(d.Fix);
  EXPECT_TRUE(d.Hora_Recibida);
  EXPECT_EQ(d.Satelites, -1);
  // -1 means that no speed or course is known, since 0 is a real value for both.
  EXPECT_EQ(d.Velocidad, -1.0);
  EXPECT_EQ(d.Rumbo, -1.0);
  EXPECT_EQ(d.Rumbo_Proa, -1.0);
  EXPECT_FALSE(d.Hay_Vario || d.Hay_Alt_Baro || d.Hay_Profundidad || d.Hay_Rumbo_Proa);

  d.Textos[TEXTO_MOVIL] = "en ruta";
  TDatosGPSActual copia = d;
  d.Textos[TEXTO_MOVIL] = "otro";
  // The copy has texts of its own: changing the original afterwards must not reach it.
  EXPECT_STREQ(copia.Textos[TEXTO_MOVIL].Texto(), "en ruta");

  TPuntVol p;
  p.Rumbo = 1.5f;
  d.Coord = TPuntoCoord(2.0, 41.0, 812.f);
  d.Satelites = -1;
  d.A_Punto_Track(p);
  EXPECT_FLOAT_EQ(p.Rumbo, 1.5f);  // no course: the point keeps its own
  // -1000 is what the point gets when the record has no barometric altitude; the GPS altitude
  // comes from the coordinate.
  EXPECT_FLOAT_EQ(p.Alt_Baro, -1000.f);
  EXPECT_FLOAT_EQ(p.Alt_GPS, 812.f);
  EXPECT_EQ(p.Satelites, -1);
  // Due north: a course of 0 must be copied and not taken for a missing one.
  d.Rumbo = 0.0;
  d.Hay_Alt_Baro = true;
  d.Alt_Baro = 790;
  d.A_Punto_Track(p);
  EXPECT_FLOAT_EQ(p.Rumbo, 0.f);
  EXPECT_FLOAT_EQ(p.Alt_Baro, 790.f);
}

TEST(VecDatosGPSActual, NewestOfEachMobile) {
  // Times in the same minute that differ in their seconds, which are enough to order the records.
  auto hora = [](int s) {
    TTempsUTC t;
    t.Copia(TTemps::TTemps_Fecha(2024, 5, 1, 10, 0, float(s)));
    return t;
  };
  struct Registro {
    const char* movil;
    int segundos;
    bool vivo;
  };
  struct Caso {
    const char* nombre;
    std::vector<Registro> registros;
    std::vector<bool> marcados;
  } casos[] = {
      {"t1 < t2 marks only t2", {{"A", 1, true}, {"A", 2, true}}, {false, true}},
      {"t2 first in the list", {{"A", 2, true}, {"A", 1, true}}, {true, false}},
      {"equal times mark the later one", {{"A", 5, true}, {"A", 5, true}}, {false, true}},
      {"each mobile its own", {{"A", 1, true}, {"B", 9, true}, {"A", 3, true}, {"B", 2, true}},
       {false, true, true, false}},
      {"records not live are never marked", {{"A", 1, true}, {"A", 7, false}}, {true, false}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    TVecDatosGPSActual v;
    // A new vector already holds one record, as checked further down. It is taken out so that the
    // indexes match the rows of the table.
    v.Borra_Elem(0);
    for (const auto& r : c.registros) {
      auto* d = new TDatosGPSActual;
      d->Id_Movil = r.movil;
      d->Hora = hora(r.segundos);
      d->Vivo = r.vivo;
      // Marked beforehand, so a false afterwards shows that Marca_Ultimos also clears old marks.
      d->Ultimo_Movil = true;
      v.Inserta(d);
    }
    TVecDatosGPSActual::Marca_Ultimos(v);
    // In the row with two mobiles, A has 1 and 3 and B has 9 and 2, so the records at indexes 1
    // and 2 are marked.
    for (size_t i = 0; i < c.marcados.size(); ++i) EXPECT_EQ(v.Elem(int(i)).Ultimo_Movil, c.marcados[i]) << i;
  }
  TVecDatosGPSActual v;
  EXPECT_EQ(v.Num_Elems(), 1);
  for (int i = 0; i < 4; ++i) v.Inserta(new TDatosGPSActual);
  // The address is kept to show that the first record itself stays in the vector and is not
  // replaced by a copy.
  TDatosGPSActual* primero = &v.Elem(0);
  v.Deja_Primero();
  EXPECT_EQ(v.Num_Elems(), 1);
  EXPECT_EQ(&v.Ultimo(), primero);
}

}  // namespace
