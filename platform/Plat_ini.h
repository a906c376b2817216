#pragma once
// INI profile files with the semantics of the Windows profile-string calls.
//
// - Section and key names compare without regard to ASCII letter case.
// - Values are read trimmed of blanks, with one level of matching surrounding
//   quotes (" or ') removed.
// - The first of duplicate sections, and the first of duplicate keys within it,
//   is the one read and written.
// - A missing file reads as all keys absent; the first write creates it.
//
// Each file is kept in memory (one copy per process, shared by every caller) and
// reloaded when another process has changed it on disk. Every change is written
// at once through a temporary file in the same folder and an atomic rename, so a
// crash or a kill never leaves a truncated file. An Ini_Batch defers the writes
// of one file until it ends (many defaults written at start-up cost one write).
//
// Several processes may write one file: a writer holds an advisory lock (flock)
// on the file from reading it afresh to renaming the new copy over it, and
// writes only the keys it changed or deleted itself into what the disk holds,
// so no process loses another's keys. Temporaries that killed writers left
// ("NAME.$$$" and six letters or digits) are removed at the first look at the
// file while no writer holds it.
//
// Bytes are kept as they are: values may hold any byte except NUL, CR and LF.
// All functions are safe to call from several threads.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The value of a key; nullopt when the section or the key is absent.
std::optional<std::string> Ini_Read(const std::string& file, std::string_view section,
                                    std::string_view key);

// Writes (adds or replaces) a key. A value that the reading rules would alter
// (surrounding blanks, or matching surrounding quotes) is written inside one
// pair of double quotes, so that it reads back unchanged. Returns false, and
// changes nothing, when the names or the value cannot be stored in an INI line
// (an empty name, names with surrounding blanks, a section name with ']', a key
// name with '=' or starting with '[' or ';', CR, LF or NUL anywhere) or when the
// file cannot be written. An existing file that cannot be read is never
// overwritten.
bool Ini_Write(const std::string& file, std::string_view section, std::string_view key,
               std::string_view value);

// Removes a key (every copy of it in the first matching section); true when
// the file holds no such key afterwards.
bool Ini_Delete_Key(const std::string& file, std::string_view section, std::string_view key);

// The key names of a section, in file order (first copies only).
std::vector<std::string> Ini_Keys(const std::string& file, std::string_view section);

// Writes pending changes of a file now; true when nothing is left pending.
bool Ini_Flush(const std::string& file);

// Why the calling thread's last failed write or delete failed, in words that
// name the file ("cannot write /x/gps.ini: No space left on device"); empty
// when it succeeded or the names could not be stored.
std::string Ini_Last_Error();

// How long a write waits while another process holds the file's lock before
// it fails (10 s); returns the previous value. For tests.
std::chrono::milliseconds Ini_Set_Lock_Wait(std::chrono::milliseconds wait);

// Drops the in-memory copy of a file (after flushing it), so that the next
// access reads the disk again, as another process would.
void Ini_Forget(const std::string& file);

// While at least one batch for a file exists, changes to it stay in memory;
// the end of the last batch writes them in one go.
class Ini_Batch {
 public:
  explicit Ini_Batch(std::string file);
  ~Ini_Batch();
  Ini_Batch(const Ini_Batch&) = delete;
  Ini_Batch& operator=(const Ini_Batch&) = delete;

 private:
  std::string file_;
};

}  // namespace plat
