// RebuildFields.
#include "foundation/dataset_procs.h"

void RebuildFields(dataset::DataSet* data, const dataset::FieldFlags& flags, bool clearOnly) {
    if (!data) return;
    data->resetFieldFlags();
    if (clearOnly) return;
    for (int i = 0; i < data->fieldCount(); ++i) {
        data->fieldFlags(i) = flags;
        data->fieldFlags(i).readOnly = false;
    }
}
