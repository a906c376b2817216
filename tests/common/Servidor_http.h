/*
 * Answers HTTP requests from a table of handlers that a test fills in, and can misbehave on
 * request to exercise a client's error paths. An accepting thread gives each connection a thread
 * of its own, which reads the headers, logs the request, finds the handler and sends its answer.
 * The mutex m_ guards the routes, the log, the stop flag and the lists of sockets and threads. The
 * condition variable cv_ serves both the tests waiting for requests and the connections that pause
 * or hang, which the destructor must wake.
 */
#pragma once
// A loopback HTTP/1.1 server for the tests of every web client: routes by
// path, any status and header, bodies sent whole, in pieces, slowly, cut
// short or never, and a log of the requests it got. One connection per
// request ("Connection: close").
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct Peticion_HTTP {
  std::string linea;    // "GET /a?b HTTP/1.1"
  std::string ruta;     // "/a?b" (an absolute URI of a proxy request: its path)
  std::string cabecera; // every header line, CR LF each
  std::string texto;    // the request as it came

  // A header's value ("" when absent); the name in any case.
  std::string Valor(const std::string& nombre) const {
    // The first matching line wins. Comparing the colon's position with the name's length first
    // also keeps std::equal from reading past the line.
    size_t i = 0;
    while (i < cabecera.size()) {
      size_t fin = cabecera.find("\r\n", i);
      if (fin == std::string::npos) fin = cabecera.size();
      const std::string l = cabecera.substr(i, fin - i);
      const size_t dos = l.find(':');
      if (dos != std::string::npos && dos == nombre.size() &&
          std::equal(nombre.begin(), nombre.end(), l.begin(),
                     [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); })) {
        size_t v = dos + 1;
        while (v < l.size() && l[v] == ' ') ++v;
        return l.substr(v);
      }
      i = fin + 2;
    }
    return "";
  }
};

struct Respuesta_HTTP {
  int estado = 200;
  std::string razon = "OK";
  std::vector<std::string> cabeceras;  // extra lines, without CR LF
  std::string cuerpo;
  // Takes precedence over nombre_longitud and longitud_anunciada, as no length line is written at
  // all.
  bool sin_longitud = false;           // no Content-Length: the body ends when the server closes
  std::string nombre_longitud = "Content-Length";
  // Announcing 100 over a body of 40 bytes makes the client see a transfer cut short.
  int64_t longitud_anunciada = -1;     // >= 0: announce this length whatever the body
  size_t trozo = 0;                    // > 0: the body goes in pieces of this size...
  int pausa_ms = 0;                    // ...with this pause after each
  bool cuelga = false;                 // never answers (until the server stops)
};

// Handlers run on the connection threads without m_ held, so they may call the server's own
// methods, but two requests can be inside the same handler at once.
class Servidor_HTTP {
 public:
  using TManejador = std::function<Respuesta_HTTP(const Peticion_HTTP&)>;

  Servidor_HTTP() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int uno = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 64);
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    puerto_ = ntohs(a.sin_port);
    hilo_ = std::thread([this] { Acepta(); });
  }
  // Serves fixed bodies by path.
  explicit Servidor_HTTP(const std::map<std::string, std::string>& cuerpos) : Servidor_HTTP() {
    for (const auto& [ruta, cuerpo] : cuerpos) Ruta(ruta, cuerpo);
  }
  // Stops in a fixed order: flag, accepting thread, then connections. Once the accepting thread
  // has been joined, no new socket or thread can be added to the lists.
  ~Servidor_HTTP() {
    {
      std::lock_guard<std::mutex> l(m_);
      // Set under the mutex so that a thread about to wait on cv_ cannot miss the notification.
      fin_ = true;
    }
    cv_.notify_all();
    hilo_.join();
    ::close(fd_);
    std::vector<std::thread> hilos;
    {
      std::lock_guard<std::mutex> l(m_);
      // Wakes threads blocked in recv or send. Closing is left to each connection's thread, which
      // owns the descriptor.
      for (int c : clientes_) ::shutdown(c, SHUT_RDWR);
      // The threads are moved out and joined without the lock, because each takes m_ at its end to
      // remove its socket; joining under it would deadlock.
      hilos.swap(conexiones_);
    }
    for (auto& h : hilos) h.join();
  }
  Servidor_HTTP(const Servidor_HTTP&) = delete;
  Servidor_HTTP& operator=(const Servidor_HTTP&) = delete;

  void Ruta(const std::string& ruta, TManejador manejador) {
    std::lock_guard<std::mutex> l(m_);
    // Replaces an earlier handler for the same path; requests already dispatched keep their copy.
    rutas_[ruta] = std::move(manejador);
  }
  void Ruta(const std::string& ruta, Respuesta_HTTP respuesta) {
    Ruta(ruta, [respuesta](const Peticion_HTTP&) { return respuesta; });
  }
  void Ruta(const std::string& ruta, const std::string& cuerpo) {
    Respuesta_HTTP r;
    r.cuerpo = cuerpo;
    Ruta(ruta, r);
  }

  int Puerto() const { return puerto_; }
  std::string Direccion() const { return "127.0.0.1:" + std::to_string(puerto_); }
  std::string Url(const std::string& ruta) const { return "http://" + Direccion() + ruta; }
  std::string Base() const { return "http://" + Direccion(); }

  std::vector<Peticion_HTTP> Registro() {
    std::lock_guard<std::mutex> l(m_);
    return registro_;
  }
  int Peticiones() {
    std::lock_guard<std::mutex> l(m_);
    return int(registro_.size());
  }
  std::string Ultima_Ruta() {
    std::lock_guard<std::mutex> l(m_);
    return registro_.empty() ? std::string() : registro_.back().ruta;
  }
  // Waits up to `ms` until `n` requests came.
  bool Espera_Peticiones(int n, int ms = 5000) {
    std::unique_lock<std::mutex> l(m_);
    // A request counts once it is logged, before its handler runs, so its answer may still be on
    // the way when this returns.
    return cv_.wait_for(l, std::chrono::milliseconds(ms), [&] { return int(registro_.size()) >= n; });
  }

 private:
  void Acepta() {
    for (;;) {
      {
        std::lock_guard<std::mutex> l(m_);
        if (fin_) return;
      }
      pollfd p{fd_, POLLIN, 0};
      // The short timeout lets the loop look at fin_ again even when nobody connects.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::lock_guard<std::mutex> l(m_);
      // The socket is listed and its thread stored under one lock, so the thread cannot try to
      // remove the socket before both are in place.
      clientes_.push_back(c);
      conexiones_.emplace_back([this, c] { Atiende(c); });
    }
  }

  bool Parado() {
    std::lock_guard<std::mutex> l(m_);
    return fin_;
  }

  static bool Envia(int c, const char* p, size_t n) {
    while (n > 0) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
      // gone into a false result instead of a SIGPIPE that would end the test.
      const ssize_t r = ::send(c, p, n, MSG_NOSIGNAL);
      if (r <= 0) return false;
      p += r;
      n -= size_t(r);
    }
    return true;
  }

  void Atiende(int c) {
    std::string texto;
    char b[4096];
    // Stops at the blank line after the headers, so texto holds only those body bytes that came
    // along with them.
    while (texto.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(c, b, sizeof b, 0);
      if (n <= 0) break;
      texto.append(b, size_t(n));
    }
    Peticion_HTTP p;
    p.texto = texto;
    p.linea = texto.substr(0, texto.find("\r\n"));
    const size_t e1 = p.linea.find(' ');
    const size_t e2 = p.linea.find(' ', e1 == std::string::npos ? 0 : e1 + 1);
    // In "GET /a?b HTTP/1.1" the blanks are at 3 and 8, giving the four characters "/a?b". Without
    // a second blank the rest of the line is taken; without any, the path is empty.
    p.ruta = e1 == std::string::npos ? "" : p.linea.substr(e1 + 1, e2 == std::string::npos ? e2 : e2 - e1 - 1);
    if (p.ruta.rfind("http://", 0) == 0) {
      const size_t barra = p.ruta.find('/', 7);
      p.ruta = barra == std::string::npos ? "/" : p.ruta.substr(barra);
    }
    const size_t fin_linea = texto.find("\r\n");
    const size_t fin_cab = texto.find("\r\n\r\n");
    // When both marks coincide there are no header lines and cabecera stays empty. Otherwise the
    // length includes the CR LF of the last header, which keeps every line terminated.
    if (fin_linea != std::string::npos && fin_cab != std::string::npos && fin_cab > fin_linea)
      p.cabecera = texto.substr(fin_linea + 2, fin_cab - fin_linea);
    TManejador manejador;
    {
      std::lock_guard<std::mutex> l(m_);
      registro_.push_back(p);
      const std::string sin_consulta = p.ruta.substr(0, p.ruta.find('?'));
      auto it = rutas_.find(p.ruta);
      // A route with its query is preferred: "/a?b" is looked up first, then "/a", so one route
      // can serve all queries of a path.
      if (it == rutas_.end()) it = rutas_.find(sin_consulta);
      if (it != rutas_.end()) manejador = it->second;
    }
    cv_.notify_all();
    Respuesta_HTTP r;
    if (manejador) {
      // Runs on the copy taken under the lock, so a slow handler holds up no other connection.
      r = manejador(p);
    } else {
      r.estado = 404;
      r.razon = "Not Found";
      r.cuerpo = "<!DOCTYPE html><html><body>404 Not Found</body></html>";
    }
    if (r.cuelga) {
      std::unique_lock<std::mutex> l(m_);
      // Holds the connection open without a byte until the destructor sets fin_.
      cv_.wait(l, [&] { return fin_; });
    } else {
      std::string cab = "HTTP/1.1 " + std::to_string(r.estado) + " " + r.razon + "\r\n";
      for (const auto& h : r.cabeceras) cab += h + "\r\n";
      if (!r.sin_longitud)
        cab += r.nombre_longitud + ": " +
               std::to_string(r.longitud_anunciada >= 0 ? r.longitud_anunciada : int64_t(r.cuerpo.size())) + "\r\n";
      cab += "Connection: close\r\n\r\n";
      bool ok = Envia(c, cab.data(), cab.size());
      // No piece size means the whole body in one go; the minimum of 1 keeps the step above zero
      // for an empty body. Ten bytes with trozo 4 go as 4, 4 and 2.
      const size_t trozo = r.trozo > 0 ? r.trozo : std::max<size_t>(r.cuerpo.size(), 1);
      for (size_t i = 0; ok && i < r.cuerpo.size(); i += trozo) {
        ok = Envia(c, r.cuerpo.data() + i, std::min(trozo, r.cuerpo.size() - i));
        if (r.pausa_ms > 0) {
          std::unique_lock<std::mutex> l(m_);
          // Waiting on cv_ rather than sleeping lets the destructor cut a slow body short.
          if (cv_.wait_for(l, std::chrono::milliseconds(r.pausa_ms), [&] { return fin_; })) break;
        }
      }
    }
    ::shutdown(c, SHUT_WR);
    // Let the client read to the end before the socket goes.
    for (int i = 0; i < 50 && ::recv(c, b, sizeof b, 0) > 0; ++i) {
    }
    // Removal and close share the lock, so the destructor never shuts down a descriptor number
    // that has already been closed and reused.
    std::lock_guard<std::mutex> l(m_);
    clientes_.erase(std::remove(clientes_.begin(), clientes_.end(), c), clientes_.end());
    ::close(c);
  }

  int fd_ = -1;
  int puerto_ = 0;
  bool fin_ = false;
  std::mutex m_;
  std::condition_variable cv_;
  std::map<std::string, TManejador> rutas_;
  std::vector<Peticion_HTTP> registro_;
  std::vector<int> clientes_;
  // Finished threads stay here too, until the destructor joins them.
  std::vector<std::thread> conexiones_;
  std::thread hilo_;
};

}  // namespace test
