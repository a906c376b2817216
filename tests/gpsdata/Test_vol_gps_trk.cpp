// IGC fix records of a point, and the TRK, PLT and CMP track files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "Campos.h"
#include "Datums.h"
#include "Fichero_qor.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

TTempsUTC Fecha(int a, int m, int d, int h, int mi, float s) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(a, m, d, h, mi, 0);
  t.Segundo = s;
  return t;
}

std::string Primera_Linea(const DString& t) {
  const std::string s(t.Vista());
  return s.substr(0, s.find("\r\n"));
}

// ---------------------------------------------------------------- B, I, L records

TEST(IgcPunto, BRecordFields) {
  TCamposPuntVol campos;
  campos.Anyade_Campo(10, 4);
  TPuntVol p;
  p.Coord = TPuntoCoord(2.25, 41.5, 0);
  p.Hora = Fecha(2021, 5, 10, 12, 34, 56.9f);
  p.Alt_Baro = -50;
  p.Alt_GPS = 812.9f;
  p.Vario = -1.25f;
  p.Pon_Validez('A');
  TTempsUTC fecha;
  DString texto, error;
  ASSERT_TRUE(p.Guarda_IGC(texto, campos, fecha, error));
  EXPECT_EQ(Primera_Linea(texto), "B1234564130000N00215000EA0000000812-012");

  struct Caso {
    float baro, gps, coord, vario;
    const char* cola;  // columns 26 onward
  };
  const Caso casos[] = {
      {-9000, -9000, 120.7f, 0, "0000000120+000"},
      {150, -9000, 120.7f, 2.5f, "0015000000+025"},
      {123456, 99999.9f, 0, 999.9f, "9999999999+999"},  // capped: the record keeps its columns
  };
  for (const Caso& c : casos) {
    p.Alt_Baro = c.baro;
    p.Alt_GPS = c.gps;
    p.Coord.Altitud = c.coord;
    p.Vario = c.vario;
    fecha = TTempsUTC();
    ASSERT_TRUE(p.Guarda_IGC(texto, campos, fecha, error));
    EXPECT_EQ(Primera_Linea(texto).substr(25), c.cola) << c.baro;
  }
}

TEST(IgcPunto, WesternAndSouthernPositionsRoundTrip) {
  TCamposPuntVol campos;
  TPuntVol p;
  p.Coord = TPuntoCoord(-70.6512, -33.4401, 0);
  p.Hora = Fecha(2021, 5, 10, 1, 2, 3);
  p.Alt_Baro = 700;
  p.Alt_GPS = 710;
  TTempsUTC fecha;
  DString texto, error;
  ASSERT_TRUE(p.Guarda_IGC(texto, campos, fecha, error));
  EXPECT_EQ(Primera_Linea(texto).substr(7, 17), "3326406S07039072W");
  TPuntVol q;
  TTempsUTC f2 = Fecha(2021, 5, 10, 0, 0, 0);
  ASSERT_TRUE(q.Lee_IGC(Primera_Linea(texto).c_str(), f2, campos));
  EXPECT_NEAR(q.Coord.Latitud, -33.4401, 1e-5);  // thousandths of a minute
  EXPECT_NEAR(q.Coord.Longitud, -70.6512, 1e-5);
  EXPECT_FLOAT_EQ(q.Alt_Baro, 700);
  EXPECT_FLOAT_EQ(q.Alt_GPS, 710);
  EXPECT_EQ(q.Hora, Fecha(2021, 5, 10, 1, 2, 3));
}

TEST(IgcPunto, BRecordReadLimits) {
  TCamposPuntVol campos;
  const std::string b35 = "B1234564130000N00215000EA0000000812";
  struct Caso {
    std::string linea;
    bool ok;
  };
  const Caso casos[] = {
      {b35, true},
      {b35.substr(0, 34), false},
      {"B1234564130000X00215000EA0000000812", false},
      {"B1234564130000N00215000XA0000000812", false},
      {"B12345641300a0N00215000EA0000000812", false},
      {"B2534564130000N00215000EA0000000812", false},  // hour 25
      {"B1234564170000N00215000EA0000000812", false},  // 70 minutes
  };
  for (const Caso& c : casos) {
    TPuntVol p;
    TTempsUTC f = Fecha(2021, 5, 10, 0, 0, 0);
    EXPECT_EQ(p.Lee_IGC(c.linea.c_str(), f, campos), c.ok) << c.linea;
  }
}

TEST(IgcPunto, DateRollsOverMidnightBothWays) {
  TCamposPuntVol campos;
  TTempsUTC f = Fecha(2021, 5, 10, 0, 0, 0);
  TPuntVol a, b;
  ASSERT_TRUE(a.Lee_IGC("B2359584130000N00215000EA0000000812", f, campos));
  ASSERT_TRUE(b.Lee_IGC("B0000024130000N00215000EA0000000812", f, campos));
  EXPECT_EQ(a.Hora, Fecha(2021, 5, 10, 23, 59, 58));
  EXPECT_EQ(b.Hora, Fecha(2021, 5, 11, 0, 0, 2));

  // Writing: a new day gets an HFDTE record only where the time going back
  // more than 23 hours does not tell it.
  struct Caso {
    TTempsUTC antes, hora;
    const char* inicio;
  };
  const Caso casos[] = {
      {Fecha(2021, 5, 10, 23, 59, 58), Fecha(2021, 5, 11, 0, 0, 2), "B000002"},
      {Fecha(2021, 5, 10, 23, 0, 1), Fecha(2021, 5, 11, 0, 0, 0), "B000000"},
      {Fecha(2021, 5, 10, 23, 0, 0), Fecha(2021, 5, 11, 0, 0, 0), "HFDTE110521\r\nB000000"},
      {Fecha(2021, 5, 10, 10, 0, 0), Fecha(2021, 5, 12, 9, 0, 0), "HFDTE120521\r\nB090000"},
      {Fecha(2021, 5, 10, 10, 0, 0), Fecha(2021, 5, 10, 10, 0, 5), "B100005"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.inicio);
    TPuntVol p;
    p.Coord = TPuntoCoord(2.25, 41.5, 0);
    p.Hora = c.hora;
    TTempsUTC w = c.antes;
    DString t, error;
    ASSERT_TRUE(p.Guarda_IGC(t, campos, w, error));
    EXPECT_EQ(t.Vista().substr(0, std::string_view(c.inicio).size()), c.inicio);
    EXPECT_EQ(w, c.hora);
  }
}

TEST(IgcPunto, IRecordWriteAndRead) {
  TCamposPuntVol campos;
  campos.Anyade_Campo(10, 4);
  campos.Anyade_Campo(13, 2);
  DString i;
  campos.Escribe_Registro_I(i);
  EXPECT_STREQ(i.Texto(), "I023639VAR4041SIU");

  TCamposPuntVol leidos;
  leidos.Lee_Registro_I("I033638TAS3942HDM4344SIV");
  ASSERT_EQ(leidos.Num_Elems(), 3);
  EXPECT_EQ(leidos.Elem(0).Id, 4);
  EXPECT_EQ(leidos.Elem(1).Id, 16);
  EXPECT_EQ(leidos.Elem(1).Primera, 39);
  EXPECT_EQ(leidos.Elem(1).Ultima, 42);
  EXPECT_EQ(leidos.Elem(2).Id, 13);

  // Damaged records: a count beyond the text, columns out of order or
  // inside the fixed part, keep only the entries before the damage.
  struct Caso {
    const char* registro;
    int n;
  };
  const Caso casos[] = {{"I093638TAS", 1}, {"I023638TAS3739VAR", 1}, {"I013035TAS", 0},
                        {"I023638TAS40", 1}, {"I", 0}, {"Ixx3638TAS", 0}};
  for (const Caso& c : casos) {
    leidos.Lee_Registro_I(c.registro);
    EXPECT_EQ(leidos.Num_Elems(), c.n) << c.registro;
  }
}

TEST(IgcPunto, RegisteredFieldsAreNumberedAmongDeclaredFields) {
  const int rpm_propio = Registra_Campo("TrkPnt:prueba_cadencia", "Cadence", MAGNITUD_NINGUNA);
  const int otro = Registra_Campo("TrkPnt:prueba_potencia", "Power", MAGNITUD_NINGUNA);
  TCamposPuntVol campos;
  campos.Anyade_Campo(10, 4);
  campos.Anyade_Campo(rpm_propio, 3);
  campos.Anyade_Campo(otro, 3);
  DString i;
  campos.Escribe_Registro_I(i);
  const std::string s(i.Vista());
  EXPECT_EQ(s.substr(s.rfind('\n') + 1), "I033639VAR4042>004345>01");
  EXPECT_EQ(s.find("LXSX FIELD:TrkPnt:prueba_cadencia,"), 0u);

  Vector<int> catalogo;
  catalogo.Nuevo_Elem() = rpm_propio;
  catalogo.Nuevo_Elem() = otro;
  struct Caso {
    const char* registro;
  };
  // The form written now, and the older one that counted every field.
  for (const char* r : {"I033639VAR4042>004345>01", "I033639VAR4042>014345>02"}) {
    TCamposPuntVol leidos;
    leidos.Lee_Registro_I(r, &catalogo);
    ASSERT_EQ(leidos.Num_Elems(), 3) << r;
    EXPECT_EQ(leidos.Elem(1).Id, rpm_propio) << r;
    EXPECT_EQ(leidos.Elem(2).Id, otro) << r;
  }
  TCamposPuntVol leidos;
  leidos.Lee_Registro_I("I013638>07", &catalogo);
  ASSERT_EQ(leidos.Num_Elems(), 1);
  EXPECT_EQ(leidos.Elem(0).Id, -1);
}

TEST(IgcPunto, ExtensionValuesRoundTripAndShortRecordsStopEarly) {
  TCamposPuntVol campos;
  campos.Anyade_Campo(10, 4);
  campos.Anyade_Campo(13, 2);
  campos.Anyade_Campo(56, 3);
  TPuntVol p;
  p.Coord = TPuntoCoord(2.25, 41.5, 0);
  p.Hora = Fecha(2021, 5, 10, 10, 0, 0);
  p.Vario = 3.47f;
  p.Satelites = 9;
  p.Pon_Pulso(142);
  TTempsUTC f;
  DString t, error;
  ASSERT_TRUE(p.Guarda_IGC(t, campos, f, error));
  const std::string b = Primera_Linea(t);
  EXPECT_EQ(b.substr(35), "+03409142");

  TPuntVol q;
  f = p.Hora;
  ASSERT_TRUE(q.Lee_IGC(b.c_str(), f, campos));
  EXPECT_NEAR(q.Vario, 3.4, 1e-6);
  EXPECT_EQ(q.Satelites, 9);
  EXPECT_EQ(q.Pulso(), 142);

  // A record that ends inside the last field gives only what it holds; one
  // that ends before a field leaves that field alone.
  TPuntVol r;
  f = p.Hora;
  ASSERT_TRUE(r.Lee_IGC((b.substr(0, 41) + "1").c_str(), f, campos));
  EXPECT_EQ(r.Satelites, 9);
  EXPECT_EQ(r.Pulso(), 1);
  TPuntVol s;
  f = p.Hora;
  ASSERT_TRUE(s.Lee_IGC(b.substr(0, 39).c_str(), f, campos));
  EXPECT_EQ(s.Satelites, -1);
  EXPECT_EQ(s.Pulso(), 0);
}

TEST(IgcPunto, SectionAndAttachmentRecords) {
  TCamposPuntVol campos;
  TPuntVol p;
  p.Coord = TPuntoCoord(2.25, 41.5, 0);
  p.Continua = 0;
  p.Datos_Tramo = new TDatosTramoTrack;
  p.Datos_Tramo->Nombre = "Climb\r\nto the pass";
  TTempsUTC f;
  DString t, error;
  ASSERT_TRUE(p.Guarda_IGC(t, campos, f, error));
  const std::string s(t.Vista());
  EXPECT_NE(s.find("\r\nLXSX     TRCClimb\r\nLXSX     TRCto the pass\r\n"), std::string::npos);
  // Only a name: the break still gets its record.
  EXPECT_NE(s.find("LXSX     TRX0\r\n"), std::string::npos);

  p.Datos_Tramo->Color = 255;
  p.Datos_Tramo->Ancho = 3;
  p.Continua = 1;
  ASSERT_TRUE(p.Guarda_IGC(t, campos, f, error));
  EXPECT_NE(std::string(t.Vista()).find("LXSX     TRX1,255,3,-1,-1.0\r\n"), std::string::npos);

  TPuntVol q;
  q.Continua = 0;
  ASSERT_TRUE(q.Lee_Linea_Datos("1,255,3,-1,12.5"));
  EXPECT_EQ(q.Continua, 1);
  ASSERT_NE(q.Datos_Tramo, nullptr);
  EXPECT_EQ(q.Datos_Tramo->Color, 255u);
  EXPECT_EQ(q.Datos_Tramo->Ancho, 3);
  EXPECT_EQ(q.Datos_Tramo->Estilo, -1);
  EXPECT_FLOAT_EQ(q.Datos_Tramo->Ancho_Metros, 12.5f);
  TPuntVol r;
  ASSERT_TRUE(r.Lee_Linea_Datos("0"));
  EXPECT_EQ(r.Continua, 0);
  EXPECT_EQ(r.Datos_Tramo, nullptr);
}

// ---------------------------------------------------------------- TRK

// A track with something in every member the TRK file carries.
void Llena_Track(TVolGPS& v) {
  v.Id_Registrador = "XSX";
  v.Id_Registrador_2 = "0042";
  v.Nombre_Piloto = "Ana; the pilot";
  v.Texto_J = "j text";
  v.Fichero_Icono.Asigna("icono.bmp");
  v.Fichero_Icono_3D.Asigna("ala.3ds");
  v.Despegue = "Organya";
  v.Aterrizaje = "Coll de Nargo";
  v.Color = TColorIG(0x00336699);
  v.Grosor = 4;
  v.Grosor_Metros = 12.5;
  v.Tiene_Desfase_Horario = true;
  v.Desfase_Horario = TDifTemps(-7200);
  v.Descenso_Max_Guardado = -4.7f;
  v.Ascenso_Max_Guardado = 5.9f;
  v.Numero_Vuelo_Aparato = 17;
  v.Alt_Max_Guardada = 2400;
  v.Valor_Guardado_V4 = 3;
  v.Alt_Min_Guardada = 600;
  v.Distancia_Guardada = 81234.7;
  v.Energia_Guardada = 12.5f;
  v.Distancias_Fijas = true;
  v.Comentarios = "first\r\nsecond; with semicolon\r\nthird";
  v.Segundo_Tripulante = "Bea";
  v.Polar = "polar.plr";
  v.Titulo = "Short";
  v.Solo_Resumen = false;
  v.Id_Competicion = "C1";
  v.Clase_Competicion = "Open";
  v.Id_Ala = "EC-123";
  v.Tipo_Ala = "Glider X";
  v.Id_Usuario = "u77";
  v.Campos_Punto.Anyade_Campo(10, 4);
  for (int i = 0; i < 3; ++i) {
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Coord = TPuntoCoord(2.25 + i * 0.001, 41.5 - i * 0.001, 0);
    p.Pon_Altitudes(1000 + i * 10.5f);
    p.Hora = Fecha(2005, 5, 10, 12, 0, float(i * 2));
    p.Velocidad = 10.5f;
    p.Vel_Aire = 11.5f;
    p.Vel_Viento = 2.5f;
    p.Dir_Viento = 270;
    p.Vario = 1.5f;
    p.Pon_Temperatura(290.5f);
    p.Satelites = 8;
    p.Alt_Suelo = 500.5f;
    p.Rumbo = 45.5f;
    p.Pon_Pulso(short(i == 1 ? 120 : 0));
    p.Pon_RPM(i == 1 ? 88.5f : -1.f);
  }
  TPuntVol& b = v.Punto(1);
  b.Continua = 0;
  b.Datos_Tramo = new TDatosTramoTrack;
  b.Datos_Tramo->Color = 255;
  b.Datos_Tramo->Nombre = "Leg; one";
  b.Datos_Tramo->Ancho = 3;
  b.Datos_Tramo->Estilo = 1;
  b.Datos_Tramo->Ancho_Metros = 7.5f;
  b.Anyade_Adjunto("a foto.jpg", &b, false);
}

TEST(Trk, RoundTripOfEveryMember) {
  test::Temp_Dir dir;
  const std::string nombre = dir.File("vuelo.trk");
  TVolGPS v(nullptr);
  Llena_Track(v);
  DString error;
  ASSERT_TRUE(v.Gravate_Como(nombre.c_str(), error, nullptr)) << error.Texto();
  EXPECT_FALSE(v.Esta_Modificado());
  const std::string texto = test::Read_File(dir.File("vuelo.trk"));
  EXPECT_NE(texto.find("T  A 41.5000000000\xC2\xBAN 2.2500000000\xC2\xBA" "E 10-MAY-05 12:00:00 s 1000.0 10.5 11.5 2.5 270 1.5 290.5 8 500.5 45.5\r\n"),
            std::string::npos);
  EXPECT_NE(texto.find(" N 1010.5 10.5 11.5 2.5 270 1.5 290.5 8 500.5 45.5 120 88.5\r\nt 255|Leg; one|3|1|7.5\r\na foto.jpg"),
            std::string::npos);
  EXPECT_NE(texto.find("V  -4.7 5.9 17 2400 3 600 81234.7 12.5 1\r\n"), std::string::npos);
  EXPECT_NE(texto.find("E 0|1|"), std::string::npos);
  EXPECT_NE(texto.find("|0|3\r\ni I013639VAR\r\n"), std::string::npos);
  EXPECT_NE(texto.find("\r\nz  2.250000,41.498000,2.252000,41.500000\r\n"), std::string::npos);

  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(dir.File("vuelo.trk").c_str(), error, nullptr)) << error.Texto();
  for (auto m : {&TVolGPS::Id_Registrador, &TVolGPS::Id_Registrador_2, &TVolGPS::Nombre_Piloto, &TVolGPS::Texto_J,
                 &TVolGPS::Despegue, &TVolGPS::Aterrizaje, &TVolGPS::Comentarios, &TVolGPS::Segundo_Tripulante,
                 &TVolGPS::Polar, &TVolGPS::Titulo, &TVolGPS::Id_Competicion, &TVolGPS::Clase_Competicion,
                 &TVolGPS::Id_Ala, &TVolGPS::Tipo_Ala, &TVolGPS::Id_Usuario})
    EXPECT_STREQ((w.*m).Texto(), (v.*m).Texto());
  EXPECT_STREQ(w.Fichero_Icono.Texto(), "icono.bmp");
  EXPECT_STREQ(w.Fichero_Icono_3D.Texto(), "ala.3ds");
  EXPECT_EQ(w.Color.valor, v.Color.valor);
  EXPECT_EQ(w.Grosor, 4);
  EXPECT_DOUBLE_EQ(w.Grosor_Metros, 12.5);
  EXPECT_TRUE(w.Tiene_Desfase_Horario);
  EXPECT_DOUBLE_EQ(w.Desfase_Horario.Segundos(), -7200);
  // The rates and the distance come back without their fractions.
  EXPECT_FLOAT_EQ(w.Descenso_Max_Guardado, -4);
  EXPECT_FLOAT_EQ(w.Ascenso_Max_Guardado, 5);
  EXPECT_EQ(w.Numero_Vuelo_Aparato, 17);
  EXPECT_EQ(w.Alt_Max_Guardada, 2400);
  EXPECT_EQ(w.Valor_Guardado_V4, 3);
  EXPECT_EQ(w.Alt_Min_Guardada, 600);
  EXPECT_DOUBLE_EQ(w.Distancia_Guardada, 81234);
  EXPECT_FLOAT_EQ(w.Energia_Guardada, 12.5f);
  EXPECT_TRUE(w.Distancias_Fijas);
  ASSERT_EQ(w.Campos_Punto.Num_Elems(), 1);
  EXPECT_EQ(w.Campos_Punto.Elem(0).Id, 10);

  ASSERT_EQ(w.Num_Puntos(), 3);
  for (int i = 0; i < 3; ++i) {
    const TPuntVol& a = v.Punto(i);
    const TPuntVol& b = w.Punto(i);
    EXPECT_NEAR(b.Coord.Longitud, a.Coord.Longitud, 1e-9);
    EXPECT_NEAR(b.Coord.Latitud, a.Coord.Latitud, 1e-9);
    EXPECT_FLOAT_EQ(b.Alt_GPS, a.Alt_GPS);
    EXPECT_FLOAT_EQ(b.Alt_Baro, a.Alt_Baro);
    EXPECT_EQ(b.Hora, a.Hora);
    EXPECT_EQ(b.Continua, a.Continua);
    EXPECT_FLOAT_EQ(b.Velocidad, a.Velocidad);
    EXPECT_FLOAT_EQ(b.Vel_Aire, a.Vel_Aire);
    EXPECT_FLOAT_EQ(b.Vel_Viento, a.Vel_Viento);
    EXPECT_EQ(b.Dir_Viento, a.Dir_Viento);
    EXPECT_FLOAT_EQ(b.Vario, a.Vario);
    EXPECT_FLOAT_EQ(b.Temperatura(), a.Temperatura());
    EXPECT_EQ(b.Satelites, a.Satelites);
    EXPECT_FLOAT_EQ(b.Alt_Suelo, a.Alt_Suelo);
    EXPECT_FLOAT_EQ(b.Rumbo, a.Rumbo);
    EXPECT_EQ(b.Pulso(), a.Pulso());
    EXPECT_FLOAT_EQ(b.RPM(), a.RPM());
  }
  const TPuntVol& b = w.Punto(1);
  ASSERT_NE(b.Datos_Tramo, nullptr);
  EXPECT_EQ(b.Datos_Tramo->Color, 255u);
  EXPECT_STREQ(b.Datos_Tramo->Nombre.Texto(), "Leg; one");
  EXPECT_EQ(b.Datos_Tramo->Ancho, 3);
  EXPECT_EQ(b.Datos_Tramo->Estilo, 1);
  EXPECT_FLOAT_EQ(b.Datos_Tramo->Ancho_Metros, 7.5f);
  ASSERT_NE(b.Adjuntos, nullptr);
  EXPECT_EQ(b.Adjuntos->Num_Elems(), 1);
}

// The E line's saved time is a date other readers parse: one never set, or one
// that is no calendar time, is day zero of the day numbers (30 December 1899).
TEST(Trk, SavedTimeOfTheELine) {
  struct Caso {
    const char* nombre;
    TTempsUTC hora;
    const char* linea;
  };
  TTempsUTC mes_13 = Fecha(2005, 5, 10, 12, 30, 15);
  mes_13.Mes = 13;
  const Caso casos[] = {
      {"never set", TTempsUTC(), "\r\nE 0|1|30-DEC-99 00:00:00|00:32:05|0|1\r\n"},
      {"month 13", mes_13, "\r\nE 0|1|30-DEC-99 00:00:00|00:32:05|0|1\r\n"},
      {"a real time", Fecha(2005, 5, 10, 12, 30, 15.7f), "\r\nE 0|1|10-MAY-05 12:30:15|00:32:05|0|1\r\n"},
      {"last day of 2049", Fecha(2049, 12, 31, 23, 59, 59), "\r\nE 0|1|31-DEC-49 23:59:59|00:32:05|0|1\r\n"},
  };
  test::Temp_Dir dir;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string nombre = dir.File("e.trk");
    TVolGPS v(nullptr);
    v.Hora_Guardada = c.hora;
    v.Duracion_Guardada = TDifTemps(1925);
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Coord = TPuntoCoord(2.25, 41.5, 0);
    p.Pon_Altitudes(100);
    p.Hora = Fecha(2005, 5, 10, 12, 0, 0);
    DString error;
    ASSERT_TRUE(v.Gravate_Como(nombre.c_str(), error, nullptr)) << error.Texto();
    const std::string texto = test::Read_File(nombre);
    EXPECT_EQ(texto.find("???"), std::string::npos);
    const size_t e = texto.find("\r\nE ");
    ASSERT_NE(e, std::string::npos);
    EXPECT_EQ(texto.substr(e, texto.find("\r\n", e + 2) + 2 - e), c.linea);
    // The file reads back with its flags and its point.
    TVolGPS w(nullptr);
    ASSERT_TRUE(w.Abre(nombre.c_str(), error, nullptr)) << error.Texto();
    EXPECT_FALSE(w.Sin_Horas);
    EXPECT_TRUE(w.Marca_Hora);
    ASSERT_EQ(w.Num_Puntos(), 1);
    EXPECT_EQ(w.Punto(0).Hora, Fecha(2005, 5, 10, 12, 0, 0));
  }
}

// A point without a date is written with month "NUL" (day and year 0), which
// the date reader takes back as no date; a time of day without a date keeps
// its time; a value that is no calendar time at all is written as none.
TEST(Trk, PointsWithoutATimeRoundTrip) {
  struct Caso {
    const char* nombre;
    TTempsUTC hora;
    const char* fecha_hora;  // words 4 and 5 of the T line
    TTempsUTC leida;
  };
  TTempsUTC solo_hora;
  solo_hora.Hora = 12;
  solo_hora.Minuto = 30;
  solo_hora.Segundo = 15;
  TTempsUTC mes_13 = Fecha(2005, 5, 10, 12, 30, 15);
  mes_13.Mes = 13;
  const Caso casos[] = {
      {"no time", TTempsUTC(), "00-NUL-00 00:00:00", TTempsUTC()},
      {"a time of day only", solo_hora, "00-NUL-00 12:30:15", solo_hora},
      {"month 13", mes_13, "00-NUL-00 00:00:00", TTempsUTC()},
      {"year 1850", Fecha(1850, 5, 10, 12, 0, 0), "00-NUL-00 00:00:00", TTempsUTC()},
      {"a real time", Fecha(2005, 5, 10, 12, 30, 15), "10-MAY-05 12:30:15", Fecha(2005, 5, 10, 12, 30, 15)},
      {"day zero of the day numbers", Fecha(1999, 12, 30, 0, 0, 0), "30-DEC-99 00:00:00",
       Fecha(1999, 12, 30, 0, 0, 0)},
  };
  test::Temp_Dir dir;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TVolGPS v(nullptr);
    v.Color = TColorIG(0x00336699);
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Coord = TPuntoCoord(2.25, 41.5, 0);
    p.Pon_Altitudes(100);
    p.Hora = c.hora;
    const std::string nombre = dir.File("n.trk");
    DString error;
    ASSERT_TRUE(v.Gravate_Como(nombre.c_str(), error, nullptr)) << error.Texto();
    const std::string texto = test::Read_File(nombre);
    const size_t t = texto.find("\r\nT  ");
    ASSERT_NE(t, std::string::npos);
    EXPECT_EQ(texto.substr(t + 2, texto.find("\r\n", t + 2) - t - 2),
              std::string("T  A 41.5000000000\u00BAN 2.2500000000\u00BA") + "E " + c.fecha_hora +
                  " s 100.0 0.0 0.0 0.0 0 -1000.0 -1.0 -1 -1.0 -1.0");
    TVolGPS w(nullptr);
    ASSERT_TRUE(w.Abre(nombre.c_str(), error, nullptr)) << error.Texto();
    ASSERT_EQ(w.Num_Puntos(), 1);
    EXPECT_EQ(w.Punto(0).Hora, c.leida);
    EXPECT_EQ(w.Punto(0).Hora.Es_Nulo(), c.leida.Es_Nulo());
    // Saved again, the point line is the same byte for byte (the E line's
    // flag may now say that the track has no times).
    const std::string otro = dir.File("m.trk");
    ASSERT_TRUE(w.Gravate_Como(otro.c_str(), error, nullptr)) << error.Texto();
    const std::string texto_2 = test::Read_File(otro);
    EXPECT_EQ(texto_2.substr(texto_2.find("\r\nT  ")), texto.substr(t));
  }
  // Files written before, with "00-???-00", still read as points without a time.
  const std::string viejo = dir.File("viejo.trk");
  test::Write_File(viejo, "U  1\r\nT  A 41.5N 2.25E 00-??" "?-00 00:00:00 s 100.0\r\n"
                          "T  A 41.5N 2.25E 00-nul-00 00:00:07 s 100.0\r\n"
                          "T  A 41.5N 2.25E 05-NUL-00 10:00:00 s 100.0\r\n");
  TVolGPS x(nullptr);
  DString error;
  ASSERT_TRUE(x.Abre(viejo.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(x.Num_Puntos(), 3);
  EXPECT_TRUE(x.Punto(0).Hora.Es_Nulo());
  EXPECT_EQ(x.Punto(1).Hora.Segundo, 7.f);
  EXPECT_EQ(x.Punto(1).Hora.Anyo, 0);
  // A day in month "NUL" is no date: the point keeps no time.
  EXPECT_TRUE(x.Punto(2).Hora.Es_Nulo());
}

TEST(Trk, ReadingOddFiles) {
  test::Temp_Dir dir;
  const std::string f = dir.File("t.trk");
  // No U line: UTM. An unreadable T line is dropped with its own lines.
  test::Write_File(f,
                   "N  Test\r\n"
                   "E 0|1|01-JAN-00 00:00:00|00:00:00|0|2000000000\r\n"
                   "T  31T 500000.0 4500000.0 10-may-2005 12:00:00 s 100\r\n"
                   "T  31T xx yy 10-MAY-05 12:00:02\r\n"
                   "t 255|dropped|1|1|1.0\r\n"
                   "a dropped.jpg\r\n"
                   "T  31T 500010.0 4500000.0 10-MAY-05 12:00:04 N 110\r\n"
                   "T  31T 500020 4500000\r\n"
                   "F\r\n"
                   "T  31T 500030.0 4500000.0 10-MAY-05 12:00:08 s 110\r\n");
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "There are some aberrant points in this track");
  EXPECT_TRUE(v.Fin_Leido);
  ASSERT_EQ(v.Num_Puntos(), 2);
  EXPECT_NEAR(v.Punto(0).Coord.Longitud, 3.0, 1e-6);
  EXPECT_EQ(v.Punto(0).Hora, Fecha(2005, 5, 10, 12, 0, 0));
  EXPECT_EQ(v.Punto(1).Continua, 0);
  EXPECT_EQ(v.Punto(1).Datos_Tramo, nullptr);
  EXPECT_EQ(v.Punto(1).Adjuntos, nullptr);
  EXPECT_FLOAT_EQ(v.Punto(1).Alt_GPS, 110);

  test::Write_File(f, "G  No such datum\r\nT  A 41.5N 2.25E 10-MAY-05 12:00:00\r\n");
  TVolGPS w(nullptr);
  EXPECT_FALSE(w.Abre(f.c_str(), error, nullptr));
  EXPECT_NE(std::string(error.Texto()).find("No such datum"), std::string::npos);

  EXPECT_FALSE(w.Abre(dir.File("missing.trk").c_str(), error, nullptr));
  TVolGPS vacio(nullptr);
  EXPECT_TRUE(vacio.Abre_TRK("", error, nullptr, false));
}

TEST(Trk, BoundsLineOnlyForValidBoundsAndBoundsOnlyRead) {
  test::Temp_Dir dir;
  TVolGPS vacio(nullptr);
  DString error;
  ASSERT_TRUE(vacio.Gravate_Como(dir.File("vacio.trk").c_str(), error, nullptr));
  EXPECT_EQ(test::Read_File(dir.File("vacio.trk")).find("\nz "), std::string::npos);

  TVolGPS v(nullptr);
  Llena_Track(v);
  ASSERT_TRUE(v.Gravate_Como(dir.File("v.ple").c_str(), error, nullptr));
  EXPECT_STREQ(v.Fichero.Texto(), dir.File("v.ple").c_str());
  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre_Ex(dir.File("v.ple").c_str(), error, nullptr, 1));
  EXPECT_EQ(w.Num_Puntos(), 0);
  ASSERT_TRUE(w.Limites.Valido);
  EXPECT_NEAR(w.Limites.Esquina1.X(), 2.25, 1e-6);
  EXPECT_NEAR(w.Limites.Esquina2.Y(), 41.5, 1e-6);
}

// ---------------------------------------------------------------- PLT

TEST(Plt, RoundTripAtTheFormatsPrecision) {
  test::Temp_Dir dir;
  TVolGPS v(nullptr);
  Llena_Track(v);
  v.Comentarios = "";  // an empty description keeps the fields after it in place
  v.Punto(2).Coord.Altitud = -300;
  DString error;
  ASSERT_TRUE(v.Gravate_Como(dir.File("o.plt").c_str(), error, nullptr));
  // The name keeps its letter case: no second file "o.PLT" beside it.
  EXPECT_FALSE(std::filesystem::exists(dir.File("o.PLT")));
  const std::string texto = test::Read_File(dir.File("o.plt"));
  const std::string datum(Lista_Datums.Datum(-1).Nombre.Vista());
  EXPECT_EQ(texto.substr(0, texto.find("\r\n3\r\n") + 5),
            "OziExplorer Track Point File Version 2.1\r\n" + datum +
                "\r\nAltitude is in Feet\r\nReserved 3\r\n0,2,3368601,,1,0,0,16777215,0,0,16777215\r\n3\r\n");
  EXPECT_NE(texto.find("41.499000,  2.251000,1,   3315,38482.500023, 10-MAY-05, 12:00:02\r\n"),
            std::string::npos);
  EXPECT_NE(texto.find(",0,   -777,"), std::string::npos);

  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(dir.File("o.plt").c_str(), error, nullptr)) << error.Texto();
  EXPECT_TRUE(w.Es_Nuevo());
  EXPECT_EQ(w.Color.valor, v.Color.valor);
  EXPECT_EQ(w.Grosor, 2);
  EXPECT_STREQ(w.Comentarios.Texto(), "");
  EXPECT_EQ(w.Ozi_Tipo_Track, 0);
  EXPECT_EQ(w.Ozi_Estilo_Relleno, 0);
  EXPECT_EQ(w.Ozi_Color_Relleno, 16777215u);
  ASSERT_EQ(w.Num_Puntos(), 3);
  for (int i = 0; i < 3; ++i) {
    const TPuntVol& a = v.Punto(i);
    const TPuntVol& b = w.Punto(i);
    EXPECT_NEAR(b.Coord.Longitud, a.Coord.Longitud, 1e-6);
    EXPECT_NEAR(b.Coord.Latitud, a.Coord.Latitud, 1e-6);
    EXPECT_EQ(b.Continua, a.Continua);
    EXPECT_EQ(b.Hora, a.Hora);
  }
  EXPECT_FLOAT_EQ(w.Punto(1).Coord.Altitud, float(3315 * 0.3048));
  // -777 is "no altitude", not -236.8 m.
  EXPECT_LT(w.Punto(2).Altitud(), -999);
}

// A point without a time gets the day number 0, the format's "no time", and
// the date and time columns of that day number; all read back as no time.
TEST(Plt, PointsWithoutATimeRoundTrip) {
  TTempsUTC solo_hora;
  solo_hora.Hora = 12;
  solo_hora.Minuto = 30;
  TTempsUTC mes_13 = Fecha(2005, 5, 10, 12, 30, 15);
  mes_13.Mes = 13;
  const struct {
    const char* nombre;
    TTempsUTC hora;
    const char* cola;  // after the altitude
    TTempsUTC leida;
  } casos[] = {
      {"no time", TTempsUTC(), ",0.000000, 30-DEC-99, 00:00:00", TTempsUTC()},
      {"a time of day only", solo_hora, ",0.000000, 30-DEC-99, 00:00:00", TTempsUTC()},
      {"month 13", mes_13, ",0.000000, 30-DEC-99, 00:00:00", TTempsUTC()},
      {"year 1900", Fecha(1900, 5, 10, 12, 0, 0), ",0.000000, 30-DEC-99, 00:00:00", TTempsUTC()},
      {"a real time", Fecha(2005, 5, 10, 12, 0, 0), ",38482.500000, 10-MAY-05, 12:00:00",
       Fecha(2005, 5, 10, 12, 0, 0)},
  };
  test::Temp_Dir dir;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    TVolGPS v(nullptr);
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Coord = TPuntoCoord(2.25, 41.5, 0);
    p.Pon_Altitudes(100);
    p.Hora = c.hora;
    const std::string nombre = dir.File("n.plt");
    DString error;
    ASSERT_TRUE(v.Gravate_Como(nombre.c_str(), error, nullptr)) << error.Texto();
    const std::string texto = test::Read_File(nombre);
    EXPECT_EQ(texto.substr(texto.find("\r\n1\r\n") + 5),
              std::string("41.500000,  2.250000,0,   328") + c.cola + "\r\n");
    TVolGPS w(nullptr);
    ASSERT_TRUE(w.Abre(nombre.c_str(), error, nullptr)) << error.Texto();
    ASSERT_EQ(w.Num_Puntos(), 1);
    EXPECT_EQ(w.Punto(0).Hora, c.leida);
    const std::string otro = dir.File("m.plt");
    ASSERT_TRUE(w.Gravate_Como(otro.c_str(), error, nullptr)) << error.Texto();
    EXPECT_EQ(test::Read_File(otro), texto);
  }
}

// Saving takes the format's extension only when the name lacks it, in any case.
TEST(Trk, SavedNameKeepsTheCaseOfItsExtension) {
  test::Temp_Dir dir;
  TVolGPS v(nullptr);
  Llena_Track(v);
  DString error;
  const struct {
    const char *dado, *escrito, *no_escrito;
  } casos[] = {{"a.trk", "a.trk", "a.TRK"}, {"b.Trk", "b.Trk", "b.TRK"}, {"c.txt", "c.TRK", "c.txt"}};
  for (const auto& c : casos) {
    v.Fichero.Asigna(dir.File(c.dado).c_str());
    ASSERT_TRUE(v.Guarda_TRK_Fichero(error, nullptr)) << c.dado << ": " << error.Texto();
    EXPECT_TRUE(std::filesystem::exists(dir.File(c.escrito))) << c.dado;
    EXPECT_FALSE(std::filesystem::exists(dir.File(c.no_escrito))) << c.dado;
  }
}

TEST(Plt, VersionsAndErrors) {
  test::Temp_Dir dir;
  const std::string datum(Lista_Datums.Datum(-1).Nombre.Vista());
  const std::string f = dir.File("a.plt");
  const std::string cabecera = datum + "\r\nAltitude is in Feet\r\nReserved 3\r\n0,2,255,desc,0,1,2,8421376\r\n2\r\n";
  test::Write_File(f, "OziExplorer Track Point File Version 1.0\r\n" + cabecera +
                          "41.5,2.25,0,1000,38482.5\r\n41.6,2.26,1,1000,38482.6\r\n\r\n41.7,2.27\r\n");
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, nullptr));
  EXPECT_STREQ(v.Comentarios.Texto(), "desc");
  EXPECT_EQ(v.Ozi_Tipo_Track, 1);
  EXPECT_EQ(v.Ozi_Estilo_Relleno, 2);
  EXPECT_EQ(v.Ozi_Color_Relleno, 8421376u);
  ASSERT_EQ(v.Num_Puntos(), 2);  // the empty line ends the points
  EXPECT_LT(v.Punto(0).Altitud(), -999);

  test::Write_File(f, "anything\r\n" + cabecera + "41.5,2.25,0,1000,38482.5\r\n 41.5 , 2.26 , 1 , 1000 , 38482.5\r\n");
  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(f.c_str(), error, nullptr));
  ASSERT_EQ(w.Num_Puntos(), 2);
  EXPECT_FLOAT_EQ(w.Punto(0).Coord.Altitud, 304.8f);
  EXPECT_EQ(w.Punto(1).Continua, 0);
  EXPECT_NEAR(w.Punto(1).Coord.Longitud, 2.26, 1e-9);
  EXPECT_EQ(w.Punto(0).Hora, Fecha(2005, 5, 10, 12, 0, 0));

  test::Write_File(f, "x\r\n" + cabecera + "41.5,2.25\r\nbad line\r\n41.7,2.27\r\n");
  TVolGPS x(nullptr);
  EXPECT_FALSE(x.Abre(f.c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "Error reading coordinates");
  EXPECT_EQ(x.Num_Puntos(), 1);
}

// ---------------------------------------------------------------- CMP

TEST(Cmp, InstrumentLog) {
  test::Temp_Dir dir;
  const std::string f = dir.File("log.cmp");
  test::Write_File(f,
                   "21500 36\n"
                   "1200 72\n"
                   "END\n"
                   "skipped\n"
                   "10\n5\n2021\n14\n30\n"
                   "Pilot name\n"
                   "Site\n"
                   "s1\ns2\ns3\ns4\nREC-77\n"
                   "skipped\n"
                   "4.5\n"
                   "2\n");
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, nullptr)) << error.Texto();
  EXPECT_STREQ(v.Nombre_Piloto.Texto(), "Pilot name");
  EXPECT_STREQ(v.Despegue.Texto(), "Site");
  EXPECT_STREQ(v.Id_Registrador_2.Texto(), "REC-77");
  EXPECT_FLOAT_EQ(v.Ascenso_Max_Guardado, 4.5f);
  ASSERT_EQ(v.Num_Puntos(), 2);
  EXPECT_FLOAT_EQ(v.Punto(0).Alt_Baro, 1500);
  EXPECT_FLOAT_EQ(v.Punto(1).Alt_Baro, 1200);
  EXPECT_FLOAT_EQ(v.Punto(0).Vel_Aire, 10);
  EXPECT_DOUBLE_EQ(v.Punto(1).Hora.Diferencia(v.Punto(0).Hora).Segundos(), 2);
  TTempsUTC esperado;
  TTempsLocal local;
  local.Copia(TTemps::TTemps_Fecha(2021, 5, 10, 14, 30, 0));
  local.A_UTC(esperado, Desfase_Horario);
  EXPECT_EQ(v.Punto(0).Hora, esperado);
  ASSERT_EQ(v.Campos_Punto.Num_Elems(), 1);
  EXPECT_EQ(v.Campos_Punto.Elem(0).Id, 4);
  EXPECT_TRUE(v.Es_Nuevo());
}

}  // namespace

namespace {

TEST(TextosTrack, OlderWindowsTextsReadAsUtf8AndPltIsWrittenInItsCodePage) {
  test::Temp_Dir dir;
  const std::string f = dir.File("w.trk");
  test::Write_File(f, "U  1\r\nN  Pen\xE7" "a\r\nD  Coll de N\xC3\xA0rgo\r\nT  A 41.5\xBAN 2.25\xBA" "E 10-MAY-05 12:00:00\r\n");
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, nullptr));
  EXPECT_STREQ(v.Nombre_Piloto.Texto(), "Pen\xC3\xA7" "a");
  EXPECT_STREQ(v.Despegue.Texto(), "Coll de N\xC3\xA0rgo");
  ASSERT_EQ(v.Num_Puntos(), 1);
  EXPECT_NEAR(v.Punto(0).Coord.Latitud, 41.5, 1e-9);

  v.Comentarios = "Pen\xC3\xA7" "a";
  ASSERT_TRUE(v.Gravate_Como(dir.File("w.plt").c_str(), error, nullptr));
  EXPECT_NE(test::Read_File(dir.File("w.plt")).find(",Pen\xE7" "a,"), std::string::npos);
  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(dir.File("w.plt").c_str(), error, nullptr));
  EXPECT_STREQ(w.Comentarios.Texto(), "Pen\xC3\xA7" "a");
}

}  // namespace
