/*
 * Registers the component types before printing one line and returning 0.
 */
#include "host/Cli.h"

#include <cstdio>

#include "host/Registration.h"

namespace rada {

int RunCli(int, char**) {
  RegisterAllComponents();
  std::puts("rada: not yet");
  return 0;
}

}  // namespace rada
