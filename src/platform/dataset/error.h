// Errors of the in-memory dataset: misuse by the caller and rows an apply could not write.
#pragma once

#include <stdexcept>

#include "platform/user_error.h"

namespace dataset {

class Error : public UserError {
public:
    using UserError::UserError;
};

}  // namespace dataset
