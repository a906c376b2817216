// The video object over GStreamer with its test devices (videotestsrc and
// audiotestsrc; no camera): the [Video] settings and their rewrites, the busy
// state, recording names, a recording with sound and overlay read back by a
// RIFF reader and by GStreamer's own demuxer and discoverer, the marks in the
// own mobile's track, a recording that cannot be created, the object deleted
// while it records, the conversion after capture, and a 25-frame AVI played
// with stepping, still frames, frame capture, speeds and its end.
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Config_util.h"
#include "Contenedor.h"
#include "Control_flota.h"
#include "Datums_util.h"
#include "Dib_ig.h"
#include "Grabador_avi.h"
#include "Jpeg_png_ig.h"
#include "Movingmap.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Test_util.h"
#include "Video_vetra.h"

namespace {

// Builds the number byte by byte, lowest first, whatever the host's own order: 22 56 00 00 in hex
// gives 0x5622, or 22050. The uint8_t cast matters because char may be signed, and a byte of 0x80
// or more would otherwise spread ones over the higher bits. The caller must make sure that p + 3
// lies inside the string, as operator[] does not check.
uint32_t Lee32(const std::string& d, size_t p) {
  return uint32_t(uint8_t(d[p])) | uint32_t(uint8_t(d[p + 1])) << 8 | uint32_t(uint8_t(d[p + 2])) << 16 |
         uint32_t(uint8_t(d[p + 3])) << 24;
}
uint16_t Lee16(const std::string& d, size_t p) { return uint16_t(uint8_t(d[p]) | uint8_t(d[p + 1]) << 8); }

// The streams, chunks and index of an AVI file.
struct TAviLeido {
  // True only when the size in the RIFF header agrees with the file's length; the signature alone
  // leaves it false.
  bool riff_ok = false;
  uint32_t streams = 0, total = 0, ancho = 0, alto = 0;
  std::vector<std::string> tipos, handlers;
  uint16_t formato_audio = 0, canales = 0, bloque = 0, bits_audio = 0;
  uint32_t hz = 0;
  size_t pos_movi = 0;
  struct Chunk {
    std::string id;
    // In chunks this is the file offset of the eight-byte header, so the data begins at pos + 8;
    // in indice it is the number stored in the index entry.
    size_t pos;
    uint32_t tam;
  };
  std::vector<Chunk> chunks;
  std::vector<Chunk> indice;  // pos = offset from movi
  // Counts one chunk id either among the chunks met inside movi or among the idx1 entries. The
  // tests compare both counts, since a file may hold a frame that its index lacks.
  int Cuenta(const std::string& id, bool en_indice) const {
    int n = 0;
    for (const Chunk& c : en_indice ? indice : chunks) n += c.id == id;
    return n;
  }
};

// Walks the chunks between inicio and fin and calls itself for each LIST, with lista carrying the
// type of the list it is in. The ASSERT leaves only the current level: the caller goes on after
// its own list, with the test already marked as failed.
void Recorre_Riff(const std::string& d, size_t inicio, size_t fin, TAviLeido& a, const std::string& lista) {
  for (size_t p = inicio; p + 8 <= fin;) {
    const std::string id = d.substr(p, 4);
    const uint32_t tam = Lee32(d, p + 4);
    // The size comes from the file, so it is checked against the enclosing range before any data
    // is read or the position moves past the end.
    ASSERT_LE(p + 8 + tam, fin) << id;
    const size_t x = p + 8;
    if (id == "LIST") {
      if (d.substr(x, 4) == "movi") a.pos_movi = x;
      // A list's size includes its four-byte type, so its children start at x + 4 but still end at
      // x + tam.
      Recorre_Riff(d, x + 4, x + tam, a, d.substr(x, 4));
    } else if (id == "avih") {
      a.total = Lee32(d, x + 16);
      a.streams = Lee32(d, x + 24);
      a.ancho = Lee32(d, x + 32);
      a.alto = Lee32(d, x + 36);
    } else if (id == "strh") {
      a.tipos.push_back(d.substr(x, 4));
      a.handlers.push_back(d.substr(x + 4, 4));
    } else if (id == "strf" && !a.tipos.empty() && a.tipos.back() == "auds") {
      a.formato_audio = Lee16(d, x);
      a.canales = Lee16(d, x + 2);
      a.hz = Lee32(d, x + 4);
      a.bloque = Lee16(d, x + 12);
      a.bits_audio = Lee16(d, x + 14);
    } else if (id == "idx1") {
      // An index entry takes 16 bytes: id, flags, offset and size. The flags at q + 4 are skipped,
      // and a tail shorter than 16 bytes is ignored.
      for (size_t q = x; q + 16 <= x + tam; q += 16) a.indice.push_back({d.substr(q, 4), Lee32(d, q + 8), Lee32(d, q + 12)});
    } else if (lista == "movi") {
      a.chunks.push_back({id, p, tam});
    }
    // RIFF chunks start at even offsets and the padding byte is not counted in the size: with tam
    // 5 the next header is at x + 6. Without the extra byte, every header after an odd-sized JPEG
    // would be read one byte off.
    p = x + tam + (tam & 1);
  }
}

TAviLeido Lee_Avi_Video(const std::string& fichero) {
  const std::string d = test::Read_File(fichero);
  TAviLeido a;
  if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "AVI ") != 0) return a;
  // The RIFF size leaves out its own id and size field, hence the 8: a file of 1000 bytes must
  // store 992. The walk then starts at 12, after "RIFF", the size and "AVI ".
  a.riff_ok = Lee32(d, 4) + 8 == d.size();
  Recorre_Riff(d, 12, d.size(), a, "");
  return a;
}

// What GStreamer's discoverer finds in a file.
struct TDescubierto {
  bool ok = false;
  double segundos = 0;
  int ancho = 0, alto = 0, fps_n = 0, fps_d = 1, audios = 0;
};

// Runs the discoverer synchronously with a limit of ten seconds. Any failure returns the defaults
// with ok false, so callers must test ok before they trust the other fields.
TDescubierto Descubre(const std::string& fichero) {
  TDescubierto r;
  GError* e = nullptr;
  GstDiscoverer* d = gst_discoverer_new(10 * GST_SECOND, &e);
  if (!d) return r;
  gchar* uri = gst_filename_to_uri(fichero.c_str(), nullptr);
  GstDiscovererInfo* info = gst_discoverer_discover_uri(d, uri, &e);
  g_free(uri);
  if (e) g_error_free(e);
  // An info object can come back even when discovery failed, so its result is checked too, and it
  // is released below in both cases.
  if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
    r.ok = true;
    // GStreamer gives the duration in nanoseconds; dividing the double by GST_SECOND keeps the
    // fraction of a second.
    r.segundos = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
    GList* v = gst_discoverer_info_get_video_streams(info);
    if (v) {
      auto* s = GST_DISCOVERER_VIDEO_INFO(v->data);
      r.ancho = int(gst_discoverer_video_info_get_width(s));
      r.alto = int(gst_discoverer_video_info_get_height(s));
      r.fps_n = int(gst_discoverer_video_info_get_framerate_num(s));
      r.fps_d = int(gst_discoverer_video_info_get_framerate_denom(s));
    }
    gst_discoverer_stream_info_list_free(v);
    GList* a = gst_discoverer_info_get_audio_streams(info);
    r.audios = int(g_list_length(a));
    gst_discoverer_stream_info_list_free(a);
  }
  if (info) g_object_unref(info);
  g_object_unref(d);
  return r;
}

// Plays a file through avidemux and JPEG decoding to its end: true when no error came.
bool Demultiplexa(const std::string& fichero, bool jpeg, bool audio) {
  // Each branch has its own queue, and so its own thread. With sound and picture both fed from
  // avidemux's single thread, the first sink to wait for its preroll would block the data the
  // other one needs.
  std::string desc = "filesrc location=\"" + fichero + "\" ! avidemux name=d d.video_0 ! queue ! " +
                     (jpeg ? "jpegdec ! " : "") + "fakesink" + (audio ? " d.audio_0 ! queue ! fakesink" : "");
  GError* e = nullptr;
  GstElement* p = gst_parse_launch(desc.c_str(), &e);
  // gst_parse_launch can set an error and still return a pipeline, so the error is freed on its
  // own and only a null pipeline ends the function here.
  if (e) g_error_free(e);
  if (!p) return false;
  gst_element_set_state(p, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(p);
  // Blocks until the end of the stream or an error, for 30 seconds at most. A timeout gives a null
  // message, which counts as a failure below.
  GstMessage* m =
      gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
  if (m) gst_message_unref(m);
  gst_object_unref(bus);
  // An element must be back in the NULL state before its last reference goes, or GStreamer warns
  // and its threads and resources may stay alive.
  gst_element_set_state(p, GST_STATE_NULL);
  gst_object_unref(p);
  return ok;
}

// A surface that keeps the last picture shown.
class Superficie : public TSuperficieVideo {
 public:
  void Muestra_Frame(const TDibIG& f) override {
    ++frames;
    // Keeps its own copy, so a test can look at the picture after the call has returned. The
    // signed height keeps the row order of the source, and the byte copy relies on frames of 24
    // bits.
    ultimo.Crea(f.Ancho(), f.Alto_Con_Signo(), 24);
    std::memcpy(ultimo.Bits(), f.Bits(), size_t(f.Tamano_Bits()));
  }
  void Pon_Visible(bool v) override { visible = v; }
  int frames = 0;
  bool visible = false;
  TDibIG ultimo;
};

// Pumps the platform queue until the condition holds (or a generous limit
// passes: a failing test ends instead of hanging).
bool Espera(const std::function<bool()>& c, double segundos = 30) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
  while (!c()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    plat::Pump_Messages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  plat::Pump_Messages();
  return true;
}

void Pump_Durante(double segundos) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
  while (std::chrono::steady_clock::now() < fin) {
    plat::Pump_Messages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TDatosGPSActual Fix(double segundos) {
  // Set once, on the first call, so that fixes made at different moments of a run share one origin
  // and keep their order in time. Fix(10) is ten seconds after it, with the second coordinate at
  // 41.501.
  static const TTempsUTC base = [] {
    TTempsUTC t;
    t.Pon_Ahora();
    t.Segundo = 0;
    t.Resta(TDifTemps(3600));
    return t;
  }();
  TDatosGPSActual d;
  TPuntoCoord c(2.0, 41.5 + segundos * 1e-4, 300.f);
  d.Coord = c;
  d.Alt_GPS = 300.f;
  d.Hora = base;
  d.Hora.Suma(TDifTemps(segundos));
  d.Fix = true;
  d.Textos[TEXTO_SENTENCIA] = "GPGGA,";
  return d;
}

class Video : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here leaves cfg_ and anterior_ empty, and googletest still calls TearDown, which
    // tests both before it restores anything.
    if (!TVideoGrabber::Disponible()) GTEST_SKIP() << "GStreamer does not start";
    test::Carga_Datums();
    anterior_config_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
    config->Vuelos_moving_map.Set_Valor(carpeta_.Path().c_str());
    anterior_ = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_.Path());
    TVideoGrabber::Dispositivos_Prueba = true;
    TVideoGrabber::Sin_Dispositivos = false;
    // A sink that discards the sound lets playback run on a machine without a sound card.
    TVideoGrabber::Salida_Audio = "fakesink";
    plat::Clear_Messages();
  }
  void TearDown() override {
    plat::Clear_Messages();
    TVideoGrabber::Dispositivos_Prueba = false;
    TVideoGrabber::Sin_Dispositivos = false;
    TVideoGrabber::Salida_Audio = "autoaudiosink";
    // The global pointer must leave cfg_ here, because cfg_ is destroyed with the fixture right
    // after TearDown and config would be left dangling.
    if (cfg_) config = anterior_config_;
    if (!anterior_.empty()) plat::Set_Program_Folder(anterior_);
  }
  // The own mobile with a recorded track of four points.
  TDatosMovilMovingMap& Movil_Con_Track(TControlFlota& flota) {
    TDatosMovilMovingMap& m = flota.Movil(flota.Crea_Movil(0, ""));
    for (int i = 0; i < 6; ++i) m.Anyade(Fix(i), true);
    return m;
  }

  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_config_ = nullptr;
  std::string anterior_;
};

TEST_F(Video, SettingsAreReadAndRewritten) {
  struct Caso {
    const char* modo;
    const char* tipo;
    int codec_v, codec_a, capt_v, capt_a;
    int modo_esperado, tipo_esperado;
    const char *modo_escrito, *tipo_escrito;
    int codec_v_escrito, codec_a_escrito, capt_v_escrito, capt_a_escrito;
  } casos[] = {
      {"onthefly", "AudioVideo", 0, 0, 0, 0, 1, 2, "onthefly", "AudioVideo", 0, 0, 0, 0},
      {"aftercapture", "Video", 1, 0, 0, 0, 2, 0, "aftercapture", "Video", 1, 0, 0, 0},
      {"nocompress", "Audio", 0, 0, 0, 0, 0, 1, "nocompress", "Audio", 0, 0, 0, 0},
      {"zip", "x", -1, -3, -1, -2, 1, 2, "onthefly", "AudioVideo", 0, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    config->Modo_compresion.Set_Valor(c.modo);
    config->Tipo_compresion.Set_Valor(c.tipo);
    config->Codec_video.Set_Valor(c.codec_v);
    config->Codec_audio.Set_Valor(c.codec_a);
    config->Capturadora_Video.Set_Valor(c.capt_v);
    config->Capturadora_Audio.Set_Valor(c.capt_a);
    config->Frame_rate.Set_Valor(12);
    config->Calidad_video.Set_Valor(0.5);
    Superficie s;
    // The constructor reads the settings and rewrites them, so everything above has to be set
    // before this line.
    TVideoVetra v(nullptr, &s, nullptr);
    TVideoGrabber& g = *v.Grabber();
    EXPECT_EQ(g.Modo_Compresion, c.modo_esperado);
    EXPECT_EQ(g.Tipo_Compresion, c.tipo_esperado);
    EXPECT_EQ(std::string(config->Modo_compresion.Valor()), c.modo_escrito);
    EXPECT_EQ(std::string(config->Tipo_compresion.Valor()), c.tipo_escrito);
    EXPECT_EQ(config->Codec_video.Valor(), c.codec_v_escrito);
    EXPECT_EQ(config->Codec_audio.Valor(), c.codec_a_escrito);
    EXPECT_EQ(config->Capturadora_Video.Valor(), c.capt_v_escrito);
    EXPECT_EQ(config->Capturadora_Audio.Valor(), c.capt_a_escrito);
    EXPECT_EQ(g.Video_Compressor, c.codec_v_escrito);
    EXPECT_EQ(g.Frame_Rate, 12);
    EXPECT_DOUBLE_EQ(g.Calidad, 0.5);
    EXPECT_TRUE(g.Audio_Recording);
    EXPECT_FALSE(g.Recording_On_Hold);
    EXPECT_FALSE(s.visible);
  }
  // The lists are the component's texts, one entry a line.
  Superficie s;
  TVideoVetra v(nullptr, &s, nullptr);
  EXPECT_EQ(v.Grabber()->Video_Devices(), "Test camera");
  EXPECT_EQ(v.Grabber()->Audio_Devices(), "Test microphone");
  EXPECT_EQ(v.Grabber()->Video_Compressors(), "Motion JPEG\nUncompressed");
  EXPECT_EQ(v.Grabber()->Audio_Compressors(), "PCM");
  EXPECT_EQ(v.Grabber()->Video_Inputs(), "Test colour\nTest bars");
}

TEST_F(Video, BusyUntilTheDeviceOpensAndTheInputIsApplied) {
  // An input of -1 survives the constructor and becomes 0 only when the queued device-open event
  // is handled.
  config->Canal_capturadora_Audio.Set_Valor(-1);
  Superficie s;
  TVideoVetra v(nullptr, &s, nullptr);
  // Configura ends not busy; the device-open event is still queued.
  EXPECT_FALSE(v.Ocupado());
  EXPECT_EQ(config->Canal_capturadora_Audio.Valor(), -1);
  plat::Pump_Messages();
  EXPECT_EQ(config->Canal_capturadora_Audio.Valor(), 0);
  EXPECT_EQ(v.Grabber()->Video_Input(), 0);

  config->Canal_capturadora_Audio.Set_Valor(1);
  // Reopening the device makes the object busy until its event is pumped. In between, a preview
  // request has no effect and a recording is refused; afterwards the input taken from the
  // settings, 1, is in use.
  v.Pon_Dispositivo_Video(0, true);
  EXPECT_TRUE(v.Ocupado());
  v.Inicia_Previsualizacion();
  EXPECT_FALSE(v.Grabber()->Previewing());
  EXPECT_FALSE(v.Inicia_Grabacion(true));
  plat::Pump_Messages();
  EXPECT_FALSE(v.Ocupado());
  EXPECT_EQ(v.Grabber()->Video_Input(), 1);
  v.Inicia_Previsualizacion();
  EXPECT_TRUE(v.Grabber()->Previewing());
  EXPECT_TRUE(s.visible);
  ASSERT_TRUE(Espera([&] { return s.frames > 2; }));
  v.Para_Previsualizacion();
  EXPECT_FALSE(v.Grabber()->Previewing());

  // Without devices: not busy, and a preview request runs and shows nothing.
  TVideoGrabber::Sin_Dispositivos = true;
  Superficie vacia;
  TVideoVetra sin(nullptr, &vacia, nullptr);
  EXPECT_FALSE(sin.Ocupado());
  sin.Inicia_Previsualizacion();
  EXPECT_TRUE(vacia.visible);
  EXPECT_FALSE(sin.Grabber()->Previewing());
  // Gives a stray frame time to arrive; checking at once would pass even if one were on its way.
  Pump_Durante(0.2);
  EXPECT_EQ(vacia.frames, 0);
}

TEST_F(Video, RecordingNamesTakeTheFirstFreeNumber) {
  const std::string d = carpeta_.Path();
  EXPECT_EQ(TVideoVetra::Nombre_Grabacion(d, "2026-03-07"), d + "/video-2026-03-07-1.avi");
  test::Write_File(d + "/video-2026-03-07-1.avi", "x");
  test::Write_File(d + "/video-2026-03-07-2.avi", "x");
  // A file of another day must not use up a number: with 1 and 2 taken on the 7th, the answer is
  // still 3.
  test::Write_File(d + "/video-2026-03-08-3.avi", "x");
  EXPECT_EQ(TVideoVetra::Nombre_Grabacion(d, "2026-03-07"), d + "/video-2026-03-07-3.avi");
}

TEST_F(Video, ATwoSecondRecordingHasSoundOverlayAndMarksInTheTrack) {
  struct Caso {
    const char* modo;
    const char* tipo;
    const char* chunk;
    const char* handler;
    bool audio;
  } casos[] = {
      {"nocompress", "AudioVideo", "00db", "DIB ", true},
      {"onthefly", "AudioVideo", "00dc", "MJPG", true},
      {"onthefly", "Video", "00dc", "MJPG", false},
  };
  config->Frame_rate.Set_Valor(15);
  config->Color_Balizas.Set_Valor(0x00FFFF);  // yellow over the blue test picture
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.modo) + " " + c.tipo);
    config->Modo_compresion.Set_Valor(c.modo);
    config->Tipo_compresion.Set_Valor(c.tipo);
    TControlFlota flota(nullptr);
    TDatosMovilMovingMap& m = Movil_Con_Track(flota);
    TVolGPS* t = m.Track;
    ASSERT_NE(t, nullptr);
    const int antes = t->Num_Puntos();
    ASSERT_GE(antes, 3);
    Superficie s;
    auto v = std::make_unique<TVideoVetra>(nullptr, &s, &flota);
    // Handles the queued device-open event first, so that the input is settled before the
    // recording starts.
    plat::Pump_Messages();
    v->Pon_Texto("REC 1");
    ASSERT_TRUE(v->Inicia_Grabacion(true));
    EXPECT_TRUE(v->Grabando());
    const std::string fichero = v->Fichero_Grabacion().Texto();
    EXPECT_EQ(std::filesystem::path(fichero).parent_path(), carpeta_.Path());
    // The start mark: a new segment whose first point carries the file.
    ASSERT_TRUE(Espera([&] { return t->Num_Puntos() == antes + 1; }));
    const TPuntVol& inicio = t->Punto(antes);
    EXPECT_EQ(inicio.Continua, 0);
    ASSERT_NE(inicio.Adjuntos, nullptr);
    TFitxCont* f = inicio.Adjuntos->Busca_Tipo(ADJUNTO_VIDEO);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::string(f->Fichero.Texto()), fichero);
    // Fixes while it records; the end mark cuts after them.
    m.Anyade(Fix(10), true);
    m.Anyade(Fix(11), true);
    // Counted after the two fixes, so the end mark must be the point with index durante, and it
    // must open a segment of its own.
    const int durante = t->Num_Puntos();
    Pump_Durante(2.0);
    v->Para_Grabacion();
    EXPECT_FALSE(v->Grabando());
    ASSERT_TRUE(Espera([&] { return t->Num_Puntos() == durante + 1; }));
    EXPECT_EQ(t->Punto(durante).Continua, 0);
    // Read now because v is empty after the next line.
    const int frames = v->Grabber()->Frames_Grabados();
    v.reset();

    const TAviLeido a = Lee_Avi_Video(fichero);
    ASSERT_TRUE(a.riff_ok);
    EXPECT_EQ(a.streams, c.audio ? 2u : 1u);
    ASSERT_EQ(a.tipos.size(), c.audio ? 2u : 1u);
    EXPECT_EQ(a.tipos[0], "vids");
    EXPECT_EQ(a.handlers[0], c.handler);
    EXPECT_EQ(a.ancho, 320u);
    EXPECT_EQ(a.alto, 240u);
    // Four counts must agree: the grabber's own, the total in the header, the chunks in movi and
    // the entries in the index.
    EXPECT_EQ(int(a.total), frames);
    EXPECT_EQ(a.Cuenta(c.chunk, false), frames);
    EXPECT_EQ(a.Cuenta(c.chunk, true), frames);
    // About rate x 2 frames (the rate holds; how long the start took varies).
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 60);
    if (c.audio) {
      EXPECT_EQ(a.tipos[1], "auds");
      EXPECT_EQ(a.formato_audio, 1);
      EXPECT_EQ(a.canales, 1);
      EXPECT_EQ(a.hz, 22050u);
      // One channel of 16 bits makes a block of 2 bytes.
      EXPECT_EQ(a.bloque, 2);
      EXPECT_EQ(a.bits_audio, 16);
      EXPECT_GT(a.Cuenta("01wb", true), 0);
      EXPECT_EQ(a.Cuenta("01wb", true), a.Cuenta("01wb", false));
    } else {
      EXPECT_EQ(a.Cuenta("01wb", false), 0);
    }
    // The overlay's pixels: yellow text with its black shadow in the top
    // band of a frame, blue below it.
    const std::string d = test::Read_File(fichero);
    const TAviLeido::Chunk* k = nullptr;
    // Keeps the last match, so the frame examined is the final one of the recording.
    for (const TAviLeido::Chunk& ch : a.chunks)
      if (ch.id == c.chunk) k = &ch;
    ASSERT_NE(k, nullptr);
    TDibIG frame;
    if (std::string(c.chunk) == "00db") {
      // Rows bottom-up in the file, top-down here.
      ASSERT_TRUE(frame.Crea(320, -240, 24));
      for (int y = 0; y < 240; ++y)
        std::memcpy(frame.Bits() + y * 960, d.data() + k->pos + 8 + (239 - y) * 960, 960);
    } else {
      DString e;
      ASSERT_TRUE(Lee_JPEG_Memoria(reinterpret_cast<const uint8_t*>(d.data()) + k->pos + 8, k->tam, frame, e));
    }
    // Optional: when the variable names a folder, the frame is saved there for a look by eye. The
    // result is ignored, so it cannot change the outcome of the test.
    if (const char* dir = std::getenv("SENDERIX_VIDEO_PNG")) {
      DString e;
      Graba_PNG((std::string(dir) + "/frame_" + c.chunk + ".png").c_str(), frame, e);
    }
    int amarillos = 0, negros = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 80; ++x) {
        const TColorIG p = frame.Get_Pixel(x, y);
        amarillos += p.GetR() > 150 && p.GetG() > 150;
        // The blue background is also low in red and green, so only the limit on blue tells the
        // shadow from it. The limits are loose because JPEG blurs thin strokes.
        negros += p.GetR() < 80 && p.GetG() < 80 && p.GetB() < 150;
      }
    EXPECT_GT(amarillos, 10);
    EXPECT_GT(negros, 5);
    const TColorIG abajo = frame.Get_Pixel(160, 200);
    EXPECT_GT(abajo.GetB(), 200);
    EXPECT_LT(abajo.GetR(), 50);

    // GStreamer's own demuxer reads it to the end; its discoverer finds the streams.
    EXPECT_TRUE(Demultiplexa(fichero, std::string(c.handler) == "MJPG", c.audio));
    const TDescubierto info = Descubre(fichero);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.ancho, 320);
    EXPECT_EQ(info.alto, 240);
    EXPECT_EQ(info.fps_n, 15);
    EXPECT_EQ(info.fps_d, 1);
    // For example, 30 frames at 15 a second last 2.0 seconds; the tolerance equals three frames.
    EXPECT_NEAR(info.segundos, frames / 15.0, 0.2);
    EXPECT_EQ(info.audios, c.audio ? 1 : 0);
  }
}

TEST_F(Video, ARecordingThatCannotBeCreatedFails) {
  config->Vuelos_moving_map.Set_Valor((carpeta_.Path() + "/missing/folder").c_str());
  TControlFlota flota(nullptr);
  TDatosMovilMovingMap& m = Movil_Con_Track(flota);
  const int antes = m.Track->Num_Puntos();
  Superficie s;
  TVideoVetra v(nullptr, &s, &flota);
  plat::Pump_Messages();
  EXPECT_FALSE(v.Inicia_Grabacion(true));
  EXPECT_FALSE(v.Grabando());
  // A mark would arrive through the queue, so the queue is pumped for a while before checking that
  // the failed start left the track alone.
  Pump_Durante(0.3);
  EXPECT_EQ(m.Track->Num_Puntos(), antes);
}

TEST_F(Video, DeletedWhileRecordingFinishesTheFileAndMarksTheEnd) {
  TControlFlota flota(nullptr);
  // flota is declared before v and so outlives it, which matters because deleting v still writes
  // to the track.
  TDatosMovilMovingMap& m = Movil_Con_Track(flota);
  TVolGPS* t = m.Track;
  const int antes = t->Num_Puntos();
  Superficie s;
  auto v = std::make_unique<TVideoVetra>(nullptr, &s, &flota);
  plat::Pump_Messages();
  ASSERT_TRUE(v->Inicia_Grabacion(false));
  EXPECT_FALSE(s.visible);
  const std::string fichero = v->Fichero_Grabacion().Texto();
  // Waits for the start mark as well as for three frames; a mark arriving later would upset the
  // count taken in durante.
  ASSERT_TRUE(Espera([&] { return t->Num_Puntos() == antes + 1 && v->Grabber()->Frames_Grabados() >= 3; }));
  m.Anyade(Fix(10), true);
  m.Anyade(Fix(11), true);
  const int durante = t->Num_Puntos();
  v.reset();
  // Nothing is pumped between the deletion and this check, so the end mark has to be written by
  // the deletion itself.
  EXPECT_EQ(t->Num_Puntos(), durante + 1);
  EXPECT_EQ(t->Punto(durante).Continua, 0);
  const TAviLeido a = Lee_Avi_Video(fichero);
  EXPECT_TRUE(a.riff_ok);
  EXPECT_GE(a.total, 3u);
  EXPECT_EQ(a.Cuenta("00dc", true), int(a.total));
  EXPECT_FALSE(std::filesystem::exists(fichero + ".$$$"));
}

TEST_F(Video, AfterCaptureRecordsUncompressedAndEndsInMotionJPEG) {
  config->Modo_compresion.Set_Valor("aftercapture");
  Superficie s;
  TVideoVetra v(nullptr, &s, nullptr);
  plat::Pump_Messages();
  ASSERT_TRUE(v.Inicia_Grabacion(true));
  const std::string fichero = v.Fichero_Grabacion().Texto();
  ASSERT_TRUE(Espera([&] { return v.Grabber()->Frames_Grabados() >= 5; }));
  v.Para_Grabacion();
  // The conversion goes on after the recording stops and leaves its result under the same name.
  // Reading before it ends could find the uncompressed frames.
  v.Grabber()->Espera_Conversion();
  plat::Pump_Messages();
  const TAviLeido a = Lee_Avi_Video(fichero);
  ASSERT_TRUE(a.riff_ok);
  ASSERT_FALSE(a.handlers.empty());
  EXPECT_EQ(a.handlers[0], "MJPG");
  EXPECT_GE(a.Cuenta("00dc", true), 5);
  EXPECT_EQ(a.Cuenta("00db", true), 0);
  EXPECT_EQ(a.tipos.size(), 2u);
  EXPECT_TRUE(Demultiplexa(fichero, true, true));
}

// 25 frames at 25 a second, frame k red 10 k, green 200 - 5 k, blue 40; a
// second of silence.
std::string Video_25(const test::Temp_Dir& dir) {
  const std::string f = dir.File("v25.avi");
  TGrabadorAVI g;
  g.Compresor_Fijo = TGrabadorAVI::Motion_JPEG;
  // The tests compare colours within 8 levels, so the JPEG loss has to stay small.
  g.Calidad_JPEG = 95;
  g.Pon_Audio(22050, 1);
  DString e;
  EXPECT_TRUE(g.Abre(nullptr, f.c_str(), 64, 48, 25, e)) << e.Texto();
  // 22050 / 25 = 882 samples for each frame, so 25 blocks make exactly one second and the sound
  // ends with the picture.
  std::vector<int16_t> silencio(882, 0);
  for (int k = 0; k < 25; ++k) {
    TDibIG img;
    img.Crea(64, 48, 24);
    // Frame 24 is the last, with red 240 and green 80. From frame 26 on red would pass 255 and
    // wrap round in the uint8_t, and the colour would no longer identify the frame.
    img.Rellena_Color(TColorIG::TColorIG_RGB(uint8_t(10 * k), uint8_t(200 - 5 * k), 40));
    EXPECT_TRUE(g.Graba_Frame(img, e));
    EXPECT_TRUE(g.Graba_Audio(silencio.data(), silencio.size(), e));
  }
  g.Cierra();
  return f;
}

// -1 means that no picture has been shown yet. It is far from 100, so a wait for frame 10 goes on,
// but it lies within 8 of 0, so a wait for frame 0 needs an earlier picture to mean anything.
int Rojo_Centro(const TDibIG& f) { return f.Vacio() ? -1 : f.Get_Pixel(f.Ancho() / 2, f.Alto() / 2).GetR(); }

TEST_F(Video, PlaybackStepsStillFramesCaptureAndTheEnd) {
  const std::string f = Video_25(carpeta_);
  Superficie s;
  TVideoVetra v(nullptr, &s, nullptr);
  plat::Pump_Messages();
  TVideoGrabber& g = *v.Grabber();

  // Ratio 0 with a start: the still frame at trunc(0.4 x 1e7).
  const double inicio = 0.4;
  ASSERT_TRUE(v.Abre_Video(f.c_str(), &inicio, 0.0));
  EXPECT_TRUE(v.Reproduciendo());
  EXPECT_TRUE(s.visible);
  ASSERT_TRUE(Espera([&] { return g.Player_Frame_Position() == 10; }));
  // Times are in units of 1e-7 seconds, so a frame at 25 a second lasts 400000 and 4000000 is the
  // start of frame 10. The whole second is 10000000.
  EXPECT_EQ(g.Player_Time_Position(), 4000000);
  EXPECT_EQ(g.Player_Duration(), 10000000);
  // The position can change before the picture reaches the surface, so the colour is awaited
  // separately: frame 10 has red 10 x 10 = 100.
  ASSERT_TRUE(Espera([&] { return std::abs(Rojo_Centro(s.ultimo) - 100) <= 8; }));
  // Frame capture kind 2: a JPEG of frame 10's colour.
  const std::string jpg = carpeta_.File("frame10.jpg");
  ASSERT_TRUE(g.Capture_Frame_To(jpg, 2));
  TDibIG leida;
  DString e;
  ASSERT_TRUE(Lee_JPEG(jpg.c_str(), leida, e)) << e.Texto();
  const TColorIG c = leida.Get_Pixel(32, 24);
  EXPECT_NEAR(c.GetR(), 100, 8);
  EXPECT_NEAR(c.GetG(), 150, 8);
  EXPECT_NEAR(c.GetB(), 40, 8);

  // Stepping from the first frame: 1, then back to 0.
  const double cero = 0;
  ASSERT_TRUE(v.Abre_Video(f.c_str(), &cero, 0.0));
  ASSERT_TRUE(Espera([&] { return g.Player_Frame_Position() == 0 && s.frames > 0; }));
  v.Fotograma_Siguiente();
  // The position is checked without pumping, so a step must update it before returning; only the
  // picture may come later.
  EXPECT_EQ(g.Player_Frame_Position(), 1);
  v.Fotograma_Siguiente();
  EXPECT_EQ(g.Player_Frame_Position(), 2);
  v.Fotograma_Anterior();
  v.Fotograma_Anterior();
  EXPECT_EQ(g.Player_Frame_Position(), 0);
  EXPECT_FALSE(v.Reproduciendo());
  ASSERT_TRUE(Espera([&] { return std::abs(Rojo_Centro(s.ultimo) - 0) <= 8; }));

  // Sound only up to the normal speed.
  ASSERT_TRUE(v.Abre_Video(f.c_str(), nullptr, 2.0));
  EXPECT_FALSE(g.Player_Has_Audio());
  EXPECT_DOUBLE_EQ(g.Player_Rate(), 2.0);
  ASSERT_TRUE(v.Abre_Video(f.c_str(), nullptr, 1.0));
  EXPECT_TRUE(g.Player_Has_Audio());
  // The end of the video.
  EXPECT_FALSE(v.Acabado());
  // The video lasts one second at this speed, well inside the 30 seconds that Espera allows.
  ASSERT_TRUE(Espera([&] { return v.Acabado(); }));
  EXPECT_FALSE(v.Reproduciendo());
  // The last frame is number 24; one frame of slack is allowed for where the position stands at
  // the end.
  EXPECT_GE(g.Player_Frame_Position(), 23);

  // A file that cannot be opened shows nothing.
  const std::string malo = carpeta_.File("malo.avi");
  test::Write_File(malo, "not a video");
  // Stops the earlier video first, so that the last check speaks only of the file that failed to
  // open.
  v.Para_Video();
  EXPECT_FALSE(v.Abre_Video(malo.c_str(), nullptr, 1.0));
  EXPECT_FALSE(g.Player_Open());
}

}  // namespace
