/*
 * Runs video and audio through GStreamer pipelines: one captures from a device, one takes sound
 * while recording, and one plays files. Their appsink callbacks run on streaming threads, where
 * each picture gets the overlay text, goes to the AVI writer if recording, and replaces the last
 * frame held in Interno under Cerrojo. Those threads then post messages, and Receive shows the
 * frame and calls the owner's events. Pipelines have to be stopped without holding Cerrojo,
 * because a callback may be waiting for it. An uncompressed recording can be rewritten as Motion
 * JPEG on a separate thread once it ends.
 */
#include "Video_grabber.h"

#include <fcntl.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Dib_ig.h"
#include "Dstring.h"
#include "Grabador_avi.h"
#include "Jpeg_png_ig.h"
#include "Objetos_idc.h"

// Lista_Dispositivos reads this flag, and each object keeps its first listing, so a change has no
// effect on an object that has already listed its devices.
bool TVideoGrabber::Dispositivos_Prueba = false;
bool TVideoGrabber::Sin_Dispositivos = false;
int TVideoGrabber::Ancho_Prueba = 320;
int TVideoGrabber::Alto_Prueba = 240;
// Makes Video_Inputs report no inputs for the test camera instead of its two named ones.
bool TVideoGrabber::Prueba_Sin_Entradas = false;
bool TVideoGrabber::Sin_Compresores = false;
// Name of the GStreamer element Open_Player creates for sound. If it cannot be created, playbin is
// left to choose its own audio sink.
std::string TVideoGrabber::Salida_Audio = "autoaudiosink";

namespace {

// The static is initialised once, even if several threads arrive together, and the result is kept:
// a failed start is not tried again in this process.
bool Inicia_GStreamer() {
  static const bool ok = [] {
    GError* e = nullptr;
    const bool r = gst_init_check(nullptr, nullptr, &e);
    if (e) g_error_free(e);
    return r;
  }();
  return ok;
}

// A capture device: a GStreamer device, or one of the test sources.
struct TDispositivo {
  // Shown to the user through Video_Devices and Audio_Devices; devices are chosen by their index
  // in the list, not by this name.
  std::string Nombre;
  GstDevice* Dispositivo = nullptr;  // a reference; null for the test sources
  std::string Ruta;                  // the V4L2 node, for its inputs
};

// The caller owns the reference held in each entry and gives it back with Libera. The class string
// is a GStreamer device class such as "Video/Source", and it also decides which test device is
// returned.
std::vector<TDispositivo> Lista_Dispositivos(const char* clase) {
  std::vector<TDispositivo> r;
  if (!Inicia_GStreamer() || TVideoGrabber::Sin_Dispositivos) return r;
  if (TVideoGrabber::Dispositivos_Prueba) {
    r.push_back({std::strcmp(clase, "Video/Source") == 0 ? "Test camera" : "Test microphone", nullptr, ""});
    return r;
  }
  GstDeviceMonitor* m = gst_device_monitor_new();
  gst_device_monitor_add_filter(m, clase, nullptr);
  if (gst_device_monitor_start(m)) {
    GList* l = gst_device_monitor_get_devices(m);
    for (GList* i = l; i; i = i->next) {
      auto* dev = GST_DEVICE(i->data);
      TDispositivo d;
      gchar* n = gst_device_get_display_name(dev);
      d.Nombre = n ? n : "";
      g_free(n);
      if (GstStructure* p = gst_device_get_properties(dev)) {
        // The string belongs to the structure, so it is copied into Ruta before the structure is
        // freed. If neither property exists Ruta stays empty, and the V4L2 functions below then do
        // nothing.
        const char* ruta = gst_structure_get_string(p, "api.v4l2.path");
        if (!ruta) ruta = gst_structure_get_string(p, "device.path");
        if (ruta) d.Ruta = ruta;
        gst_structure_free(p);
      }
      // The list gives up its own references just below, so the entry needs one of its own to
      // outlive it.
      d.Dispositivo = GST_DEVICE(gst_object_ref(dev));
      r.push_back(std::move(d));
    }
    g_list_free_full(l, gst_object_unref);
    gst_device_monitor_stop(m);
  }
  gst_object_unref(m);
  return r;
}

// Test sources hold no GstDevice, hence the null check. Clearing the vector keeps the released
// pointers from being used again.
void Libera(std::vector<TDispositivo>& v) {
  for (TDispositivo& d : v)
    if (d.Dispositivo) gst_object_unref(d.Dispositivo);
  v.clear();
}

// Puts the separator between names and none at the end. Video_Inputs_Count relies on this when it
// counts newlines and adds one.
std::string Lineas(const std::vector<std::string>& v) {
  std::string r;
  for (const std::string& s : v) {
    if (!r.empty()) r += "\n";
    r += s;
  }
  return r;
}

// The inputs a V4L2 device lists.
std::vector<std::string> Entradas_V4L2(const std::string& ruta) {
  std::vector<std::string> r;
  if (ruta.empty()) return r;
  const int fd = ::open(ruta.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return r;
  // The driver rejects the first index past its last input, which ends the loop; 64 is a ceiling
  // for a driver that would go on answering.
  for (uint32_t i = 0; i < 64; ++i) {
    v4l2_input in{};
    in.index = i;
    if (::ioctl(fd, VIDIOC_ENUMINPUT, &in) != 0) break;
    r.emplace_back(reinterpret_cast<const char*>(in.name));
  }
  ::close(fd);
  return r;
}

// The choice is made on the device node itself through a short-lived descriptor, apart from any
// pipeline. An empty path or a node that cannot be opened leaves the input as it was.
void Elige_Entrada_V4L2(const std::string& ruta, int entrada) {
  if (ruta.empty()) return;
  const int fd = ::open(ruta.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  int i = entrada;
  ::ioctl(fd, VIDIOC_S_INPUT, &i);
  ::close(fd);
}

// A drawing context over an off-screen picture, for the overlay text.
class IDC_Overlay : public IDC {
 public:
  // The canvas draws on the picture's HDC, so the picture has to be created first. The member
  // order also matters: canvas is declared after imagen and is therefore destroyed before it.
  IDC_Overlay(int ancho, int alto) {
    imagen.Crea(ancho, alto);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
  }
  // Detaches the canvas while it still exists; the members are destroyed before the base class
  // destructor runs, which would otherwise be left with a dangling pointer.
  ~IDC_Overlay() override { Set_Canvas(nullptr); }
  void Tamanyo(int& ancho, int& alto) const override {
    ancho = imagen.Ancho();
    alto = imagen.Alto();
  }
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

}  // namespace

// State shared by the owner's thread, the streaming threads and the conversion thread. The
// callbacks keep a raw pointer to it, so it has to outlive the pipelines.
struct TVideoGrabber::Interno {
  // Guards the frame, overlay and recording fields. It is not recursive: a method that holds it
  // must not call another that locks it, such as Player_Frame_Position or Recording.
  mutable std::mutex Cerrojo;
  plat::Handle Ventana = 0;
  // The last frame and its place in the stream.
  TDibIG Frame;
  // Time stamp of Frame, with -1 for none. Player_Frame_Position reports 0 in that case.
  int64_t Pts = -1;  // ns
  // Frame rate as a fraction, such as 30000/1001. A numerator of 0 means the rate is unknown, and
  // the frame calculations test for it before dividing.
  int Fps_N = 0, Fps_D = 1;
  bool Hay_Frame = false;
  // Overlay.
  std::string Texto, Fuente = "Arial";
  int Alto_Fuente = 13;
  uint32_t Color = 0x0000FF;
  bool Sombra = true, Overlay = false;
  // Recording.
  std::unique_ptr<TGrabadorAVI> Grabador;
  // Iniciada_Avisada limits the "recording started" message to one per recording. It is sent with
  // the first frame written, not when Start_Recording returns.
  bool Grabando = false, Iniciada_Avisada = false;
  int Frames = 0;
  // Counts 16-bit samples that the writer accepted, not bytes.
  int64_t Muestras = 0;
  std::string Error_Grabacion;
  // Devices.
  std::vector<TDispositivo> Videos, Audios;
  bool Listados = false;
  // Conversion after capture.
  std::thread Conversion;
  // Atomic because the conversion thread clears it without taking Cerrojo.
  std::atomic<bool> Convirtiendo{false};
  bool Captura_Lista = false;  // the capture pipeline prerolled

  ~Interno() {
    // Destroying a std::thread that is still joinable ends the program, so the conversion is
    // waited for here as well.
    if (Conversion.joinable()) Conversion.join();
    Libera(Videos);
    Libera(Audios);
  }

  // Lists once per object. The indices in video_device_ and Audio_Device therefore keep pointing
  // at the same entries, and a device plugged in later does not appear.
  void Lista() {
    if (Listados) return;
    Listados = true;
    Videos = Lista_Dispositivos("Video/Source");
    Audios = Lista_Dispositivos("Audio/Source");
  }

  // Draws the overlay text (with its shadow) into the top band of the frame.
  void Pinta_Overlay(TDibIG& dib) {
    // Runs on a streaming thread with Cerrojo held by Trata_Muestra, so the overlay fields cannot
    // change halfway through a picture.
    if (!Overlay || Texto.empty()) return;
    const int ancho = dib.Ancho(), alto = dib.Alto();
    // Only a band at the top is copied and drawn on, which spares converting the whole picture
    // twice. With the default height of 13 it has 13 * 2 + 8 = 34 rows, or fewer if the frame is
    // shorter.
    const int banda = std::min(alto, std::max(8, Alto_Fuente * 2 + 8));
    IDC_Overlay dc(ancho, banda);
    TDatosDib d = dc.imagen.Datos_Dib();
    auto* destino = const_cast<uint8_t*>(d.bits);
    const int64_t fila_dib = dib.Bytes_Fila();
    // A positive signed height means the rows are stored bottom-up. fila_frame hides this: in a
    // bottom-up picture of 240 rows, row 0 on screen is stored row 239.
    const bool abajo_arriba = dib.Alto_Con_Signo() > 0;
    auto fila_frame = [&](int y) { return dib.Bits() + int64_t(abajo_arriba ? alto - 1 - y : y) * fila_dib; };
    for (int y = 0; y < banda; ++y) {
      const uint8_t* o = fila_frame(y);
      uint8_t* p = destino + int64_t(y) * d.Bytes_Fila();
      for (int x = 0; x < ancho; ++x) {
        // The frame has 3 bytes per pixel and the drawing surface 4. The picture is copied in
        // first so that the text, drawn with a transparent background, is blended over the real
        // pixels.
        p[4 * x] = o[3 * x];
        p[4 * x + 1] = o[3 * x + 1];
        p[4 * x + 2] = o[3 * x + 2];
        p[4 * x + 3] = 0;
      }
    }
    dc.Set_Modo_Fondo(TRANSPARENT);
    dc.Set_Alineacion_Texto(0);
    dc.Set_Fuente(Fuente.c_str(), Alto_Fuente);
    // The shadow goes first, two pixels down and to the right, so that the text drawn at 4,4
    // covers it where they overlap.
    if (Sombra) {
      dc.Set_Color_Texto(TColorIG::Negro());
      dc.Escribe_Texto(6, 6, Texto.c_str());
    }
    dc.Set_Color_Texto(TColorIG(Color));
    dc.Escribe_Texto(4, 4, Texto.c_str());
    // Copies the colour bytes back and leaves out the fourth, so the frame keeps its 24-bit layout
    // for the writer and the screen.
    for (int y = 0; y < banda; ++y) {
      uint8_t* o = fila_frame(y);
      const uint8_t* p = d.bits + int64_t(y) * d.Bytes_Fila();
      for (int x = 0; x < ancho; ++x) {
        o[3 * x] = p[4 * x];
        o[3 * x + 1] = p[4 * x + 1];
        o[3 * x + 2] = p[4 * x + 2];
      }
    }
  }
};

namespace {

// A video sample as a top-down 24-bit picture.
bool Frame_De_Muestra(GstSample* muestra, TDibIG& dib, int64_t& pts, int& fps_n, int& fps_d) {
  // The caps and the buffer are borrowed from the sample, so they are not released here. The
  // sample has to stay alive until this function returns.
  GstCaps* caps = gst_sample_get_caps(muestra);
  GstBuffer* b = gst_sample_get_buffer(muestra);
  GstVideoInfo info;
  if (!caps || !b || !gst_video_info_from_caps(&info, caps)) return false;
  const int ancho = GST_VIDEO_INFO_WIDTH(&info), alto = GST_VIDEO_INFO_HEIGHT(&info);
  if (ancho <= 0 || alto <= 0) return false;
  GstMapInfo m;
  if (!gst_buffer_map(b, &m, GST_MAP_READ)) return false;
  const int paso = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
  // Checks that the stride and height fit in the mapped memory and that a row holds 3 bytes per
  // pixel, before anything is copied.
  bool ok = int64_t(paso) * alto <= int64_t(m.size) && paso >= ancho * 3;
  if (ok && (dib.Vacio() || dib.Ancho() != ancho || dib.Alto_Con_Signo() != -alto || dib.Bits_Por_Pixel() != 24))
    ok = dib.Crea(ancho, -alto, 24);
  if (ok) {
    const int64_t fila = dib.Bytes_Fila();
    // Copies row by row because the two strides may differ; only ancho * 3 bytes of each row are
    // pixels and the rest is padding.
    for (int y = 0; y < alto; ++y) std::memcpy(dib.Bits() + y * fila, m.data + int64_t(y) * paso, size_t(ancho) * 3);
  }
  gst_buffer_unmap(b, &m);
  pts = GST_BUFFER_PTS_IS_VALID(b) ? int64_t(GST_BUFFER_PTS(b)) : -1;
  fps_n = GST_VIDEO_INFO_FPS_N(&info);
  // A denominator of zero or less becomes 1, so later divisions by Fps_D are defined.
  fps_d = GST_VIDEO_INFO_FPS_D(&info) > 0 ? GST_VIDEO_INFO_FPS_D(&info) : 1;
  return ok;
}

// What a video sink's callbacks need to know: the shared state, and whether the pictures come from
// the capture pipeline and may therefore be recorded.
struct TContexto {
  TVideoGrabber::Interno* d;
  bool Captura;
};

// Takes ownership of the sample and releases it. An unusable sample is skipped with GST_FLOW_OK,
// because an error result would stop the pipeline.
GstFlowReturn Trata_Muestra(GstSample* muestra, TVideoGrabber::Interno* d, bool captura) {
  if (!muestra) return GST_FLOW_OK;
  TDibIG dib;
  int64_t pts = -1;
  int n = 0, den = 1;
  const bool ok = Frame_De_Muestra(muestra, dib, pts, n, den);
  gst_sample_unref(muestra);
  if (!ok) return GST_FLOW_OK;
  bool iniciada = false;
  {
    std::lock_guard l(d->Cerrojo);
    // The text is drawn before the frame is written and stored, so it appears in the recording, on
    // the screen and in pictures taken with Capture_Frame_To.
    d->Pinta_Overlay(dib);
    if (captura && d->Grabando && d->Grabador && d->Grabador->Abierto()) {
      DString e;
      if (d->Grabador->Graba_Frame(dib, e)) {
        ++d->Frames;
        if (!d->Iniciada_Avisada) iniciada = d->Iniciada_Avisada = true;
      } else {
        d->Error_Grabacion = e.Texto();
      }
    }
    // Swapping is quick and leaves the previous picture in dib, whose memory is released after the
    // lock has been let go.
    d->Frame.Intercambia(dib);
    d->Pts = pts;
    d->Fps_N = n;
    d->Fps_D = den;
    d->Hay_Frame = true;
  }
  if (iniciada) plat::Post_Message(d->Ventana, TVideoGrabber::MSG_GRABACION_INICIADA);
  // Frames may arrive faster than the owner handles messages. While one MSG_FRAME is waiting no
  // other is posted, and Receive then shows the newest frame, so the queue does not fill up.
  if (!plat::Message_Pending(d->Ventana, TVideoGrabber::MSG_FRAME)) plat::Post_Message(d->Ventana, TVideoGrabber::MSG_FRAME);
  return GST_FLOW_OK;
}

GstFlowReturn Nueva_Muestra(GstAppSink* s, gpointer dato) {
  auto* c = static_cast<TContexto*>(dato);
  return Trata_Muestra(gst_app_sink_pull_sample(s), c->d, c->Captura);
}

// The false keeps a preroll picture out of a recording, whichever pipeline it comes from.
GstFlowReturn Nuevo_Preroll(GstAppSink* s, gpointer dato) {
  auto* c = static_cast<TContexto*>(dato);
  // A live capture prerolls nothing; a paused player shows its still frame.
  return Trata_Muestra(gst_app_sink_pull_preroll(s), c->d, false);
}

GstFlowReturn Nuevo_Audio(GstAppSink* s, gpointer dato) {
  auto* d = static_cast<TVideoGrabber::Interno*>(dato);
  GstSample* muestra = gst_app_sink_pull_sample(s);
  if (!muestra) return GST_FLOW_OK;
  if (GstBuffer* b = gst_sample_get_buffer(muestra)) {
    GstMapInfo m;
    if (gst_buffer_map(b, &m, GST_MAP_READ)) {
      std::lock_guard l(d->Cerrojo);
      // Sound that arrives outside a recording, or when the writer has no audio stream, is
      // dropped. The test is made under the lock, so Stop_Recording cannot take the writer away
      // during the write.
      if (d->Grabando && d->Grabador && d->Grabador->Abierto() && d->Grabador->Con_Audio()) {
        DString e;
        // The pipeline delivers S16LE, two bytes per sample: a buffer of 1764 bytes holds 882
        // samples.
        if (d->Grabador->Graba_Audio(reinterpret_cast<const int16_t*>(m.data), m.size / 2, e))
          d->Muestras += int64_t(m.size / 2);
      }
      gst_buffer_unmap(b, &m);
    }
  }
  gst_sample_unref(muestra);
  return GST_FLOW_OK;
}

void Libera_Contexto(gpointer dato) { delete static_cast<TContexto*>(dato); }

void Conecta_Sink(GstElement* sink, TVideoGrabber::Interno* d, bool captura) {
  GstAppSinkCallbacks cb{};
  cb.new_sample = Nueva_Muestra;
  cb.new_preroll = Nuevo_Preroll;
  // The sink owns the context and frees it through Libera_Contexto when its callbacks are replaced
  // or it is destroyed.
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &cb, new TContexto{d, captura}, Libera_Contexto);
}

// Bus messages come on GStreamer's threads: what the owner handles is posted.
GstBusSyncReply Mensaje_Bus(GstBus*, GstMessage* m, gpointer dato) {
  // The handle travels as the pointer value itself, so there is nothing to allocate or free for
  // it.
  const plat::Handle h = plat::Handle(reinterpret_cast<intptr_t>(dato));
  if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS) plat::Post_Message(h, TVideoGrabber::MSG_FIN_VIDEO);
  // With GST_BUS_DROP the handler is responsible for the message's reference. Dropping also keeps
  // messages from piling up on a bus that no one reads.
  gst_message_unref(m);
  return GST_BUS_DROP;
}

void Vigila_Bus(GstElement* e, plat::Handle h) {
  GstBus* bus = gst_element_get_bus(e);
  gst_bus_set_sync_handler(bus, Mensaje_Bus, reinterpret_cast<gpointer>(intptr_t(h)), nullptr);
  gst_object_unref(bus);
}

// Going to the NULL state waits for the streaming threads to finish, so no callback uses the
// shared state afterwards. Call it without Cerrojo, or a callback waiting for the lock would block
// it forever. The pointer is cleared, which makes a second call do nothing.
void Para_Y_Libera(void*& p) {
  if (!p) return;
  auto* e = static_cast<GstElement*>(p);
  gst_element_set_state(e, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(e);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(e);
  p = nullptr;
}

// An uncompressed recording rewritten as Motion JPEG, sound kept: the file's
// own index names its chunks.
bool Convierte_Motion_JPEG(const std::string& origen, const std::string& destino, int calidad, std::string& error) {
  FILE* f = std::fopen(origen.c_str(), "rb");
  if (!f) {
    error = "cannot read " + origen;
    return false;
  }
  std::vector<uint8_t> d;
  uint8_t b[65536];
  // The whole file is held in memory, so offsets from the index can be used directly as positions
  // in d.
  for (size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) d.insert(d.end(), b, b + n);
  std::fclose(f);
  // Reads a little-endian number and gives 0 past the end of the data; cc likewise gives false
  // there. This lets a truncated file be walked without a separate check at each field.
  auto u32 = [&](size_t p) -> uint32_t {
    return p + 4 <= d.size() ? uint32_t(d[p]) | uint32_t(d[p + 1]) << 8 | uint32_t(d[p + 2]) << 16 | uint32_t(d[p + 3]) << 24
                             : 0;
  };
  auto cc = [&](size_t p, const char* c) { return p + 4 <= d.size() && std::memcmp(&d[p], c, 4) == 0; };
  if (!cc(0, "RIFF") || !cc(8, "AVI ")) {
    error = "not an AVI file";
    return false;
  }
  // avih: rate and size; the sound stream's format; movi and idx1.
  size_t movi = 0, idx = 0, idx_tam = 0;
  int ancho = 0, alto = 0, fps = 0, hz = 0, canales = 1;
  for (size_t p = 12; p + 8 <= d.size();) {
    const uint32_t tam = u32(p + 4);
    if (cc(p, "LIST") && cc(p + 8, "hdrl")) {
      for (size_t q = p + 12; q + 8 <= p + 8 + tam && q + 8 <= d.size();) {
        const uint32_t t = u32(q + 4);
        if (cc(q, "avih")) {
          // The header holds microseconds per frame: 40000 gives 25 and 33367 gives 30, since the
          // rate is rounded to a whole number. Zero leaves fps at 0 and the file is refused below.
          fps = u32(q + 8) ? int(std::lround(1e6 / u32(q + 8))) : 0;
          ancho = int(u32(q + 8 + 32));
          alto = int(u32(q + 8 + 36));
        } else if (cc(q, "LIST") && cc(q + 8, "strl") && cc(q + 12 + 8, "auds")) {
          // Skips the "strl" name's 12-byte list header and the 64 bytes of the stream header
          // chunk (8 of chunk header plus 56 of data) to reach the format chunk.
          const size_t strf = q + 12 + 64;
          if (cc(strf, "strf")) {
            canales = d[strf + 10] | d[strf + 11] << 8;
            hz = int(u32(strf + 12));
          }
        }
        // Chunks start at even positions: one of 5 bytes takes 8 + 5 + 1 = 14 bytes.
        q += 8 + t + (t & 1);
      }
    } else if (cc(p, "LIST") && cc(p + 8, "movi")) {
      // Points at the "movi" name itself, not past it, because the offsets in the index are
      // counted from there.
      movi = p + 8;
    } else if (cc(p, "idx1")) {
      idx = p + 8;
      idx_tam = tam;
    }
    p += 8 + tam + (tam & 1);
  }
  if (!movi || !idx || ancho <= 0 || alto <= 0 || fps <= 0) {
    error = "the AVI file has no index";
    return false;
  }
  TGrabadorAVI g;
  g.Compresor_Fijo = TGrabadorAVI::Motion_JPEG;
  g.Calidad_JPEG = calidad;
  g.Pon_Audio(hz, canales);
  DString e;
  if (!g.Abre(nullptr, destino.c_str(), ancho, alto, fps, e)) {
    error = e.Texto();
    return false;
  }
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const int fila = (ancho * 3 + 3) & ~3;
  // Each index entry has 16 bytes: the chunk name, flags, offset and size. Following the index
  // keeps pictures and sound in their recorded order.
  for (size_t q = idx; q + 16 <= idx + idx_tam && q + 16 <= d.size(); q += 16) {
    const size_t pos = movi + u32(q + 8);
    const uint32_t tam = u32(q + 12);
    // An entry that points past the end of the data stops the copy; what came before it stays in
    // the new file.
    if (pos + 8 + tam > d.size()) break;
    if (cc(q, "00db") && tam >= uint32_t(fila) * uint32_t(alto)) {
      TDibIG dib;
      // The positive height gives a bottom-up picture, as uncompressed AVI frames are stored, so
      // the data is copied in one block.
      dib.Crea(ancho, alto, 24);
      std::memcpy(dib.Bits(), &d[pos + 8], size_t(fila) * size_t(alto));
      if (!g.Graba_Frame(dib, e)) break;
    } else if (cc(q, "01wb")) {
      std::vector<int16_t> s(tam / 2);
      // Joins the low and high byte by hand, so the result does not depend on the machine's byte
      // order.
      for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(d[pos + 8 + 2 * i] | d[pos + 9 + 2 * i] << 8);
      g.Graba_Audio(s.data(), s.size(), e);
    }
  }
  g.Cierra();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

TVideoGrabber::TVideoGrabber(TSuperficieVideo* superficie) : superficie_(superficie), d_(std::make_unique<Interno>()) {
  // The handle has to exist before any pipeline starts, because the callbacks post to it.
  ventana_ = plat::Register_Receiver(this);
  d_->Ventana = ventana_;
  Inicia_GStreamer();
}

TVideoGrabber::~TVideoGrabber() {
  // The order matters. Stopping the recording may start a conversion, so the wait comes after it,
  // and the receiver is removed last because the pipelines and the conversion thread post to its
  // handle.
  Stop_Recording();
  Destruye_Captura();
  Destruye_Reproductor();
  Espera_Conversion();
  plat::Unregister_Receiver(ventana_);
}

bool TVideoGrabber::Disponible() { return Inicia_GStreamer(); }

std::string TVideoGrabber::Version() {
  if (!Inicia_GStreamer()) return "";
  gchar* v = gst_version_string();
  std::string r = v ? v : "";
  g_free(v);
  return r;
}

// ---- devices

std::string TVideoGrabber::Video_Devices() {
  d_->Lista();
  std::vector<std::string> v;
  for (const TDispositivo& x : d_->Videos) v.push_back(x.Nombre);
  return Lineas(v);
}

std::string TVideoGrabber::Audio_Devices() {
  d_->Lista();
  std::vector<std::string> v;
  for (const TDispositivo& x : d_->Audios) v.push_back(x.Nombre);
  return Lineas(v);
}

int TVideoGrabber::Video_Devices_Count() {
  d_->Lista();
  return int(d_->Videos.size());
}

int TVideoGrabber::Audio_Devices_Count() {
  d_->Lista();
  return int(d_->Audios.size());
}

std::string TVideoGrabber::Video_Inputs() {
  d_->Lista();
  if (video_device_ < 0 || video_device_ >= int(d_->Videos.size())) return "";
  const TDispositivo& v = d_->Videos[size_t(video_device_)];
  // The test camera has no device node to ask. Input 0 is the plain colour and input 1 the bars,
  // matching the pattern chosen in Crea_Captura.
  if (!v.Dispositivo) return TVideoGrabber::Prueba_Sin_Entradas ? "" : "Test colour\nTest bars";
  return Lineas(Entradas_V4L2(v.Ruta));
}

int TVideoGrabber::Video_Inputs_Count() {
  const std::string s = Video_Inputs();
  // Two inputs are joined by one newline, so the count is 1 + 1 = 2. An empty string has to be
  // handled apart, or it would count as one.
  return s.empty() ? 0 : int(std::count(s.begin(), s.end(), '\n')) + 1;
}

void TVideoGrabber::Pon_Video_Device(int indice) {
  // Destruye_Captura clears previsualizando_, so the state is remembered first to know whether to
  // start the preview again on the new device.
  const bool previsualizaba = previsualizando_;
  Destruye_Captura();
  video_device_ = indice;
  video_input_ = 0;
  if (previsualizaba) Start_Preview();
  // Opening is asynchronous for the owner: its event comes through the queue.
  plat::Post_Message(ventana_, MSG_DISPOSITIVO_ABIERTO);
}

void TVideoGrabber::Pon_Video_Input(int indice) {
  d_->Lista();
  video_input_ = indice;
  if (video_device_ >= 0 && video_device_ < int(d_->Videos.size())) {
    const TDispositivo& v = d_->Videos[size_t(video_device_)];
    if (v.Dispositivo) Elige_Entrada_V4L2(v.Ruta, indice);
  }
  if (captura_) {
    const bool previsualizaba = previsualizando_;
    // The pipeline is rebuilt so that the new input takes effect, except during a recording, which
    // would lose its source of frames.
    if (!Recording()) {
      Destruye_Captura();
      if (previsualizaba) Start_Preview();
    }
  }
}

// ---- overlay

void TVideoGrabber::Pon_Overlay(const std::string& texto, const std::string& fuente, int alto, uint32_t color,
                                bool sombra, bool activo) {
  // The streaming thread reads these fields for each picture. Setting them under one lock means a
  // frame is drawn with either the old overlay or the new one, not a mixture.
  std::lock_guard l(d_->Cerrojo);
  d_->Texto = texto;
  d_->Fuente = fuente.empty() ? "Arial" : fuente;
  d_->Alto_Fuente = alto > 0 ? alto : 13;
  d_->Color = color;
  d_->Sombra = sombra;
  d_->Overlay = activo;
}

bool TVideoGrabber::Overlay_Activo() const {
  std::lock_guard l(d_->Cerrojo);
  return d_->Overlay;
}

std::string TVideoGrabber::Overlay_Texto() const {
  std::lock_guard l(d_->Cerrojo);
  return d_->Texto;
}

// ---- capture

bool TVideoGrabber::Crea_Captura() {
  // Preview and recording share one pipeline, so asking again while it exists simply succeeds.
  if (captura_) return true;
  if (!Inicia_GStreamer()) return false;
  d_->Lista();
  if (video_device_ < 0 || video_device_ >= int(d_->Videos.size())) return false;
  const TDispositivo& v = d_->Videos[size_t(video_device_)];
  GstElement* fuente = nullptr;
  if (v.Dispositivo) {
    fuente = gst_device_create_element(v.Dispositivo, nullptr);
  } else {
    fuente = gst_element_factory_make("videotestsrc", nullptr);
    if (fuente) {
      // A live source produces pictures at the pace of the clock, as a camera does, instead of as
      // fast as it can.
      g_object_set(fuente, "is-live", TRUE, nullptr);
      if (video_input_ == 0) {
        gst_util_set_object_arg(G_OBJECT(fuente), "pattern", "solid-color");
        g_object_set(fuente, "foreground-color", guint(0xFF0000FF), nullptr);  // ARGB blue
      }
    }
  }
  if (!fuente) return false;
  GstElement* p = gst_pipeline_new("captura");
  GstElement* conv = gst_element_factory_make("videoconvert", nullptr);
  GstElement* escala = gst_element_factory_make("videoscale", nullptr);
  GstElement* ritmo = gst_element_factory_make("videorate", nullptr);
  GstElement* filtro = gst_element_factory_make("capsfilter", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (!p || !conv || !escala || !ritmo || !filtro || !sink) {
    // Until the elements are in the pipeline each has its own reference and has to be released
    // separately. Once gst_bin_add_many has run, releasing the pipeline is enough.
    for (GstElement* e : {fuente, p, conv, escala, ritmo, filtro, sink})
      if (e) gst_object_unref(e);
    return false;
  }
  // The file's rate holds whatever the device gives: frames are duplicated or dropped.
  GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", "framerate", GST_TYPE_FRACTION,
                                      Frame_Rate > 0 ? Frame_Rate : 15, 1, nullptr);
  // Only the test source gets a fixed size. A real device keeps the size it negotiates, which is
  // why Start_Recording waits for a frame to learn it.
  if (!v.Dispositivo)
    gst_caps_set_simple(caps, "width", G_TYPE_INT, Ancho_Prueba, "height", G_TYPE_INT, Alto_Prueba, nullptr);
  g_object_set(filtro, "caps", caps, nullptr);
  gst_caps_unref(caps);
  // Frames are delivered as they arrive, without waiting for the clock. When four are waiting the
  // pipeline blocks instead of discarding any.
  g_object_set(sink, "sync", FALSE, "max-buffers", 4, "drop", FALSE, "emit-signals", FALSE, nullptr);
  gst_bin_add_many(GST_BIN(p), fuente, conv, escala, ritmo, filtro, sink, nullptr);
  if (!gst_element_link_many(fuente, conv, escala, ritmo, filtro, sink, nullptr)) {
    gst_object_unref(p);
    return false;
  }
  Conecta_Sink(sink, d_.get(), true);
  Vigila_Bus(p, ventana_);
  // Stored before the pipeline starts, so that Destruye_Captura can clean up if starting fails.
  // The callbacks are connected before that too, so the first frame is not missed.
  captura_ = p;
  if (gst_element_set_state(p, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    Destruye_Captura();
    return false;
  }
  return true;
}

void TVideoGrabber::Destruye_Captura() {
  Para_Y_Libera(captura_);
  previsualizando_ = false;
}

bool TVideoGrabber::Crea_Audio() {
  if (audio_) return true;
  d_->Lista();
  if (Audio_Device < 0 || Audio_Device >= int(d_->Audios.size())) return false;
  const TDispositivo& a = d_->Audios[size_t(Audio_Device)];
  GstElement* fuente = nullptr;
  if (a.Dispositivo) {
    fuente = gst_device_create_element(a.Dispositivo, nullptr);
  } else {
    fuente = gst_element_factory_make("audiotestsrc", nullptr);
    if (fuente) g_object_set(fuente, "is-live", TRUE, nullptr);
  }
  if (!fuente) return false;
  GstElement* p = gst_pipeline_new("audio");
  GstElement* conv = gst_element_factory_make("audioconvert", nullptr);
  GstElement* re = gst_element_factory_make("audioresample", nullptr);
  GstElement* filtro = gst_element_factory_make("capsfilter", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (!p || !conv || !re || !filtro || !sink) {
    for (GstElement* e : {fuente, p, conv, re, filtro, sink})
      if (e) gst_object_unref(e);
    return false;
  }
  // One channel of 16-bit samples, the format Nuevo_Audio casts to and Start_Recording announces
  // to the writer. These three places have to change together.
  GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, Audio_Hz,
                                      "channels", G_TYPE_INT, 1, "layout", G_TYPE_STRING, "interleaved", nullptr);
  g_object_set(filtro, "caps", caps, nullptr);
  gst_caps_unref(caps);
  g_object_set(sink, "sync", FALSE, nullptr);
  gst_bin_add_many(GST_BIN(p), fuente, conv, re, filtro, sink, nullptr);
  if (!gst_element_link_many(fuente, conv, re, filtro, sink, nullptr)) {
    gst_object_unref(p);
    return false;
  }
  GstAppSinkCallbacks cb{};
  cb.new_sample = Nuevo_Audio;
  // The shared state is passed without a release function because this object owns it, not the
  // sink.
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &cb, d_.get(), nullptr);
  audio_ = p;
  if (gst_element_set_state(p, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    Destruye_Audio();
    return false;
  }
  return true;
}

void TVideoGrabber::Destruye_Audio() { Para_Y_Libera(audio_); }

bool TVideoGrabber::Start_Preview() {
  Pon_Visible(true);
  if (!Crea_Captura()) return false;
  previsualizando_ = true;
  return true;
}

void TVideoGrabber::Stop_Preview() {
  previsualizando_ = false;
  // During a recording the pipeline stays alive. Since previsualizando_ is now false,
  // Stop_Recording takes it down when the recording ends.
  if (!Recording()) Destruye_Captura();
}

bool TVideoGrabber::Recording() const {
  std::lock_guard l(d_->Cerrojo);
  return d_->Grabando;
}

int TVideoGrabber::Frames_Grabados() const {
  std::lock_guard l(d_->Cerrojo);
  return d_->Frames;
}

int64_t TVideoGrabber::Muestras_Grabadas() const {
  std::lock_guard l(d_->Cerrojo);
  return d_->Muestras;
}

bool TVideoGrabber::Start_Recording() {
  Error.clear();
  if (Recording()) Stop_Recording();
  const bool previsualizaba = previsualizando_;
  if (!Crea_Captura()) {
    Error = "The video device cannot be opened";
    return false;
  }
  previsualizando_ = previsualizaba;
  // The frame size is the device's: wait for its first frame.
  int ancho = 0, alto = 0;
  // Waits up to 500 * 10 ms = 5 s. The lock is released before each sleep so that the streaming
  // thread can store the frame being waited for.
  for (int i = 0; i < 500 && !ancho; ++i) {
    {
      std::lock_guard l(d_->Cerrojo);
      if (d_->Hay_Frame && !d_->Frame.Vacio()) {
        ancho = d_->Frame.Ancho();
        alto = d_->Frame.Alto();
      }
    }
    if (!ancho) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ancho) {
    Error = "The video device gives no pictures";
    // On failure the capture is taken down only if the preview was not using it.
    if (!previsualizaba) Destruye_Captura();
    return false;
  }
  auto g = std::make_unique<TGrabadorAVI>();
  // "aftercapture" records uncompressed and converts when the recording ends.
  const bool jpeg = Modo_Compresion == Al_Vuelo && Video_Compressor == 0;
  g->Compresor_Fijo = jpeg ? TGrabadorAVI::Motion_JPEG : TGrabadorAVI::Sin_Compresion;
  // Turns a fraction into a percentage kept between 10 and 100: 0.9 gives 90 and 0.05 gives 10.
  g->Calidad_JPEG = std::clamp(int(std::lround(Calidad * 100)), 10, 100);
  const bool con_audio = Audio_Recording && Tipo_Compresion != Solo_Video && Audio_Devices_Count() > 0;
  g->Pon_Audio(con_audio ? Audio_Hz : 0, 1);
  DString e;
  if (!g->Abre(nullptr, Recording_File_Name.c_str(), ancho, alto, Frame_Rate > 0 ? Frame_Rate : 15, e)) {
    Error = e.Texto();
    if (!previsualizaba) Destruye_Captura();
    return false;
  }
  // Takes the name back from the writer, so the property holds the path it reports for the file.
  Recording_File_Name = g->Fichero().Texto();
  {
    // The writer, the flag and the counters change under one lock, so a streaming thread cannot
    // write into a half-prepared recording or add to the old counts.
    std::lock_guard l(d_->Cerrojo);
    d_->Grabador = std::move(g);
    d_->Grabando = true;
    d_->Iniciada_Avisada = false;
    d_->Frames = 0;
    d_->Muestras = 0;
    d_->Error_Grabacion.clear();
  }
  // The sound pipeline starts after Grabando is set, since Nuevo_Audio throws away what arrives
  // before.
  if (con_audio) Crea_Audio();
  return true;
}

void TVideoGrabber::Stop_Recording() {
  std::unique_ptr<TGrabadorAVI> g;
  {
    // Takes the writer out of the shared state under the lock; from then on the callbacks find
    // nothing to write to. The lock is released before the pipelines are stopped, because stopping
    // waits for threads that may want it.
    std::lock_guard l(d_->Cerrojo);
    if (!d_->Grabando) return;
    d_->Grabando = false;
    g = std::move(d_->Grabador);
  }
  Destruye_Audio();
  if (!previsualizando_) Destruye_Captura();
  // The settings are read from the writer before it is destroyed, as the conversion needs them.
  const bool sin_comprimir = g && g->Compresor_Fijo == TGrabadorAVI::Sin_Compresion;
  const int calidad = g ? g->Calidad_JPEG : 90;
  std::string fichero = g ? g->Fichero().Texto() : "";
  if (g) g->Cierra();
  g.reset();
  plat::Post_Message(ventana_, MSG_GRABACION_ACABADA);
  if (sin_comprimir && Modo_Compresion == Tras_Captura && Video_Compressor == 0 && !fichero.empty()) {
    // Assigning to a std::thread that is still joinable ends the program, so an earlier conversion
    // has to finish first. This can make the caller wait.
    Espera_Conversion();
    d_->Convirtiendo = true;
    const plat::Handle h = ventana_;
    d_->Conversion = std::thread([this, fichero, calidad, h] {
      std::string error;
      // The result is written beside the recording and takes its name only if the conversion
      // succeeds. Otherwise the uncompressed recording stays and the temporary file is removed.
      const std::string temporal = fichero + ".mjpg.avi";
      if (Convierte_Motion_JPEG(fichero, temporal, calidad, error)) std::rename(temporal.c_str(), fichero.c_str());
      else std::remove(temporal.c_str());
      d_->Convirtiendo = false;
      plat::Post_Message(h, MSG_CONVERSION);
    });
  }
}

bool TVideoGrabber::Convirtiendo() const { return d_->Convirtiendo; }

void TVideoGrabber::Espera_Conversion() {
  if (d_->Conversion.joinable()) d_->Conversion.join();
}

// ---- player

bool TVideoGrabber::Espera_Estado(void* elemento, int segundos) const {
  // Only a failure gives false. A state change still under way when the time runs out counts as
  // success, so true does not prove that the state was reached.
  GstState estado, pendiente;
  return gst_element_get_state(static_cast<GstElement*>(elemento), &estado, &pendiente,
                               GstClockTime(segundos) * GST_SECOND) != GST_STATE_CHANGE_FAILURE;
}

void TVideoGrabber::Destruye_Reproductor() {
  Para_Y_Libera(reproductor_);
  // A borrowed pointer into the pipeline just released, so it has to be cleared with it.
  sumidero_video_ = nullptr;
  std::lock_guard l(d_->Cerrojo);
  d_->Pts = -1;
}

bool TVideoGrabber::Open_Player() {
  Destruye_Reproductor();
  Error.clear();
  if (!Inicia_GStreamer() || Player_File_Name.empty()) return false;
  GError* e = nullptr;
  gchar* uri = gst_filename_to_uri(Player_File_Name.c_str(), &e);
  if (e) g_error_free(e);
  if (!uri) return false;
  GstElement* p = gst_element_factory_make("playbin", nullptr);
  // TRUE adds a pad for the unlinked input of the chain, so that playbin can use it as its video
  // sink. BGR is the 3-byte layout that Frame_De_Muestra expects.
  GstElement* bin = gst_parse_bin_from_description("videoconvert ! video/x-raw,format=BGR ! appsink name=sv", TRUE, &e);
  if (e) {
    g_error_free(e);
    e = nullptr;
  }
  if (!p || !bin) {
    if (p) gst_object_unref(p);
    if (bin) gst_object_unref(bin);
    g_free(uri);
    return false;
  }
  GstElement* sv = gst_bin_get_by_name(GST_BIN(bin), "sv");
  g_object_set(sv, "max-buffers", 2, "drop", FALSE, nullptr);
  Conecta_Sink(sv, d_.get(), false);
  sumidero_video_ = sv;
  gst_object_unref(sv);  // the bin keeps it
  // Sound only at normal speed or slower.
  audio_reproductor_ = Player_Audio_Rendering && Player_Speed_Ratio <= 1.0;
  g_object_set(p, "uri", uri, "video-sink", bin, nullptr);
  g_free(uri);
  guint flags = 0x1 | 0x10;  // video, soft volume
  if (audio_reproductor_) {
    flags |= 0x2;
    if (GstElement* a = gst_element_factory_make(Salida_Audio.c_str(), nullptr)) g_object_set(p, "audio-sink", a, nullptr);
  }
  g_object_set(p, "flags", flags, nullptr);
  Vigila_Bus(p, ventana_);
  reproductor_ = p;
  velocidad_actual_ = Player_Speed_Ratio;
  // Pausing makes playbin open the file and decode the first picture, which reaches the screen
  // through Nuevo_Preroll. The streams can be counted only after this.
  if (gst_element_set_state(p, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE || !Espera_Estado(p, 10)) {
    Destruye_Reproductor();
    return false;
  }
  // A file without pictures (or whose decoder is missing) does not open.
  gint videos = 0;
  g_object_get(p, "n-video", &videos, nullptr);
  if (videos <= 0) {
    Destruye_Reproductor();
    return false;
  }
  if (Auto_Start_Player && Player_Speed_Ratio > 0) {
    // The pipeline starts at normal speed, so another speed has to be set with a seek before
    // playing. A ratio of 0 leaves the player paused on the first picture.
    if (Player_Speed_Ratio != 1.0) Seek(Player_Speed_Ratio, 0, -1, false);
    gst_element_set_state(p, GST_STATE_PLAYING);
  }
  return true;
}

bool TVideoGrabber::Seek(double velocidad, int64_t inicio_ns, int64_t fin_ns, bool exacto) {
  if (!reproductor_) return false;
  // Flushing throws away what is already queued, so the jump takes effect at once. An exact seek
  // decodes up to the requested time; the other kind goes to a key frame, which is quicker but may
  // land elsewhere.
  auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | (exacto ? GST_SEEK_FLAG_ACCURATE : GST_SEEK_FLAG_KEY_UNIT));
  const bool ok = gst_element_seek(static_cast<GstElement*>(reproductor_), velocidad > 0 ? velocidad : 1.0,
                                   GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, inicio_ns,
                                   fin_ns >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                                   fin_ns >= 0 ? fin_ns : GST_CLOCK_TIME_NONE);
  Espera_Estado(reproductor_, 5);
  return ok;
}

bool TVideoGrabber::Open_Player_At_Time_Positions(int64_t inicio, int64_t fin) {
  if (!reproductor_ && !Open_Player()) return false;
  auto* p = static_cast<GstElement*>(reproductor_);
  // Open_Player may already have started playing, so the player is paused before it is moved.
  gst_element_set_state(p, GST_STATE_PAUSED);
  Espera_Estado(p, 5);
  // Positions come in units of 100 ns: 10,000,000 is one second and becomes 1,000,000,000 ns. A
  // negative end means no end.
  const int64_t i = inicio * 100, f = fin < 0 ? -1 : fin * 100;
  if (fin >= 0 && fin == inicio) {
    // A still frame: the position, paused.
    Seek(1.0, i, -1, true);
    return true;
  }
  Seek(Player_Speed_Ratio > 0 ? Player_Speed_Ratio : 1.0, i, f, true);
  if (Auto_Start_Player) gst_element_set_state(p, GST_STATE_PLAYING);
  return true;
}

void TVideoGrabber::Close_Player() { Destruye_Reproductor(); }

void TVideoGrabber::Pause_Player() {
  if (!reproductor_) return;
  gst_element_set_state(static_cast<GstElement*>(reproductor_), GST_STATE_PAUSED);
  Espera_Estado(reproductor_, 5);
}

void TVideoGrabber::Run_Player() {
  if (reproductor_) gst_element_set_state(static_cast<GstElement*>(reproductor_), GST_STATE_PLAYING);
}

void TVideoGrabber::Rewind_Player() {
  if (!reproductor_) return;
  // Seeking does not change the state: a playing file goes on from the beginning and a paused one
  // shows its first picture.
  Seek(velocidad_actual_ > 0 ? velocidad_actual_ : 1.0, 0, -1, true);
}

void TVideoGrabber::Fast_Forward_Player() {
  if (!reproductor_) return;
  const int64_t t = Player_Time_Position();
  // The speed is kept, so Rewind_Player and Pon_Player_Frame_Position go on seeking with it;
  // Open_Player sets it back to Player_Speed_Ratio.
  velocidad_actual_ = 4.0;
  Seek(velocidad_actual_, t * 100, -1, false);
  Run_Player();
}

int64_t TVideoGrabber::Player_Frame_Position() const {
  std::lock_guard l(d_->Cerrojo);
  if (d_->Pts < 0 || d_->Fps_N <= 0) return 0;
  // Time multiplied by the rate, rounded to the nearest frame: 2 s at 25/1 gives 50. Rounding
  // absorbs the fractions of a nanosecond lost in the time stamps.
  return int64_t(std::llround(double(d_->Pts) * d_->Fps_N / (double(d_->Fps_D) * 1e9)));
}

void TVideoGrabber::Pon_Player_Frame_Position(int64_t frame) {
  if (!reproductor_ || frame < 0) return;
  int n, den;
  {
    // Copies the rate in a short scope because Player_Frame_Position, called next, takes the same
    // lock.
    std::lock_guard l(d_->Cerrojo);
    n = d_->Fps_N;
    den = d_->Fps_D;
  }
  if (n <= 0) return;
  const int64_t actual = Player_Frame_Position();
  auto* p = static_cast<GstElement*>(reproductor_);
  GstState estado = GST_STATE_NULL;
  // A timeout of 0 reads the state as it is now, without waiting for a change in progress.
  gst_element_get_state(p, &estado, nullptr, 0);
  if (frame == actual + 1 && estado == GST_STATE_PAUSED && sumidero_video_) {
    // One buffer forward.
    gst_element_send_event(static_cast<GstElement*>(sumidero_video_),
                           gst_event_new_step(GST_FORMAT_BUFFERS, 1, 1.0, TRUE, FALSE));
    // The new picture arrives on a streaming thread, so its position is watched for up to 300 * 10
    // ms = 3 s. If it does not change, the seek below is used instead.
    for (int i = 0; i < 300 && Player_Frame_Position() == actual; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (Player_Frame_Position() != actual) return;
  }
  // Frame number to nanoseconds, with a wide intermediate product that does not overflow: frame 50
  // at 25/1 gives 2,000,000,000, and frame 100 at 30000/1001 gives 3,336,666,666.
  const int64_t t = gst_util_uint64_scale(uint64_t(frame), uint64_t(den) * GST_SECOND, uint64_t(n));
  Seek(velocidad_actual_ > 0 ? velocidad_actual_ : 1.0, t, -1, true);
}

int64_t TVideoGrabber::Player_Time_Position() const {
  if (!reproductor_) return 0;
  gint64 pos = 0;
  // If the pipeline cannot answer, the time stamp of the last frame is used. The result is in
  // units of 100 ns, like the positions taken by Open_Player_At_Time_Positions.
  if (!gst_element_query_position(static_cast<GstElement*>(reproductor_), GST_FORMAT_TIME, &pos) || pos < 0) {
    std::lock_guard l(d_->Cerrojo);
    pos = d_->Pts > 0 ? d_->Pts : 0;
  }
  return pos / 100;
}

int64_t TVideoGrabber::Player_Duration() const {
  if (!reproductor_) return 0;
  gint64 d = 0;
  if (!gst_element_query_duration(static_cast<GstElement*>(reproductor_), GST_FORMAT_TIME, &d) || d < 0) return 0;
  return d / 100;
}

int64_t TVideoGrabber::Player_Frame_Count() const {
  if (!reproductor_) return 0;
  gint64 n = 0;
  // Asks for the length in frames first; not all formats can give it, and the duration is then
  // used for an estimate.
  if (gst_element_query_duration(static_cast<GstElement*>(reproductor_), GST_FORMAT_DEFAULT, &n) && n > 0) return n;
  std::lock_guard l(d_->Cerrojo);
  if (d_->Fps_N <= 0) return 0;
  // Player_Duration is called with the lock held, which works only because it does not take it. A
  // duration of 100,000,000 units (10 s) at 25/1 gives 250 frames.
  return int64_t(std::llround(double(Player_Duration()) * 100 * d_->Fps_N / (double(d_->Fps_D) * 1e9)));
}

bool TVideoGrabber::Capture_Frame_To(const std::string& fichero, int tipo) {
  TDibIG copia;
  // Works on a copy, so the lock is not held while the JPEG is compressed and the stream is not
  // delayed.
  Ultimo_Frame(copia);
  if (copia.Vacio() || tipo != 2) return false;
  DString e;
  return Graba_JPEG(fichero.c_str(), copia, e);
}

int64_t TVideoGrabber::Frame_Info(int item) const {
  int64_t pts = 0;
  int n = 0, den = 1;
  {
    std::lock_guard l(d_->Cerrojo);
    if (d_->Hay_Frame && d_->Pts > 0) pts = d_->Pts;
    n = d_->Fps_N;
    den = d_->Fps_D > 0 ? d_->Fps_D : 1;
  }
  const int64_t segundos = pts / 1000000000;
  switch (item) {
    // Called after the block above has released the lock, since this method takes it again.
    case 0: return Player_Frame_Position();
    case 1: return pts / 1000000;
    case 2: return segundos / 3600;
    case 3: return segundos / 60 % 60;
    case 4: return segundos % 60;
    case 5:
      if (n <= 0) return 0;
      // Frame number within the current second: 0.48 s at 25/1 gives 12. The small addition keeps
      // a truncated time stamp from falling one short: 333333333 ns at 30/1 gives 9.99999999,
      // which would be cut to 9 instead of 10.
      return int64_t(double(pts % 1000000000) * n / (double(den) * 1e9) + 1e-6);
    default: return 0;
  }
}

void TVideoGrabber::Pon_Player_Track_Bar(TBarraReproductor* barra) {
  barra_ = barra;
  if (reproductor_) Mueve_Barra();
}

void TVideoGrabber::Mueve_Barra() {
  if (!barra_) return;
  const int64_t total = Player_Frame_Count();
  // The bar counts from 0, so 250 frames give a range up to 249. An unknown length gives 0.
  barra_->Pon_Rango(int(total > 0 ? total - 1 : 0));
  barra_->Pon_Posicion(int(Player_Frame_Position()));
}

void TVideoGrabber::Player_Track_Bar_Moved(int frame) {
  if (!reproductor_ || frame < 0) return;
  Pon_Player_Frame_Position(frame);
}

void TVideoGrabber::Ultimo_Frame(TDibIG& copia) const {
  std::lock_guard l(d_->Cerrojo);
  // With no frame the copy is left untouched, so callers pass an empty picture and test it with
  // Vacio afterwards.
  if (!d_->Hay_Frame || d_->Frame.Vacio()) return;
  // Using the signed height gives the copy the same row order, so all the pixels can be copied in
  // one block.
  if (!copia.Crea(d_->Frame.Ancho(), d_->Frame.Alto_Con_Signo(), 24)) return;
  std::memcpy(copia.Bits(), d_->Frame.Bits(), size_t(d_->Frame.Tamano_Bits()));
}

void TVideoGrabber::Pon_Visible(bool v) {
  Visible = v;
  if (superficie_) superficie_->Pon_Visible(v);
}

void TVideoGrabber::Receive(plat::Message& m) {
  switch (m.number) {
    case MSG_FRAME:
      if (superficie_) {
        // The surface receives the stored frame itself, so the lock is held while it is shown. It
        // ends with this block because Mueve_Barra and Player_Frame_Position below take it again.
        std::lock_guard l(d_->Cerrojo);
        if (d_->Hay_Frame && !d_->Frame.Vacio()) superficie_->Muestra_Frame(d_->Frame);
      }
      if (reproductor_) {
        Mueve_Barra();
        if (OnFrameProgress) OnFrameProgress(Player_Frame_Position());
      }
      break;
    case MSG_GRABACION_INICIADA:
      if (OnRecordingStarted) OnRecordingStarted();
      break;
    case MSG_GRABACION_ACABADA:
      if (OnRecordingCompleted) OnRecordingCompleted();
      break;
    case MSG_FIN_VIDEO:
      if (OnPlayerEndOfStream) OnPlayerEndOfStream();
      break;
    case MSG_DISPOSITIVO_ABIERTO:
      if (OnVideoDeviceOpen) OnVideoDeviceOpen();
      break;
    case MSG_CONVERSION:
      // The conversion thread posts this message as its last step, so the join is short and frees
      // the thread for the next conversion.
      Espera_Conversion();
      break;
    default: break;
  }
}
