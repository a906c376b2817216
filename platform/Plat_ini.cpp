#include "Plat_ini.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {
namespace {

// Blanks that the profile calls trim around names and values.
bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Is_Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Is_Blank(s.back())) s.remove_suffix(1);
  return s;
}

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool Same_Name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

struct Line {
  enum Kind { Other, Section, Key } kind = Other;
  std::string text;   // the line as it stands in the file, without its line end
  std::string name;   // section or key name (trimmed)
  std::string value;  // key value as read (trimmed, quotes removed)
};

// The stat fields that tell whether the file changed under us.
struct Disk_Stamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};
  bool operator==(const Disk_Stamp& o) const {
    if (exists != o.exists) return false;
    if (!exists) return true;
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

// One change made by this process: written or deleted key. Saving replays the
// changes on what the disk holds then, so another process's keys survive.
struct Change {
  bool erase = false;
  std::string section, key, value;
};

struct Ini_State {
  bool loaded = false;
  bool readable = true;  // false: the file exists but cannot be read; never overwrite it
  bool swept = false;    // stale temporaries of killed writers looked for
  Disk_Stamp stamp;
  std::vector<Line> lines;  // the disk's lines with the pending changes applied
  bool crlf = false;
  bool bom = false;
  int batches = 0;
  std::vector<Change> pending;  // not yet on disk, in the order they were made
};

std::mutex g_ini_mutex;
std::map<std::string, std::unique_ptr<Ini_State>> g_files;

// Why the last write of this thread failed, in words; empty after a success.
thread_local std::string g_last_error;
// How long a writer waits for another process's lock before it gives up.
std::atomic<long long> g_lock_wait_ms{10000};

void Fail(std::string why) { g_last_error = std::move(why); }
void Fail_Errno(const char* what, const std::string& file) {
  Fail(std::string(what) + " " + file + ": " + std::strerror(errno));
}

std::string Unquote(std::string_view v) {
  v = Trim(v);
  if (v.size() > 1 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v.remove_prefix(1);
    v.remove_suffix(1);
  }
  return std::string(v);
}

Line Parse_Line(std::string text) {
  Line l;
  std::string_view t = Trim(text);
  if (!t.empty() && t.front() == '[') {
    size_t close = t.rfind(']');
    if (close != std::string_view::npos) {
      l.kind = Line::Section;
      l.name = std::string(Trim(t.substr(1, close - 1)));
    }
  } else if (!t.empty() && t.front() != ';') {
    size_t eq = t.find('=');
    if (eq != std::string_view::npos) {
      std::string_view name = Trim(t.substr(0, eq));
      if (!name.empty()) {
        l.kind = Line::Key;
        l.name = std::string(name);
        l.value = Unquote(t.substr(eq + 1));
      }
    }
  }
  l.text = std::move(text);
  return l;
}

Disk_Stamp Stamp_Of(const std::string& file) {
  Disk_Stamp s;
  struct stat st;
  if (::stat(file.c_str(), &st) == 0) {
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
  }
  return s;
}

void Load(const std::string& file, Ini_State& st) {
  st.lines.clear();
  st.crlf = false;
  st.bom = false;
  st.readable = true;
  st.loaded = true;
  st.stamp = Stamp_Of(file);
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) st.readable = false;
    return;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    st.readable = false;
    return;
  }
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      st.readable = false;
      return;
    }
    if (n == 0) break;
    data.append(buf, size_t(n));
  }
  ::close(fd);
  if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    st.bom = true;
    data.erase(0, 3);
  }
  size_t first_lf = data.find('\n');
  st.crlf = first_lf != std::string::npos && first_lf > 0 && data[first_lf - 1] == '\r';
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    size_t next = end == std::string::npos ? data.size() : end + 1;
    if (end == std::string::npos) end = data.size();
    size_t stop = end;
    if (stop > pos && data[stop - 1] == '\r') --stop;
    std::string text = data.substr(pos, stop - pos);
    // NUL bytes end a line's text for the profile calls.
    if (size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    st.lines.push_back(Parse_Line(std::move(text)));
    pos = next;
  }
}

// Index of the first section header with this name, or -1.
long Find_Section(const std::vector<Line>& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == Line::Section && Same_Name(lines[i].name, section)) return long(i);
  return -1;
}

// One past the last line of the section that starts at header.
size_t Section_End(const std::vector<Line>& lines, size_t header) {
  size_t i = header + 1;
  while (i < lines.size() && lines[i].kind != Line::Section) ++i;
  return i;
}

long Find_Key(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  long h = Find_Section(lines, section);
  if (h < 0) return -1;
  size_t end = Section_End(lines, size_t(h));
  for (size_t i = size_t(h) + 1; i < end; ++i)
    if (lines[i].kind == Line::Key && Same_Name(lines[i].name, key)) return long(i);
  return -1;
}

bool Has_Line_Breaks(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool Valid_Section(std::string_view s) {
  return !s.empty() && Trim(s).size() == s.size() && s.find(']') == std::string_view::npos &&
         !Has_Line_Breaks(s);
}

bool Valid_Key(std::string_view k) {
  return !k.empty() && Trim(k).size() == k.size() && k.find('=') == std::string_view::npos &&
         k.front() != '[' && k.front() != ';' && !Has_Line_Breaks(k);
}

// The text written after "key=" so that the value reads back unchanged.
std::string Stored_Form(std::string_view value) {
  bool quote = false;
  if (!value.empty()) {
    if (Is_Blank(value.front()) || Is_Blank(value.back())) quote = true;
    if (value.size() > 1 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      quote = true;
  }
  if (!quote) return std::string(value);
  std::string s;
  s.reserve(value.size() + 2);
  s += '"';
  s += value;
  s += '"';
  return s;
}

std::string Serialise(const Ini_State& st, const std::vector<Line>& lines) {
  std::string out;
  if (st.bom) out = "\xEF\xBB\xBF";
  const char* eol = st.crlf ? "\r\n" : "\n";
  for (const Line& l : lines) {
    out += l.text;
    out += eol;
  }
  return out;
}

bool Write_All(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// The path that is really replaced: the target when the file is a symbolic link.
std::string Real_Target(const std::string& file) {
  struct stat st;
  if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char buf[PATH_MAX];
    if (::realpath(file.c_str(), buf)) return buf;
  }
  return file;
}

// Temporary file in the same folder, flush, fsync, atomic rename.
bool Save(const std::string& file, Ini_State& st, const std::vector<Line>& lines) {
  if (!st.readable) return false;
  std::string target = Real_Target(file);
  // A file made read-only is kept as it is, as the system's profile calls
  // keep it (renaming over it would succeed in a writable folder).
  struct stat own;
  if (::stat(target.c_str(), &own) == 0 && (::access(target.c_str(), W_OK) != 0 || (own.st_mode & S_IWUSR) == 0)) {
    errno = EACCES;
    Fail_Errno("cannot write", target);
    return false;
  }
  std::string tmpl = target + ".$$$XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    Fail_Errno("cannot create a file beside", target);
    return false;
  }
  mode_t mode = 0644;
  struct stat old;
  if (::stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  (void)::fchmod(fd, mode);  // mkstemp makes 0600; keep the file's own mode
  bool ok = Write_All(fd, Serialise(st, lines)) && ::fsync(fd) == 0;
  if (!ok) Fail_Errno("cannot write", target);
  if (::close(fd) != 0 && ok) {
    Fail_Errno("cannot write", target);
    ok = false;
  }
  if (ok && ::rename(tmpl.c_str(), target.c_str()) != 0) {
    Fail_Errno("cannot replace", target);
    ok = false;
  }
  if (!ok) {
    const int e = errno;
    ::unlink(tmpl.c_str());
    errno = e;
    return false;
  }
  size_t slash = target.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  st.stamp = Stamp_Of(file);
  return true;
}

// Applies one change to the lines; false when they already say so.
bool Apply(std::vector<Line>& lines, const Change& c) {
  if (c.erase) {
    long h = Find_Section(lines, c.section);
    if (h < 0) return false;
    size_t end = Section_End(lines, size_t(h));
    bool changed = false;
    for (size_t i = end; i-- > size_t(h) + 1;) {
      if (lines[i].kind == Line::Key && Same_Name(lines[i].name, c.key)) {
        lines.erase(lines.begin() + long(i));
        changed = true;
      }
    }
    return changed;
  }
  long i = Find_Key(lines, c.section, c.key);
  if (i >= 0) {
    Line& l = lines[size_t(i)];
    if (l.value == c.value) return false;
    l.text = l.name + "=" + Stored_Form(c.value);
    l.value = c.value;
    return true;
  }
  Line kl;
  kl.kind = Line::Key;
  kl.name = c.key;
  kl.value = c.value;
  kl.text = kl.name + "=" + Stored_Form(c.value);
  long h = Find_Section(lines, c.section);
  if (h < 0) {
    if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(Line{});
    Line hl;
    hl.kind = Line::Section;
    hl.name = c.section;
    hl.text = "[" + hl.name + "]";
    lines.push_back(std::move(hl));
    lines.push_back(std::move(kl));
  } else {
    // After the section's last non-blank line, so blank separators stay before
    // the next section.
    size_t end = Section_End(lines, size_t(h));
    size_t at = end;
    while (at > size_t(h) + 1 && Trim(lines[at - 1].text).empty()) --at;
    lines.insert(lines.begin() + long(at), std::move(kl));
  }
  return true;
}

// Adds a change to the pending ones; a later change of the same key takes the
// place of the earlier one.
void Add_Pending(std::vector<Change>& pending, Change c) {
  for (Change& p : pending) {
    if (Same_Name(p.section, c.section) && Same_Name(p.key, c.key)) {
      p.erase = c.erase;
      p.value = std::move(c.value);
      return;
    }
  }
  pending.push_back(std::move(c));
}

// The advisory lock that every writer of a file holds from re-reading it to
// renaming the new copy over it, so that two processes never save from the same
// old copy. It is taken on the file itself; a save replaces the file, so a lock
// won on a file that was replaced meanwhile is given up and taken again.
class Writer_Lock {
 public:
  enum Mode { Wait, Try };
  Writer_Lock(const std::string& target, Mode mode) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      // Waiting writers create the file when there is none, so that the first
      // save is serialised too; a try (at start) never creates it.
      int flags = O_RDONLY | O_CLOEXEC | (mode == Wait ? O_CREAT : 0);
      int fd = ::open(target.c_str(), flags, 0666);
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Another process may hold the file for ever (a hung copy, a sync
      // tool): a writer waits a bounded time, then gives up and says so.
      int r;
      if (mode == Wait) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_lock_wait_ms.load());
        while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && (errno == EWOULDBLOCK || errno == EINTR) &&
               std::chrono::steady_clock::now() < limit)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (r != 0 && errno == EWOULDBLOCK) timed_out_ = true;
      } else {
        do r = ::flock(fd, LOCK_EX | LOCK_NB);
        while (r != 0 && errno == EINTR);
      }
      if (r != 0) {
        ::close(fd);
        return;
      }
      struct stat held, now;
      if (::fstat(fd, &held) == 0 && ::stat(target.c_str(), &now) == 0 &&
          held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
        fd_ = fd;
        return;
      }
      ::close(fd);
      if (mode == Try) return;
    }
  }
  ~Writer_Lock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  Writer_Lock(const Writer_Lock&) = delete;
  Writer_Lock& operator=(const Writer_Lock&) = delete;
  bool Held() const { return fd_ >= 0; }
  // Another process held the lock for longer than a writer waits.
  bool Timed_Out() const { return timed_out_; }

 private:
  int fd_ = -1;
  bool timed_out_ = false;
};

// Removes the temporaries that killed saves of this file left ("NAME.$$$" and
// six letters or digits). Only called with the writers' lock held: a live
// writer holds it for as long as its temporary exists.
void Remove_Stale_Temporaries(const std::string& target) {
  size_t slash = target.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".$$$";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
    bool ours = true;
    for (char c : name.substr(prefix.size()))
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) ours = false;
    if (!ours) continue;
    std::string path = dir + "/" + std::string(name);
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(d);
}

// The state of a file, loaded or reloaded as needed. Caller holds g_ini_mutex.
Ini_State& State_Of(const std::string& file) {
  auto& slot = g_files[file];
  if (!slot) slot = std::make_unique<Ini_State>();
  Ini_State& st = *slot;
  if (!st.loaded) {
    // At the first look at a file: leftovers of killed saves go, unless a
    // writer is at work right now (then the first save here sweeps).
    std::string target = Real_Target(file);
    Writer_Lock lock(target, Writer_Lock::Try);
    if (lock.Held()) {
      Remove_Stale_Temporaries(target);
      st.swept = true;
    }
  }
  if (!st.loaded || !(Stamp_Of(file) == st.stamp)) {
    Load(file, st);
    for (const Change& c : st.pending) Apply(st.lines, c);
  }
  return st;
}

// Writes the pending changes: under the writers' lock the disk is read afresh
// and this process's own changes are made to it, so keys that another process
// wrote meanwhile, and keys it deleted, stay as it left them.
bool Write_Pending(const std::string& file, Ini_State& st) {
  if (st.pending.empty()) return true;
  if (!st.readable) {
    Fail(file + " exists but cannot be read");
    return false;
  }
  std::string target = Real_Target(file);
  Writer_Lock lock(target, Writer_Lock::Wait);
  if (lock.Timed_Out()) {
    Fail("another program has kept " + target + " locked for " +
         std::to_string((g_lock_wait_ms.load() + 999) / 1000) + " s");
    return false;
  }
  if (lock.Held() && !st.swept) {
    Remove_Stale_Temporaries(target);
    st.swept = true;
  }
  Ini_State disk;
  Load(file, disk);
  if (!disk.readable) {
    Fail(file + " exists but cannot be read");
    return false;
  }
  bool changed = false;
  for (const Change& c : st.pending) changed = Apply(disk.lines, c) || changed;
  if (changed && !Save(file, disk, disk.lines)) return false;
  st.lines = std::move(disk.lines);
  st.crlf = disk.crlf;
  st.bom = disk.bom;
  st.stamp = disk.stamp;
  st.pending.clear();
  return true;
}

// Makes one change. While a batch is open it is made in memory and kept
// pending; otherwise it goes to disk at once, and on failure the memory copy
// stays as it was.
bool Commit(const std::string& file, Ini_State& st, Change c) {
  g_last_error.clear();
  if (!st.readable) {
    Fail(file + " exists but cannot be read");
    return false;
  }
  if (st.batches > 0) {
    if (Apply(st.lines, c)) Add_Pending(st.pending, std::move(c));
    return true;
  }
  std::vector<Line> next = st.lines;
  if (!Apply(next, c)) return true;  // nothing to change on disk
  std::vector<Change> before = st.pending;
  Add_Pending(st.pending, std::move(c));
  if (!Write_Pending(file, st)) {
    st.pending = std::move(before);
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> Ini_Read(const std::string& file, std::string_view section,
                                    std::string_view key) {
  std::lock_guard<std::mutex> lock(g_ini_mutex);
  Ini_State& st = State_Of(file);
  long i = Find_Key(st.lines, section, key);
  if (i < 0) return std::nullopt;
  return st.lines[size_t(i)].value;
}

bool Ini_Write(const std::string& file, std::string_view section, std::string_view key,
               std::string_view value) {
  g_last_error.clear();
  if (!Valid_Section(section) || !Valid_Key(key) || Has_Line_Breaks(value)) return false;
  std::lock_guard<std::mutex> lock(g_ini_mutex);
  Ini_State& st = State_Of(file);
  return Commit(file, st,
                Change{false, std::string(section), std::string(key), std::string(value)});
}

bool Ini_Delete_Key(const std::string& file, std::string_view section, std::string_view key) {
  std::lock_guard<std::mutex> lock(g_ini_mutex);
  Ini_State& st = State_Of(file);
  if (Find_Section(st.lines, section) < 0) return true;
  return Commit(file, st, Change{true, std::string(section), std::string(key), {}});
}

std::vector<std::string> Ini_Keys(const std::string& file, std::string_view section) {
  std::lock_guard<std::mutex> lock(g_ini_mutex);
  Ini_State& st = State_Of(file);
  std::vector<std::string> keys;
  long h = Find_Section(st.lines, section);
  if (h < 0) return keys;
  size_t end = Section_End(st.lines, size_t(h));
  for (size_t i = size_t(h) + 1; i < end; ++i) {
    const Line& l = st.lines[i];
    if (l.kind != Line::Key) continue;
    bool seen = false;
    for (const auto& k : keys)
      if (Same_Name(k, l.name)) seen = true;
    if (!seen) keys.push_back(l.name);
  }
  return keys;
}

bool Ini_Flush(const std::string& file) {
  std::lock_guard<std::mutex> lock(g_ini_mutex);
  auto it = g_files.find(file);
  if (it == g_files.end()) return true;
  return Write_Pending(file, *it->second);
}

void Ini_Forget(const std::string& file) {
  std::lock_guard<std::mutex> lock(g_ini_mutex);
  auto it = g_files.find(file);
  if (it == g_files.end()) return;
  Write_Pending(file, *it->second);
  if (it->second->batches == 0) g_files.erase(it);
}

Ini_Batch::Ini_Batch(std::string file) : file_(std::move(file)) {
  std::lock_guard<std::mutex> lock(g_ini_mutex);
  State_Of(file_).batches++;
}

std::string Ini_Last_Error() { return g_last_error; }

std::chrono::milliseconds Ini_Set_Lock_Wait(std::chrono::milliseconds wait) {
  return std::chrono::milliseconds(g_lock_wait_ms.exchange(wait.count()));
}

Ini_Batch::~Ini_Batch() {
  std::lock_guard<std::mutex> lock(g_ini_mutex);
  auto it = g_files.find(file_);
  if (it == g_files.end()) return;
  Ini_State& st = *it->second;
  if (st.batches > 0 && --st.batches == 0) Write_Pending(file_, st);
}

}  // namespace plat
