#pragma once
// The ways a write can fail outside the program, for tests: another program
// holding an SQLite file, a file size limit standing for a full disk, and a
// user without the rights of root (who may write any file).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace test {

// A small file system of its own on a folder (tmpfs of `bytes`), as a full
// disk: writes beyond it fail with ENOSPC. Mounting needs the right to mount
// (root in a namespace that allows it); Ok() is false otherwise and the test
// skips that case. Unmounted when it ends, whatever it holds.
class Disco_Pequenyo {
 public:
  Disco_Pequenyo(const std::string& carpeta, size_t bytes) : carpeta_(carpeta) {
    const std::string opciones = "size=" + std::to_string(bytes) + ",mode=0777";
    ok_ = ::mount("tmpfs", carpeta.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, opciones.c_str()) == 0;
  }
  ~Disco_Pequenyo() {
    if (ok_) ::umount2(carpeta_.c_str(), MNT_DETACH);
  }
  Disco_Pequenyo(const Disco_Pequenyo&) = delete;
  Disco_Pequenyo& operator=(const Disco_Pequenyo&) = delete;
  bool Ok() const { return ok_; }
  // Fills what is left with one file of that name; true when the disk is full.
  bool Llena(const std::string& nombre) {
    std::ofstream f(carpeta_ + "/" + nombre, std::ios::binary);
    const std::string bloque(4096, 'x');
    for (int i = 0; i < 1 << 20 && f; ++i) f.write(bloque.data(), std::streamsize(bloque.size()));
    f.close();  // the last write failed: nothing is left
    return true;
  }

 private:
  std::string carpeta_;
  bool ok_ = false;
};

// A second connection inside BEGIN EXCLUSIVE, as the sqlite3 shell or a sync
// tool holds a file: nobody else reads or writes it until it ends.
class Bloqueo_Sqlite {
 public:
  explicit Bloqueo_Sqlite(const std::string& fichero) {
    if (sqlite3_open_v2(fichero.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
      ok_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Bloqueo_Sqlite() { Suelta(); }
  Bloqueo_Sqlite(const Bloqueo_Sqlite&) = delete;
  Bloqueo_Sqlite& operator=(const Bloqueo_Sqlite&) = delete;
  bool Ok() const { return ok_; }
  void Suelta() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
  bool ok_ = false;
};

// No file of this process grows past `bytes` (a full disk): a write beyond
// fails with EFBIG instead of raising SIGXFSZ.
class Limite_Fichero {
 public:
  explicit Limite_Fichero(rlim_t bytes) {
    anterior_senyal_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &anterior_);
    rlimit l = anterior_;
    l.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &l) == 0;
  }
  ~Limite_Fichero() { Suelta(); }
  Limite_Fichero(const Limite_Fichero&) = delete;
  Limite_Fichero& operator=(const Limite_Fichero&) = delete;
  bool Ok() const { return ok_; }
  void Suelta() {
    if (suelto_) return;
    suelto_ = true;
    setrlimit(RLIMIT_FSIZE, &anterior_);
    signal(SIGXFSZ, anterior_senyal_);
  }

 private:
  rlimit anterior_{};
  sighandler_t anterior_senyal_ = SIG_DFL;
  bool ok_ = false;
  bool suelto_ = false;
};

// While it lives, files are opened as the user "nobody" when the tests run
// as root (root may write a read-only file); nothing changes for any other
// user. Ok() is false when the switch was refused.
class Usuario_Sin_Privilegios {
 public:
  Usuario_Sin_Privilegios() {
    if (geteuid() != 0) return;
    cambiado_ = true;
    ok_ = setegid(65534) == 0 && seteuid(65534) == 0;
    if (!ok_) Suelta();
  }
  ~Usuario_Sin_Privilegios() { Suelta(); }
  Usuario_Sin_Privilegios(const Usuario_Sin_Privilegios&) = delete;
  Usuario_Sin_Privilegios& operator=(const Usuario_Sin_Privilegios&) = delete;
  bool Ok() const { return ok_; }
  void Suelta() {
    if (!cambiado_) return;
    if (seteuid(0) == 0) setegid(0);
    cambiado_ = false;
  }

 private:
  bool cambiado_ = false;
  bool ok_ = true;
};

}  // namespace test
