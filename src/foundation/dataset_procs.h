// Procedures on in-memory datasets shared by the grids that edit them.
#pragma once

#include "platform/dataset/data_set.h"

// Makes every field of the dataset writable with the given apply flags; with clearOnly set,
// the fields only go back to their default flags. A null dataset does nothing.
void RebuildFields(dataset::DataSet* data, const dataset::FieldFlags& flags, bool clearOnly);
