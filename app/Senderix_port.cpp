// The port interface's client functions (Senderix_port.h), built as a shared
// library of its own for other programs. It stands alone: only the C and C++
// libraries, so that any program can load it.
#include "Senderix_port.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

// C linkage keeps the plain function names that dlsym looks up, and default visibility exports
// them even when the library is built with hidden symbols.
#define EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kMax_Linea = 1000;  // what the program reads of one request

// Set once the greeting in SenderixPort_Init succeeds, so that later calls skip the registry and
// the probe. Atomic, as a host program may call in from several threads.
std::atomic<bool> programa_conocido{false};

// The socket's folder and name, as the program makes them; empty when the
// fallback folder is not the user's own (another local user who made it
// first would receive every request and could answer them).
std::string Ruta_Socket() {
  // A relative value is ignored and the /tmp folder is tried instead.
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x == '/') return std::string(x) + "/senderix_api2";
  const std::string d = "/tmp/senderix-" + std::to_string(::getuid());
  struct stat st;
  // lstat does not follow a symbolic link, so a link placed at this name fails the directory test.
  // Any permission bit for group or others also rejects the folder: 0755 & 077 leaves 055, while
  // 0700 leaves 0.
  if (::lstat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077))
    return std::string();
  return d + "/senderix_api2";
}

// Trims the blanks first and then removes one matching pair of quotes, so blanks inside the quotes
// survive. A text of blanks alone becomes empty.
std::string Recorta(std::string s) {
  const size_t a = s.find_first_not_of(" \t\r");
  const size_t b = s.find_last_not_of(" \t\r");
  s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
  return s;
}

bool Igual_Sin_Mayusculas(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// "Path_EXE" of the registry stand-in the program writes.
bool Lee_Ruta_Programa(std::string& ruta) {
  std::string f;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
    f = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    f = std::string(h) + "/.config";
  else
    f = "/tmp";
  std::ifstream in(f + "/senderix/registry.ini");
  if (!in) return false;
  bool en_seccion = false;
  for (std::string l; std::getline(in, l);) {
    const std::string t = Recorta(l);
    if (!t.empty() && t.front() == '[') {
      // The length passed to substr stops before the bracket: for "[abc]" the bracket is at 4, so
      // 3 characters are taken from position 1. Each header line sets the flag again, so a key
      // counts only inside its own section.
      en_seccion = t.size() > 2 && Igual_Sin_Mayusculas(t.substr(1, t.find(']') - 1), "SOFTWARE\\Senderix\\General");
      continue;
    }
    const size_t igual = l.find('=');
    // The key goes through Recorta as well, so both Path_EXE=/opt/x and "Path_EXE"="/opt/x" are
    // found.
    if (en_seccion && igual != std::string::npos && Igual_Sin_Mayusculas(Recorta(l.substr(0, igual)), "Path_EXE")) {
      ruta = Recorta(l.substr(igual + 1));
      // The first matching key ends the search, and an empty value counts as not recorded.
      return !ruta.empty();
    }
  }
  return false;
}

// A connection to the program, only when the peer runs as this user.
int Conecta() {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string ruta = Ruta_Socket();
  // A path as long as sun_path would leave no room for the terminating zero that the copy below
  // includes, hence >= and not >.
  if (ruta.empty() || ruta.size() >= sizeof a.sun_path) return -1;
  std::memcpy(a.sun_path, ruta.c_str(), ruta.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  ucred cred{};
  socklen_t n = sizeof cred;
  // The kernel knows the peer's user only once the socket is connected, so this test comes after
  // connect and before any byte of a request is sent.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) != 0 || cred.uid != ::getuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The send step: the request line out, the whole reply back (the program
// closes the connection after it). 0, 5, 6 or 9.
int Envia(char letra, const std::string& datos, std::string& respuesta, size_t max_respuesta) {
  // The line is the letter, "|", the data and a line feed: 'B' with "0" gives the 4 bytes of
  // "B|0\n". That leaves 997 bytes for the data; longer requests return 6 before any connection is
  // tried.
  std::string linea(1, letra);
  linea += '|';
  linea += datos;
  linea += '\n';
  if (linea.size() > size_t(kMax_Linea)) return 6;
  int fd = -1;
  // Up to 12 attempts with 20 ms between them, and no wait after the last: about 220 ms before
  // giving up with 5.
  for (int intento = 0; intento < 12 && (fd = Conecta()) < 0; ++intento)
    if (intento < 11) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (fd < 0) return 5;
  // send may take only part of the line, so hecho advances by what was accepted and the rest goes
  // out in the next turn.
  for (size_t hecho = 0; hecho < linea.size();) {
    // MSG_NOSIGNAL turns a connection closed by the peer into an error return; otherwise SIGPIPE
    // would by default end the host program.
    const ssize_t n = ::send(fd, linea.data() + hecho, linea.size() - hecho, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return 6;
    }
    hecho += size_t(n);
  }
  respuesta.clear();
  char b[512];
  // Reads until the peer closes, since the reply carries no length. A receive error also ends the
  // loop, and what had arrived is kept.
  for (;;) {
    const ssize_t n = ::recv(fd, b, sizeof b, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    respuesta.append(b, size_t(n));
    // The limit applies to the whole reply, its letter and "|" included; the remainder is left
    // unread.
    if (respuesta.size() >= max_respuesta) {
      respuesta.resize(max_respuesta);
      break;
    }
  }
  ::close(fd);
  return respuesta.empty() ? 9 : 0;
}

int Comando(char letra, const std::string& datos) {
  std::string r;
  const int e = Envia(letra, datos, r, 100);
  if (e) return e;
  if (r.size() < 2) return 8;
  // Only the first letter decides: a reply starting with 'A' is success, and what follows is
  // ignored.
  return r[0] == 'A' ? 0 : 9;
}

// The query's answer after "G|".
int Pregunta(const std::string& consulta, size_t tamano, std::string& texto) {
  std::string r;
  const int e = Envia('F', consulta, r, tamano);
  if (e) return e;
  if (r.empty()) return 8;
  if (r[0] != 'G') return 9;
  const size_t barra = r.find('|');
  if (barra == std::string::npos) return 10;
  // texto is written only on success: "G|12" gives "12", and every error path leaves it as it was.
  texto = r.substr(barra + 1);
  return 0;
}

void Copia(char* destino, int tamano, const std::string& texto) {
  if (!destino || tamano <= 0) return;
  // One byte is kept for the zero: with tamano 5, "abcdef" is stored as "abcd".
  const size_t n = std::min(texto.size(), size_t(tamano - 1));
  std::memcpy(destino, texto.data(), n);
  destino[n] = '\0';
}

// "%f" and "%d" whatever the caller's locale.
std::string F(double x) {
  // The largest double has 309 digits before the point, so with sign, point and 6 decimals it
  // needs 317 characters and fits.
  char b[400];
  auto r = std::to_chars(b, b + sizeof b, x, std::chars_format::fixed, 6);
  return r.ec == std::errc() ? std::string(b, r.ptr) : std::string("0.000000");
}

// Callers may pass null texts; building a std::string from null is undefined, so they become
// empty.
const char* T(const char* s) { return s ? s : ""; }

double Real(const std::string& t) {
  double x = 0;
  // from_chars does not skip leading blanks itself. Text that is not a number leaves x at 0.
  const size_t i = t.find_first_not_of(' ');
  if (i != std::string::npos) std::from_chars(t.data() + i, t.data() + t.size(), x);
  return x;
}

// Starts the program detached from the caller (a short-lived child starts it).
bool Arranca_Programa(const std::string& ruta) {
  const pid_t hijo = ::fork();
  if (hijo < 0) return false;
  if (hijo == 0) {
    ::setsid();
    // The second fork orphans the program, which the system then adopts; the caller waits only for
    // the short-lived child and is left with no zombie.
    const pid_t nieto = ::fork();
    if (nieto == 0) {
      const int nulo = ::open("/dev/null", O_RDWR);
      if (nulo >= 0) {
        ::dup2(nulo, 0);
        ::dup2(nulo, 1);
        ::dup2(nulo, 2);
      }
      // If execv fails, _exit ends the copy without running the host's exit handlers or flushing
      // its buffered output a second time.
      char* argv[] = {const_cast<char*>(ruta.c_str()), nullptr};
      ::execv(ruta.c_str(), argv);
      ::_exit(127);
    }
    ::_exit(nieto < 0 ? 1 : 0);
  }
  int estado = 0;
  while (::waitpid(hijo, &estado, 0) < 0 && errno == EINTR) {
  }
  // True means that the second fork worked, not that the program runs: a failed execv is not
  // reported here, which is why SenderixPort_Init polls afterwards.
  return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

// Connects and closes at once, without sending a request.
bool Responde() {
  const int fd = Conecta();
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int Asegura_Programa() { return programa_conocido.load() ? 0 : SenderixPort_Init(); }

}  // namespace

EXPORTA int SenderixPort_Version(void) { return 3; }

EXPORTA int SenderixPort_Init(void) {
  std::string ruta;
  if (!Lee_Ruta_Programa(ruta)) return 4;
  if (!Responde()) {
    if (!Arranca_Programa(ruta)) return 1;
    int i = 0;
    // Polls every 100 ms for about 10 seconds while the program starts. i reaches 100 only if
    // every probe failed.
    for (; i < 100 && !Responde(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (i == 100) return 1;
  }
  std::string t;
  // The greeting is query "0"; its text is dropped and only the result code counts.
  const int e = Pregunta("0", 20, t);
  if (e == 0) programa_conocido.store(true);
  return e;
}

EXPORTA int SenderixPort_CeInit(void) { return 1; }

EXPORTA int SenderixPort_GetString(const char* query, int size, char* answer) {
  // A failure to find or start the program is returned as it is, and answer is left untouched.
  if (const int e = Asegura_Programa()) return e;
  std::string t;
  const int e = Pregunta(T(query), size_t(size > 0 ? size : 0), t);
  if (e == 0) Copia(answer, size, t);
  return e;
}

EXPORTA int SenderixPort_StringProtocolW(void*, void*, void*) { return 0; }

EXPORTA int SenderixPort_MovingMapInit(void) {
  if (const int e = Asegura_Programa()) return e;
  return Comando('B', "0");
}

// Sent without Asegura_Programa, as are the commands below: when nothing listens they return 5
// after the retries and do not start the program.
EXPORTA int SenderixPort_OpenFile(const char* files) { return Comando('D', T(files)); }

EXPORTA int SenderixPort_NewPoint(double lon, double lat, double alt, const char* name, const char* text2,
                                  double date, int number) {
  char ns = 'N', ew = 'E';
  // The letter carries the sign, so the value must be positive before it is split into degrees and
  // minutes.
  if (lat < 0) {
    ns = 'S';
    lat = -lat;
  }
  if (lon < 0) {
    ew = 'W';
    lon = -lon;
  }
  // Degrees and decimal minutes joined, cut and not rounded, so the minutes never show 60: 2.125
  // gives 2 degrees and 7.5 minutes, written "207.500".
  auto Grados = [](double v) {
    const int grados = int(v);
    const double m = (v - grados) * 60;
    const int minutos = int(m);
    const int milesimas = int((m - minutos) * 1000);
    char b[64];
    std::snprintf(b, sizeof b, "%d%02d.%.03d", grados, minutos, milesimas);
    return std::string(b);
  };
  std::string s = "$AAGGAM,," + Grados(lat) + "," + ns + "," + Grados(lon) + "," + ew + ",1,5,0," +
                  std::to_string(int(alt)) + ",m,,,,,,," + T(name) + "," + T(text2) + "," + F(date) + "," +
                  std::to_string(number);
  unsigned char suma = 0;
  // The NMEA checksum is the XOR of the characters between "$" and "*", so it starts at index 1
  // and is taken before the tail is added.
  for (size_t i = 1; i < s.size(); ++i) suma ^= static_cast<unsigned char>(s[i]);
  char cola[8];
  std::snprintf(cola, sizeof cola, "*%02X\r\n", suma);
  return Comando('E', s + cola);
}

EXPORTA int SenderixPort_DeleteMobile(const char* name) { return Comando('H', T(name)); }

EXPORTA int SenderixPort_ExecCommand(int command) { return Comando('I', std::to_string(command)); }

EXPORTA int SenderixPort_ExportViewFile(const char* file) { return Comando('J', T(file)); }

EXPORTA int SenderixPort_SetViewportLen(int width, int height) {
  return Comando('K', std::to_string(width) + "," + std::to_string(height));
}

EXPORTA int SenderixPort_CenterWaypoint(const char* name, double scale) {
  return Comando('L', std::string(T(name)) + "," + F(scale));
}

EXPORTA int SenderixPort_New_Waypoint(const char* name, const char* description, double x, double y, double z,
                                      const char* symbol) {
  return Comando('M', std::string(T(name)) + "," + T(description) + "," + F(x) + "," + F(y) + "," + F(z) + "," +
                          T(symbol));
}

EXPORTA int SenderixPort_Delete_Waypoint(const char* name) { return Comando('N', T(name)); }

EXPORTA int SenderixPort_CenterCoordinate(double x, double y, double scale) {
  return Comando('O', F(x) + "," + F(y) + "," + F(scale));
}

EXPORTA int SenderixPort_Move_Waypoint(const char* name, double x, double y, double z) {
  return Comando('P', std::string(T(name)) + "," + F(x) + "," + F(y) + "," + F(z));
}

EXPORTA int SenderixPort_SendNMEA(const char* sentence) { return Comando('Q', T(sentence)); }

EXPORTA int SenderixPort_Get_WaypointCount(int* count) {
  char b[100];
  const int e = SenderixPort_GetString("4", sizeof b, b);
  // count is written only on success, and may be null.
  if (e == 0 && count) *count = std::atoi(b);
  return e;
}

EXPORTA int SenderixPort_Get_Waypoint(int, char*, char*, double*, double*, double*, char*) { return 9; }

EXPORTA int SenderixPort_GetMovingMapCount(void) {
  char b[100];
  // Any error code is folded into -1, so the caller cannot tell the causes apart.
  return SenderixPort_GetString("2", sizeof b, b) == 0 ? std::atoi(b) : -1;
}

EXPORTA int SenderixPort_GetMovingMapPosition(int index, char* name, double* lat, double* lon, double* alt,
                                              int name_size, char* extra) {
  if (const int e = Asegura_Programa()) return e;
  std::string t;
  // The 100 extra bytes leave room for the numbers that come with the name.
  const int e = Pregunta("3," + std::to_string(index), size_t(name_size > 0 ? name_size : 0) + 100, t);
  if (e) return e;
  std::string campos[5];
  size_t p = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t coma = t.find(',', p);
    // A missing comma after field i returns 5 + i: an answer with no comma gives 5, one with three
    // commas gives 8.
    if (coma == std::string::npos) return 5 + i;
    campos[i] = t.substr(p, coma - p);
    p = coma + 1;
  }
  // The last field ends at the next comma or at the end of the text; without a comma the count is
  // huge and substr cuts it to what is left.
  campos[4] = t.substr(p, t.find(',', p) - p);
  // The answer has longitude first, while the parameters take latitude first.
  if (lon) *lon = Real(campos[0]);
  if (lat) *lat = Real(campos[1]);
  if (alt) *alt = Real(campos[2]);
  Copia(name, name_size, campos[3]);
  Copia(extra, name_size, campos[4]);
  return 0;
}
