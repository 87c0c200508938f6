#pragma once
// An exclusive claim on a data folder for the life of a process: a lock file (`.lock`, holding
// the owner's process id) locked with flock. The kernel drops the lock when the process ends,
// however it ends, so a crash never leaves a folder locked.
#include <string>

namespace wz {

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock; false with a reason in `error` when another process holds it (its process
  // id named) or the lock file cannot be made.
  bool take(const std::string& folder, std::string& error);
  bool held() const { return fd_ >= 0; }
  void release();

  static constexpr const char* FILE_NAME = ".lock";

 private:
  int fd_ = -1;
};

// Whether a process can create and remove files in `folder`; false with the system's reason.
bool folder_writable(const std::string& folder, std::string& error);

}  // namespace wz
