#pragma once
// A fresh folder of its own under the system's temporary folder (mkdtemp), so two runs of the
// tests on one machine never share one.

#include "host/device/TempFolder.h"

namespace rada::test {

// Makes TMPDIR/<prefix>XXXXXX; the caller removes it.
using ::rada::MakeTempFolder;

}  // namespace rada::test
