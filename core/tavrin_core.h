#pragma once

// The core's public API: the unit table, its file, number text and conversion. No Qt.
#include "Conversion.h"
#include "DefaultTable.h"
#include "Errors.h"
#include "LineList.h"
#include "NumberText.h"
#include "UnitFile.h"
#include "UnitTable.h"
