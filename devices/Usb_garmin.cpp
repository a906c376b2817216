/*
 * Finds Garmin USB receivers and opens the first one as a transport with one interrupt and two
 * bulk endpoints. An opener set beforehand takes precedence; while it is empty, libusb searches
 * its device list, reads the endpoints from the descriptors and claims interface 0. The transport
 * then owns the handle until its destructor. Failures to open are thrown through Lanza_ErrorPr,
 * whereas the plain search turns a libusb start failure into false.
 */
#include "Usb_garmin.h"

#include <libusb-1.0/libusb.h>

#include <mutex>

#include "Error_prot.h"
#include "Idioma_gps.h"

namespace {

std::mutex abridor_mutex;
TAbreUSBGarmin abridor;

// libusb's context, made once and kept until exit.
libusb_context* Contexto() {
  // The static runs its initialiser once, even with several threads calling. A failed libusb_init
  // is remembered as null, so it is not tried again and later calls throw as well.
  static libusb_context* ctx = [] {
    libusb_context* c = nullptr;
    return libusb_init(&c) == 0 ? c : nullptr;
  }();
  if (!ctx) Lanza_ErrorPr(true, "The USB library could not be started (libusb_init)", "");
  return ctx;
}

bool Es_Garmin(libusb_device* d) {
  libusb_device_descriptor desc{};
  return libusb_get_device_descriptor(d, &desc) == 0 && desc.idVendor == GARMIN_USB_VENDOR &&
         desc.idProduct == GARMIN_USB_PRODUCT;
}

class TTransporteLibusb : public TTransporteUSBGarmin {
 public:
  TTransporteLibusb(libusb_device_handle* h, uint8_t in_int, uint8_t in_bulk, uint8_t out_bulk)
      : h_(h), int_(in_int), in_(in_bulk), out_(out_bulk) {}
  // The interface has to be released while the handle is still open, so the close comes last.
  ~TTransporteLibusb() override {
    libusb_release_interface(h_, 0);
    libusb_close(h_);
  }
  int Escribe(const uint8_t* d, int n, int t) override {
    int hecho = 0;
    const int r = libusb_bulk_transfer(h_, out_, const_cast<uint8_t*>(d), n, &hecho, unsigned(t));
    // A time-out can strike after part of the data has moved, so the count is returned then too, 0
    // if nothing moved. Other errors give -1.
    return r == 0 || r == LIBUSB_ERROR_TIMEOUT ? hecho : -1;
  }
  int Lee_Bulk(uint8_t* d, int n, int t) override { return Lee(libusb_bulk_transfer, in_, d, n, t); }
  int Lee_Interrupcion(uint8_t* d, int n, int t) override { return Lee(libusb_interrupt_transfer, int_, d, n, t); }

 private:
  using Transfer = int (*)(libusb_device_handle*, unsigned char, unsigned char*, int, int*, unsigned);
  // The bulk and interrupt functions of libusb share one signature, so both reads pass through
  // here and treat time-outs alike.
  int Lee(Transfer f, uint8_t ep, uint8_t* d, int n, int t) {
    int hecho = 0;
    const int r = f(h_, ep, d, n, &hecho, unsigned(t));
    return r == 0 || r == LIBUSB_ERROR_TIMEOUT ? hecho : -1;
  }
  libusb_device_handle* h_;
  uint8_t int_, in_, out_;
};

[[noreturn]] void No_Abre(const char* paso, int r) {
  const std::string m = std::string(Idioma_Comunicaciones.Texto(57)) + " (" + paso + "=" + std::to_string(r) + ")";
  Lanza_ErrorPr(true, m.c_str(), libusb_error_name(r));
}

std::unique_ptr<TTransporteUSBGarmin> Abre_Libusb() {
  libusb_context* ctx = Contexto();
  libusb_device** lista = nullptr;
  const ssize_t n = libusb_get_device_list(ctx, &lista);
  if (n < 0) No_Abre("err1", int(n));
  libusb_device* garmin = nullptr;
  // The extra reference keeps the chosen device alive, because freeing the list below drops one
  // reference from each entry.
  for (ssize_t i = 0; i < n && !garmin; ++i)
    if (Es_Garmin(lista[i])) garmin = libusb_ref_device(lista[i]);
  libusb_free_device_list(lista, 1);
  if (!garmin) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(57), "ERROR_NO_MORE_ITEMS");
  libusb_device_handle* h = nullptr;
  int r = libusb_open(garmin, &h);
  // Zero doubles as "not found": address 0 belongs to the control endpoint, so it cannot be one of
  // these three.
  uint8_t ep_int = 0, ep_in = 0, ep_out = 0;
  if (r == 0) {
    libusb_config_descriptor* cfg = nullptr;
    if (libusb_get_active_config_descriptor(garmin, &cfg) == 0 && cfg->bNumInterfaces > 0 &&
        cfg->interface[0].num_altsetting > 0) {
      const libusb_interface_descriptor& id = cfg->interface[0].altsetting[0];
      for (int i = 0; i < id.bNumEndpoints; ++i) {
        const libusb_endpoint_descriptor& e = id.endpoint[i];
        const int tipo = e.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
        const bool entra = (e.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0;
        if (tipo == LIBUSB_TRANSFER_TYPE_INTERRUPT && entra) ep_int = e.bEndpointAddress;
        if (tipo == LIBUSB_TRANSFER_TYPE_BULK && entra) ep_in = e.bEndpointAddress;
        if (tipo == LIBUSB_TRANSFER_TYPE_BULK && !entra) ep_out = e.bEndpointAddress;
      }
    }
    if (cfg) libusb_free_config_descriptor(cfg);
  }
  // An open handle holds its own reference to the device, so ours can go whether or not the open
  // worked.
  libusb_unref_device(garmin);
  if (r != 0) No_Abre("err3", r);
  // The kernel's garmin_gps driver holds the interface otherwise.
  libusb_set_auto_detach_kernel_driver(h, 1);
  r = libusb_claim_interface(h, 0);
  // A successful claim is still refused when an endpoint is absent; the message then reads err2=0.
  // The handle is closed first because No_Abre does not return.
  if (r != 0 || !ep_int || !ep_in || !ep_out) {
    libusb_close(h);
    No_Abre("err2", r);
  }
  return std::make_unique<TTransporteLibusb>(h, ep_int, ep_in, ep_out);
}

}  // namespace

bool Busca_Dispositivos_USB_Garmin(std::vector<std::string>& dispositivos) {
  dispositivos.clear();
  libusb_context* ctx = nullptr;
  try {
    ctx = Contexto();
  } catch (const TErrorPr&) {
    return false;
  }
  libusb_device** lista = nullptr;
  const ssize_t n = libusb_get_device_list(ctx, &lista);
  // A negative count, which is libusb's error, skips both the loop and the freeing.
  for (ssize_t i = 0; i < n; ++i)
    if (Es_Garmin(lista[i]))
      dispositivos.push_back(std::to_string(libusb_get_bus_number(lista[i])) + "-" +
                             std::to_string(libusb_get_device_address(lista[i])));
  if (n >= 0) libusb_free_device_list(lista, 1);
  return !dispositivos.empty();
}

void Pon_Abridor_USB_Garmin(TAbreUSBGarmin a) {
  std::lock_guard<std::mutex> l(abridor_mutex);
  abridor = std::move(a);
}

std::unique_ptr<TTransporteUSBGarmin> Abre_Transporte_USB_Garmin() {
  TAbreUSBGarmin a;
  {
    std::lock_guard<std::mutex> l(abridor_mutex);
    // The opener is copied and then called outside the lock, so a slow open does not block
    // Pon_Abridor_USB_Garmin.
    a = abridor;
  }
  return a ? a() : Abre_Libusb();
}
