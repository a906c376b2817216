#include "Internet_qor.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <string>

#include "Fichero_qor.h"
#include "Monitor_proc.h"

namespace {

void Inicia_Curl() {
  static std::once_flag una;
  std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TDestino {
  TFicheroQOR* f;
  bool error_escritura = false;
};

size_t Escribe(char* datos, size_t tam, size_t n, void* usuario) {
  auto* d = static_cast<TDestino*>(usuario);
  if (!d->f->Graba_Bloque(datos, int64_t(tam * n))) {
    d->error_escritura = true;
    return 0;
  }
  return tam * n;
}

int Progreso(void* usuario, curl_off_t total, curl_off_t hecho, curl_off_t, curl_off_t) {
  auto* m = static_cast<TMonitorProc*>(usuario);
  if (!m) return 0;
  // The monitor counts in 32 bits: kilobytes.
  if (total > 0) m->Total = int32_t(total / 1024 + 1);
  m->Posicion = int32_t(hecho / 1024);
  return m->Cancelado() ? 1 : 0;
}

}  // namespace

DString Nombre_Local_URL(const char* url) {
  if (!url) return DString();
  std::string s(url);
  const size_t q = s.find('?');
  if (q != std::string::npos) s.resize(q);
  const size_t sep = s.find_last_of("/\\");
  std::string parte = sep == std::string::npos ? s : s.substr(sep + 1);
  if (parte.empty() || parte == "." || parte == "..") return DString();
  return DString(parte.c_str());
}

bool TInternetQOR::Descarga(const char* url, const char* fichero, DString& error, TMonitorProc* monitor) {
  Inicia_Curl();
  TFicheroQOR f;
  if (!fichero || !f.Abre(fichero, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error.Asigna_Texto("Error creating the file ");
    error.Anade_Texto(fichero ? fichero : "");
    return false;
  }
  CURL* c = curl_easy_init();
  if (!c) {
    error.Asigna_Texto("Error starting the Internet library");
    return false;
  }
  char texto[CURL_ERROR_SIZE] = {};
  TDestino destino{&f};
  curl_easy_setopt(c, CURLOPT_URL, url);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Escribe);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &destino);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progreso);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, monitor);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, texto);
  const CURLcode r = curl_easy_perform(c);
  curl_easy_cleanup(c);
  if (r != CURLE_OK) {
    f.Marca_Error_Escritura();  // nothing replaces the old file
    f.Cierra();
    if (r == CURLE_ABORTED_BY_CALLBACK) {
      error.Asigna_Texto("STOP");
    } else {
      error.Asigna_Texto("Error downloading ");
      error.Anade_Texto(url);
      error.Anade_Texto(": ");
      error.Anade_Texto(texto[0] ? texto : curl_easy_strerror(r));
    }
    return false;
  }
  if (!f.Cierra() || destino.error_escritura) {
    error.Asigna_Texto("Error writing the file ");
    error.Anade_Texto(fichero);
    return false;
  }
  return true;
}
