#pragma once

// The core's public API: the unit table, its file, number text and conversion. No Qt.
#include "core/Conversion.h"
#include "core/DefaultTable.h"
#include "core/Errors.h"
#include "core/LineList.h"
#include "core/NumberText.h"
#include "core/UnitFile.h"
#include "core/UnitTable.h"
