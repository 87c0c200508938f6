#pragma once
// `wolkenzinn --migrate-store FROM TO`: copies every account and hero record (with backups and
// retired versions) from a data folder or database into another one that holds none yet.
#include "core/args.h"

namespace wz {

// The exit code: 0 when everything was copied, 1 when something was not, 2 for a wrong call.
int run_migrate_store(const Args& args);

}  // namespace wz
