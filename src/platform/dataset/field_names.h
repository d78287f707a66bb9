// The names a dataset gives the fields of a result, so that each field has its own.
#pragma once

#include <string>
#include <vector>

namespace dataset {

// A result may name several columns alike ("select a.id, b.id"), and every lookup by name would
// find the first. The first keeps the name; each later one (compared without regard to case)
// takes the name with the first "_1", "_2", ... that no column of the result has and no earlier
// one was given, so a column really named N_1 keeps its name beside N and N_2.
std::vector<std::string> UniqueFieldNames(std::vector<std::string> names);

}  // namespace dataset
