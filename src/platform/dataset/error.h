// Errors of the in-memory dataset: misuse by the caller and rows an apply could not write.
#pragma once

#include <stdexcept>

namespace dataset {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace dataset
