#include "Internet_thread_ask.h"

#include <curl/curl.h>

namespace {

size_t Anade(char* datos, size_t tamano, size_t n, void* destino) {
  auto* texto = static_cast<std::string*>(destino);
  const size_t bytes = tamano * n;
  if (texto->size() + bytes > TInternetThreadAsk::Max_Respuesta) return 0;  // ends the transfer
  texto->append(datos, bytes);
  return bytes;
}

bool Obten(const std::string& url, std::string& texto) {
  CURL* c = curl_easy_init();
  if (!c) return false;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Anade);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &texto);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  const CURLcode r = curl_easy_perform(c);
  curl_easy_cleanup(c);
  return r == CURLE_OK;
}

}  // namespace

TInternetThreadAsk::~TInternetThreadAsk() { Espera(); }

bool TInternetThreadAsk::Pide(const std::string& url, TRespuesta respuesta) {
  if (ocupado_.exchange(true)) return false;
  if (hilo_.joinable()) hilo_.join();
  hilo_ = std::thread([this, url, respuesta = std::move(respuesta)] {
    std::string texto;
    const bool ok = Obten(url, texto);
    if (respuesta) respuesta(ok, texto);
    ocupado_.store(false);
  });
  return true;
}

void TInternetThreadAsk::Espera() {
  if (hilo_.joinable()) hilo_.join();
}
