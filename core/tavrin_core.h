#pragma once

// The core's public face: the unit table and its file, number text, conversion and the settings-mode
// table operations. No Qt. Left out, as the core's own workings: Big5Text.h (the converter that turns
// the built-in table into Big5) and FileReplace.h (how UnitFile replaces a file safely).
#include "core/Conversion.h"
#include "core/DefaultTable.h"
#include "core/Errors.h"
#include "core/LineList.h"
#include "core/NumberText.h"
#include "core/TableOps.h"
#include "core/UnitFile.h"
#include "core/UnitTable.h"
