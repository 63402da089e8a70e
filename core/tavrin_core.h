#pragma once

// The core's public face: the unit table and its file, number text, conversion and the settings-mode
// table operations. No Qt. Left out, as the core's own workings: FileReplace.h (how UnitFile replaces
// a file safely), TextFile.h (how it splits a file's bytes into lines) and ExtendedPrecision.h (the
// x87 mode the number rules hold while they work).
#include "core/Conversion.h"
#include "core/DefaultTable.h"
#include "core/Errors.h"
#include "core/LineList.h"
#include "core/NumberText.h"
#include "core/TableOps.h"
#include "core/UnitFile.h"
#include "core/UnitTable.h"
