#include "core/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>

#include "core/log.h"

namespace wz::Store {

namespace {

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

std::string parent_dir(const std::string& p) {
  auto slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// The renames are only durable once the folder itself is synced.
void sync_dir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool read_file(const std::string& p, std::string& out) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return true;
}

bool parse_object(const std::string& p, json& out) {
  std::string text;
  if (!read_file(p, text)) return false;
  json v = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!v.is_object()) return false;
  out = std::move(v);
  return true;
}

}  // namespace

bool write(const std::string& path, const json& data) {
  // Invalid UTF-8 in a text is replaced rather than failing the whole save.
  return write_text(path, data.dump(-1, ' ', false, json::error_handler_t::replace));
}

bool write_text(const std::string& path, const std::string& text, bool backup) {
  const std::string tmp = path + ".tmp";
  // Created anew and never through a link: a symlink planted at P.tmp must not redirect the
  // write to another file. A leftover of a crash (or such a link) is removed first.
  constexpr int FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  // Every failure names its reason: a full disk and a lost permission call for different help.
  auto fail = [&](int err) {
    log_warning("save failed: %s: %s", path.c_str(), std::strerror(err));
    return false;
  };
  int fd = ::open(tmp.c_str(), FLAGS, 0600);
  if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0)
    fd = ::open(tmp.c_str(), FLAGS, 0600);
  if (fd < 0) return fail(errno);
  int err = 0;
  if (!write_all(fd, text))
    err = errno;
  else if (::fsync(fd) != 0)
    err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    // Nothing of the record was touched yet; drop the partial temporary file.
    ::unlink(tmp.c_str());
    return fail(err);
  }
  if (backup && exists(path)) {
    // A hard link keeps P readable while the backup is replaced, so there is no moment in
    // which neither P nor P.bak holds a whole version. Where links are not possible, a rename
    // does the same job with the window the plain algorithm has (only P.bak holds the record).
    const std::string bak = path + ".bak";
    const std::string bak_new = path + ".bak.tmp";
    ::unlink(bak_new.c_str());
    if (::link(path.c_str(), bak_new.c_str()) == 0) {
      ::rename(bak_new.c_str(), bak.c_str());
    } else {
      ::rename(path.c_str(), bak.c_str());
    }
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    return fail(err);
  }
  sync_dir(parent_dir(path));
  return true;
}

json read(const std::string& path) {
  json v;
  if (parse_object(path, v)) return v;
  if (parse_object(path + ".bak", v)) {
    log_warning("restored %s from backup", path.c_str());
    return v;
  }
  return json::object();
}

void retire(const std::string& path, const std::string& suffix) {
  for (const std::string& p : {path, path + ".bak"}) {
    if (exists(p)) ::rename(p.c_str(), (p + suffix).c_str());
  }
}

}  // namespace wz::Store
