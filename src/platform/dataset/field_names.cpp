// Naming the fields of a result apart.
#include "platform/dataset/field_names.h"

#include <algorithm>

#include "platform/fb/field_def.h"

namespace dataset {

namespace {

// Compares against only the first count names.
bool among(const std::vector<std::string>& names, std::size_t count, const std::string& name) {
    return std::any_of(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(count),
                       [&](const std::string& n) { return fb::sameNameNoCase(n, name); });
}

}  // namespace

std::vector<std::string> UniqueFieldNames(std::vector<std::string> names) {
    // Candidates are checked against every real name, later ones too; ["ID","id","ID_1"] gives
    // "id_2" for the second name, because "ID_1" is taken, and the third keeps "ID_1".
    const std::vector<std::string> original = names;
    // The first name is never changed.
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (!among(names, i, names[i])) continue;
        std::string name;
        for (int k = 1;; ++k) {
            name = original[i] + "_" + std::to_string(k);
            if (!among(original, original.size(), name) && !among(names, i, name)) break;
        }
        names[i] = std::move(name);
    }
    return names;
}

}  // namespace dataset
